// scene_ops_pick.cpp -- the element a ray meets in the solid root: the
// pointer pick through the shown cameras and the ray from an element.
#include "render/scene_ops.h"
#include "render/layer2d.h"
#include "render/pick.h"
#include "render/scene.h"
#include "core/engine.h"
#include "project/slot.h"

// Maps what a ray strikes to an element number, with -1 for no element. Both ray queries test the
// solid root alone; the pointer query first turns a screen position into a ray through each shown
// camera element, and the frame lookup reaches the element by way of the frame's instance.
int32_t scene_frame_element(int32_t frame) {
  if (!SCENE.built) return -1;
  int32_t instance = pick_frame_instance(frame);
  return instance < 0 ? -1 : pick_instance_element(instance);
}

int32_t scene_pointer_element(int32_t x, int32_t y) {
  if (!SCENE.built || !BLOCKS.slots) return -1;
  int32_t limit = layer2d_element_limit();
  for (int32_t e = 0; e < limit; e++) {
    const int32_t* slot = BLOCKS.slots + e * SLOT_WORDS;
    if ((slot[W_STATUS] & (STATUS_ON | STATUS_SHOWN)) != (STATUS_ON | STATUS_SHOWN)) continue;
    if (!layer2d_instance(e, "d30.")) continue;
    // The slot holds a 32-bit address, so subtracting the block's base gives a byte distance;
    // entries are 64 bytes, so 128 bytes in means instance 2.
    int32_t instance = (int32_t)(((uint32_t)slot[W_INSTANCE] - (uint32_t)(uintptr_t)BLOCKS.instances) / 64);
    int32_t viewport = SCENE.instance_viewport[instance];
    if (viewport < 0 || viewport >= (int32_t)SCENE.viewports.size()) continue;
    float origin[3], direction[3];
    if (!pick_screen_ray(viewport, x, y, origin, direction)) continue;
    PickHit hit;
    if (!pick_ray(SCENE_ROOT_SOLID, origin, direction, &hit)) continue;
    // A hit that belongs to no element does not end the search: the next camera gets its turn.
    int32_t element = scene_frame_element(hit.top_frame);
    if (element >= 0) return element;
  }
  return -1;
}

int32_t scene_ray_element(const float origin[3], const float direction[3], float point[3], int32_t* element) {
  *element = -1;
  if (!SCENE.built) return 0;
  PickHit hit;
  if (!pick_ray(SCENE_ROOT_SOLID, origin, direction, &hit)) return 0;
  for (int i = 0; i < 3; i++) point[i] = hit.point[i];
  *element = scene_frame_element(hit.frame);
  return 1;
}
