// control.cpp -- panel frames and windows cut from the panel picture's tiles,
// the control table with its hit test, labels and the control text editor.
#include <string.h>

#include "core/engine.h"
#include "ui/panel.h"
#include "ui/browser.h"

// Draws panel frames, windows and controls from 4 by 4 tiles of the panel picture, and keeps the
// table of control rectangles that the mouse is tested against. A screen opens a window, adds
// controls and labels them, then polls control_hit in its own loop. CONTROLS is the shared state:
// panel_window sets the close and minimise boxes, control_add fills the table, and controls_clear
// empties it and also switches the close box off. Clear before opening the window, or save and
// restore close_active around the clear as panel_choice does. Text editing keeps no state here; it
// travels as a "before|after" string.
Controls CONTROLS;

// Tile offsets inside a set of nine: TL, T, TR, L, (centre), R, BL, B, BR.
enum { TILE_TL = 0, TILE_T = 4, TILE_TR = 8, TILE_L = 12, TILE_R = 20, TILE_BL = 24, TILE_B = 28, TILE_BR = 32 };
// A set of nine 4-pixel tiles takes 36 columns of the picture, so the sets start 36 apart. The
// right edge of the sunken set is at column 72 + 20 = 92.
enum { TILES_PANEL = 0, TILES_RAISED = 36, TILES_SUNKEN = 72 };

static void tile(int32_t set, int32_t which, int32_t x, int32_t y) { panel_blit(set + which, 0, 4, 4, x, y, 0); }

// Tiles along the edges of (x1, y1)-(x2, y2), x2 and y2 being the last tile
// positions, then the corners.
static void tiles_frame(int32_t set, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The span need not be a multiple of 4. From 0 to 10 the tiles land at 0, 4 and 8, and the
  // corner tile at 10 closes the edge.
  for (int32_t x = x1; x <= x2; x += 4) {
    tile(set, TILE_T, x, y1);
    tile(set, TILE_B, x, y2);
  }
  for (int32_t y = y1; y <= y2; y += 4) {
    tile(set, TILE_L, x1, y);
    tile(set, TILE_R, x2, y);
  }
  // Corners go last because both loops also put edge tiles on the corner positions.
  tile(set, TILE_TL, x1, y1);
  tile(set, TILE_TR, x2, y1);
  tile(set, TILE_BL, x1, y2);
  tile(set, TILE_BR, x2, y2);
}

// Rounds down to multiples of 4, then takes 4 off the right and bottom because tiles_frame wants
// the last tile's position. For x from 62 to 578 the tiles run from 60 to 572, so the last column
// drawn is 575.
void panel_frame(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int32_t X1 = x1 & ~3, Y1 = y1 & ~3, X2 = (x2 & ~3) - 4, Y2 = (y2 & ~3) - 4;
  fill_rect(X1, Y1, X2, Y2, panel_colour(PANEL_COLOUR_BACKGROUND));
  tiles_frame(TILES_PANEL, X1, Y1, X2, Y2);
}

void panel_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t close_active) {
  panel_frame(x1, y1, x2, y2);
  // The same rounding as in panel_frame, so that the title strip and boxes line up with the frame.
  int32_t X1 = x1 & ~3, Y1 = y1 & ~3, X2 = (x2 & ~3) - 4;
  fill_rect(X1 + 3, Y1 + 3, X2 + 1, Y1 + 23, panel_colour(PANEL_COLOUR_TITLE));
  // Copied with transparency: zero pixels leave the title colour just filled in visible.
  panel_blit(0, 4, 128, 22, X1 + 2, Y1 + 2, 1);
  // The two box pictures lie side by side in one 34-pixel piece, and the variant for an inactive
  // close box is the next piece to the right. The hit boxes below are 16 wide each, with two
  // columns between them that belong to neither.
  panel_blit(close_active ? 0 : 34, 26, 34, 14, X2 - 36, Y1 + 6, 0);
  int32_t close[4] = {X2 - 18, Y1 + 6, X2 - 3, Y1 + 21};
  memcpy(CONTROLS.close_box, close, sizeof close);
  int32_t minimise[4] = {X2 - 36, Y1 + 6, X2 - 21, Y1 + 21};
  memcpy(CONTROLS.minimise_box, minimise, sizeof minimise);
  CONTROLS.close_active = close_active ? 1 : 0;
  tool_input_release_quiet();  // the press that opened this screen does not act on it
}

