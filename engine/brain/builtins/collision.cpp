// collision.cpp -- the collision built-ins over the collision pass's masks,
// the collision list and the run's collision map.
#include "brain/builtins/collision.h"

#include <string.h>

#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "project/aspects.h"
#include "project/project.h"
#include "project/slot.h"
#include "sim/collide.h"

enum { COLLIDE_TYPE_MOST = 11 };

static int32_t last_element(void) { return project_element_count() - 1; }

static int32_t* slot_at_index(int32_t i) { return BLOCKS.slots + SLOT_WORDS * i; }

int32_t collide_on(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  slot_checked(e)[W_STATUS] |= STATUS_COLLIDES;
  return 0;
}

int32_t collide_off(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  slot_checked(e)[W_STATUS] &= ~STATUS_COLLIDES;
  return 0;
}

int32_t collide_box_on(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  slot_checked(e)[W_STATUS] |= STATUS_BOX;
  return 0;
}

int32_t collide_box_off(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  slot_checked(e)[W_STATUS] &= ~STATUS_BOX;
  return 0;
}

int32_t collide_mask(int32_t*, int32_t e, int32_t mask, int32_t, int32_t, int32_t) {
  return slot_checked(e)[W_COLLISION] & mask;
}

// The slots from first to last (an address past the last slot reads up to
// the last element; one before first reads first alone).
int32_t collide_range(int32_t*, int32_t first, int32_t last, int32_t mask, int32_t, int32_t) {
  const int32_t from = slot_index(first);
  if (from < 0) return 0;
  const int64_t offset = (int64_t)(uint32_t)last - (int64_t)(uint32_t)(uintptr_t)BLOCKS.slots;
  int64_t to = offset < 0 ? -1 : offset / SLOT_BYTES;
  if (to > last_element()) to = last_element();
  if (to < from) to = from;
  int32_t bits = 0;
  for (int64_t i = from; i <= to; ++i) bits |= slot_at_index((int32_t)i)[W_COLLISION];
  return bits & mask;
}

// The slots e, e + step, ... e + n * step in element steps, stopping at
// either end of the slot area. No further mask applies: a call has only
// three arguments, so every bit is kept.
int32_t collide_list(int32_t*, int32_t e, int32_t n, int32_t step, int32_t, int32_t) {
  if (step == 0) return 0;
  const int32_t from = slot_index(e);
  if (from < 0) return 0;
  int32_t bits = 0;
  for (int64_t k = 0; k <= n; ++k) {
    const int64_t i = from + k * step;
    if (i < 0 || i > last_element()) break;
    bits |= slot_at_index((int32_t)i)[W_COLLISION];
  }
  return bits;
}

int32_t collide_colour(int32_t*, int32_t c, int32_t, int32_t, int32_t, int32_t) {
  return collision_colour_listed(c);
}

// The pair's byte sits in the row of the smaller index, the column of the
// larger; both argument orders read it.
static int32_t pair_byte(int32_t i, int32_t j) {
  const int32_t row = i < j ? i : j, column = i < j ? j : i;
  return 256 * row + column;
}

int32_t collide_map(int32_t*, int32_t a, int32_t b, int32_t, int32_t, int32_t) {
  const int32_t i = slot_index(a), j = slot_index(b);
  if (i < 0 || j < 0) return 0;
  return BLOCKS.collision_map[pair_byte(i, j)];
}

// The current instance of a slot is a visual, flat or camera.
static int32_t takes_collisions(const int32_t* s) {
  const uint8_t* entry = (const uint8_t*)(uintptr_t)(uint32_t)s[W_INSTANCE];
  if (entry < BLOCKS.instances || entry >= BLOCKS.instances + BLOCK_INSTANCES) return 0;
  if ((entry - BLOCKS.instances) % INSTANCE_BYTES) return 0;
  return memcmp(entry, "d3v.", 4) == 0 || memcmp(entry, "d3b.", 4) == 0 || memcmp(entry, "d30.", 4) == 0;
}

// Only the byte above the diagonal changes: the mirrored byte of a pair
// with element 254 or 255 would fall into the visibility settings kept in
// the map's last rows. The test run puts the whole map back afterwards.
int32_t collide_map_set(int32_t*, int32_t a, int32_t b, int32_t t, int32_t, int32_t) {
  if (t < 0 || t > COLLIDE_TYPE_MOST) return 0;
  const int32_t i = slot_index(a), j = slot_index(b);
  if (i < 0 || j < 0 || i == j) return 0;
  if (!takes_collisions(slot_at_index(i)) || !takes_collisions(slot_at_index(j))) return 0;
  BLOCKS.collision_map[pair_byte(i, j)] = (uint8_t)t;
  collision_list_rebuild();
  return -1;
}

// A reference that designates no element touches nothing.
int32_t collide_check(int32_t*, int32_t a, int32_t b, int32_t, int32_t, int32_t) {
  const int32_t i = slot_index(a), j = slot_index(b);
  if (i < 0 || j < 0) return 0;
  return collision_check(slot_at_index(i), slot_at_index(j));
}
