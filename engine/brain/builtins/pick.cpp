// pick.cpp -- the pointer pick (the element under the mouse pointer, for the
// brain tick and visual_picked_get), the ray from an element along its
// forward direction, and the sprite and counter picks of the 2D layer.
#include "brain/builtins/aspect.h"

#include <math.h>

#include "brain/builtins/builtins.h"
#include "brain/builtins/motion.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "project/slot.h"
#include "render/layer2d.h"
#include "render/scene_ops.h"
#include "replay/replay.h"

static int32_t slot_address(int32_t element) {
  if (element < 0 || element >= MAX_ELEMENTS || !BLOCKS.slots) return 0;
  return (int32_t)(uintptr_t)(BLOCKS.slots + element * SLOT_WORDS);
}

int32_t pick_pointer(void) {
  return slot_address(replay_value(RV_PICK, scene_pointer_element(TEXTRT.mouse_x, TEXTRT.mouse_y)));
}

// The brain tick's call point while some brain uses visual_picked.
int32_t pick_update(void) { return pick_pointer(); }

int32_t pick_visual_picked(ASPECT_ARGS) { return TICK.picked != 0 && TICK.picked == a1 ? -1 : 0; }

int32_t pick_visual_picked_get(ASPECT_ARGS) { return pick_pointer(); }

int32_t pick_visual_ray(ASPECT_ARGS) {
  const int32_t* s = slot_checked(a1);
  int32_t rx = s[W_ROT_X], ry = s[W_ROT_Y], rz = s[W_ROT_Z];
  if (s[W_STATUS] & STATUS_EXTRA_ROT) {
    rx = (int32_t)((uint32_t)rx + (uint32_t)s[W_EXTRA_ROT_X]);
    ry = (int32_t)((uint32_t)ry + (uint32_t)s[W_EXTRA_ROT_Y]);
    rz = (int32_t)((uint32_t)rz + (uint32_t)s[W_EXTRA_ROT_Z]);
  }
  int32_t v[3] = {0, 0, 65536};
  motion_to_world_by(rx, ry, rz, v);
  float origin[3] = {s[W_POS_X] / 512000.f, s[W_POS_Y] / 512000.f, s[W_POS_Z] / 512000.f};
  float direction[3] = {v[0] / 65536.f, v[1] / 65536.f, v[2] / 65536.f};
  float point[3] = {0, 0, 0};
  int32_t element = -1;
  if (!replay_ray(scene_ray_element(origin, direction, point, &element), point, &element)) return 0;
  if (a2 != 0) {
    int32_t* out = slot_checked(a2);
    for (int i = 0; i < 3; i++) {
      double w = (double)point[i] * 512000.0;
      out[W_POS_X + i] = w >= 2147483647.0 ? INT32_MAX : w <= -2147483648.0 ? INT32_MIN : (int32_t)w;
    }
  }
  return slot_address(element);
}

int32_t pick_sprite_picked(ASPECT_ARGS) {
  int32_t e = slot_index(a1);
  return e >= 0 && sprite_pick(e) ? -1 : 0;
}

int32_t pick_counter_picked(ASPECT_ARGS) {
  int32_t e = slot_index(a1);
  return e >= 0 && layer2d_instance(e, "d3h.") && counter_pick() == e ? -1 : 0;
}
