// colmap_editor.cpp -- the collision map editor: draws the cross table of
// element pairs with icons, names the pair under the pointer, traces rows
// and columns, and steps a pair's collision code with the mouse.
#include "core/engine.h"
#include "project/project.h"
#include "render/pcx.h"
#include "text/files.h"
#include "tools/colmap_editor.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Runs an interactive table of element pairs in which row < column holds the pairs, and the left
// column and bottom row hold the icons. colmap_edit computes the grid into G, draws the table
// once, then polls the pointer; describe and invert_traces refresh the text and trace lines on
// each pass, and a button press changes one byte of BLOCKS.collision_map. G and TRACE are shared
// by the static helpers, so colmap_edit must fill both before drawing. Edits go straight into the
// map, and Esc does not undo them.
enum { SCAN_ESC = 1, SCAN_SPACE = 57, SHIFT_HELD = 3 };

// Visual previews belong to the model editor's family; without it an icon
// cell keeps only its frame.
__attribute__((weak)) void colmap_preview_visual(int32_t, int32_t, int32_t, int32_t, int32_t) {}

int32_t colmap_palette_index(int32_t r, int32_t g, int32_t b) {
  int32_t sum = r + g + b;
  if (r < 16 && r + b < 32 && sum < 48) return sum > 23 ? 1 : 0;
  if (r <= 240 || r + b <= 480 || sum <= 720)
    return 36 * ((r * 1792) >> 16) + 6 * ((b * 1536) >> 16) + ((g * 1536) >> 16) + 2;
  return sum < 745 ? 254 : 255;
}

// Codes run from red through blue to green and back towards red, 64 steps of intensity apiece:
// code 1 is (191, 0, 64), code 4 is (0, 0, 255), code 8 is (0, 255, 0). The three ranges keep each
// component within 0..255. None of the eleven results equals 0, COLMAP_UNSUPPORTED or
// COLMAP_IGNORED, and describe depends on that.
int32_t colmap_code_colour(int32_t k) {
  if (k <= 0 || k > COLMAP_CODES) return COLMAP_IGNORED;
  int32_t s = 64 * k;
  if (k <= 3) return colmap_palette_index(255 - s, 0, s);
  if (k <= 7) return colmap_palette_index(0, s - 256, 511 - s);
  return colmap_palette_index(s - 512, 767 - s, 0);
}

static int32_t type_collides(int32_t element) {
  int32_t t = record_field_int(element, F_TYPE);
  return (t >= 0 && t <= 3) || t == TYPE_VISUAL;
}

int32_t colmap_pair_supported(int32_t a, int32_t b) { return type_collides(a) && type_collides(b); }

// The half with row < column is the source and the other half is overwritten, so a change made
// only below the diagonal is lost here.
void colmap_symmetric(void) {
  uint8_t* map = BLOCKS.collision_map;
  for (int32_t a = 0; a < MAX_ELEMENTS; ++a) {
    map[a + 256 * a] = 0;
    for (int32_t b = a + 1; b < MAX_ELEMENTS; ++b) map[a + 256 * b] = map[b + 256 * a];
  }
}

ColmapGrid colmap_grid(void) {
  ColmapGrid grid;
  grid.e = PROJECT.last + 1;
  if (grid.e < 1) grid.e = 1;
  // Whole-pixel cells leave a remainder, which is split between both sides: 30 elements give cells
  // of 21 x 16, with l = (640 - 630) / 2 = 5 and h = 0.
  grid.g = 640 / grid.e;
  grid.f = 480 / grid.e;
  grid.l = (640 - grid.e * grid.g) / 2;
  grid.h = (480 - grid.e * grid.f) / 2;
  return grid;
}

static ColmapGrid G;

// The corners are inclusive and stop one pixel short of the next cell, which leaves a dark gap.
// With 30 elements column 1 covers x 26..45 and column 2 starts at 47.
static void cell_box(int32_t column, int32_t row, int32_t* r) {
  r[0] = G.l + column * G.g;
  r[1] = G.h + row * G.f;
  r[2] = r[0] + G.g - 2;
  r[3] = r[1] + G.f - 2;
}

static int32_t pair_colour(int32_t row, int32_t column) {
  // The type test comes first, so a code stored for an unsupported pair is kept in the map but not
  // shown.
  if (!colmap_pair_supported(row, column)) return COLMAP_UNSUPPORTED;
  return colmap_code_colour(BLOCKS.collision_map[column + 256 * row]);
}

static void paint_pair(int32_t row, int32_t column) {
  int32_t r[4];
  cell_box(column, row, r);
  fill_rect(r[0], r[1], r[2], r[3], pair_colour(row, column));
}

