// setup.h -- the two set-up passes that turn the loaded element records
// into loaded aspects and filled object slots before a run, and their state.
// Callers (test run, virtual editor, multi-project runner) run
// aspect_pass() then slot_pass() after project_load().
#pragma once
#include <stdint.h>
#include "core/engine.h"

struct Setup {
  int32_t slot_counter;        // slots filled by the slot pass
  int32_t instance_counter;    // visual instances used by the aspect pass
  int32_t randomise;           // 1: random ranges applied (test run, play)
  int32_t virtual_editor;      // 1: numbered frames of flats and sprites skipped
  int32_t ground_map_slot;     // last element whose current instance is a ground map, -1 none
  int32_t unscaled_box[MAX_ELEMENTS][8];  // words 15-20, radius, largest radius before scaling
  int32_t net_globals[GLOBALS_COUNT][2];  // synchronised globals: (owner << 16 | index, 0)
  int32_t net_globals_count;   // entries used in net_globals
  int32_t net_check;           // sum of words 37 and of net_globals' first words
  int32_t network_active;      // set by the network family before the passes
};
extern Setup SETUP;

// ---- aspects.cpp ---------------------------------------------------------------
// Zeroes the slots and the instance table, counts every element's
// instances, builds the sharing map and calls the per-kind loaders of
// aspects.h; writes each element's instance count into field 38 item 2.
void aspect_pass(void);

// ---- slots.cpp -----------------------------------------------------------------
// Fills every slot from its record (units converted, random ranges,
// parameters, display areas, status bits), then the post-set-up steps.
void slot_pass(void);
// The sync identity the slot pass will compute, from the loaded records and
// synchronised globals alone (the set-up box shows it before a run).
int32_t slot_net_identity(void);
// Fills slot words 3-14, 23, 24, 26, 31, 32, 35 of one element from its
// record by the value rule (used by the slot pass; tools that reset one
// element call it too).
void slot_fill_values(int32_t element, int32_t* slot);
// Address of element i's slot (i limited to 0..255).
int32_t* slot_of(int32_t element);
