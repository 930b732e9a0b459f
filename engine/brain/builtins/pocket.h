// pocket.h -- per-element bytes (pockets, bytes 180 on of the slot),
// credits (word 23, also called the score), and the position stack of saved
// element states.
//
// Position stack: 128 entries of 48 bytes (slot words 3-14: position,
// rotation, velocity, spin) in BLOCKS.extra4 (6,144 bytes). push does
// nothing when it is full, pop nothing when it is empty.
#pragma once
#include <stdint.h>

#ifndef BUILTIN_ARGS
#define BUILTIN_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5
#endif

enum { POSITION_STACK_ENTRIES = 128, POSITION_STACK_WORDS = 12 };

struct PositionStack {
  int32_t count;   // entries in use, 0..128
};
extern PositionStack POSITION_STACK;

int32_t pocket_get(BUILTIN_ARGS);        // pocket(e, n): unsigned byte 180 + n
int32_t pocket_set(BUILTIN_ARGS);        // pocket_set(e, n, v): low 8 bits of v
int32_t pocket_add(BUILTIN_ARGS);        // pocket_add(e, n, v): modulo 256
int32_t pocket_push(BUILTIN_ARGS);       // push(e)
int32_t pocket_pop(BUILTIN_ARGS);        // pop(e)
int32_t pocket_credits(BUILTIN_ARGS);    // credits(e), score(e)
int32_t pocket_credits_set(BUILTIN_ARGS);  // credits_set, score_set(e, v)
int32_t pocket_credits_add(BUILTIN_ARGS);  // credits_add, score_add(e, v)
