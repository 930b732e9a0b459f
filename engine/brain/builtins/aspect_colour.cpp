// aspect_colour.cpp -- colours of a visual's current instance (frame colour
// or a recoloured copy with alpha) and of the two hood meshes.
#include "brain/builtins/aspect.h"

#include "core/engine.h"
#include "render/scene_ops.h"

static uint32_t channel(int32_t v) { return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

static uint32_t rgb(int32_t r, int32_t g, int32_t b) { return channel(r) << 16 | channel(g) << 8 | channel(b); }

// Instance index of the visual an element argument shows, -1 none.
static int32_t visual_instance(int32_t address) {
  const int32_t* entry = aspect_entry(address, "d3v.", 0);
  if (!entry) return -1;
  return (int32_t)(((uintptr_t)entry - (uintptr_t)BLOCKS.instances) / 64);
}

int32_t aspect_visual_color_set(ASPECT_ARGS) {
  int32_t instance = visual_instance(a1);
  if (instance < 0) return 0;
  if (a2 == -1) scene_instance_colour(instance, 0, 0);
  else scene_instance_colour(instance, 1, 0xFF000000u | rgb(a2, a3, a4));
  return 0;
}

int32_t aspect_visual_rgba_set(ASPECT_ARGS) {
  int32_t instance = visual_instance(a1);
  if (instance >= 0) scene_instance_recolour(instance, channel(a5) << 24 | rgb(a2, a3, a4));
  return 0;
}

int32_t aspect_3dbg_color_set(ASPECT_ARGS) {
  scene_hoods_colour(0xFF000000u | rgb(a1, a2, a3));
  return 0;
}
