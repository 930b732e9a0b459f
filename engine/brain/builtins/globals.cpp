// globals.cpp -- brain globals, their file range and sorting, access to
// other brains' variables and slot words, and the globals file routines.
#include "brain/builtins/globals.h"

#include <string.h>

#include <algorithm>

#include "brain/brainfile.h"
#include "brain/builtins/builtins.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "project/slot.h"

// Serves the brain built-ins that read, write, add to and sort one shared array of words, reach
// into other elements' slots, and save or load part of the array as a file. Single-word access and
// the file range wrap their indexes with a mask, while sorting and slot access refuse bad
// arguments and return 0. globals_io_set leaves its bounds in GLOBALS_RANGE, where both file
// routines pick them up, so the range must be set before the save or load it is meant for.
GlobalsRange GLOBALS_RANGE;

// Weak symbol: a strong definition elsewhere in the link replaces it, and without one the call in
// globals_set does nothing.
__attribute__((weak)) void net_globals_refresh(void) {}

// The mask wraps any index into the array, which needs GLOBALS_COUNT to be a power of two: 2,048
// reaches global 0 and -1 reaches global 2,047.
static int32_t* global_at(int32_t i) { return BLOCKS.globals + (i & (GLOBALS_COUNT - 1)); }

int32_t globals_get(int32_t*, int32_t i, int32_t, int32_t, int32_t, int32_t) {
  return *global_at(i);
}

int32_t globals_set(int32_t*, int32_t i, int32_t v, int32_t, int32_t, int32_t) {
  *global_at(i) = v;
  // The refresh comes after the store, so it sees the new value.
  if (TICK.network) net_globals_refresh();
  return v;
}

// The unsigned sum wraps on overflow, where a signed one would be undefined.
int32_t globals_add(int32_t*, int32_t i, int32_t v, int32_t, int32_t, int32_t) {
  int32_t* g = global_at(i);
  *g = (int32_t)((uint32_t)*g + (uint32_t)v);
  return *g;
}

int32_t globals_io_set(int32_t*, int32_t lo, int32_t hi, int32_t, int32_t, int32_t) {
  GLOBALS_RANGE.io_low = lo & (GLOBALS_COUNT - 1);
  GLOBALS_RANGE.io_high = hi & (GLOBALS_COUNT - 1);
  return 0;
}

int32_t globals_sort(int32_t*, int32_t lo, int32_t hi, int32_t, int32_t, int32_t) {
  // Refused rather than masked, because wrapping could put the bounds in reverse order and
  // std::sort needs an ordered range.
  if (lo < 0 || lo > hi || hi > GLOBALS_COUNT - 1) return 0;
  // The end of a std::sort range is exclusive, hence the + 1 to include hi.
  std::sort(BLOCKS.globals + lo, BLOCKS.globals + hi + 1);
  return 0;
}

enum { LOCAL_MAX = 127 };

int32_t globals_local(int32_t*, int32_t e, int32_t n, int32_t, int32_t, int32_t) {
  if (n < 0 || n > LOCAL_MAX) return 0;
  // Variables run downward in the slot: n = 0 is W_FIRST_VARIABLE itself and n = 3 lies three
  // words before it.
  return slot_checked(e)[W_FIRST_VARIABLE - n];
}

int32_t globals_local_set(int32_t*, int32_t e, int32_t n, int32_t v, int32_t, int32_t) {
  if (n < 0 || n > LOCAL_MAX) return 0;
  slot_checked(e)[W_FIRST_VARIABLE - n] = v;
  return v;
}

int32_t globals_register(int32_t*, int32_t e, int32_t n, int32_t, int32_t, int32_t) {
  if (n < 0 || n >= SLOT_WORDS) return 0;
  return slot_checked(e)[n];
}

int32_t globals_register_set(int32_t*, int32_t e, int32_t n, int32_t v, int32_t, int32_t) {
  if (n < 0 || n >= SLOT_WORDS) return 0;
  slot_checked(e)[n] = v;
  return v;
}

text* globals_literal_text(int32_t address) {
  text* t = text_new();
  // Going through uint32_t zero-extends the address, so one with its top bit set is not
  // sign-extended into a wider pointer.
  const char* s = (const char*)(uintptr_t)(uint32_t)address;
  if (!s) return t;
  int32_t n = 0;
  while (n < TEXT_CAPACITY && s[n]) ++n;
  // The terminator is not copied; length alone marks the end.
  memcpy(t->chars, s, n);
  t->length = n;
  return t;
}

int32_t globals_routine_save(int32_t*, int32_t name, int32_t, int32_t, int32_t, int32_t) {
  text* path = globals_literal_text(name);
  // An empty name fails here without trying the file, and is still reported.
  int32_t ok = path->length > 0 && globals_save(path, GLOBALS_RANGE.io_low, GLOBALS_RANGE.io_high);
  if (!ok) globals_file_report(path, 1);
  text_release(path);
  return ok ? -1 : 0;
}

int32_t globals_routine_load(int32_t*, int32_t name, int32_t, int32_t, int32_t, int32_t) {
  text* path = globals_literal_text(name);
  int32_t ok = path->length > 0 && globals_load(path, GLOBALS_RANGE.io_low, GLOBALS_RANGE.io_high);
  if (!ok) globals_file_report(path, 0);
  text_release(path);
  return ok ? -1 : 0;
}
