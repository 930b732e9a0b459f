// input_box.cpp -- the one-line text input box: drawn by input_box_open,
// edited key by key by input_box_step, run modally by panel_input.
#include <string.h>

#include "core/engine.h"
#include "ui/panel.h"

// Runs a one-line text field in a window, with its whole state in INPUT_BOX. The text is held in
// two halves, before and after the cursor, so inserting appends to the first half. input_box_open
// sets the geometry and the starting text and must run before input_box_step, which handles one
// round of input and tells when to stop. panel_input wraps both in a modal loop and returns the
// joined halves.
InputBox INPUT_BOX;

// With 0 it gives just the part left of the cursor, whose width places the underline. Both halves
// together must fit in one text; the capacity test in input_box_step keeps to that while typing.
static text* box_text(int32_t with_after) {
  text* t = text_result();
  memcpy(t->chars, INPUT_BOX.before, INPUT_BOX.before_len);
  t->length = INPUT_BOX.before_len;
  if (with_after) {
    memcpy(t->chars + t->length, INPUT_BOX.after, INPUT_BOX.after_len);
    t->length += INPUT_BOX.after_len;
  }
  return t;
}

static void field_draw(void) {
  InputBox* b = &INPUT_BOX;
  int32_t x0 = b->x0, A = b->width, f = b->f, yc = b->yc;
  int32_t field = panel_colour(PANEL_COLOUR_INPUT_FIELD);
  fill_rect(x0 + 12, yc + 5 * f, x0 + A - 12, yc + 7 * f, field);
  text* all = text_new();
  text_copy(all, box_text(1));
  set_text_colour(panel_colour(PANEL_COLOUR_INPUT_TEXT));
  TEXTRT.text_cursor_x = x0 + 16;
  TEXTRT.text_cursor_y = yc + 5 * f + 1;
  draw_text(all);
  // The cursor: an underline under the character after it.
  text* left = text_new();
  text_copy(left, box_text(0));
  int32_t cx = x0 + 16 + text_width(left);
  // The underline is as wide as the character it marks, or a blank at the end of the text.
  int32_t w = PANEL.font.blank_width;
  if (b->after_len > 0 && b->after[0] != ' ') {
    uint8_t c = (uint8_t)b->after[0];
    w = PANEL.font.width_mode == 255 ? 8 : PANEL.font.width[c];
  }
  int32_t bottom = yc + 7 * f;
  draw_line(x0 + 16, bottom, x0 + A - 16, bottom, field);
  // With w at 0 the line would run backwards from cx to cx - 1 and still mark pixels.
  if (w > 0) draw_line(cx, bottom, cx + w - 1, bottom, panel_colour(PANEL_COLOUR_INPUT_TEXT));
  text_release(left);
  text_release(all);
}

void input_box_open(int32_t least_width, const text* s, const text* prompt) {
  InputBox* b = &INPUT_BOX;
  text* lines = text_new();
  text* line = text_new();
  text_copy(lines, text_wrap(prompt));
  int32_t n = field_count(lines, '|');
  if (n < 1) n = 1;
  screen_clear();
  int32_t A = least_width;
  for (int32_t j = 1; j <= n; ++j) {
    text_copy(line, field_get(lines, j, '|'));
    int32_t w = text_width(line);
    // Only a line wider than the box widens it, by 32 pixels a side: from 300, a line of 310 gives
    // 374, while one of 290 changes nothing.
    if (A < w) A = w + 64;
  }
  text_set(line, "Mm0wW");
  // Five characters, so e / 5 is an average width; input_box_step keeps that much room free.
  b->e = text_width(line);
  // Half a line height is the unit for the vertical layout: prompt lines are 2 * f apart and the
  // field covers 5 * f to 7 * f below yc.
  b->f = line_height() / 2;
  b->width = A;
  b->x0 = (640 - A) / 2;
  b->yc = (480 - 8 * b->f) / 2;
  int32_t y0 = b->yc - 2 * b->f * n;
  // Must come before panel_window, since clearing afterwards would switch off the close box.
  controls_clear();
  panel_window(b->x0, y0 - 16, b->x0 + A, b->yc + 8 * b->f, 1);
  set_text_colour(panel_colour(PANEL_COLOUR_MESSAGE));
  for (int32_t j = 0; j < n; ++j) {
    text_copy(line, field_get(lines, j + 1, '|'));
    draw_text_centred(line, b->x0 + A / 2, y0 + 2 * b->f * j + 30);
  }
  frame_sunken(b->x0 + 8, b->yc + 5 * b->f - 4, b->x0 + A - 12, b->yc + 7 * b->f);
  // The whole starting text goes before the cursor, which therefore stands at its end.
  b->before_len = s->length;
  memcpy(b->before, s->chars, s->length);
  b->after_len = 0;
  field_draw();
  text_release(line);
  text_release(lines);
}

