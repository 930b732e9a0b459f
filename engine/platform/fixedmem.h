// fixedmem.h -- the engine's address-bearing blocks (object slots, visual
// instance table, globals, brain code area) at fixed places in the 32-bit
// address space, so one project gives the same element addresses in every
// process. A place already taken falls back to wherever the system puts the
// block, with a one-line warning.
//
//   0x44000000  object slots            262,144 bytes
//   0x44100000  visual instance table   262,144 bytes
//   0x44200000  globals block           737,280 bytes
//   0x44400000  code area: guard page, CODE_AREA_BYTES, guard page
//   0x4C000000  end of the engine's fixed range
//
// The range lies well clear of the program and its heap (near the bottom
// of the address space; at 0x56... for a position-independent build) and of
// the shared libraries near the top, and above the shadow memory of the
// address sanitizer (below 0x40000000).
#pragma once
#include <stdint.h>

enum : uint32_t {
  FIXED_SLOTS = 0x44000000u,
  FIXED_INSTANCES = 0x44100000u,
  FIXED_GLOBALS = 0x44200000u,
  FIXED_CODE = 0x44400000u,
  FIXED_END = 0x4C000000u,
};

// Maps `bytes` of zeroed memory at `address`, readable and writable
// (writable 1) or inaccessible (writable 0). Elsewhere when the place is
// taken (one warning line naming the block); 0 when no memory is left.
void* fixedmem_map(uint32_t address, uint32_t bytes, int32_t writable, const char* name);
// 1 when every block asked for so far got its fixed place.
int32_t fixedmem_all_placed(void);
