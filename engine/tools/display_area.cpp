// display_area.cpp -- the area rectangle shown inverted on the panel screen
// and the display-area editor: the frame pictures of the project as a
// backdrop, the area's two corners dragged with the mouse on an 8-pixel grid.
#include "tools/display_area.h"

#include "core/engine.h"
#include "project/project.h"
#include "render/pcx.h"
#include "text/files.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Lets the user move the corners of a rectangle over a backdrop of frame pictures, showing it by
// exclusive or so that it can be removed without redrawing. display_area_edit loops: draw the
// status line and rectangle, wait for a button, let area_corner_press change the caller's array,
// then erase the old rectangle. AREA_RECT remembers what is on screen, so draw and erase must
// alternate, and the pixels beneath must not change in between.
enum { SCAN_ESC = 1, GRID = 8, LEAST_GAP = 7, XOR_WHITE = -255 };

// The rectangle last shown inverted.
static struct {
  // A private copy, because the editor changes its area before erasing; the erase must hit the old
  // position.
  int32_t rect[4];   // left, top, right, bottom
  int32_t shown;     // 1 while it is inverted on the panel screen
} AREA_RECT;

// While a rectangle is shown this does nothing, so a moved area appears only after
// area_rect_erase.
void area_rect_draw(const int32_t area[4]) {
  if (AREA_RECT.shown) return;
  for (int32_t i = 0; i < 4; ++i) AREA_RECT.rect[i] = area[i];
  fill_rect(area[0], area[1], area[2], area[3], XOR_WHITE);
  AREA_RECT.shown = 1;
}

void area_rect_erase(void) {
  if (!AREA_RECT.shown) return;
  const int32_t* r = AREA_RECT.rect;
  fill_rect(r[0], r[1], r[2], r[3], XOR_WHITE);
  AREA_RECT.shown = 0;
}

// Without this after a screen clear, the next erase would invert blank pixels and make a rectangle
// appear.
void area_rect_forget(void) { AREA_RECT.shown = 0; }

void area_corner_press(int32_t area[4], int32_t px, int32_t py) {
  int32_t x = px + 1, y = py + 1;
  int64_t to_first = (int64_t)(x - area[0]) * (x - area[0]) + (int64_t)(y - area[1]) * (y - area[1]);
  int64_t to_second = (int64_t)(x - area[2]) * (x - area[2]) + (int64_t)(y - area[3]) * (y - area[3]);
  // A tie moves the first corner. From 0,0/639,479 a press at (99, 50) becomes x = 100, y = 51 and
  // sets left, top to 96, 48.
  if (to_first <= to_second) {
    area[0] = x / GRID * GRID;
    area[1] = y / GRID * GRID;
    // If the edges cross, the moved one is put 7 before the other: right 199 with a snapped left
    // of 200 gives left 192, 8 pixels wide and still on the grid.
    if (area[2] < area[0]) area[0] = area[2] - LEAST_GAP;
    if (area[3] < area[1]) area[1] = area[3] - LEAST_GAP;
  } else {
    // Right and bottom are inclusive, so they end one before a grid line: x = 501 gives 495, and
    // with left 96 the width is 400.
    area[2] = x / GRID * GRID - 1;
    area[3] = y / GRID * GRID - 1;
    if (area[0] > area[2]) area[2] = area[0] + LEAST_GAP;
    if (area[1] > area[3]) area[3] = area[1] + LEAST_GAP;
  }
}

// Only rows count here and y is taken without snapping to the grid; a tie moves the top.
void area_line_press(int32_t area[4], int32_t py) {
  int32_t y = py + 1;
  int32_t to_top = y > area[1] ? y - area[1] : area[1] - y;
  int32_t to_bottom = y > area[3] ? y - area[3] : area[3] - y;
  if (to_top <= to_bottom) {
    area[1] = y;
    if (area[3] < area[1]) area[1] = area[3] - LEAST_GAP;
  } else {
    area[3] = y;
    if (area[1] > area[3]) area[3] = area[1] + LEAST_GAP;
  }
}

// The area 96,48,495,399 reads "96,48/495,399 (400x352)"; the + 1 counts both inclusive edges. The
// answer lies in the shared result text, so copy it before that text is used again.
text* area_status_text(const int32_t area[4]) {
  text* s = text_new();
  const char* separators[4] = {",", "/", ",", " ("};
  for (int32_t i = 0; i < 4; ++i) {
    text_append(s, text_from_int(area[i]));
    text_append_c(s, separators[i]);
  }
  text_append(s, text_from_int(area[2] - area[0] + 1));
  text_append_c(s, "x");
  text_append(s, text_from_int(area[3] - area[1] + 1));
  text_append_c(s, ")");
  text_copy(text_result(), s);
  text_release(s);
  return text_result();
}

// The frame elements' pictures stretched over the whole panel screen.
static void area_backdrop(void) {
  text* path = text_new();
  for (int32_t e = 0; e <= PROJECT.last; ++e) {
    if (record_field_int(e, F_TYPE) != TYPE_FRAME) continue;
    text_copy(path, record_field(e, F_ASPECT));
    if (path->length == 0 || !file_exists(path)) continue;
    int32_t w = 1, h = 1;
    uint8_t* pixels = BLOCKS.extra1;
    pcx_read(path, pixels, BLOCK_EXTRA1, PCX_REMAP_GLOBAL, &w, &h);
    for (int32_t y = 0; y < PANEL_H; ++y)
      for (int32_t x = 0; x < PANEL_W; ++x) {
        uint8_t c = pixels[(y * h / PANEL_H) * w + x * w / PANEL_W];
        // Colour 0 is left out, so earlier frame pictures show through those pixels of later ones.
        if (c) panel_pixel(x, y, c);
      }
  }
  text_release(path);
}

void display_area_edit(int32_t area[4]) {
  flush_input();
  screen_clear();
  area_rect_forget();
  area_backdrop();
  set_text_colour(WHITE_TEXT);
  text* help = text_set(text_new(), "Drag UpLeft/DnRight corners to set the active display area");
  draw_text_centred(help, 320, 403);
  screen_show_plain();
  for (;;) {
    // The rectangle is not on screen at this point, so the status text is drawn on normal pixels
    // and a later erase restores it correctly.
    fill_rect(200, 434, 440, 450, 0);
    text_copy(help, area_status_text(area));
    set_text_colour(WHITE_TEXT);
    draw_text_centred(help, 320, 442);
    area_rect_draw(area);
    screen_show_plain();
    int32_t scan = 0;
    for (;;) {
      if (tool_input_idle()) { scan = SCAN_ESC; break; }
      tool_input_pump();
      read_typed_char();
      scan = TEXTRT.last_scan_code;
      // A button that is still down ends the next wait as well, so holding it keeps moving the
      // corner, which makes the drag.
      if ((TEXTRT.mouse_buttons & 3) || scan == SCAN_ESC) break;
    }
    if (scan == SCAN_ESC) break;
    area_corner_press(area, TEXTRT.mouse_x, TEXTRT.mouse_y);
    area_rect_erase();
  }
  display_clear();
  // Also resets the shown flag, so a later area_rect_draw is not ignored.
  area_rect_erase();
  text_release(help);
}

void display_area_run_mode(int32_t area[4]) {
  tool_input_load_env();
  display_area_edit(area);
}
