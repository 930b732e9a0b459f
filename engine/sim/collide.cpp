// collide.cpp -- the collision map's values and colours, the pair list, the
// collision set-up (radii) and the per-step collision pass with its pair test.
#include "sim/collide.h"

#include <stdint.h>
#include <string.h>

#include "core/engine.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "text/text.h"

// Pair collision runs from the map through a flat list to element masks. Set-up turns nonzero map
// bytes into list entries in the arena, and each fill also rebuilds the index that the step relies
// on. A step clears what the previous one left, tests pairs directly or by sweep, and leaves
// results in the slots' collision words and in word 3 of each entry. COLLIDE starts without a
// list, so set-up or a rebuild must give it one before filling.
Collide COLLIDE = {0, 0, 0, 0, {-1, 0, 0, 0}};

// Going through uint32_t keeps an address above 0x7FFFFFFF from being sign-extended on a 64-bit
// build; slots must therefore lie in the low 4 GB.
static int32_t* slot_at(int32_t address) { return (int32_t*)(uintptr_t)(uint32_t)address; }
static int32_t address_of(const int32_t* slot) { return (int32_t)(uint32_t)(uintptr_t)slot; }
static int32_t index_limited(int32_t i) { return i < 0 ? 0 : i > MAX_ELEMENTS - 1 ? MAX_ELEMENTS - 1 : i; }