// Unlike panel_frame this does not round, so a control keeps its exact corners. With fill 0
// whatever lies inside the frame stays.
static void control_draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, int32_t fill) {
  int32_t set = style == 1 ? TILES_SUNKEN : TILES_RAISED;
  if (fill) fill_rect(x1, y1, x2 - 4, y2 - 4, panel_colour(style == 1 ? PANEL_COLOUR_FILL1 : PANEL_COLOUR_FILL0));
  tiles_frame(set, x1, y1, x2 - 4, y2 - 4);
}

// A slot is free when its first two values are -1. The close box stops answering too, though its
// coordinates are kept.
void controls_clear(void) {
  for (int32_t i = 0; i < CONTROL_COUNT; ++i) {
    CONTROLS.rect[i][0] = CONTROLS.rect[i][1] = -1;
    CONTROLS.rect[i][2] = CONTROLS.rect[i][3] = -1;
  }
  CONTROLS.count = 0;
  CONTROLS.close_active = 0;
}

// Both values are tested because a used control may hold -1 in one of them, for example a y1 of
// -1.
static int32_t control_free(int32_t i) { return CONTROLS.rect[i][0] == -1 && CONTROLS.rect[i][1] == -1; }

// Takes the lowest free slot, so after a clear the indexes follow the order of adding;
// panel_choice relies on this when it returns hit + 1. With a full table the control is still
// drawn, but -1 comes back and it cannot be hit.
int32_t control_add(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style) {
  control_draw(x1, y1, x2, y2, style, 1);
  for (int32_t i = 0; i < CONTROL_COUNT; ++i) {
    if (!control_free(i)) continue;
    // The style flag shares the field with x1, which keeps only its low 15 bits; control_rect
    // masks the flag off again.
    CONTROLS.rect[i][0] = (int16_t)((x1 & 0x7FFF) | (style == 1 ? CONTROL_STYLE1 : 0));
    CONTROLS.rect[i][1] = (int16_t)y1;
    CONTROLS.rect[i][2] = (int16_t)x2;
    CONTROLS.rect[i][3] = (int16_t)y2;
    CONTROLS.count++;
    return i;
  }
  return -1;
}

