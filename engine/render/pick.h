// pick.h -- ray picking in the scene: the nearest mesh a ray meets, with the
// frames that hold it, and the screen ray of a camera's viewport.
#pragma once
#include <stdint.h>

struct PickHit {
  int32_t frame;        // frame holding the mesh hit (innermost), -1 none
  int32_t top_frame;    // its ancestor directly under the scene root
  float point[3];       // world coordinates of the hit
  float distance;       // along the ray, in direction lengths
};

// Casts a ray into one scene root (enabled frames only); 1 with the nearest
// hit in *hit, 0 for none.
int32_t pick_ray(int32_t root, const float origin[3], const float direction[3], PickHit* hit);
// The ray through screen point (x, y) of a viewport: origin at its camera.
int32_t pick_screen_ray(int32_t viewport, int32_t x, int32_t y, float origin[3], float direction[3]);
// The visual instance a frame shows, -1 when it shows none.
int32_t pick_frame_instance(int32_t frame);
// The element whose current instance (slot word 0) is `instance`, -1 none.
int32_t pick_instance_element(int32_t instance);
