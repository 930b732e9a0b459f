// aspect_2d.cpp -- clip rectangles, picture sizes and translucency of 2D
// elements, the full-screen flash, the fill colour of a filled background
// and a camera's zoom exponent.
#include "brain/builtins/aspect.h"

#include <string.h>

#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "project/slot.h"
#include "render/camera.h"
#include "ui/panel.h"

int32_t aspect_sprite_clip_set(ASPECT_ARGS) {
  int32_t* s = slot_checked(a1);
  s[W_AREA_LEFT] = a2;
  s[W_AREA_RIGHT] = a3;
  s[W_AREA_TOP] = a4;
  s[W_AREA_BOTTOM] = a5;
  return 0;
}

int32_t aspect_sprite_clip_x1(ASPECT_ARGS) { return slot_checked(a1)[W_AREA_LEFT]; }
int32_t aspect_sprite_clip_x2(ASPECT_ARGS) { return slot_checked(a1)[W_AREA_RIGHT]; }
int32_t aspect_sprite_clip_y1(ASPECT_ARGS) { return slot_checked(a1)[W_AREA_TOP]; }
int32_t aspect_sprite_clip_y2(ASPECT_ARGS) { return slot_checked(a1)[W_AREA_BOTTOM]; }

// Sprite entry words 3 and 4: the current picture's width and height.
int32_t aspect_sprite_dim_x(ASPECT_ARGS) {
  const int32_t* entry = aspect_entry(a1, "d3e.", 0);
  return entry ? entry[3] : 0;
}

int32_t aspect_sprite_dim_y(ASPECT_ARGS) {
  const int32_t* entry = aspect_entry(a1, "d3e.", 0);
  return entry ? entry[4] : 0;
}

int32_t aspect_translucent(ASPECT_ARGS) {
  int32_t* s = slot_checked(a1);
  s[W_STATUS] = (s[W_STATUS] & ~STATUS_OPTION) | ((a2 & 1) ? STATUS_OPTION : 0);
  return 0;
}

// The picture stays on the screen until the next drawn frame flips over it.
int32_t aspect_flash(ASPECT_ARGS) {
  if (!BLOCKS.panel_screen) return 0;
  memset(BLOCKS.panel_screen, a1 & 255, PANEL_W * PANEL_H);
  int32_t overlay = PANEL.overlay;
  PANEL.overlay = 0;  // the flash shows the mouse pointer too
  screen_show();
  PANEL.overlay = overlay;
  return 0;
}

// Filled background entry word 3: the palette index of its fill colour.
int32_t aspect_background_color(ASPECT_ARGS) {
  const int32_t* entry = aspect_entry(a1, "d3g.", 0);
  return entry ? entry[3] : 0;
}

int32_t aspect_camera_fov(ASPECT_ARGS) {
  int32_t e = slot_index(a1);
  const int32_t* data = e < 0 ? 0 : camera_data_of(e);
  return data ? data[13] : 0;
}
