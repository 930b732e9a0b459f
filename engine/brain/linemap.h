// linemap.h -- line maps of compiled brains and the debug build.
//
// A line map tells, for one compiled brain, where the code of every
// statement line starts (bytes from the brain's entry) and the names and
// slot offsets of its variables. The compiler records it only when asked
// (LINEMAP.recording: brainc --map and debug builds); a normal compilation
// keeps no map.
//
// A debug build writes, before the code of every statement line but else
// and endif, the 10-byte hook sequence
//     B8 imm32      mov eax, line number
//     E8 rel32      call the line stub
// The line stub (15 bytes at the end of the code area) tests one flag byte
// and returns at once while it is 0; otherwise it goes on to debug_line_stop
// (debugger/debug_hook.S). Labels, if and else targets stand before the hook
// of their line, so every jump to a statement passes through its hook.
#pragma once
#include <stdint.h>

#include "core/engine.h"
#include "text/text.h"

enum {
  LINEMAP_HOOK_BYTES = 10,  // B8 imm32, E8 rel32
  LINEMAP_STUB_BYTES = 16,  // the line stub at the end of the code area
  LINEMAP_NAME_BYTES = 40,  // variable names kept (longer ones are cut)
};

struct LineMapLine {
  int32_t line;     // source line number, from 1
  uint32_t offset;  // first byte of the line's code, from the brain's entry
};

struct LineMapVar {
  int32_t kind;     // 0 "var ", 1..6 the unit code's kind
  int32_t offset;   // byte offset in the slot: 1020, 1016, ...
  char name[LINEMAP_NAME_BYTES];  // NUL-terminated
};

// One brain's map.
struct BrainMap {
  uint32_t start;       // offset of the brain's entry in the code area
  uint32_t length;      // code bytes
  int32_t line_count;
  LineMapLine* lines;   // in code order (malloc'ed)
  int32_t line_room;
  int32_t var_count;
  LineMapVar vars[127];
};

struct LineMap {
  int32_t wanted;       // 1: this run asks for a debug build (set by the debugger)
  int32_t recording;    // 1: the compiler records the map of every brain
  int32_t debug_build;  // 1: hooks before every statement line (with recording)
  int32_t hooks;        // hook sequences written since the area start
  int32_t hooks_before; // of them, before the brain being compiled
  BrainMap current;     // the brain being compiled
  BrainMap* kept[MAX_ELEMENTS];  // per element after brains_compile_all, 0 none
};
extern LineMap LINEMAP;

// The flag byte the line stub tests (debugger/debug_hook.S keeps it).
extern "C" uint8_t DEBUG_HOOK_FLAG;
// The slow part of the line hook: EAX = line, EDI = slot (debug_hook.S).
extern "C" void debug_line_slow(void);

// Start of one brain's compilation at code offset start (compiler).
void linemap_begin(uint32_t start);
// Before the code of a statement line (normalised text t): records the
// line and, in a debug build, writes its hook.
void linemap_statement(int32_t line, const text* t);
// After a brain compiled: its length and variables (from the compiler's unit).
void linemap_finish(uint32_t write);
// brains_compile_all: chooses the build for the run and forgets old maps.
void linemap_all_begin(void);
// Keeps the current map for element i, or shares owner's.
void linemap_keep(int32_t element, int32_t owner);
// Element's map, 0 when none (failed brain, normal build).
const BrainMap* linemap_of(int32_t element);
// 1 when the map holds a statement at that line.
int32_t linemap_has_line(const BrainMap* m, int32_t line);
// The variable of that name (case-insensitive), 0 none.
const LineMapVar* linemap_var(const BrainMap* m, const char* name);