// These two draw a frame only and take no slot in the table, so control_hit does not report them.
void frame_raised(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { control_draw(x1, y1, x2, y2, 0, 0); }
void frame_sunken(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { control_draw(x1, y1, x2, y2, 1, 0); }

static int32_t inside(const int32_t* r, int32_t x, int32_t y) {
  return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
}

// A control's rectangle without the style bit; 0 for a free or bad index.
static int32_t control_rect(int32_t index, int32_t* r, int32_t* style) {
  if (index < 0 || index >= CONTROL_COUNT || control_free(index)) return 0;
  r[0] = CONTROLS.rect[index][0] & 0x7FFF;
  r[1] = CONTROLS.rect[index][1];
  r[2] = CONTROLS.rect[index][2];
  r[3] = CONTROLS.rect[index][3];
  *style = (CONTROLS.rect[index][0] & CONTROL_STYLE1) ? 1 : 0;
  return 1;
}

// Looks at the close box first, then the minimise box, then the controls by index, so the lowest
// index wins where controls overlap. A hit only means the mouse is over something; callers must
// check the left button themselves.
int32_t control_hit(void) {
  if (ENGINE.window_active != 1) return -1;
  int32_t x = TEXTRT.mouse_x, y = TEXTRT.mouse_y;
  if (CONTROLS.close_active && inside(CONTROLS.close_box, x, y)) return CONTROL_CLOSE;
  if ((TEXTRT.mouse_buttons & 3) == 1 && inside(CONTROLS.minimise_box, x, y)) {
    // Minimising is left to the window manager here: wait out the click.
    wait_mouse_release();
    return -1;
  }
  for (int32_t i = 0; i < CONTROL_COUNT; ++i) {
    int32_t r[4], style;
    if (control_rect(i, r, &style) && inside(r, x, y)) return i;
  }
  return -1;
}

void control_label(const text* s, int32_t index) {
  int32_t r[4], style;
  if (!control_rect(index, r, &style) || style != 0) return;
  const Font* font = &PANEL.font;
  // text_width counts the spacing after the last glyph too, so half of it is added back to centre
  // the visible part. In a control from 70 to 570, a text 100 wide with spacing 2 starts at 70 +
  // 200 + 1 = 271.
  TEXTRT.text_cursor_x = r[0] + (r[2] - r[0] - text_width(s)) / 2 + (font->letter_spacing + 1) / 2;
  TEXTRT.text_cursor_y = font->width_mode == 255 ? r[1] + (r[3] - r[1] - 7) / 2
                                                 : r[1] + (r[3] - r[1] - font->height + 2) / 2;
  draw_text(s);
}

// Draws the text of a style-1 control at its text position.
static void control_text_at(const text* s, const int32_t* r) {
  // The 4-pixel inset and the height formula are repeated in control_edit_key for clicks and the
  // cursor; change them together.
  TEXTRT.text_cursor_x = r[0] + 4;
  TEXTRT.text_cursor_y = r[1] + (r[3] - r[1] - line_height() - 4) / 2 + 3;
  draw_text(s);
}

// Clears only the inside, so the frame survives. Style 1 text starts at the left, other text is
// centred, and a free or bad index draws nothing.
void control_text(const text* s, int32_t index) {
  int32_t r[4], style;
  if (!control_rect(index, r, &style)) return;
  if (style == 1) {
    fill_rect(r[0] + 2, r[1] + 4, r[2] - 4, r[3] - 4, CONTENT_BACKGROUND);
    control_text_at(s, r);
  } else {
    fill_rect(r[0] + 4, r[1] + 4, r[2] - 5, r[3] - 5, CONTENT_BACKGROUND);
    control_label(s, index);
  }
}

// Keys that never insert their character into an edited text.
static int32_t key_inserts_nothing(int32_t scan) {
  // Includes the editing keys that control_edit_key handles (14, 71, 75, 77, 79, 83), so a
  // character delivered with one of them is not inserted as well.
  return scan == 1 || scan == 14 || scan == 28 || (scan >= 59 && scan <= 68) || (scan >= 71 && scan <= 73) ||
         scan == 75 || scan == 77 || (scan >= 79 && scan <= 81) || scan == 83;
}

// The longest leading part of s (in characters) no wider than w pixels.
int32_t text_fit(const text* s, int32_t w) {
  // Measures ever longer prefixes because glyph widths differ. With characters 10 wide, w = 25
  // gives 2, and 0 comes back if even the first does not fit. The editors use it to turn a click
  // offset into a cursor position.
  text* part = text_new();
  int32_t n = 0;
  for (int32_t k = 1; k <= s->length; ++k) {
    text_copy(part, text_left(s, k));
    if (text_width(part) > w) break;
    n = k;
  }
  text_release(part);
  return n;
}

// Applies one click and one key to "before|after", redraws the field and returns the new string,
// which the caller passes in again next time. If a modifier in mask 12 is set, or the index is not
// a style 1 control, the text comes back unchanged and nothing is drawn.
text* control_edit_key(const text* split, int32_t index, const text* typed, int32_t scan) {
  text* before = text_new();
  text* after = text_new();
  text* joined = text_new();
  text_copy(before, field_get(split, 1, '|'));
  text_copy(after, field_get(split, 2, '|'));
  int32_t r[4], style;
  modifier_state();
  if ((TEXTRT.modifiers & 12) == 0 && control_rect(index, r, &style) && style == 1) {
    char ch = typed->length > 0 ? typed->chars[0] : 0;
    int32_t mx = TEXTRT.mouse_x, my = TEXTRT.mouse_y;
    // The click moves the cursor first, so a key arriving in the same call acts at the new place.
    if ((TEXTRT.mouse_buttons & 1) && mx > r[0] + 4 && mx < r[2] - 4 && my > r[1] + 2 && my < r[3] - 2) {
      text_copy(joined, before);
      text_append(joined, after);
      int32_t n = text_fit(joined, mx - (r[0] + 4));
      text_copy(before, text_left(joined, n));
      text_copy(after, text_drop_left(joined, n));
    }
    // A typed bar is refused because it marks the cursor: "ab||cd" would read back as "ab" and an
    // empty second field, losing "cd".
    if ((typed->length > 0 || scan != 0) && ch != '|') {
      // A full stop counts as text whatever its scan code, so one that comes with code 83 is
      // inserted and deletes nothing.
      if (ch != '.') {
        // From "ab|cd", 14 gives "a|cd", 83 "ab|d", 71 "|abcd", 79 "abcd|", 75 "a|bcd" and 77
        // "abc|d". At either end of the text the length tests make the key do nothing.
        if (scan == 14 && before->length > 0) before->length--;
        else if (scan == 83 && after->length > 0) text_copy(after, text_drop_left(after, 1));
        else if (scan == 71) { text_append(before, after); text_copy(after, before); before->length = 0; }
        else if (scan == 79) { text_append(before, after); after->length = 0; }
        else if (scan == 75 && before->length > 0) {
          text_copy(joined, text_right(before, 1));
          text_append(joined, after);
          text_copy(after, joined);
          before->length--;
        } else if (scan == 77 && after->length > 0) {
          text_append(before, text_left(after, 1));
          text_copy(after, text_drop_left(after, 1));
        }
      }
      if (typed->length > 0 && (ch == '.' || !key_inserts_nothing(scan))) {
        text_copy(joined, before);
        text_append(joined, typed);
        text_append(joined, after);
        // Input that would make the text too wide is dropped; a control 100 wide takes 93 pixels
        // of text.
        if (text_width(joined) <= r[2] - r[0] - 7) text_append(before, typed);
      }
    }
    // Redraw the field and the cursor.
    fill_rect(r[0] + 2, r[1] + 4, r[2] - 4, r[3] - 4, CONTENT_BACKGROUND);
    text_copy(joined, before);
    text_append(joined, after);
    control_text_at(joined, r);
    // One pixel left of where the next glyph starts, since the text itself begins at r[0] + 4.
    int32_t cx = r[0] + text_width(before) + 3;
    int32_t top = r[1] + (r[3] - r[1] - line_height() - 4) / 2 + 3;
    draw_line(cx, top, cx, top + line_height() - 1, panel_colour(PANEL_COLOUR_LABEL));
  }
  text_copy(joined, before);
  text_append_c(joined, "|");
  text_append(joined, after);
  text* result = text_result();
  text_copy(result, joined);
  text_release(joined);
  text_release(after);
  text_release(before);
  return result;
}

// One polling step: takes the next key and hands it on. The scan code is fetched right after
// read_typed_char so that it belongs to the same key.
text* control_edit(const text* split, int32_t index) {
  text* typed = text_new();
  text_copy(typed, read_typed_char());
  int32_t scan = TEXTRT.last_scan_code;
  text* copy = text_new();
  text_copy(copy, split);
  text* r = control_edit_key(copy, index, typed, scan);
  text_release(copy);
  text_release(typed);
  return r;
}
