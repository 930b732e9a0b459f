// track_play.cpp -- the players: the record at a track element's play
// position goes into an element's velocity and spin (forward, looping or
// backward), and the play position moves on.
//
// The play position (slot word 36 of the track element) is turned into a
// record index before use and written back as an address, so a position a
// brain has changed never makes a player read outside the loaded records.
#include <string.h>

#include "brain/builtins/builtins.h"
#include "brain/builtins/track.h"
#include "core/engine.h"
#include "project/aspects.h"
#include "project/slot.h"

struct Playing {
  int32_t* track;          // the track element's slot
  const int32_t* records;  // record 0
  int32_t count;           // records
  int32_t index;           // record at the play position (may be < 0 or >= count)
};

// 1 when t's current visual instance is a loaded track; fills p.
static int32_t track_playing(int32_t t, Playing* p) {
  p->track = slot_checked(t);
  uint32_t at = (uint32_t)p->track[W_INSTANCE];
  uint32_t base = (uint32_t)(uintptr_t)BLOCKS.instances;
  if (!BLOCKS.instances || at < base || at - base >= (uint32_t)BLOCK_INSTANCES) return 0;
  if ((at - base) % INSTANCE_BYTES) return 0;
  int32_t instance = (int32_t)((at - base) / INSTANCE_BYTES);
  if (instance >= TRACK_INSTANCE_COUNT) return 0;
  if (memcmp((const void*)(uintptr_t)at, "d3i.", 4) != 0) return 0;
  const TrackLoaded* loaded = &TRACKS.loaded[instance];
  if (!loaded->first || loaded->records <= 0) return 0;
  p->records = (const int32_t*)(uintptr_t)(uint32_t)loaded->first;
  p->count = loaded->records;
  int32_t offset = (int32_t)((uint32_t)p->track[W_TRACK_POS] - (uint32_t)loaded->first);
  p->index = offset >= 0 ? offset / TRACK_RECORD_BYTES : -((-(int64_t)offset + TRACK_RECORD_BYTES - 1) / TRACK_RECORD_BYTES);
  return 1;
}

static void play_position_set(Playing* p, int32_t index) {
  p->track[W_TRACK_POS] = (int32_t)(uintptr_t)(p->records + index * TRACK_RECORD_VALUES);
}

// Record `index` into e's velocity and spin, negated when back is 1.
static void record_apply(int32_t e, const Playing* p, int32_t index, int32_t back) {
  int32_t* slot = slot_checked(e);
  const int32_t* r = p->records + index * TRACK_RECORD_VALUES;
  for (int32_t k = 0; k < TRACK_RECORD_VALUES; ++k)
    slot[W_VEL_X + k] = back ? (int32_t)(0u - (uint32_t)r[k]) : r[k];
}

int32_t track_play(int32_t*, int32_t e, int32_t t, int32_t, int32_t, int32_t) {
  Playing p;
  if (!track_playing(t, &p)) return 0;
  if (p.index >= p.count) return -1;
  if (p.index < 0) p.index = 0;
  record_apply(e, &p, p.index, 0);
  play_position_set(&p, p.index + 1);
  return 0;
}

// After the last record play goes on with the second (the first change);
// a track of one record has no change to repeat.
int32_t track_play_loop(int32_t*, int32_t e, int32_t t, int32_t, int32_t, int32_t) {
  Playing p;
  if (!track_playing(t, &p)) return 0;
  int32_t result = 0;
  if (p.index >= p.count) {
    p.index = 1;
    result = -1;
  }
  if (p.index < 0) p.index = 0;
  if (p.index >= p.count) {
    play_position_set(&p, p.count);
    return result;
  }
  record_apply(e, &p, p.index, 0);
  play_position_set(&p, p.index + 1);
  return result;
}

// Undoes the changes from the last record down to the second; the first
// (absolute) record is never applied backward. A position at or past the
// end starts from the last record.
int32_t track_play_back(int32_t*, int32_t e, int32_t t, int32_t, int32_t, int32_t) {
  Playing p;
  if (!track_playing(t, &p)) return 0;
  int32_t result = 0;
  if (p.index <= 0) {
    p.index = p.count - 1;
    result = -1;
  } else if (p.index >= p.count) {
    p.index = p.count - 1;
  }
  if (p.index == 0) {
    play_position_set(&p, 0);
    return result;
  }
  record_apply(e, &p, p.index, 1);
  play_position_set(&p, p.index - 1);
  return result;
}

int32_t track_play_reset(int32_t*, int32_t t, int32_t n, int32_t, int32_t, int32_t) {
  Playing p;
  if (!track_playing(t, &p)) return 0;
  if (n >= 0 && n < p.count) play_position_set(&p, n);
  return 0;
}
