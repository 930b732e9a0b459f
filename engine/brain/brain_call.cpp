// brain_call.cpp -- the call from the engine into one element's compiled brain.
#include "brain/compiler.h"
#include "core/engine.h"
#include "platform/codemem.h"
#include "project/slot.h"

int32_t brain_call(int32_t element) {
  if (element < 0 || element >= MAX_ELEMENTS || !BLOCKS.slots) return 0;
  int32_t* slot = BLOCKS.slots + SLOT_WORDS * element;
  uint32_t entry = (uint32_t)slot[W_BRAIN];
  uint32_t area = (uint32_t)(uintptr_t)BRAINC.area;
  // Only code the compiler wrote, and only while it is executable.
  if (!area || entry < area || entry >= area + BRAINC.write || codemem_is_writable()) return 0;
  brain_enter(slot, entry);
  return 1;
}
