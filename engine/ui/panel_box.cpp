// panel_box.cpp -- the message box with one or two buttons, the status panel
// and its removal.
#include <stdio.h>

#include "core/engine.h"
#include "platform/watchdog.h"
#include "ui/panel.h"

// Widest "|"-separated line of s and the number of lines.
static int32_t lines_measure(const text* s, int32_t* widest) {
  int32_t n = field_count(s, '|');
  // An empty text still counts as one line, which keeps the box heights from collapsing.
  if (n < 1) n = 1;
  *widest = 0;
  text* line = text_new();
  for (int32_t j = 1; j <= n; ++j) {
    text_copy(line, field_get(s, j, '|'));
    int32_t w = text_width(line);
    if (w > *widest) *widest = w;
  }
  text_release(line);
  return n;
}

static void lines_draw(const text* s, int32_t n, int32_t x, int32_t y, int32_t step) {
  text* line = text_new();
  for (int32_t j = 0; j < n; ++j) {
    text_copy(line, field_get(s, j + 1, '|'));
    draw_text_centred(line, x, y + j * step);
  }
  text_release(line);
}

// Set while a box is drawn over the screen's content (panel_message_over).
static int32_t BOX_OVER;

void message_box_draw(const text* wrapped, const text* label1, const text* label2, MessageLayout* out) {
  MessageLayout L;
  int32_t w1 = text_width(label1), w2 = text_width(label2);
  L.lines = lines_measure(wrapped, &L.widest);
  // Widths are cut to multiples of 4. With a widest line of 101 and labels of 30 pixels each,
  // inner starts at 104 and limit is 28 + 28 + 72 = 128, so the loop stops at 132. The loop body
  // runs at least once, so inner always gains 4 even when the text is far wider than the buttons.
  L.inner = (L.widest & ~3) + 4;
  int32_t limit = (w2 & ~3) + (w1 & ~3) + 4 + 68;
  do L.inner += 4;
  while (L.inner <= limit);
  L.box_w = L.inner + 32;
  int32_t h = line_height();
  L.row = h + 6;
  L.box_h = L.row * (L.lines + 4);
  // Half of the free space, kept even: a box 164 wide gives 476 / 4 * 2 = 238.
  L.x0 = ((640 - L.box_w) / 4) * 2;
  L.y0 = ((480 - L.box_h) / 4) * 2;
  if (!BOX_OVER) screen_clear();
  // The old controls must go first: panel_message turns a hit index into its answer by adding 1,
  // so these buttons have to be controls 0 and 1.
  controls_clear();
  panel_window(L.x0, L.y0 - 16, L.x0 + L.box_w, L.y0 + L.box_h, 0);
  // Counted in rows, the buttons fill the one after lines + 2, which leaves a last row free below
  // them.
  int32_t top = L.y0 + L.row * (L.lines + 2), bottom = L.y0 + L.row * (L.lines + 3);
  int32_t b0[4] = {L.x0 + 12, top, L.x0 + (w1 & ~3) + 28, bottom};
  // Inner exceeds limit by at least 4, so the gap between the two buttons is never under 48
  // pixels. The rectangle is stored in the layout even when label2 is empty and no control is
  // added for it.
  int32_t b1[4] = {L.x0 + L.inner - (w2 & ~3), top, L.x0 + L.inner + 16, bottom};
  for (int k = 0; k < 4; ++k) { L.button[0][k] = b0[k]; L.button[1][k] = b1[k]; }
  int32_t c0 = control_add(b0[0], b0[1], b0[2], b0[3], 0);
  set_text_colour(panel_colour(PANEL_COLOUR_LABEL));
  control_label(label1, c0);
  // A box with one label has one button.
  if (label2->length > 0) control_label(label2, control_add(b1[0], b1[1], b1[2], b1[3], 0));
  set_text_colour(panel_colour(PANEL_COLOUR_MESSAGE));
  lines_draw(wrapped, L.lines, L.x0 + L.box_w / 2, h + L.y0 + L.row / 2 + 8, L.row);
  if (out) *out = L;
}

