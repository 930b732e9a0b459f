// maths.cpp -- arithmetic, limits, random numbers and the floating-point
// trigonometry of the brains.
#include "brain/builtins/maths.h"

#include <math.h>
#include <stdint.h>

#include "brain/builtins/motion.h"
#include "text/text.h"

// Rounds to nearest and keeps the value inside the 32-bit range (tan near a
// right angle grows without bound).
static int32_t round_clamped(double v) {
  // Must come first, since NaN would fail both range tests and reach lround.
  if (!(v == v)) return 0;  // NaN
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  return (int32_t)lround(v);
}

// Since 29,335 is a rounded factor, 46,080 units (90 degrees) land just above pi / 2, so
// maths_tan_512 gives about -21.8 million there.
static double radians(int32_t a) { return (double)motion_norm(a) / ANGLE_UNITS_PER_RADIAN; }

// Sum, difference and product are formed unsigned so that overflow wraps; in signed arithmetic it
// would be undefined.
int32_t maths_sum(int32_t*, int32_t a, int32_t b, int32_t, int32_t, int32_t) {
  return (int32_t)((uint32_t)a + (uint32_t)b);
}

int32_t maths_subtract(int32_t*, int32_t a, int32_t b, int32_t, int32_t, int32_t) {
  return (int32_t)((uint32_t)a - (uint32_t)b);
}

int32_t maths_multiply(int32_t*, int32_t a, int32_t b, int32_t, int32_t, int32_t) {
  return (int32_t)((uint32_t)a * (uint32_t)b);
}

int32_t maths_divide(int32_t*, int32_t a, int32_t b, int32_t, int32_t, int32_t) {
  if (b == 0) return INT32_MAX;
  // This quotient does not fit in 32 bits, and the plain division would be undefined.
  if (a == INT32_MIN && b == -1) return INT32_MIN;  // the quotient's low 32 bits
  return a / b;
}

int32_t maths_abs(int32_t*, int32_t x, int32_t, int32_t, int32_t, int32_t) {
  // INT32_MIN has no positive counterpart and comes back unchanged.
  return x < 0 ? (int32_t)(0u - (uint32_t)x) : x;
}

int32_t maths_factor_512(int32_t*, int32_t a, int32_t b, int32_t, int32_t, int32_t) {
  int32_t r = (int32_t)((uint32_t)a * (uint32_t)b) >> 9;
  // The shift rounds down, so products from -512 to -1 would all give -1; they become 0 instead.
  return r == -1 ? 0 : r;
}

int32_t maths_limit(int32_t*, int32_t x, int32_t lo, int32_t hi, int32_t, int32_t) {
  // The lower limit is tested first, which matters when the limits are reversed: with lo = 10 and
  // hi = 5, x = 7 gives 10 and x = 12 gives 5.
  if (x < lo) return lo;
  if (x >= hi) return hi;
  return x;
}

int32_t maths_between(int32_t*, int32_t x, int32_t lo, int32_t hi, int32_t, int32_t) {
  return lo <= x && x <= hi ? -1 : 0;
}

int32_t maths_wrap(int32_t*, int32_t x, int32_t lo, int32_t hi, int32_t, int32_t) {
  return wrap_value(x, lo, hi);
}

int32_t maths_random(int32_t*, int32_t a, int32_t b, int32_t, int32_t, int32_t) {
  return motion_random(a, b);
}

int32_t maths_sin_512(int32_t*, int32_t a, int32_t, int32_t, int32_t, int32_t) {
  return round_clamped(512.0 * sin(radians(a)));
}

int32_t maths_cos_512(int32_t*, int32_t a, int32_t, int32_t, int32_t, int32_t) {
  return motion_cos512(a);
}

int32_t maths_tan_512(int32_t*, int32_t a, int32_t, int32_t, int32_t, int32_t) {
  return round_clamped(512.0 * tan(radians(a)));
}

int32_t maths_atan_512(int32_t*, int32_t x, int32_t, int32_t, int32_t, int32_t) {
  // The positive second argument keeps the result within a quarter turn either way; x = 512 gives
  // 23,040, or 45 degrees.
  return round_clamped(ANGLE_UNITS_PER_RADIAN * atan2((double)x, 512.0));
}

int32_t maths_sqrt_512(int32_t*, int32_t x, int32_t, int32_t, int32_t, int32_t) {
  if (x < 0) return 0;
  // The argument is a plain integer and only the result is scaled: x = 4 gives 1,024.
  return round_clamped(512.0 * sqrt((double)x));
}
