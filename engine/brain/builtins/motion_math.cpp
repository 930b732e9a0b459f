// motion_math.cpp -- fixed-point primitives of the motion built-ins: angle
// normalisation, rotations through the fine sine table, the arctangent
// bisection, headings, elevation, lengths and the cos_512 rule.
#include "brain/builtins/motion.h"

#include <math.h>

#include "project/slot.h"
#include "text/files.h"

// Supplies the angle and vector arithmetic that the other motion built-ins share. A turn is
// 184,320 units, 512 to the degree, and one step of the fine table is 64 units. Rotations go
// through the sine table and mul15, while headings and elevations turn a ratio scaled by 1024 into
// a table index by bisection. Results of the heading functions are not all normalised, so callers
// that need 0 to one turn pass them through motion_norm.
MotionState MOTION = {250};

int32_t motion_norm(int32_t a) {
  if (a >= 0 && a < ANGLE_TURN) return a;
  // The remainder keeps the sign of a, so -512 stays -512 here and becomes 183,808 below.
  int32_t r = a % ANGLE_TURN;
  return r < 0 ? r + ANGLE_TURN : r;
}

// Folds by one turn at most, so d must lie within one and a half turns to end up within half a
// turn: 184,000 becomes -320. The 64-bit magnitude keeps the lowest int32 value from overflowing.
int32_t motion_wrap(int32_t d) {
  int64_t m = d < 0 ? -(int64_t)d : d;
  if (m <= ANGLE_HALF) return d;
  return d >= 0 ? d - ANGLE_TURN : d + ANGLE_TURN;
}

// Sine and cosine of table index i (0 .. 2879, eighths of a degree x 8).
static int32_t fine_sin(int32_t i) { return TABLES.sine_big ? TABLES.sine_big[i] : 0; }
// Cosine is sine a quarter turn (720 steps) ahead, so the table must reach index 3599.
static int32_t fine_cos(int32_t i) { return TABLES.sine_big ? TABLES.sine_big[i + 720] : 0; }
static int32_t mul15(int32_t a, int32_t b) { return (int32_t)(((int64_t)a * b) >> 15); }

void motion_rot_x(int32_t a, int32_t* y, int32_t* z) {
  int32_t i = motion_norm(a) / 64;
  // Angles below 64 units leave the vector exactly as it was, with no rounding from mul15.
  if (i == 0) return;
  int32_t s = fine_sin(i), c = fine_cos(i), y0 = *y, z0 = *z;
  *y = mul15(c, y0) - mul15(s, z0);
  *z = mul15(s, y0) + mul15(c, z0);
}

void motion_rot_z(int32_t a, int32_t* x, int32_t* y) {
  int32_t i = motion_norm(a) / 64;
  if (i == 0) return;
  int32_t s = fine_sin(i), c = fine_cos(i), x0 = *x, y0 = *y;
  *x = mul15(c, x0) - mul15(s, y0);
  *y = mul15(s, x0) + mul15(c, y0);
}

void motion_rot_y(int32_t a, int32_t* x, int32_t* z) {
  int32_t i = motion_norm(a) / 64;
  if (i == 0) return;
  int32_t s = fine_sin(i), c = fine_cos(i), x0 = *x, z0 = *z;
  *x = mul15(c, x0) - mul15(s, z0);
  *z = mul15(s, x0) + mul15(c, z0);
}

// The order x, z, y is fixed; motion_to_local undoes it with negated angles in the order y, z, x.
// Changing one without the other breaks the pair.
void motion_to_world_by(int32_t rx, int32_t ry, int32_t rz, int32_t v[3]) {
  motion_rot_x(rx, &v[1], &v[2]);
  motion_rot_z(rz, &v[0], &v[1]);
  motion_rot_y(ry, &v[0], &v[2]);
}

void motion_to_world(const int32_t* e, int32_t v[3]) {
  motion_to_world_by(e[W_ROT_X], e[W_ROT_Y], e[W_ROT_Z], v);
}

void motion_to_local(const int32_t* e, int32_t v[3]) {
  motion_rot_y(motion_norm(-motion_norm(e[W_ROT_Y])), &v[0], &v[2]);
  motion_rot_z(motion_norm(-motion_norm(e[W_ROT_Z])), &v[0], &v[1]);
  motion_rot_x(motion_norm(-motion_norm(e[W_ROT_X])), &v[1], &v[2]);
}

