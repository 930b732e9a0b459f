// globals.h -- the brain globals (2,048 words shared by all brains, in the
// first words of BLOCKS.globals), their input/output range for the globals
// file, sorting; another brain's variables and any slot word; and the
// engine routines of the globals_save( and globals_load( instructions.
#pragma once
#include <stdint.h>
#include "text/text.h"

#ifndef BUILTIN_ARGS
#define BUILTIN_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5
#endif

struct GlobalsRange {
  int32_t io_low;    // first global the globals file covers (0 at start)
  int32_t io_high;   // last global the globals file covers (0 at start)
};
extern GlobalsRange GLOBALS_RANGE;

// Call point of the network family: after global_set during network play,
// refresh the synchronised globals owned by other machines (empty default).
void net_globals_refresh(void);

int32_t globals_get(BUILTIN_ARGS);           // global(i): index i AND 2,047
int32_t globals_set(BUILTIN_ARGS);           // global_set(i, v)
int32_t globals_add(BUILTIN_ARGS);           // global_add(i, v)
int32_t globals_io_set(BUILTIN_ARGS);        // globals_io_set(lo, hi)
int32_t globals_sort(BUILTIN_ARGS);          // ascending, only for 0 <= lo <= hi <= 2,047
int32_t globals_local(BUILTIN_ARGS);         // local(e, n): brain variable n of e (0..127)
int32_t globals_local_set(BUILTIN_ARGS);     // local_set(e, n, v)
int32_t globals_register(BUILTIN_ARGS);      // register(e, n): slot word n (0..255)
int32_t globals_register_set(BUILTIN_ARGS);  // register_set(e, n, v)

// Engine routines: a1 = address of the NUL-terminated file name. The file
// holds one line per global of the input/output range. -1 done, 0 failed.
int32_t globals_routine_save(BUILTIN_ARGS);
int32_t globals_routine_load(BUILTIN_ARGS);
// Copies a NUL-terminated literal from brain code into a new text (at most
// the text capacity; an address of 0 gives an empty text). Release it.
text* globals_literal_text(int32_t address);
