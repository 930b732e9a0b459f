// words.cpp -- the address rule of dumps and traces: words that hold the
// address of an element's slot, of a visual instance or of brain code are
// written relative to their block, so dumps of separate processes compare
// even where the blocks did not get their fixed addresses.
#include <stdio.h>

#include "core/engine.h"
#include "platform/codemem.h"
#include "replay/replay.h"

enum { SLOT_BYTES = SLOT_WORDS * 4, KIND_ELEMENT = 1, KIND_INSTANCE = 2, KIND_CODE = 3 };

// Kind and offset of a word under the rule; kind 0 for a plain number.
static int32_t rword_classify(int32_t word, uint32_t* offset) {
  uint32_t w = (uint32_t)word;
  uint32_t slots = (uint32_t)(uintptr_t)BLOCKS.slots;
  uint32_t instances = (uint32_t)(uintptr_t)BLOCKS.instances;
  uint32_t code = (uint32_t)(uintptr_t)codemem_area();
  if (slots && w - slots < BLOCK_SLOTS && (w - slots) % SLOT_BYTES == 0) {
    *offset = (w - slots) / SLOT_BYTES;
    return KIND_ELEMENT;
  }
  if (instances && w - instances < BLOCK_INSTANCES) {
    *offset = w - instances;
    return KIND_INSTANCE;
  }
  if (code && w - code < CODE_AREA_BYTES) {
    *offset = w - code;
    return KIND_CODE;
  }
  *offset = w;
  return 0;
}

void rword_text(int32_t word, char out[16]) {
  uint32_t offset;
  switch (rword_classify(word, &offset)) {
    case KIND_ELEMENT: snprintf(out, 16, "E%u", (unsigned)offset); break;
    case KIND_INSTANCE: snprintf(out, 16, "I%u", (unsigned)offset); break;
    case KIND_CODE: snprintf(out, 16, "C%u", (unsigned)offset); break;
    default: snprintf(out, 16, "%d", (int)word); break;
  }
}

uint64_t rword_key(int32_t word) {
  uint32_t offset;
  int32_t kind = rword_classify(word, &offset);
  return (uint64_t)kind << 32 | offset;
}
