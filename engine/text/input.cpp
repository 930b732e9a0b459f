// input.cpp -- the typed-character queue that the window layer fills and
// read_typed_char empties. The pump, the waits and the timer that work on
// the window and the clock belong to the layers above (ui/pump.cpp,
// platform/clock.cpp).
#include "text/text.h"
#include "text/text_internal.h"

enum { TYPED_QUEUE_SIZE = 256 };

// Typed-character queue state.
static struct {
  uint32_t queue[TYPED_QUEUE_SIZE];    // bits 0-7 character, 16-23 scan code
  int32_t read_pos, write_pos;         // ring positions; equal when empty
} INPUT;

// Told of every typed entry (the replay family records them); nothing by
// default.
__attribute__((weak)) void typed_queue_seen(int32_t, int32_t) {}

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


// The ring holds at most 255 unread entries (a full ring would look empty),
// enough for fast typing while a slow frame runs: an entry arriving when
// 255 are unread is dropped, the older ones are kept.
void typed_queue_push(int32_t character, int32_t scan_code) {
  typed_queue_seen(character, scan_code);
  int32_t next = (INPUT.write_pos + 1) % TYPED_QUEUE_SIZE;
  if (next == INPUT.read_pos) return;
  INPUT.queue[INPUT.write_pos] = (uint32_t)(character & 255) | ((uint32_t)(scan_code & 255) << 16);
  INPUT.write_pos = next;
}

void typed_queue_clear(void) {
  INPUT.read_pos = 0;
  INPUT.write_pos = 0;
}
