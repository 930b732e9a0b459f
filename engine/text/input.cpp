// input.cpp -- the tick timer, the message pump, the input waits and the
// typed-character queue that the window layer fills.
#include "media/joystick.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "replay/replay.h"
#include "text/text.h"
#include "text/text_internal.h"
#include "ui/panel.h"

enum { TICKS_PER_SECOND = 4500, TYPED_QUEUE_SIZE = 256 };
enum { VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18 };

// Timer and typed-character queue state.
static struct {
  uint64_t divisor;                    // counter counts per tick
  uint32_t queue[TYPED_QUEUE_SIZE];    // bits 0-7 character, 16-23 scan code
  int32_t read_pos, write_pos;         // ring positions; equal when empty
} INPUT;

void timer_init(void) {
  INPUT.divisor = clock_frequency() / TICKS_PER_SECOND;
  if (INPUT.divisor == 0) INPUT.divisor = 1;
}

uint32_t timer_ticks(void) {
  if (INPUT.divisor == 0) timer_init();
  return (uint32_t)(clock_counter() / INPUT.divisor);
}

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

text* read_typed_char(void) {
  TEXT_RESULT.length = 0;
  if (INPUT.read_pos == INPUT.write_pos) {
    TEXTRT.last_scan_code = 0;
    return &TEXT_RESULT;
  }
  uint32_t entry = INPUT.queue[INPUT.read_pos];
  INPUT.read_pos = (INPUT.read_pos + 1) % TYPED_QUEUE_SIZE;
  if (entry & 255) text_put(&TEXT_RESULT, (char)(entry & 255));
  TEXTRT.last_scan_code = (int32_t)((entry >> 16) & 255);
  return &TEXT_RESULT;
}

void modifier_state(void) {
  int32_t mask = 0;
  if (window_key_down(VK_SHIFT)) mask += 3;
  if (window_key_down(VK_CONTROL)) mask += 4;
  if (window_key_down(VK_MENU)) mask += 8;
  TEXTRT.modifiers = mask;
}

// The ring holds at most 255 unread entries (a full ring would look empty),
// enough for fast typing while a slow frame runs: an entry arriving when
// 255 are unread is dropped, the older ones are kept.
void typed_queue_push(int32_t character, int32_t scan_code) {
  replay_typed(character, scan_code);
  int32_t next = (INPUT.write_pos + 1) % TYPED_QUEUE_SIZE;
  if (next == INPUT.read_pos) return;
  INPUT.queue[INPUT.write_pos] = (uint32_t)(character & 255) | ((uint32_t)(scan_code & 255) << 16);
  INPUT.write_pos = next;
}

void typed_queue_clear(void) {
  INPUT.read_pos = 0;
  INPUT.write_pos = 0;
}
