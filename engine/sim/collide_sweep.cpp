// collide_sweep.cpp -- the collision step's index (elements in pairs, pair
// entries by index) and its sort-and-sweep on x, which tests only the listed
// pairs whose x distance can pass the pair test's own x rejection.
#include "sim/collide.h"

#include <stdint.h>
#include <string.h>

#include "project/setup.h"
#include "project/slot.h"

CollideIndex COLLIDE_INDEX;

static int32_t index_of_address(int32_t address) {
  return (int32_t)(((uint32_t)address - (uint32_t)(uintptr_t)slot_of(0)) / SLOT_BYTES);
}

void collision_index_build(void) {
  CollideIndex* x = &COLLIDE_INDEX;
  memset(x->entry_of, 0, sizeof x->entry_of);
  uint8_t in_pair[256] = {0};
  const int32_t* list = COLLIDE.pairs ? COLLIDE.pairs : COLLIDE.end_mark;
  int32_t n = 0;
  for (const int32_t* e = list; e[0] != -1; e += PAIR_WORDS, ++n) {
    const int32_t j = index_of_address(e[0]), i = index_of_address(e[1]);
    if (i < 0 || j < 0 || i > 255 || j > 255) continue;
    in_pair[i] = in_pair[j] = 1;
    x->entry_of[256 * (i < j ? i : j) + (i < j ? j : i)] = (uint16_t)(n + 1);
  }
  x->member_count = 0;
  for (int32_t i = 0; i < 256; ++i)
    if (in_pair[i]) x->order[x->member_count] = x->members[x->member_count] = i, ++x->member_count;
  x->lit_count = 0;
}

// The larger of the two radii: the pair test's limit on any axis is at most
// the sum of the two elements' values, whichever radii it uses.
static int64_t reach_of(const int32_t* s) {
  return s[W_RADIUS] > s[W_LARGEST_RADIUS] ? s[W_RADIUS] : s[W_LARGEST_RADIUS];
}

void collision_sweep(void) {
  CollideIndex* x = &COLLIDE_INDEX;
  const int32_t on = STATUS_ON | STATUS_COLLIDES;
  // Members by x: insertion sort from the last step's order, which elements
  // that move a little each step keep nearly sorted.
  int32_t key[256];
  const int32_t n = x->member_count;
  for (int32_t k = 0; k < n; ++k) key[k] = slot_of(x->order[k])[W_POS_X];
  for (int32_t k = 1; k < n; ++k) {
    const int32_t kx = key[k], ko = x->order[k];
    int32_t m = k;
    for (; m > 0 && key[m - 1] > kx; --m) key[m] = key[m - 1], x->order[m] = x->order[m - 1];
    key[m] = kx, x->order[m] = ko;
  }
  // The switched-on, colliding members in that order, with their reach.
  int32_t idx[256], count = 0;
  int64_t px[256], reach[256], most = INT64_MIN;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t* s = slot_of(x->order[k]);
    if ((s[W_STATUS] & on) != on) continue;
    idx[count] = x->order[k];
    px[count] = key[k];
    reach[count] = reach_of(s);
    if (reach[count] > most) most = reach[count];
    ++count;
  }
  // The pair test rejects when (|dx| >> 9) >= limit, that is when
  // |dx| >= 512 * limit, and limit <= reach(a) + reach(b).
  for (int32_t a = 0; a < count; ++a) {
    const int64_t widest = reach[a] + most;
    if (widest <= 0) continue;
    const int64_t end = px[a] + 512 * widest;
    for (int32_t b = a + 1; b < count && px[b] < end; ++b) {
      if (px[b] - px[a] >= 512 * (reach[a] + reach[b])) continue;
      const int32_t i = idx[a] < idx[b] ? idx[a] : idx[b], j = idx[a] < idx[b] ? idx[b] : idx[a];
      const int32_t entry = x->entry_of[256 * i + j];
      if (!entry) continue;
      int32_t* e = COLLIDE.pairs + (entry - 1) * PAIR_WORDS;
      int32_t* sa = (int32_t*)(uintptr_t)(uint32_t)e[0];
      int32_t* sb = (int32_t*)(uintptr_t)(uint32_t)e[1];
      if (!collision_touch(sa, sb)) continue;
      sa[W_COLLISION] |= sb[W_ID];
      sb[W_COLLISION] |= sa[W_ID];
      e[3] = e[2];
      x->lit[x->lit_count++] = e;
    }
  }
}
