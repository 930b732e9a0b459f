// pocket.cpp -- pockets, credits and the position stack.
#include "brain/builtins/pocket.h"

#include <string.h>

#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "project/slot.h"

// Keeps small per-element values in the slot itself and saves motion states on one stack shared by
// all elements. The stack's data lies in BLOCKS.extra4, while only the entry count lives here, so
// the two must be reset together.
PositionStack POSITION_STACK;

// The pocket byte n of element e, or 0 when it would lie outside the slot.
// The offset is formed in 64 bits: 180 + n must not wrap for n near INT_MAX.
static uint8_t* pocket_at(int32_t e, int32_t n) {
  int64_t offset = (int64_t)POCKET_BYTE + n;
  // A negative n down to -180 is accepted and reaches the slot words in front of the pockets.
  if (offset < 0 || offset >= SLOT_BYTES) return 0;
  return (uint8_t*)slot_checked(e) + offset;
}

int32_t pocket_get(int32_t*, int32_t e, int32_t n, int32_t, int32_t, int32_t) {
  uint8_t* p = pocket_at(e, n);
  return p ? *p : 0;
}

int32_t pocket_set(int32_t*, int32_t e, int32_t n, int32_t v, int32_t, int32_t) {
  uint8_t* p = pocket_at(e, n);
  // Storing 300 leaves 44, and that stored byte is returned.
  if (p) *p = (uint8_t)v;
  return p ? *p : 0;
}

int32_t pocket_add(int32_t*, int32_t e, int32_t n, int32_t v, int32_t, int32_t) {
  uint8_t* p = pocket_at(e, n);
  if (p) *p = (uint8_t)(*p + (uint8_t)v);
  return p ? *p : 0;
}

// Does no range check; push and pop test the count first.
static int32_t* stack_entry(int32_t i) {
  return (int32_t*)BLOCKS.extra4 + i * POSITION_STACK_WORDS;
}

int32_t pocket_push(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  if (!BLOCKS.extra4 || POSITION_STACK.count >= POSITION_STACK_ENTRIES) return 0;
  memcpy(stack_entry(POSITION_STACK.count), slot_checked(e) + W_POS_X, POSITION_STACK_WORDS * 4);
  POSITION_STACK.count++;
  return e;
}

int32_t pocket_pop(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  if (!BLOCKS.extra4 || POSITION_STACK.count <= 0) return 0;
  // count is the index of the next free entry, so it drops before the read. The state goes to
  // whichever element is passed, not necessarily the one pushed.
  POSITION_STACK.count--;
  memcpy(slot_checked(e) + W_POS_X, stack_entry(POSITION_STACK.count), POSITION_STACK_WORDS * 4);
  return e;
}

int32_t pocket_credits(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  return slot_checked(e)[W_CREDITS];
}

int32_t pocket_credits_set(int32_t*, int32_t e, int32_t v, int32_t, int32_t, int32_t) {
  slot_checked(e)[W_CREDITS] = v;
  return v;
}

int32_t pocket_credits_add(int32_t*, int32_t e, int32_t v, int32_t, int32_t, int32_t) {
  int32_t* s = slot_checked(e);
  s[W_CREDITS] = (int32_t)((uint32_t)s[W_CREDITS] + (uint32_t)v);
  return s[W_CREDITS];
}