static void status_draw(const text* wrapped) {
  int32_t d = 0, h = line_height();
  int32_t n = lines_measure(wrapped, &d);
  set_text_colour(panel_colour(PANEL_COLOUR_MESSAGE));
  if (n > 1) {
    int32_t e = (640 - d - 32) / 2, f = (480 - (h + 2) * (n + 3)) / 2;
    panel_window(e, f - 16, e + d + 32, f + (h + 2) * (n + 3), 0);
    set_text_colour(panel_colour(PANEL_COLOUR_MESSAGE));
    lines_draw(wrapped, n, e + (d + 32) / 2, h + f + (h + 2) / 2 + 4, h + 2);
  } else {
    // A single line gets a box half as wide again as its text and of fixed height: 200 pixels of
    // text give a box 300 wide from x 170, with the text kept 8 pixels inside each side.
    int32_t g = text_width(wrapped), G = g + g / 2, e = (640 - G) / 2;
    panel_window(e, 165, e + G, 315, 0);
    set_text_colour(panel_colour(PANEL_COLOUR_MESSAGE));
    draw_text_box(wrapped, e + 8, 189, e + G - 8, 299);
  }
}

static void headless_report(const text* body, const text* label1, const text* label2) {
  fprintf(stderr, "PANEL: %s", text_cstr(body));
  // The first label is printed even when only the second has text, so the bracket position still
  // tells which button is meant.
  if (label1->length || label2->length) fprintf(stderr, " [%s]", text_cstr(label1));
  if (label2->length) fprintf(stderr, " [%s]", text_cstr(label2));
  fprintf(stderr, "\n");
}

int32_t panel_message(const text* body, const text* label1, const text* label2) {
  int32_t has_labels = label1->length > 0 || label2->length > 0;
  if (!has_labels && body->length == 0) {
    // Removing the status panel lets screen_show and panel_show draw the pointer again.
    PANEL.overlay = 0;
    screen_clear();
    display_clear();
    return 0;
  }
  // These copies are released at the single exit below, so a branch added here must fall through
  // to it rather than return.
  text* wrapped = text_new();
  text* first = text_new();
  text* second = text_new();
  text_copy(wrapped, text_wrap(body));
  text_copy(first, label1);
  text_copy(second, label2);
  int32_t answer = 0;
  if (!has_labels) {
    // Stays set after the return, so later shows leave the pointer out until a call with
    // everything empty resets it.
    PANEL.overlay = 1;
    screen_clear();
    status_draw(wrapped);
    if (ENGINE.headless) headless_report(body, first, second);
    screen_show_plain();
  } else if (ENGINE.headless) {
    // No one to answer: show the box once, report it, take the first button.
    message_box_draw(wrapped, first, second, 0);
    headless_report(body, first, second);
    screen_show_plain();
    answer = 1;
  } else {
    watchdog_suspend();  // waiting for the user does not count for a brain
    message_box_draw(wrapped, first, second, 0);
    screen_show_plain();
    // The click or key that led to this box must be over before the loop starts, or it would
    // answer the box at once.
    wait_mouse_release();
    flush_input();
    for (;;) {
      text* typed = read_typed_char();
      int32_t carriage_return = typed->length == 1 && typed->chars[0] == '\r';
      int32_t scan = TEXTRT.last_scan_code;
      // The hit and the buttons are both read before present_and_pump fetches new input, so they
      // belong to the same mouse state.
      int32_t hit = control_hit();
      int32_t buttons = TEXTRT.mouse_buttons & 3;
      present_and_pump();
      // A click is tested first and wins over a key arriving in the same pass.
      if (buttons && hit >= 0 && hit < CONTROL_COUNT) { answer = hit + 1; break; }
      if (carriage_return) { answer = 1; break; }
      if (scan == 83) { answer = 2; break; }
    }
    screen_clear();
    display_clear();
    // Waits out the answering click or key, so that it does not reach whatever the caller shows
    // next.
    wait_mouse_release();
    flush_input();
    watchdog_resume();
  }
  text_release(second);
  text_release(first);
  text_release(wrapped);
  return answer;
}

int32_t panel_message_over(const text* body, const text* label1, const text* label2) {
  // Only message_box_draw reads this flag, so a call without labels still clears the screen for
  // its status panel. It has to be reset afterwards, or later plain boxes would be drawn over old
  // content.
  BOX_OVER = 1;
  int32_t answer = panel_message(body, label1, label2);
  BOX_OVER = 0;
  return answer;
}

void panel_status(const char* body) {
  text* message = text_set(text_new(), body);
  text* none = text_new();
  // Two empty labels select the status panel, or its removal when body is empty as well.
  panel_message(message, none, none);
  text_release(none);
  text_release(message);
}

void panel_report(const text* body) {
  text* message = text_new();
  text_copy(message, body);  // body may be the result text
  text* ok = text_set(text_new(), " OK ");
  // With the same label on both buttons the answer carries no information and is dropped.
  panel_message(message, ok, ok);
  text_release(ok);
  text_release(message);
}
