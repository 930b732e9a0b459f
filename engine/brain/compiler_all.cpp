// compiler_all.cpp -- compiling every element's brain before a run.
#include "brain/compiler.h"
#include "core/engine.h"
#include "platform/codemem.h"
#include "project/slot.h"

BrainCompiler BRAINC;
int32_t BRAIN_TEMPS[BRAIN_TEMP_COUNT];

void brain_compile_begin(void) {
  BRAINC.area = codemem_area();
  codemem_writable();
  BRAINC.start = BRAINC.write = 0;
  BRAINC.literal_fill = 0;
}

void brain_compile_end(void) { codemem_executable(); }

int32_t brains_compile_all(void) {
  brain_compile_begin();
  for (int32_t i = 0; i < MAX_ELEMENTS; ++i)
    BLOCKS.slots[SLOT_WORDS * i + W_BRAIN] = (int32_t)(uintptr_t)BRAINC.area;
  BRAINC.area[0] = 0xC3;  // ret
  BRAINC.write = 1;
  brain_compile_end();
  return 0;
}
