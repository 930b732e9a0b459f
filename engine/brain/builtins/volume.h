// volume.h -- the volume built-ins: the volume element (a boundary element
// whose ground map outlines closed volumes), the inside test, and bouncing
// off or sliding along the volume's walls with eight probes around an
// element.
//
// The volume element is none when the engine starts and changes only by
// volume_set; a run's set-up leaves it alone. It is used only while its
// current instance is a ground map. Positions in position units.
#pragma once
#include <stdint.h>

#define VOLUME_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5

struct Volume {
  int32_t element;   // element index of the volume element, -1 none
};
extern Volume VOLUME;

// V(x, z, y, a, b): 1 when the point lies inside the volume: a surface at
// most a above it, a surface more than -b below it, or else the nearest
// surfaces above and below facing as the inside of a closed mesh does.
int32_t volume_test(int32_t x, int32_t z, int32_t y, int32_t a, int32_t b);

int32_t volume_set(VOLUME_ARGS);      // volume_set(e), 0: none
int32_t volume_inside(VOLUME_ARGS);   // inside_volume(e)
int32_t volume_rebound(VOLUME_ARGS);  // volume_rebound(e, r, a, b)
int32_t volume_slide(VOLUME_ARGS);    // volume_slide(e, r, a, b, n)
