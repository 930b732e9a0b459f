// collide.h -- collisions between elements: the collision map's pair values
// and colours, the pair list built at set-up, the once-per-step collision
// pass and the pair test with its rotated-box form.
//
// Collision map (BLOCKS.collision_map, 256 x 256 bytes): byte 256 * i + j is
// the value of elements i and j, 0 = never tested, 1..11 = tested with that
// colour code. Only the part above the diagonal (i < j) builds the list.
//
// Pair list entry (16 bytes, four words), ended by an entry whose first word
// is -1; pairs row by row (i ascending, then j ascending):
//   word 0   slot address of element j (the larger index)
//   word 1   slot address of element i (the smaller index)
//   word 2   the pair's colour (RGB565)
//   word 3   the pair's colour while it touches in the current step, else 0
//
// The list sits at the general arena's fill pointer. 64,738 bytes are kept
// for it (4,046 pairs); a map that declares more pairs gets room for all of
// them while the arena has it, and never more entries than its room holds.
#pragma once
#include <stdint.h>

enum {
  PAIR_WORDS = 4, PAIR_BYTES = 16,
  PAIR_RESERVE_BYTES = 64738,          // the list's usual room in the arena
  PAIR_MOST = 256 * 255 / 2,           // every pair of 256 elements
  COLLISION_CODES = 12,                // colour codes 0..11
  CORNER_SQUARE_MOST = 1073741823,     // larger squares keep the plain radius
};

struct Collide {
  int32_t* pairs;        // first entry of the pair list (never 0 after set-up)
  int32_t capacity;      // entries the list's room holds, end mark included
  int32_t count;         // pairs listed
  int32_t dropped;       // declared pairs that found no room
  int32_t end_mark[PAIR_WORDS];  // the list when the arena has no room at all
};
extern Collide COLLIDE;

// What the step needs beside the list, rebuilt with it: the elements that are
// in some listed pair (their masks are cleared each step), each listed pair's
// entry by its two indices (for the sweep), and the entries whose current
// colour the last step set (the only ones it has to clear).
struct CollideIndex {
  int32_t members[256];        // element indices in some listed pair, ascending
  int32_t member_count;
  uint16_t entry_of[256 * 256];  // 1 + entry number of pair (i, j), i < j; 0 unlisted
  int32_t order[256];          // members sorted by x in the last sweep
  int32_t* lit[PAIR_MOST];     // entries whose word 3 the last step set
  int32_t lit_count;
  int32_t sweep;               // 0: sweep where there are many pairs; 1 always; -1 never
};
extern CollideIndex COLLIDE_INDEX;

// ---- collide.cpp -------------------------------------------------------------
// Colour of a code in the display's pixel format (RGB565): 0-3 red to green,
// 4-7 green to blue, 8-11 blue to red; black above 11.
uint16_t collision_colour(int32_t code);
// The map byte at row j, column i (indices limited to 0..255).
int32_t collision_map_value(int32_t i, int32_t j);
// Sets the pair's byte on both sides of the diagonal (indices 0..255, value
// 0..255 as a byte).
void collision_map_store(int32_t a, int32_t b, int32_t value);
// Places the list at the arena's fill pointer, fills it from the map, and
// advances the fill pointer past the room kept for it.
void collision_list_build(void);
// Rewrites the list in its room from the whole map (after a brain changed the
// map); the current colours start at 0.
void collision_list_rebuild(void);
// Collision set-up: builds the pair list and completes every element's
// radius (word 26) and largest radius (word 30); masks (word 25) := 0.
void collision_setup(void);
// Radius and largest radius of one slot (step 2 of the set-up).
void collision_radii(int32_t* slot);
// One collision step: masks and current colours cleared for every pair, then
// every pair of two switched-on, colliding elements tested.
void collision_step(void);
// The pair test on two slots, whatever their switches: 1 touching, else 0.
// Both with status bit 8: largest radii and the box test.
int32_t collision_touch(const int32_t* a, const int32_t* b);
// The same as the brain instruction sees it: -1 touching, else 0.
int32_t collision_check(const int32_t* a, const int32_t* b);
// -1 when some entry's current colour is colour, else 0.
int32_t collision_colour_listed(int32_t colour);

// ---- collide_sweep.cpp ----------------------------------------------------------
// Rebuilds the step's index from the list (after every list fill).
void collision_index_build(void);
// The pair tests of one step through a sort-and-sweep on x: only listed pairs
// whose x distance can pass the pair test's own x rejection are tested.
// Masks and current colours come out as testing every listed pair gives.
void collision_sweep(void);

// ---- collide_box.cpp ------------------------------------------------------------
// The rotated-box test of two slots: vertical overlap, then a corner of one
// horizontal rectangle inside the other. 1 touching, else 0.
int32_t collision_box_touch(const int32_t* a, const int32_t* b);
// The four horizontal corners of a slot's box in thousandths of a metre,
// turned by its rotation around the vertical axis and moved to its position:
// (min x, max z), (max x, max z), (max x, min z), (min x, min z) as x, z pairs.
void collision_box_corners(const int32_t* slot, int32_t corners[8]);

// ---- sim_calls.cpp: call points of the set-up passes and the frame loop ----------
// The test run's collision pass (one collision step).
void collision_pass(void);
