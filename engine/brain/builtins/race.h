// race.h -- checkpoints (segments on the ground with a height band) and
// racers (elements that pass them in order, counting laps).
//
// Checkpoint (millimetres): x1, z1, x2, z2 the segment's ends, top and
// bottom the height band. Cleared: zeros, top 2,147,483,647, bottom
// -2,147,483,648 (no height limit).
// Racer: element slot address, lap, index of the next checkpoint, a spare
// word kept at 0.
#pragma once
#include <stdint.h>

#ifndef BUILTIN_ARGS
#define BUILTIN_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5
#endif

enum { CHECKPOINTS_MAX = 1000, RACERS_MAX = 255, RACER_ENTRIES = 256 };

struct Checkpoint {
  int32_t x1, z1, x2, z2;  // segment ends, mm
  int32_t top, bottom;     // height band, mm
};

struct Racer {
  int32_t element;  // slot address
  int32_t lap;      // laps completed
  int32_t next;     // index of the next checkpoint to pass
  int32_t spare;    // kept at 0
};

struct Race {
  Checkpoint checkpoints[CHECKPOINTS_MAX];
  int32_t checkpoint_count;
  Racer racers[RACER_ENTRIES];
  int32_t racer_count;
};
extern Race RACE;

// Checkpoints cleared, count 0; racers cleared; spline paths emptied.
void race_tables_reset(void);
// Once per simulation step: every racer that touches its next checkpoint
// moves on to the one after it; past the last it starts a new lap.
void race_update(void);
// -1 when the element (slot pointer) touches checkpoint k, else 0. An index
// outside the table reads a cleared checkpoint.
int32_t checkpoint_touches(const int32_t* e, int32_t k);
// The checkpoint table alone back to its cleared state.
void race_checkpoints_reset(void);

// ---- race_checkpoint.cpp ------------------------------------------------------------
int32_t checkpoint_test(BUILTIN_ARGS);        // checkpoint(e, k)
int32_t checkpoint_add(BUILTIN_ARGS);         // checkpoint_add(x1, z1, x2, z2)
int32_t checkpoint_reset(BUILTIN_ARGS);       // checkpoint_reset()
int32_t checkpoint_height_set(BUILTIN_ARGS);  // checkpoint_height_set(top, bottom)

// ---- race.cpp ------------------------------------------------------------------------
int32_t race_on(BUILTIN_ARGS);
int32_t race_off(BUILTIN_ARGS);
int32_t race_lap(BUILTIN_ARGS);
int32_t race_lap_set(BUILTIN_ARGS);
int32_t race_next_checkpoint(BUILTIN_ARGS);
int32_t race_next_checkpoint_set(BUILTIN_ARGS);
int32_t race_position(BUILTIN_ARGS);
