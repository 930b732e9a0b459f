// pump.cpp -- the message pump and the input waits over the window layer:
// pumping with or without showing the panel screen, the held key, the
// modifier state, and waiting for input or for the mouse buttons' release.
#include "media/joystick.h"
#include "platform/window.h"
#include "replay/replay.h"
#include "text/text.h"
#include "ui/panel.h"

enum { VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18 };

// The in-memory display surface is never lost on this platform, so the
// cursor is always read.
void pump_messages(void) {
  window_pump_events();
  replay_pump();  // records what the pump delivered, or puts the recording in its place
  int32_t x = 0, y = 0, buttons = 0;
  window_mouse(&x, &y, &buttons);
  TEXTRT.mouse_x = x > 639 ? 639 : x;
  TEXTRT.mouse_y = y > 479 ? 479 : y;
  TEXTRT.mouse_buttons = buttons & 3;
  TEXTRT.window_closed = TEXTRT.close_ends_play && window_close_requested();
  ++TEXTRT.pump_counter;
}

void present_and_pump(void) {
  panel_show();
  pump_messages();
}

void scan_held_key(void) {
  TEXTRT.held_key = 0;
  for (int32_t vk = 8; vk <= 135; ++vk) {
    if (vk == 16) vk = 19;  // Shift, Ctrl and Alt do not count
    if (window_key_down(vk)) {
      TEXTRT.held_key = keymap_vk_to_scan(vk);
      return;
    }
  }
}

static int32_t any_key_down(void) {
  for (int32_t vk = 1; vk <= 255; ++vk)
    if (window_key_down(vk)) return 1;
  return 0;
}

void flush_input(void) {
  for (int32_t round = 0; round < 20; ++round) {
    pump_messages();
    while (any_key_down()) pump_messages();
    scan_held_key();
    while (TEXTRT.held_key != 0) {
      scan_held_key();
      pump_messages();
    }
    typed_queue_clear();
  }
}

static int32_t input_poll_any(void) {
  joystick_poll();
  scan_held_key();
  pump_messages();
  return TEXTRT.held_key != 0 || TEXTRT.mouse_buttons != 0 || joystick_any_button();
}

// A close of the window ends every wait for input.
static int32_t closing(void) { return TEXTRT.window_closed; }

void wait_any_input(void) {
  while (input_poll_any() && !closing()) {
  }
  while (!input_poll_any() && !closing()) {
  }
}

void wait_mouse_release(void) {
  do pump_messages();
  while (TEXTRT.mouse_buttons & 3);
}

void modifier_state(void) {
  int32_t mask = 0;
  if (window_key_down(VK_SHIFT)) mask += 3;
  if (window_key_down(VK_CONTROL)) mask += 4;
  if (window_key_down(VK_MENU)) mask += 8;
  TEXTRT.modifiers = mask;
}