// Moves the cursor to character position k of before + after.
static void cursor_to(int32_t k) {
  InputBox* b = &INPUT_BOX;
  // The halves are joined in a separate buffer because writing one could overwrite text still
  // needed for the other.
  char all[2 * TEXT_CAPACITY];
  int32_t n = b->before_len + b->after_len;
  memcpy(all, b->before, b->before_len);
  memcpy(all + b->before_len, b->after, b->after_len);
  // Clamping lets the arrow keys pass at - 1 or at + 1 without checking the ends.
  if (k < 0) k = 0;
  if (k > n) k = n;
  b->before_len = k;
  memcpy(b->before, all, k);
  b->after_len = n - k;
  memcpy(b->after, all + k, n - k);
}

// Returns 1 when input is over: right button, scan code 28 or 1, or a click on the close box. The
// text is left as it stands whichever of these ended it.
int32_t input_box_step(void) {
  InputBox* b = &INPUT_BOX;
  text* typed = text_new();
  text_copy(typed, read_typed_char());
  int32_t scan = TEXTRT.last_scan_code;
  int32_t buttons = TEXTRT.mouse_buttons & 3;
  int32_t mx = TEXTRT.mouse_x;
  int32_t end = (buttons & 2) || scan == 28 || scan == 1;
  if ((buttons & 1) && control_hit() == CONTROL_CLOSE) end = 1;
  int32_t changed = 0;
  if (!end) {
    if ((buttons & 1) && mx > b->x0 + 16 && mx < b->x0 + b->width - 16) {
      text* all = text_new();
      text_copy(all, box_text(1));
      cursor_to(text_fit(all, mx - (b->x0 + 16)));
      text_release(all);
      changed = 1;
    }
    // Read after the click has moved the cursor, so a key in the same round acts at the new place.
    int32_t at = b->before_len;
    // Deleting to the left steps back one and removes the first character after the cursor:
    // "abc|d" becomes "ab|cd", then "ab|d".
    if (scan == 14) { if (at > 0) { cursor_to(at - 1); b->after_len--; memmove(b->after, b->after + 1, b->after_len); } changed = 1; }
    else if (scan == 83) { if (b->after_len > 0) { b->after_len--; memmove(b->after, b->after + 1, b->after_len); } changed = 1; }
    else if (scan == 71) { cursor_to(0); changed = 1; }
    else if (scan == 79) { cursor_to(b->before_len + b->after_len); changed = 1; }
    else if (scan == 75) { cursor_to(at - 1); changed = 1; }
    else if (scan == 77) { cursor_to(at + 1); changed = 1; }
    else if (typed->length > 0) {
      text* all = text_new();
      text_copy(all, box_text(1));
      // 32 is the 16-pixel margin on both sides. With width 300 and e = 60, typing stops once the
      // text reaches 300 - 12 - 32 = 256 pixels.
      int32_t full = text_width(all) >= b->width - b->e / 5 - 32;
      text_release(all);
      if (!full && b->before_len + b->after_len < TEXT_CAPACITY) {
        b->before[b->before_len++] = typed->chars[0];
        changed = 1;
      }
    }
  }
  if (changed) field_draw();
  // Headless: the keys already queued are all there is.
  if (ENGINE.headless && typed->length == 0 && scan == 0 && !buttons) end = 1;
  text_release(typed);
  return end;
}

text* input_box_result(void) { return box_text(1); }

text* panel_input(int32_t least_width, const text* s, const text* prompt) {
  text* start = text_new();
  text* question = text_new();
  text_copy(start, s);
  text_copy(question, prompt);
  // Skipped in a headless run, where flushing would throw away the queued keys that are its only
  // input. Otherwise a button still held would count as a click in the first step.
  if (!ENGINE.headless) {
    flush_input();
    wait_mouse_release();
  }
  input_box_open(least_width, start, question);
  screen_show();
  for (;;) {
    // The end flag is acted on only after presenting, so the last change still reaches the
    // display.
    int32_t end = input_box_step();
    present_and_pump();
    if (end) break;
  }
  if (!ENGINE.headless) {
    screen_clear();
    display_clear();
    flush_input();
    wait_mouse_release();
  }
  text_release(question);
  text_release(start);
  return input_box_result();
}
