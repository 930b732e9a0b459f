// kit.h -- shared set-up of the track, spline and race tests: engine blocks
// and tables, slots by index, calls through the built-in table rows.
#pragma once
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "project/project.h"
#include "project/slot.h"
#include "text/text.h"

inline int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }
inline int32_t addr(int32_t i) { return (int32_t)(uintptr_t)slot(i); }

// Calls the table row of that name, as a brain would (running element 0).
inline int32_t call(const char* name, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0,
                    int32_t a4 = 0, int32_t a5 = 0) {
  int32_t row = builtin_find(name, (int32_t)strlen(name));
  EXPECT_GE(row, 0) << name;
  if (row < 0) return 0;
  return BUILTINS[row].handler(slot(0), a1, a2, a3, a4, a5);
}

// Engine blocks, the installation's tables, cleared slots, elements 0..9.
inline void kit_setup() {
  engine_memory_init();
  static bool tables = false;
  if (!tables) {
    text* folder = text_set(text_new(), ZELKO_ROOT "/data/");
    engine_tables_load(folder);
    text_release(folder);
    tables = true;
  }
  memset(BLOCKS.slots, 0, BLOCK_SLOTS);
  PROJECT.last = 9;
}
