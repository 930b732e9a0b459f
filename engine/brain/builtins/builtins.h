// builtins.h -- the built-in function table, the handler type, the engine
// routines the string instructions call, and the one checked slot helper.
//
// Brain code calls a built-in with arguments one to five in EAX, EBX, ECX,
// EDX, ESI and the running element's slot address in EDI; the result comes
// back in EAX. Every table row has its own small assembly entry
// (brain/thunk.S) that passes those registers straight to the row's C++
// handler of the type below and puts its result back into EAX, preserving
// EDI and the stack.
//
// Table row (36 bytes):
//   bytes  0..31  descriptor, NUL-padded: returns "|" name "|" count "|" flag "|"
//                 e.g. "1|above_ground_level|1|0|"
//   bytes 32..35  handler
// The table ends with a row whose descriptor begins "END".
//
// Families replace a row's handler with their own function: edit only that
// row in brain/table.cpp (one row per line) and declare the handler in the
// family's own header (brain/builtins/motion.h, ...).
#pragma once
#include <stdint.h>

#include "core/engine.h"

// self = the running element's slot (EDI); a1..a5 = EAX, EBX, ECX, EDX, ESI.
typedef int32_t (*builtin_handler)(int32_t* self, int32_t a1, int32_t a2,
                                   int32_t a3, int32_t a4, int32_t a5);

struct builtin_row {
  char descriptor[32];      // "r|name|n|f|" padded with NUL bytes
  builtin_handler handler;  // 32-bit address of the handler
};
static_assert(sizeof(builtin_row) == 36, "a table row is 36 bytes");

enum { BUILTIN_COUNT = 342 };

// ---- table.cpp ----------------------------------------------------------------
// 342 rows and the "END" row.
extern builtin_row BUILTINS[BUILTIN_COUNT + 1];

// Calls that may leave out a row's last argument: `name` written with `count`
// arguments compiles as if the constant `last` stood in the missing place.
// Ends with a null name.
struct builtin_short_form {
  const char* name;
  int32_t count;
  int32_t last;
};
extern builtin_short_form BUILTIN_SHORT_FORMS[];

// Engine routines that are not in the table, called by the string
// instructions with the same convention: a1 = address of the NUL-terminated
// literal, a2 = wait flag (run and play only: 0 wait, 1 do not wait).
enum {
  ROUTINE_RUN_PROGRAM = 0,   // run( / run_task(
  ROUTINE_PLAY_VIDEO = 1,    // play( / play_task(
  ROUTINE_GLOBALS_SAVE = 2,  // globals_save(
  ROUTINE_GLOBALS_LOAD = 3,  // globals_load(
  ROUTINE_COUNT = 4,
};
extern builtin_handler BRAIN_ROUTINES[ROUTINE_COUNT];

// ---- thunk.S / table.cpp: entry addresses ---------------------------------------
// Address brain code calls for table row `row` (0..341). Rows sharing a
// handler (synonyms) give the entry of the first of them, so they compile to
// calls of the same address.
uint32_t builtin_entry(int32_t row);
// Address brain code calls for an engine routine (ROUTINE_*).
uint32_t routine_entry(int32_t routine);
// Row lookup by name: row index, or -1. Linear search, first match wins.
int32_t builtin_find(const char* name, int32_t length);
// Parameter count (field 3 of the descriptor) of a row.
int32_t builtin_param_count(int32_t row);

// ---- slot_checked.cpp ---------------------------------------------------------
// Turns an element argument (the address of an object slot) into a slot
// pointer. Any of the 256 slots counts (those after the last element hold its
// copies); an address that is not the first byte of one of them gives a
// zeroed dummy slot instead, so handlers never read or write outside the slot
// area. Every handler that takes an element argument uses it. Inline: one
// unsigned range test against the slot block and one alignment test.
//
// Element index of a slot address, or -1 when it designates none.
inline int32_t slot_index(int32_t address) {
  uint32_t offset = (uint32_t)address - (uint32_t)(uintptr_t)BLOCKS.slots;  // wraps below
  if (offset >= (uint32_t)BLOCK_SLOTS || (offset & (SLOT_WORDS * 4 - 1)) || !BLOCKS.slots) return -1;
  return (int32_t)(offset / (SLOT_WORDS * 4));
}
// The zeroed stand-in slot (cleared again on every call).
int32_t* slot_dummy(void);
inline int32_t* slot_checked(int32_t address) {
  int32_t index = slot_index(address);
  return index >= 0 ? BLOCKS.slots + SLOT_WORDS * index : slot_dummy();
}
// 1 when the address is the first byte of one of the 256 slots, else 0.
inline int32_t slot_is_valid(int32_t address) { return slot_index(address) >= 0; }