// A flat's picture stretched into the cell.
static void icon_picture(int32_t element, const int32_t* r) {
  text* path = text_new();
  text_copy(path, record_field(element, F_ASPECT));
  // Starting at 1 x 1 keeps the scaling below on the first pixel should the reader leave the size
  // unset.
  int32_t w = 1, h = 1;
  if (path->length > 0 && file_exists(path)) {
    uint8_t* pixels = BLOCKS.extra1;
    pcx_read(path, pixels, BLOCK_EXTRA1, PCX_REMAP_GLOBAL, &w, &h);
    int32_t cw = r[2] - r[0] + 1, ch = r[3] - r[1] + 1;
    // Nearest-pixel scaling: in a cell 20 pixels wide, x = 10 takes column 160 of a picture 320
    // wide.
    for (int32_t y = 0; y < ch; ++y)
      for (int32_t x = 0; x < cw; ++x) panel_pixel(r[0] + x, r[1] + y, pixels[(y * h / ch) * w + x * w / cw]);
  }
  text_release(path);
}

// A camera as a viewport rectangle, a body box and two field-of-view lines.
static void icon_camera(const int32_t* r) {
  int32_t w = r[2] - r[0], h = r[3] - r[1];
  int32_t c = WHITE_TEXT;
  draw_rect(r[0] + w / 8, r[1] + h / 8, r[2] - w / 8, r[3] - h / 8, c);
  int32_t bx = r[0] + w / 2, by = r[1] + h * 2 / 3;
  fill_rect(bx - w / 10, by - h / 12, bx + w / 10, by + h / 12, c);
  draw_line(bx, by, r[0] + w / 4, r[1] + h / 4, c);
  draw_line(bx, by, r[2] - w / 4, r[1] + h / 4, c);
}

static void paint_icon(int32_t element, int32_t column, int32_t row) {
  int32_t r[4];
  cell_box(column, row, r);
  int32_t type = record_field_int(element, F_TYPE);
  if (type == TYPE_VISUAL) colmap_preview_visual(element, r[0], r[1], r[2], r[3]);
  else if (type == TYPE_FLAT) icon_picture(element, r);
  else if (type == TYPE_CAMERA) icon_camera(r);
  // The frame is drawn after the picture so that it stays visible on top; bit 0 of the status
  // picks its colour.
  int32_t on = record_field_int(element, F_STATUS) & 1;
  draw_rect(r[0], r[1], r[2], r[3], on ? COLMAP_SWITCHED_ON : COLMAP_IGNORED);
}

static void draw_table(void) {
  set_text_colour(WHITE_TEXT);
  screen_clear();
  colmap_symmetric();
  for (int32_t i = 0; i < G.e; ++i)
    for (int32_t j = 0; j < G.e; ++j) {
      // With 4 elements, row 0 is icon 0 and three pairs, and row 3 has icons 1 to 3 with its
      // first cell empty. Element 0 thus has its icon only on the left and the last element only
      // at the bottom.
      if (i < j) paint_pair(i, j);
      else if (j == 0 && i <= G.e - 2) paint_icon(i, 0, i);
      else if (i == G.e - 1 && j >= 1) paint_icon(j, j, i);
    }
  screen_show_plain();
}

// Trace lines.
static struct {
  // Panel pixel position of the vertical (tx) and horizontal (ty) line. invert_traces uses them as
  // indices without a check, so they must stay inside the panel.
  int32_t tx, ty;
} TRACE;

// Exclusive or is its own inverse, so a second call with the same TRACE restores the picture. The
// crossing pixel is flipped twice and keeps its colour.
static void invert_traces(void) {
  for (int32_t x = 0; x < PANEL_W; ++x) BLOCKS.panel_screen[TRACE.ty * PANEL_W + x] ^= 0xFF;
  for (int32_t y = 0; y < PANEL_H; ++y) BLOCKS.panel_screen[y * PANEL_W + TRACE.tx] ^= 0xFF;
}

