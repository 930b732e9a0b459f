// slot_checked.cpp -- the zeroed stand-in slot that element arguments which
// designate no slot get (the check itself is inline in builtins.h).
//
// Every one of the 256 slots is an element argument: the slots after the
// last element hold copies of it, so brains that reach past the end see it.
#include <string.h>

#include "brain/builtins/builtins.h"

static int32_t dummy_slot[SLOT_WORDS];  // handed out for bad element arguments

int32_t* slot_dummy(void) {
  memset(dummy_slot, 0, sizeof dummy_slot);
  return dummy_slot;
}
