// units.h -- conversions between the written units of element records and
// brain headers (metres, degrees, metres per second, revolutions per
// minute, read as thousandths) and the engine's integer units.
//
//   metres   -> 1/512,000 metre              thousandths x 512
//   degrees  -> 1/512 degree                 thousandths x 512 / 1000
//   m/s      -> 1/512,000 metre per step     thousandths x 17067 / 1000
//   rpm      -> 1/512 degree per step        thousandths x 1024 / 10000
// 64-bit intermediate products, division truncating toward zero, the result
// kept in 32 bits (wrapping like the engine's other arithmetic).
#pragma once
#include <stdint.h>
#include "text/text.h"

enum { UNIT_METRES = 3, UNIT_DEGREES = 4, UNIT_VELOCITY = 5, UNIT_SPIN = 6 };

int32_t unit_metres(int32_t milli);
int32_t unit_degrees(int32_t milli);
int32_t unit_velocity(int32_t milli);
int32_t unit_spin(int32_t milli);
// One of UNIT_* applied to thousandths; other kinds give milli unchanged.
int32_t unit_convert(int32_t unit, int32_t milli);
// The written text (read with text_to_milli) converted by unit.
int32_t unit_from_text(int32_t unit, const text* s);
// Back from engine units to thousandths (for tools writing records back),
// truncating toward zero.
int32_t unit_to_milli(int32_t unit, int32_t value);
