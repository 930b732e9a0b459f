// choice.cpp -- the choice panel: a column of buttons chosen by mouse or by
// function key.
#include "core/engine.h"
#include "ui/panel.h"

// The entry a scan code chooses (1-based), 0 for none.
static int32_t choice_by_key(int32_t scan) {
  if (scan >= 59 && scan <= 69) return scan - 58;   // F1-F10 and the next code: 1-11
  if (scan >= 84 && scan <= 88) return scan - 73;   // 84-88: 11-15 (F11 14, F12 15)
  return 0;
}

int32_t panel_choice(const text* entries) {
  text* list = text_new();
  text* entry = text_new();
  text_copy(list, entries);
  int32_t n = field_count(list, '|');
  int32_t h = line_height();
  int32_t x0 = (640 - 500) / 2, y0 = (480 - n * (h + 9)) / 2;
  screen_clear();
  set_text_colour(panel_colour(PANEL_COLOUR_CHOICE));
  panel_window(x0 - 8, y0 - 32, x0 + 508, y0 + n * (h + 9) + 8, 1);
  int32_t close_active = CONTROLS.close_active;
  controls_clear();
  CONTROLS.close_active = close_active;  // the window's close box still answers
  set_text_colour(panel_colour(PANEL_COLOUR_CHOICE));
  for (int32_t i = 0; i < n; ++i) {
    int32_t top = y0 + i * (h + 9);
    int32_t c = control_add(x0, top, x0 + 500, top + h + 8, 0);
    text_copy(entry, field_get(list, i + 1, '|'));
    control_label(entry, c);
  }
  screen_show_plain();
  int32_t chosen = 0;
  for (;;) {
    read_typed_char();
    int32_t scan = TEXTRT.last_scan_code;
    int32_t hit = control_hit();
    int32_t left = TEXTRT.mouse_buttons & 1;
    present_and_pump();
    if (left && hit == CONTROL_CLOSE) break;
    if (left && hit >= 0 && hit < CONTROL_COUNT) { chosen = hit + 1; break; }
    if (choice_by_key(scan)) { chosen = choice_by_key(scan); break; }
    if (scan == 1) break;
    if (ENGINE.headless && scan == 0 && !left) break;  // nothing queued: nothing chosen
  }
  if (!ENGINE.headless) {
    screen_clear();
    display_clear();
    wait_mouse_release();
  }
  text_release(entry);
  text_release(list);
  return chosen;
}
