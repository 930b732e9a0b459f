// brain_call.cpp -- the call from the engine into one element's compiled
// brain, and the set of entry addresses the compiler wrote: word 21 runs only
// when it holds one of them.
#include <stdio.h>
#include <string.h>

#include "brain/builtins/state.h"
#include "brain/compiler.h"
#include "core/engine.h"
#include "platform/codemem.h"
#include "platform/watchdog.h"
#include "project/project.h"
#include "project/slot.h"

// One bit per byte of the code area, set where a brain entry starts.
static struct {
  uint8_t bits[CODE_AREA_BYTES / 8 + 1];
  uint32_t used;                 // bytes of bits that may be non-zero
  uint8_t reported[MAX_ELEMENTS];  // "no brain" already said for this element
} ENTRIES;

void brain_entries_clear(void) {
  memset(ENTRIES.bits, 0, ENTRIES.used);
  ENTRIES.used = 0;
  memset(ENTRIES.reported, 0, sizeof ENTRIES.reported);
}

void brain_entry_add(uint32_t offset) {
  if (offset >= CODE_AREA_BYTES) return;
  ENTRIES.bits[offset >> 3] |= (uint8_t)(1u << (offset & 7));
  if ((offset >> 3) + 1 > ENTRIES.used) ENTRIES.used = (offset >> 3) + 1;
}

int32_t brain_entry_valid(uint32_t entry) {
  uint32_t offset = entry - (uint32_t)(uintptr_t)BRAINC.area;  // wraps below the area
  if (!BRAINC.area || offset >= BRAINC.write || codemem_is_writable()) return 0;
  return (ENTRIES.bits[offset >> 3] >> (offset & 7)) & 1;
}

// Said once per element and compilation: its word 21 is no brain entry.
static void brain_entry_report(int32_t element, uint32_t entry) {
  if (ENTRIES.reported[element]) return;
  ENTRIES.reported[element] = 1;
  const char* name = "";
  text n;
  if (element < project_element_count() && ELEMENT_RECORDS[element]) {
    text_copy(&n, field_get(ELEMENT_RECORDS[element], F_NAME, '|'));
    name = text_cstr(&n);
  }
  fprintf(stderr, "BRAIN: element %d '%s': word 21 (0x%08X) is not the entry of a compiled brain; "
                  "the element does not run\n", (int)element, name, (unsigned)entry);
}

int32_t brain_call(int32_t element) {
  if (element < 0 || element >= MAX_ELEMENTS || !BLOCKS.slots) return 0;
  int32_t* slot = BLOCKS.slots + SLOT_WORDS * element;
  uint32_t entry = (uint32_t)slot[W_BRAIN];
  if (!brain_entry_valid(entry)) {
    brain_entry_report(element, entry);
    return 0;
  }
  static uint32_t frame;
  static int32_t frame_told;
  if (!frame_told) {
    watchdog_frame(&frame, brain_enter_resume);
    frame_told = 1;
  }
  watchdog_call_begin(element);
  brain_enter(slot, entry, &frame);
  if (watchdog_stopped()) RUNCTL.execute_depth = 0;  // unwound past any execute
  return 1;
}