// Needs ascending table entries. Without an exact match it returns the lower neighbour, so the
// result stays within 0 to 718.
int32_t motion_atan_index(int32_t r) {
  if (!TABLES.atan) return 0;
  int32_t lo = 0, hi = 719;
  for (;;) {
    int32_t mid = (lo + hi) / 2;
    if (mid == lo) return mid;
    int32_t entry = TABLES.atan[mid];
    if (r > entry) lo = mid;
    else if (r < entry) hi = mid;
    else return mid;
  }
}

// The quadrant rule shared by H and A2: base angle in eighths of a degree.
static int32_t quadrant(int32_t base, int32_t u, int32_t v) {
  if (u < 0 && v < 0) return base + 1440;
  if (v < 0) return 2880 - base;
  if (u < 0) return 1440 - base;
  return base;
}

int32_t motion_heading(int32_t u, int32_t v) {
  int32_t base = 720;
  if (u != 0) {
    int64_t r = (int64_t)v / u;
    if (r < 0) r = -r;
    // A zero u or a ratio of 512,000 and more keeps the base at 720, a quarter turn.
    if (r < 512000) base = motion_atan_index((int32_t)r);
  }
  // Taking off 720 puts angle 0 on the positive v axis. The result runs from -46,080 to 138,240.
  return (quadrant(base, u, v) - 720) * 64;
}

int32_t motion_heading_full(int32_t v, int32_t u) {
  int32_t base = 720;
  if (u != 0) {
    int64_t r = (int64_t)(int32_t)((uint32_t)v * 1024u) / u;
    if (r < 0) r = -r;
    if (r < 512000) base = motion_atan_index((int32_t)r);
  }
  // A tiny negative v on the positive x side gives 2880 - 0: a whole turn,
  // which is angle 0 in the range 0 .. 184,319.
  int32_t k = quadrant(base, u, v);
  return (k >= 2880 ? k - 2880 : k) * 64;
}

int32_t motion_length(int32_t a, int32_t b, int32_t c) {
  double s = (double)a * a + (double)b * b + (double)c * c;
  return (int32_t)llround(sqrt(s));
}

int32_t motion_elevation_points(const int32_t* from, const int32_t* to) {
  int32_t hx = (int32_t)((uint32_t)to[0] - (uint32_t)from[0]) / 512;
  int32_t hz = (int32_t)((uint32_t)to[2] - (uint32_t)from[2]) / 512;
  int32_t h = motion_length(hx, 0, hz);
  int32_t dy = (int32_t)((uint32_t)to[1] - (uint32_t)from[1]) >> 9;
  // No horizontal gap means straight up or down; a higher target gives the negative angle, as
  // motion_rot_x lifts the forward axis for negative angles.
  if (h == 0) return from[1] < to[1] ? -ANGLE_QUARTER : ANGLE_QUARTER;
  int32_t ady = dy < 0 ? -dy : dy;
  int32_t angle = motion_atan_index((int32_t)((uint32_t)ady * 1024u) / h) * 64;
  return dy >= 0 ? -angle : angle;
}

int32_t motion_elevation(const int32_t* e, const int32_t* t) {
  // Without this test the zero horizontal gap would give a quarter turn.
  if (e == t) return 0;
  return motion_elevation_points(e + W_POS_X, t + W_POS_X);
}

int32_t motion_direction_points(const int32_t* from, const int32_t* to) {
  int32_t u = (int32_t)((uint32_t)to[0] - (uint32_t)from[0]) >> 9;
  // With u shifted down by 9 and v doubled, v / u is 1024 times dz / dx, the scale the arctangent
  // lookup works in.
  int32_t v = (int32_t)(((uint32_t)to[2] - (uint32_t)from[2]) * 2u);
  return motion_heading(u, v);
}

int32_t motion_direction(const int32_t* e, const int32_t* t) {
  if (e == t) return 0;
  return motion_direction_points(e + W_POS_X, t + W_POS_X);
}

int32_t motion_cos512(int32_t a) {
  // 29,335 is about the number of angle units in one radian (184,320 / 2 pi).
  return (int32_t)lround(512.0 * cos((double)motion_norm(a) / 29335.0));
}

int32_t motion_random(int32_t a, int32_t b) {
  if (a > b) {
    int32_t t = a;
    a = b;
    b = t;
  }
  return random_between(a, b);
}

// The element set-up calls this at the start of every run.
void motion_settings_reset(void) { MOTION.rebound_factor = 250; }
