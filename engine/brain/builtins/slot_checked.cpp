// slot_checked.cpp -- the one check that turns an element argument into a
// slot pointer, with a zeroed dummy slot for addresses that designate none.
//
// Every one of the 256 slots is an element argument: the slots after the
// last element hold copies of it, so brains that reach past the end see it.
#include <string.h>

#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "project/slot.h"

static int32_t dummy_slot[SLOT_WORDS];  // handed out for bad element arguments

int32_t slot_index(int32_t address) {
  if (!BLOCKS.slots) return -1;
  uint32_t base = (uint32_t)(uintptr_t)BLOCKS.slots;
  uint32_t offset = (uint32_t)address - base;  // wraps for addresses below
  if (offset % SLOT_BYTES) return -1;
  uint32_t index = offset / SLOT_BYTES;
  if (index >= (uint32_t)MAX_ELEMENTS) return -1;
  return (int32_t)index;
}

int32_t slot_is_valid(int32_t address) { return slot_index(address) >= 0; }

int32_t* slot_checked(int32_t address) {
  int32_t index = slot_index(address);
  if (index >= 0) return BLOCKS.slots + SLOT_WORDS * index;
  memset(dummy_slot, 0, sizeof dummy_slot);
  return dummy_slot;
}
