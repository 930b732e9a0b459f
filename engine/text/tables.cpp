// tables.cpp -- operations on the lookup tables loaded at start: the angle
// of a direction from the tangent table and random numbers from the table
// of random bytes.
#include <stdlib.h>

#include "text/files.h"

Tables TABLES;

enum { ATAN_ENTRIES = 720, RANDOM_LAST_START = 1997 };

// Angle in 1/512 degree of the direction (x, y). The tangent ratio is taken
// in 64 bits, so large coordinates cannot overflow it.
int32_t angle_of(int32_t y, int32_t x) {
  int32_t k = 720;  // 90 degrees in eighths
  if (x != 0) {
    int64_t ratio = llabs((int64_t)y * 1024 / x);
    if (ratio < 512000) {
      int32_t low = 0, high = ATAN_ENTRIES - 1;
      for (;;) {
        int32_t middle = (low + high) / 2;
        if (middle == low) { k = middle; break; }
        int32_t entry = TABLES.atan ? TABLES.atan[middle] : 0;
        if (ratio > entry) low = middle;
        else if (ratio < entry) high = middle;
        else { k = middle; break; }
      }
    }
  }
  if (y < 0 && x < 0) k += 1440;
  else if (y < 0) k = 2880 - k;
  else if (x < 0) k = 1440 - k;
  return k * 64;
}

// The cursor visits start positions 1 .. 1997 and then returns to 1;
// position p reads the little-endian word of bytes p-1 .. p+2, so the last
// start reads the table's final four bytes and never past them.
// The pump count that random_between mixes in (a replay puts the recorded
// one in its place).
__attribute__((weak)) int32_t random_pump_count(void) { return (int32_t)TEXTRT.pump_counter; }

int32_t random_between(int32_t low, int32_t high) {
  if (low >= high) return low;
  TABLES.random_cursor = TABLES.random_cursor >= RANDOM_LAST_START ? 1 : TABLES.random_cursor + 1;
  uint32_t word = 0;
  if (TABLES.random) {
    const uint8_t* p = TABLES.random + TABLES.random_cursor - 1;
    word = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
  }
  uint32_t pumps = (uint32_t)random_pump_count();
  uint32_t v = (pumps * 65537u + word) >> 1;
  return wrap_value((int32_t)v, low, high);
}

void random_reset(void) { TABLES.random_cursor = 0; }
