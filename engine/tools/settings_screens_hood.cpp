// settings_screens_hood.cpp -- the visibility screen's two pictures: the colour
// picker (the background picture shown above a swatch of the colour under
// the pointer) and the hood editor (hood type and picture lines).
#include <math.h>
#include <vector>

#include "brain/builtins/aspect.h"
#include "core/engine.h"
#include "platform/surface.h"
#include "project/project.h"
#include "render/scene.h"
#include "tools/display_area.h"
#include "tools/settings_screens.h"
#include "ui/browser.h"
#include "ui/panel.h"

enum {
  SCAN_ESC = 1, SCAN_F1 = 59, SCAN_F2 = 60, HOOD_TYPES = 5, CIRCLE_SEGMENTS = 36, CIRCLE_RADIUS = 239,
  // The picture as the picker's view shows it: a 1 x 1 decal 4/3 in front
  // of a camera whose field is 0.9375, in a 640 x 260 viewport.
  PICK_VIEW_H = 260, PICK_SIZE = 256, PICK_X = 320 - PICK_SIZE / 2, PICK_Y = PICK_VIEW_H / 2 - PICK_SIZE / 2,
  SWATCH_X1 = 100, SWATCH_Y1 = 300, SWATCH_X2 = 539, SWATCH_Y2 = 470,
};

// The picture stretched into the view square of the back buffer.
static void pick_draw_picture(uint16_t* back, int32_t pitch, const std::vector<uint32_t>& pixels, int32_t w,
                              int32_t h) {
  if (w <= 0 || h <= 0) return;
  for (int32_t y = 0; y < PICK_SIZE; ++y) {
    uint16_t* row = back + (PICK_Y + y) * (pitch / 2);
    const uint32_t* source = &pixels[(size_t)(y * h / PICK_SIZE) * w];
    for (int32_t x = 0; x < PICK_SIZE; ++x) row[PICK_X + x] = fog_pixel16(source[x * w / PICK_SIZE]);
  }
}

static void pick_draw_pointer(uint16_t* back, int32_t pitch, int32_t px, int32_t py) {
  for (int32_t d = -4; d <= 4; ++d) {
    if (px + d >= 0 && px + d < SURFACE_WIDTH) back[py * (pitch / 2) + px + d] ^= 0xFFFF;
    if (d && py + d >= 0 && py + d < SURFACE_HEIGHT) back[(py + d) * (pitch / 2) + px] ^= 0xFFFF;
  }
}

uint32_t colour_pick(uint32_t colour) {
  uint16_t picked = fog_pixel16(colour);
  std::vector<uint32_t> pixels;
  int32_t w = 0, h = 0;
  if (!texture_decode_file(text_cstr(&PROJECT.background), &pixels, &w, &h) &&
      !texture_decode_file(text_cstr(ENGINE.error_picture), &pixels, &w, &h))
    w = h = 0;
  tool_input_release();
  for (;;) {
    if (tool_input_idle()) break;
    tool_input_pump_quiet();  // the picker presents its own picture
    read_typed_char();
    if (TEXTRT.last_scan_code == SCAN_ESC) break;
    int32_t pitch = 0;
    uint16_t* back = surface_lock(&pitch);
    if (!back) break;
    for (int32_t y = 0; y < SURFACE_HEIGHT; ++y)
      for (int32_t x = 0; x < SURFACE_WIDTH; ++x) back[y * (pitch / 2) + x] = 0;
    pick_draw_picture(back, pitch, pixels, w, h);
    int32_t px = clamp_value(TEXTRT.mouse_x, 0, SURFACE_WIDTH - 1);
    int32_t py = clamp_value(TEXTRT.mouse_y, 0, SURFACE_HEIGHT - 1);
    if (TEXTRT.mouse_buttons & 1) picked = back[py * (pitch / 2) + px];
    for (int32_t y = SWATCH_Y1; y <= SWATCH_Y2; ++y)
      for (int32_t x = SWATCH_X1; x <= SWATCH_X2; ++x) back[y * (pitch / 2) + x] = picked;
    pick_draw_pointer(back, pitch, px, py);
    surface_unlock();
    surface_flip();
  }
  display_clear();
  return fog_colour_of_pixel(picked);
}

void hood_draw(int32_t t) {
  screen_clear();
  for (int32_t k = 0; k < CIRCLE_SEGMENTS; ++k) {
    double a0 = k * 2 * M_PI / CIRCLE_SEGMENTS, a1 = (k + 1) * 2 * M_PI / CIRCLE_SEGMENTS;
    draw_line(320 + (int32_t)lround(CIRCLE_RADIUS * cos(a0)), 240 + (int32_t)lround(CIRCLE_RADIUS * sin(a0)),
              320 + (int32_t)lround(CIRCLE_RADIUS * cos(a1)), 240 + (int32_t)lround(CIRCLE_RADIUS * sin(a1)), -255);
  }
  draw_line(81, 240, 559, 240, 255);
  if (t == 1 || t == 2) {
    draw_line(94, 316, 546, 316, 255);
    fill_rect(0, 317, 639, 479, 0);
  }
  if (t == 2 || t == 4) {
    draw_line(156, 67, 484, 67, 255);
    fill_rect(0, 0, 639, 66, 0);
  }
  if (t == 3 || t == 4) fill_rect(0, 241, 639, 479, 0);
  set_text_colour(255);
  text* help = text_set(text_new(), "F1/F2 change hood type, MOUSE set bitmap stretching");
  draw_text_centred(help, 320, 464);
  text_release(help);
}

void hood_edit(void) {
  Visibility* v = &PROJECT.visibility;
  int32_t t = clamp_value(v->background_hood, 0, HOOD_TYPES - 1);
  // The lower line as the renderer takes it: a stored line not below the
  // upper one (a new project's 0 and 0) means the last row.
  int32_t area[4] = {0, v->background_top, 639, v->background_bottom};
  area_rect_forget();
  hood_draw(t);
  screen_show_plain();
  for (;;) {
    area_rect_draw(area);
    screen_show_plain();
    int32_t scan = 0;
    for (;;) {
      if (tool_input_idle()) { scan = SCAN_ESC; break; }
      tool_input_pump();
      read_typed_char();
      scan = TEXTRT.last_scan_code;
      if ((TEXTRT.mouse_buttons & 3) || scan > 0) break;
    }
    if (TEXTRT.mouse_buttons & 3) {
      area_line_press(area, TEXTRT.mouse_y);
      area_rect_erase();
    }
    if (scan == SCAN_F1 || scan == SCAN_F2) {
      t = wrap_value(t + (scan == SCAN_F1 ? -1 : 1), 0, HOOD_TYPES - 1);
      area_rect_erase();
      hood_draw(t);
      area_rect_forget();
    }
    if (scan == SCAN_ESC) break;
  }
  display_clear();
  area_rect_erase();
  screen_clear();
  area_rect_forget();
  v->background_hood = t;
  v->background_top = area[1];
  v->background_bottom_stored = area[3];
  v->background_bottom = area[3] > area[1] ? area[3] : 479;
}
