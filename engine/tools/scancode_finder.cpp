// scancode_finder.cpp -- the scan-code finder: shows the scan code of every
// key pressed until Esc.
#include "core/engine.h"
#include "tools/settings_screens.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Shows the scan code of each key pressed as a number in a small box beneath a fixed message,
// until Esc or the end of scripted input.
enum { SCAN_ESC = 1 };

void scancode_finder_run(void) {
  tool_input_load_env();
  screen_clear();
  text* message = text_set(text_new(), "Press any key to show the scancode||");
  text* none = text_new();
  panel_message(message, none, none);
  text* code = text_new();
  for (;;) {
    read_typed_char();
    int32_t scan = TEXTRT.last_scan_code;
    if (scan > 0) {
      // Blanks the last number first, or a shorter code would leave digits of a longer one beside
      // it.
      fill_rect(300, 250, 340, 270, 0);
      text_copy(code, text_from_int(scan));
      set_text_colour(WHITE_TEXT);
      draw_text_centred(code, 320, 260);
      screen_show_plain();
    }
    if (scan == SCAN_ESC) break;
    if (tool_input_idle()) break;
    tool_input_pump();
  }
  panel_message(none, none, none);
  text_release(code);
  text_release(none);
  text_release(message);
}