// Name line and code line for the pointer at cell (c, r).
static void describe(int32_t x, int32_t y, int32_t c, int32_t r, int32_t buttons) {
  // The code line sits 40 pixels above the icon row and the name line below it: 30 elements put
  // them at y = 424 and 447, with the icons from 464.
  int32_t y0 = G.h + G.e * G.f - G.f - 40;
  fill_rect(G.l + G.g, 463 - G.f - G.h, 570, 478 - G.f - G.h, 0);
  fill_rect(G.l + G.g + 20, y0, G.l + G.g + 200, G.h + G.e * G.f - G.f - 24, 0);
  text* name = text_new();
  text_set(name, "Click cross-map to enable channels (click icons to trace)");
  // Division truncates towards zero, so a pointer just left of the grid would still yield column
  // 0; with l = 5, x = 3 gives -2 / 21 = 0. This test rules that out.
  int32_t inside = x >= G.l && y >= G.h;
  if (inside && c == 0 && r >= 0 && r <= G.e - 1) {
    text_copy(name, record_field(r, F_NAME));
    if (buttons & 1) TRACE.ty = y;
  } else if (inside && r == G.e - 1 && c >= 0 && c <= G.e - 1 && c != 0) {
    text_copy(name, record_field(c, F_NAME));
    if (buttons & 1) TRACE.tx = x;
  } else if (inside && c >= r && r >= 0) {
    if (c < G.e && r < G.e) {
      text_copy(name, record_field(r, F_NAME));
      text_append_c(name, " / ");
      text_append(name, record_field(c, F_NAME));
    }
    // The pair's state is read back from the screen, so the trace lines must already be removed
    // when describe runs. Colour 0, the gap between cells, produces no code text.
    int32_t colour = BLOCKS.panel_screen[y * PANEL_W + x];
    fill_rect(G.l + G.g + 4, y0, G.l + G.g + 19, G.h + G.e * G.f - G.f - 28, colour);
    text* code = text_new();
    if (colour == COLMAP_IGNORED) text_set(code, "Collision will be ignored");
    else if (colour == COLMAP_UNSUPPORTED) text_set(code, "Collision not supported");
    else if (colour != 0 && c < G.e && r < G.e) {
      text_set(code, "Collision code: ");
      text_append(code, text_from_int(BLOCKS.collision_map[c + 256 * r]));
    }
    set_text_cursor(G.l + G.g + 24, y0);
    draw_text(code);
    text_release(code);
  }
  set_text_cursor(G.l + G.g + 4, 463 - G.f - G.h);
  draw_text(name);
  text_release(name);
  // The name strip is cleared up to x = 570, which can reach into the last column: with 8 elements
  // that column starts at 560. Its lowest pair is therefore painted again.
  if (G.e >= 2) paint_pair(G.e - 2, G.e - 1);
}

void colmap_run_mode(void) {
  tool_input_load_env();
  colmap_edit();
}

void colmap_edit(void) {
  PANEL.overlay = 0;  // the editor owns the screen: its pointer is drawn
  G = colmap_grid();
  TRACE.tx = TRACE.ty = 0;
  draw_table();
  for (;;) {
    int32_t buttons = 0, scan = 0;
    // Steps 1-7: follow the pointer until a button is down or Esc.
    for (;;) {
      // Idle input is treated as Esc, which ends both loops.
      if (tool_input_idle()) { scan = SCAN_ESC; break; }
      tool_input_pump_quiet();  // one picture a pass, shown below
      buttons = TEXTRT.mouse_buttons & 3;
      read_typed_char();
      scan = TEXTRT.last_scan_code;
      int32_t x = TEXTRT.mouse_x, y = TEXTRT.mouse_y;
      int32_t c = (x - G.l) / G.g, r = (y - G.h) / G.f;
      describe(x, y, c, r, buttons);
      modifier_state();
      if ((TEXTRT.modifiers & SHIFT_HELD) == SHIFT_HELD) {
        TRACE.tx = x;
        TRACE.ty = y;
      }
      // Space swaps the traced row and column by scaling each line onto the other axis. With 30
      // elements, ty = 40 (row 2) becomes tx = 5 + 40 * 630 / 480 = 57, which is column 2. Both
      // values are computed before either is stored.
      if (scan == SCAN_SPACE) {
        int32_t tx = G.l + (TRACE.ty - G.h) * (G.e * G.g) / (G.e * G.f);
        int32_t ty = G.h + (TRACE.tx - G.l) * (G.e * G.f) / (G.e * G.g);
        TRACE.tx = clamp_value(tx, 0, PANEL_W - 1);
        TRACE.ty = clamp_value(ty, 0, PANEL_H - 1);
      }
      // The lines exist only while the picture is shown; inverting them back gives the next
      // describe the true cell colours.
      invert_traces();
      screen_show();  // with the pointer and the trace lines
      invert_traces();
      if (buttons || scan == SCAN_ESC) break;
    }
    if (scan == SCAN_ESC) break;
    int32_t x = TEXTRT.mouse_x, y = TEXTRT.mouse_y;
    int32_t c = (x - G.l) / G.g, r = (y - G.h) / G.f;
    // Only the half with row < column accepts clicks; colmap_symmetric then copies the new code to
    // the other half.
    if (x >= G.l && y >= G.h && r >= 0 && r < c && c < G.e && colmap_pair_supported(r, c)) {
      int32_t value = BLOCKS.collision_map[c + 256 * r];
      // Values above 11 are displayed as ignored, so stepping starts from 0: a stored 40 becomes 1
      // with the left button. The steps wrap, 11 up to 0 and 0 down to 11.
      if (value > COLMAP_CODES) value = 0;
      value += (buttons & 1) ? 1 : -1;
      if (value < 0) value = COLMAP_CODES;
      if (value > COLMAP_CODES) value = 0;
      BLOCKS.collision_map[c + 256 * r] = (uint8_t)value;
      paint_pair(r, c);
      colmap_symmetric();
      TRACE.tx = x;
      TRACE.ty = y;
    }
    tool_input_release();
  }
  screen_clear();
  display_clear();
}
