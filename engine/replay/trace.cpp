// trace.cpp -- the trace of a run: after every loop step one line with the
// tick count and a hash of the globals and of each element's slot words
// 0-255 (under the address rule); the full form adds every word.
//
//   zelko-trace 1
//   elements 3
//   full 0
//   STEP TICKS GLOBALS-HASH ELEMENT-0-HASH ELEMENT-1-HASH ...
//   (full form after each step line: "e INDEX w0 .. w255" per element and
//    "g v0 .. v2047")
#include <stdio.h>

#include "brain/tick.h"
#include "core/engine.h"
#include "project/project.h"
#include "replay/replay.h"

static struct {
  FILE* file;
  int32_t full;      // 1: every word too
  int32_t elements;  // elements traced
} TRACE;

static uint64_t trace_hash(const int32_t* words, int32_t count) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (int32_t i = 0; i < count; ++i) {
    uint64_t key = rword_key(words[i]);
    for (int32_t b = 0; b < 8; ++b) {
      h ^= (key >> (8 * b)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

static void trace_words(const int32_t* words, int32_t count) {
  char t[16];
  for (int32_t i = 0; i < count; ++i) {
    rword_text(words[i], t);
    fprintf(TRACE.file, " %s", t);
  }
  fprintf(TRACE.file, "\n");
}

int32_t trace_open(const char* path, int32_t full) {
  TRACE.file = fopen(path, "wb");
  if (!TRACE.file) return 0;
  TRACE.full = full;
  TRACE.elements = project_element_count();
  if (TRACE.elements < 0) TRACE.elements = 0;
  if (TRACE.elements > MAX_ELEMENTS) TRACE.elements = MAX_ELEMENTS;
  fprintf(TRACE.file, "zelko-trace 1\nelements %d\nfull %d\n", (int)TRACE.elements, (int)full);
  return 1;
}

void trace_step(int32_t step) {
  if (!TRACE.file) return;
  FILE* f = TRACE.file;
  fprintf(f, "%d %u %016llx", (int)step, (unsigned)TICK.count,
          (unsigned long long)trace_hash(BLOCKS.globals, GLOBALS_COUNT));
  for (int32_t e = 0; e < TRACE.elements; ++e)
    fprintf(f, " %016llx", (unsigned long long)trace_hash(BLOCKS.slots + e * SLOT_WORDS, SLOT_WORDS));
  fprintf(f, "\n");
  if (!TRACE.full) return;
  for (int32_t e = 0; e < TRACE.elements; ++e) {
    fprintf(f, "e %d", (int)e);
    trace_words(BLOCKS.slots + e * SLOT_WORDS, SLOT_WORDS);
  }
  fprintf(f, "g");
  trace_words(BLOCKS.globals, GLOBALS_COUNT);
}

void trace_close(void) {
  if (TRACE.file) fclose(TRACE.file);
  TRACE.file = 0;
}
