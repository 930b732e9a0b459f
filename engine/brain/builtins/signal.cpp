// signal.cpp -- signal and state bits, switching elements on and off, and
// the on_list / on_range searches.
#include "brain/builtins/signal.h"

#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "project/project.h"
#include "project/slot.h"

// Reads and changes the signal and status words of element slots for brain calls. The bit
// functions go through slot_checked and touch one word, while on and off first ask slot_index for
// an index, because the sound calls take an index and not an address. Both list searches end in
// signal_switch_on, so an element they find starts just like one switched on directly. The weak
// sound functions do nothing unless a strong definition replaces them at link time.
__attribute__((weak)) void sound_element_play(int32_t) {}
__attribute__((weak)) void sound_element_stop(int32_t) {}

int32_t signal_get(int32_t*, int32_t e, int32_t mask, int32_t, int32_t, int32_t) {
  return slot_checked(e)[W_SIGNALS] & mask;
}

int32_t signal_set(int32_t*, int32_t e, int32_t bits, int32_t, int32_t, int32_t) {
  return slot_checked(e)[W_SIGNALS] |= bits;
}

int32_t signal_reset(int32_t*, int32_t e, int32_t bits, int32_t, int32_t, int32_t) {
  // With bits 5 the mask is 0x0FFFFFFA, so bits 0 and 2 go, and bits 28 to 31 with them.
  return slot_checked(e)[W_SIGNALS] &= bits ^ SIGNAL_RESET_KEEP;
}

// An address below the first slot (or any other non-slot) reads the zeroed
// dummy slot, so state and status give 0 there.
int32_t signal_state(int32_t*, int32_t e, int32_t mask, int32_t, int32_t, int32_t) {
  return slot_checked(e)[W_STATUS] & mask;
}

int32_t signal_state_set(int32_t*, int32_t e, int32_t bits, int32_t, int32_t, int32_t) {
  return slot_checked(e)[W_STATUS] |= bits;
}

int32_t signal_state_reset(int32_t*, int32_t e, int32_t bits, int32_t, int32_t, int32_t) {
  return slot_checked(e)[W_STATUS] &= bits ^ SIGNAL_RESET_KEEP;
}

int32_t signal_status(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  return slot_checked(e)[W_STATUS] & STATUS_ON;
}

void signal_switch_on(int32_t e) {
  int32_t index = slot_index(e);
  if (index < 0) return;
  int32_t* s = slot_checked(e);
  s[W_STATUS] |= STATUS_ON;
  // Goes back to the first instance even when the element was already on.
  s[W_INSTANCE] = s[W_FIRST_INSTANCE];
  sound_element_play(index);
}

int32_t signal_on(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  signal_switch_on(e);
  return e;
}

int32_t signal_off(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  int32_t index = slot_index(e);
  if (index < 0) return e;
  int32_t* s = slot_checked(e);
  // With STATUS_SOUND_ONCE set the sound plays on after the element is off.
  if (!(s[W_STATUS] & STATUS_SOUND_ONCE)) sound_element_stop(index);
  s[W_STATUS] &= ~STATUS_ON;
  return e;
}

int32_t signal_hide(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  slot_checked(e)[W_STATUS] &= ~STATUS_SHOWN;
  return e;
}

int32_t signal_show(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  slot_checked(e)[W_STATUS] |= STATUS_SHOWN;
  return e;
}

int32_t signal_enable(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  slot_checked(e)[W_STATUS] &= ~STATUS_DISABLED;
  return e;
}

int32_t signal_disable(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  slot_checked(e)[W_STATUS] |= STATUS_DISABLED;
  return e;
}

int32_t signal_on_list(int32_t*, int32_t first, int32_t count, int32_t step, int32_t, int32_t) {
  // An empty or backward list gives first back with nothing switched; 0 below means that no
  // element could be switched on.
  if (step <= 0 || (int64_t)count * step <= 0) return first;
  int32_t index = slot_index(first);
  if (index < 0) return 0;
  int32_t last = project_element_count() - 1;
  for (int32_t k = 0; k < count; ++k) {
    // First at index 10, count 3 and step 2 tries 10, 12 and 14. The 64-bit sum cannot overflow
    // before the check against last.
    int64_t i = index + (int64_t)k * step;
    if (i > last) break;
    int32_t* s = BLOCKS.slots + i * SLOT_WORDS;
    if (s[W_STATUS] & STATUS_ON) continue;
    int32_t address = (int32_t)(uintptr_t)s;
    signal_switch_on(address);
    return address;
  }
  return 0;
}

int32_t signal_on_range(int32_t* self, int32_t first, int32_t last, int32_t, int32_t, int32_t) {
  // Addresses count as unsigned, so the difference holds above 2 GB too. The slot at last is not
  // tried: indices 4 and 7 give count 3, which is 4, 5 and 6.
  int32_t count = (int32_t)(((int64_t)(uint32_t)last - (int64_t)(uint32_t)first) / SLOT_BYTES);
  return signal_on_list(self, first, count, 1, 0, 0);
}