uint16_t collision_colour(int32_t code) {
  int32_t r = 0, g = 0, b = 0;
  if (code >= 0 && code <= 3) {
    r = 255 - 64 * code; g = 64 * code;
  } else if (code >= 4 && code <= 7) {
    g = 255 - 64 * (code - 4); b = 64 * (code - 4);
  } else if (code >= 8 && code <= 11) {
    r = 64 * (code - 8); b = 255 - 64 * (code - 8);
  }
  // Code 5 gives g = 191 and b = 64, packed as 47 << 5 | 8 = 0x05E8.
  return (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

int32_t collision_map_value(int32_t i, int32_t j) {
  return BLOCKS.collision_map[256 * index_limited(j) + index_limited(i)];
}

void collision_map_store(int32_t a, int32_t b, int32_t value) {
  a = index_limited(a);
  b = index_limited(b);
  BLOCKS.collision_map[256 * a + b] = (uint8_t)value;
  BLOCKS.collision_map[256 * b + a] = (uint8_t)value;
}

static int32_t pairs_declared(void) {
  int32_t n = 0;
  for (int32_t i = 0; i <= PROJECT.last; ++i)
    for (int32_t j = i + 1; j <= PROJECT.last; ++j) n += BLOCKS.collision_map[256 * i + j] != 0;
  return n;
}

// Writes the entries of the map's declared pairs into the list's room: as
// many as fit before the end mark.
static void list_fill(void) {
  int32_t* e = COLLIDE.pairs;
  int32_t room = COLLIDE.capacity - 1, n = 0, dropped = 0;
  for (int32_t i = 0; i <= PROJECT.last; ++i)
    for (int32_t j = i + 1; j <= PROJECT.last; ++j) {
      int32_t code = BLOCKS.collision_map[256 * i + j];
      if (code == 0) continue;
      // Keeps counting past a full list so that dropped is exact; one entry of the capacity stays
      // free for the end mark.
      if (n == room) { ++dropped; continue; }
      e[0] = address_of(slot_of(j));
      e[1] = address_of(slot_of(i));
      e[2] = collision_colour(code);
      e[3] = 0;
      e += PAIR_WORDS;
      ++n;
    }
  e[0] = -1;
  e[1] = e[2] = e[3] = 0;
  COLLIDE.count = n;
  COLLIDE.dropped = dropped;
  // The index holds entry numbers and lit pointers into this list, so it must be rebuilt after the
  // end mark is written.
  collision_index_build();
}

void collision_list_build(void) {
  uint32_t fill = (BLOCKS.arena_fill + 3u) & ~3u;
  uint32_t room = fill < (uint32_t)BLOCK_ARENA ? (uint32_t)BLOCK_ARENA - fill : 0;
  // The extra entry is the end mark: 5000 pairs want 16 * 5001 = 80016 bytes, more than the usual
  // reserve.
  uint32_t want = (uint32_t)PAIR_BYTES * (uint32_t)(pairs_declared() + 1);
  if (want < (uint32_t)PAIR_RESERVE_BYTES) want = PAIR_RESERVE_BYTES;
  uint32_t take = want < room ? want : room;
  if (take < (uint32_t)PAIR_BYTES) {
    // No room at all: an empty list of its own, nothing tested.
    COLLIDE.pairs = COLLIDE.end_mark;
    COLLIDE.capacity = 1;
  } else {
    COLLIDE.pairs = (int32_t*)(BLOCKS.arena + fill);
    COLLIDE.capacity = (int32_t)(take / PAIR_BYTES);
    BLOCKS.arena_fill = fill + take;
  }
  list_fill();
}

// Reuses the existing room without taking more of the arena, so pairs beyond the capacity fixed at
// set-up are dropped.
void collision_list_rebuild(void) {
  if (!COLLIDE.pairs) {
    COLLIDE.pairs = COLLIDE.end_mark;
    COLLIDE.capacity = 1;
  }
  list_fill();
}

static int32_t clamp32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

void collision_radii(int32_t* s) {
  // A positive radius is kept. Otherwise it becomes the mean half extent: sides 1000, 2000 and
  // 3000 give 6000 / 6 = 1000.
  if (s[W_RADIUS] <= 0) {
    int64_t sum = ((int64_t)s[W_BOX_MAX_X] - s[W_BOX_MIN_X]) + ((int64_t)s[W_BOX_MAX_Y] - s[W_BOX_MIN_Y]) +
                  ((int64_t)s[W_BOX_MAX_Z] - s[W_BOX_MIN_Z]);
    s[W_RADIUS] = clamp32((sum < 0 ? -sum : sum) / 6);
  }
  const int64_t x1 = s[W_BOX_MAX_X], z1 = s[W_BOX_MAX_Z], x0 = s[W_BOX_MIN_X], z0 = s[W_BOX_MIN_Z];
  const int64_t sq[4] = {x1 * x1, z1 * z1, x0 * x0, z0 * z0};
  // Capping each square keeps the sum of two within the 32 bits approx_sqrt takes; a coordinate of
  // 32767 passes, 32768 falls back to the plain radius.
  for (int k = 0; k < 4; ++k)
    if (sq[k] > CORNER_SQUARE_MOST) {
      s[W_LARGEST_RADIUS] = s[W_RADIUS];
      return;
    }
  const int64_t corner[4] = {sq[0] + sq[1], sq[2] + sq[1], sq[2] + sq[3], sq[0] + sq[3]};
  uint32_t largest = 0;
  for (int k = 0; k < 4; ++k) {
    uint32_t r = approx_sqrt((uint32_t)corner[k]);
    if (r > largest) largest = r;
  }
  s[W_LARGEST_RADIUS] = (int32_t)largest;
}

void collision_setup(void) {
  collision_list_build();
  for (int32_t i = 0; i <= PROJECT.last; ++i) {
    int32_t* s = slot_of(i);
    collision_radii(s);
    // Cleared for every element here, because a step clears only members of listed pairs.
    s[W_COLLISION] = 0;
  }
}

int32_t collision_touch(const int32_t* a, const int32_t* b) {
  const int boxes = (a[W_STATUS] & STATUS_BOX) && (b[W_STATUS] & STATUS_BOX);
  const int64_t limit = boxes ? (int64_t)a[W_LARGEST_RADIUS] + b[W_LARGEST_RADIUS]
                              : (int64_t)a[W_RADIUS] + b[W_RADIUS];
  uint64_t sum = 0;
  int far = 0;
  for (int k = W_POS_X; k <= W_POS_Z; ++k) {
    int64_t d = (int64_t)a[k] - b[k];
    d = (d < 0 ? -d : d) >> 9;
    // The sweep skips pairs on the strength of this per-axis rejection, so the two must change
    // together. A limit of 0 or less rejects everything.
    if (d >= limit) return 0;
    uint64_t square = (uint64_t)d * (uint64_t)d;
    if (square > UINT32_MAX) far = 1;
    sum += square;
  }
  // A square or a sum that does not fit 32 bits counts as far apart.
  if (far || sum > UINT32_MAX) return 0;
  if ((int64_t)approx_sqrt((uint32_t)sum) > limit) return 0;
  if (boxes && !collision_box_touch(a, b)) return 0;
  return 1;
}

int32_t collision_check(const int32_t* a, const int32_t* b) { return collision_touch(a, b) ? -1 : 0; }

// Masks of the elements in pairs and the colours the last step set start at
// 0; then the pairs are tested one by one where there are few of them, else
// through the sweep (the same outcome: results are OR-combined).
void collision_step(void) {
  CollideIndex* x = &COLLIDE_INDEX;
  for (int32_t k = 0; k < x->member_count; ++k) slot_of(x->members[k])[W_COLLISION] = 0;
  for (int32_t k = 0; k < x->lit_count; ++k) x->lit[k][3] = 0;
  x->lit_count = 0;
  // With 10 members, 40 pairs are still tested one by one and 41 go to the sweep.
  if (x->sweep > 0 || (x->sweep == 0 && COLLIDE.count > 4 * x->member_count)) {
    collision_sweep();
    return;
  }
  int32_t* list = COLLIDE.pairs ? COLLIDE.pairs : COLLIDE.end_mark;
  const int32_t on = STATUS_ON | STATUS_COLLIDES;
  for (int32_t* e = list; e[0] != -1; e += PAIR_WORDS) {
    int32_t* a = slot_at(e[0]);
    int32_t* b = slot_at(e[1]);
    if ((a[W_STATUS] & on) != on || (b[W_STATUS] & on) != on) continue;
    if (!collision_touch(a, b)) continue;
    // OR-ing the partner's id word lets one mask gather several partners in a step.
    a[W_COLLISION] |= b[W_ID];
    b[W_COLLISION] |= a[W_ID];
    e[3] = e[2];
    x->lit[x->lit_count++] = e;
  }
}

// Entries not touching hold 0 in word 3, so asking for colour 0 matches any of them.
int32_t collision_colour_listed(int32_t colour) {
  const int32_t* list = COLLIDE.pairs ? COLLIDE.pairs : COLLIDE.end_mark;
  for (const int32_t* e = list; e[0] != -1; e += PAIR_WORDS)
    if (e[3] == colour) return -1;
  return 0;
}
