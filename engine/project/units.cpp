// units.cpp -- written units (thousandths) to engine units and back.
#include "project/units.h"
#include "project/slot.h"

// Converts numbers between the thousandths of written units and the engine's integers.
// unit_convert and unit_to_milli choose the factor by UNIT_* kind and use this helper for ratios,
// while metres need only the whole factor 512.
static int32_t scaled(int32_t milli, int64_t mul, int64_t div) {
  return (int32_t)(uint32_t)(int64_t)(((int64_t)milli * mul) / div);
}

int32_t unit_metres(int32_t milli) { return (int32_t)(uint32_t)((int64_t)milli * 512); }
int32_t unit_degrees(int32_t milli) { return scaled(milli, 512, 1000); }
// 1 m/s is 512000 / 30 units per step, rounded to 17067.
int32_t unit_velocity(int32_t milli) { return scaled(milli, 17067, 1000); }
int32_t unit_spin(int32_t milli) { return scaled(milli, 1024, 10000); }

int32_t unit_convert(int32_t unit, int32_t milli) {
  switch (unit) {
    case UNIT_METRES: return unit_metres(milli);
    case UNIT_DEGREES: return unit_degrees(milli);
    case UNIT_VELOCITY: return unit_velocity(milli);
    case UNIT_SPIN: return unit_spin(milli);
  }
  return milli;
}

int32_t unit_from_text(int32_t unit, const text* s) { return unit_convert(unit, text_to_milli(s)); }

// Truncation both ways can lose the last digit: a velocity of 1 thousandth becomes 17 units and
// comes back as 0.
int32_t unit_to_milli(int32_t unit, int32_t value) {
  switch (unit) {
    case UNIT_METRES: return value / 512;
    case UNIT_DEGREES: return scaled(value, 1000, 512);
    case UNIT_VELOCITY: return scaled(value, 1000, 17067);
    case UNIT_SPIN: return scaled(value, 10000, 1024);
  }
  return value;
}
