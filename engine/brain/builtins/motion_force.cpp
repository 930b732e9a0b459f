// motion_force.cpp -- the force built-ins: gravity, thrust, friction, drag,
// attraction, rebounds and lift.
#include "brain/builtins/motion.h"

#include <math.h>

#include "brain/builtins/builtins.h"
#include "project/slot.h"
#include "text/files.h"

// Applies forces by rewriting velocity and spin words in element slots; the boing built-ins also
// move the element. Thrust, lift and motion_rebound_yr work with the element's own orientation,
// while gravity, attraction and drag act on world axes. Small static helpers hold the shared
// arithmetic, and the built-ins mostly choose the words or axes they act on. The one setting kept
// between calls is MOTION.rebound_factor, written by motion_rebound_yr_factor and used as a
// divisor by motion_rebound_yr.
static int32_t* slot_of(int32_t address) { return slot_checked(address); }
static int32_t add32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static int32_t sub32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
static int32_t mul32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
static int32_t abs64(int64_t v) { return (int32_t)(v < 0 ? -v : v); }

int32_t motion_gravity(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  e[W_VEL_X] = add32(e[W_VEL_X], a2);
  e[W_VEL_Y] = add32(e[W_VEL_Y], a3);
  e[W_VEL_Z] = add32(e[W_VEL_Z], a4);
  return 0;
}

int32_t motion_thrust(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  // The thrust starts along the element's own z axis and is then turned by its full rotation, so a
  // pitched element also gains vertical speed.
  int32_t v[3] = {0, 0, a2};
  motion_to_world(e, v);
  for (int32_t k = 0; k < 3; ++k) e[W_VEL_X + k] = add32(e[W_VEL_X + k], v[k]);
  return 0;
}

int32_t motion_thrust_xz(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  // The heading is cut to whole degrees, so 45.9 degrees thrusts as 45. With d up to 359 the
  // largest index below is 115,199, and the table must reach that far.
  int32_t d = motion_norm(e[W_ROT_Y]) / 512;
  // Without a sine table both factors are 0 and the velocity stays unchanged.
  int32_t sx = TABLES.sine ? TABLES.sine[d * 256 + 1] : 0;
  int32_t sz = TABLES.sine ? TABLES.sine[d * 256 + 23295] : 0;
  e[W_VEL_X] = add32(e[W_VEL_X], mul32(sx, a2) >> 7);
  e[W_VEL_Z] = add32(e[W_VEL_Z], mul32(sz, a2) >> 7);
  return 0;
}

// v * k / 512 with the 32-bit product, rounded toward zero.
static int32_t scaled(int32_t v, int32_t k) { return mul32(v, k) / 512; }

// Scales count words, starting at first and step apart. k = 512 keeps a value and 256 halves it.
// Because scaled rounds toward zero, slow motion in either direction comes to rest: 1 with k = 500
// gives 0, and so does -1.
static void friction_words(int32_t address, int32_t first, int32_t step, int32_t count, int32_t k) {
  int32_t* e = slot_of(address);
  for (int32_t n = 0; n < count; ++n) e[first + n * step] = scaled(e[first + n * step], k);
}

int32_t motion_friction(MOTION_ARGS) { friction_words(a1, W_VEL_X, 1, 3, a2); return 0; }
// A step of 2 from W_VEL_X reaches x and z and skips y, which relies on the three words being
// adjacent.
int32_t motion_friction_xz(MOTION_ARGS) { friction_words(a1, W_VEL_X, 2, 2, a2); return 0; }
int32_t motion_friction_y(MOTION_ARGS) { friction_words(a1, W_VEL_Y, 1, 1, a2); return 0; }
int32_t motion_friction_xr(MOTION_ARGS) { friction_words(a1, W_SPIN_X, 1, 1, a2); return 0; }
int32_t motion_friction_yr(MOTION_ARGS) { friction_words(a1, W_SPIN_Y, 1, 1, a2); return 0; }
int32_t motion_friction_zr(MOTION_ARGS) { friction_words(a1, W_SPIN_Z, 1, 1, a2); return 0; }

// Drag on the velocity words listed; a component too fast to square in 32
// bits halves all listed components and ends the call.
static void drag_words(int32_t* e, const int32_t* words, int32_t count, int32_t k) {
  for (int32_t n = 0; n < count; ++n) {
    int32_t v = e[words[n]];
    int32_t s = v >> 12;
    int64_t square = (int64_t)s * s;
    // Reached once s is 46,341 or more in size. Components handled earlier in the loop have
    // already had their drag and are halved as well.
    if (square > INT32_MAX) {
      for (int32_t m = 0; m < count; ++m) e[words[m]] >>= 1;
      return;
    }
    // Drag grows with the square of the speed, plus a fixed 10. For v = 4,096,000 and k = 8, s is
    // 1,000 and q is 976 + 10 = 986.
    int32_t q = (int32_t)(square * k / 8192) + 10;
    e[words[n]] = s >= 0 ? sub32(v, q) : add32(v, q);
  }
}

int32_t motion_drag(MOTION_ARGS) {
  static const int32_t words[3] = {W_VEL_X, W_VEL_Y, W_VEL_Z};
  drag_words(slot_of(a1), words, 3, a2);
  return 0;
}

int32_t motion_drag_xz(MOTION_ARGS) {
  static const int32_t words[2] = {W_VEL_X, W_VEL_Z};
  drag_words(slot_of(a1), words, 2, a2);
  return 0;
}

int32_t motion_drag_y(MOTION_ARGS) {
  static const int32_t words[1] = {W_VEL_Y};
  drag_words(slot_of(a1), words, 1, a2);
  return 0;
}

// A push of size f from e toward the point p over the axes in mask (bit 0 x,
// bit 1 y, bit 2 z), measured in the largest-axis norm.
static void attract_to(int32_t* e, const int32_t* p, int32_t f, int32_t mask) {
  int32_t d[3];
  int32_t m = 0;
  for (int32_t k = 0; k < 3; ++k) {
    d[k] = sub32(p[k], e[W_POS_X + k]);
    if ((mask >> k) & 1) {
      int32_t a = abs64(d[k]);
      if (a > m) m = a;
    }
  }
  // No distance along the chosen axes means no direction, and m is the divisor below.
  if (m == 0) return;
  // The axis with the largest distance gets the full f and the others their share: distances (300,
  // -100, 0) with f = 30 add (30, -10, 0). The 64-bit product keeps long distances from
  // overflowing.
  for (int32_t k = 0; k < 3; ++k)
    if ((mask >> k) & 1) e[W_VEL_X + k] = add32(e[W_VEL_X + k], (int32_t)((int64_t)d[k] * f / m));
}

int32_t motion_attract(MOTION_ARGS) {
  // Passing the address of W_POS_X lets attract_to read the target's x, y and z as p[0] to p[2].
  attract_to(slot_of(a1), slot_of(a2) + W_POS_X, a3, 7);
  return 0;
}

int32_t motion_attract_xz(MOTION_ARGS) {
  attract_to(slot_of(a1), slot_of(a2) + W_POS_X, a3, 5);
  return 0;
}

int32_t motion_attract_y(MOTION_ARGS) {
  attract_to(slot_of(a1), slot_of(a2) + W_POS_X, a3, 2);
  return 0;
}

int32_t motion_attract_point(MOTION_ARGS) {
  int32_t p[3] = {a2, a3, a4};
  attract_to(slot_of(a1), p, a5, 7);
  return 0;
}

// Spin toward angle a: d = N(rotation) - N(a), reversed when over half a turn.
static void attract_angle(int32_t address, int32_t word, int32_t a, int32_t f) {
  int32_t* e = slot_of(address);
  int32_t d = motion_norm(e[W_ROT_X + word]) - motion_norm(a);
  // Takes the shorter way round. From 350 to 10 degrees d is 340 degrees, over half a turn, so its
  // sign flips and the spin increases through 360.
  if (d > ANGLE_HALF || d < -ANGLE_HALF) d = -d;
  int32_t& spin = e[W_SPIN_X + word];
  spin = d >= 0 ? sub32(spin, f) : add32(spin, f);
}

int32_t motion_attract_xr(MOTION_ARGS) { attract_angle(a1, 0, a2, a3); return 0; }
int32_t motion_attract_yr(MOTION_ARGS) { attract_angle(a1, 1, a2, a3); return 0; }
int32_t motion_attract_zr(MOTION_ARGS) { attract_angle(a1, 2, a2, a3); return 0; }

static void boing(int32_t address, int32_t axis) {
  int32_t* e = slot_of(address);
  // Steps back by four times the velocity before reversing it, so the position must be changed
  // first. Position 1,000 with velocity 50 becomes 800 with velocity -50.
  e[W_POS_X + axis] = sub32(e[W_POS_X + axis], mul32(4, e[W_VEL_X + axis]));
  e[W_VEL_X + axis] = sub32(0, e[W_VEL_X + axis]);
}

int32_t motion_boing_x(MOTION_ARGS) { boing(a1, 0); return 0; }
int32_t motion_boing_y(MOTION_ARGS) { boing(a1, 1); return 0; }
int32_t motion_boing_z(MOTION_ARGS) { boing(a1, 2); return 0; }

int32_t motion_rebound(MOTION_ARGS) {
  int32_t* a = slot_of(a1);
  int32_t* b = slot_of(a2);
  int32_t dx = sub32(b[W_POS_X], a[W_POS_X]) >> 9;
  int32_t dz = sub32(b[W_POS_Z], a[W_POS_Z]) >> 9;
  // The angle comes from the line between the two elements. Turning both velocities by it
  // separates the part along that line from the part across it.
  int32_t theta = motion_norm(-motion_heading_full(dz, dx));
  int32_t ax = a[W_VEL_X], az = a[W_VEL_Z], bx = b[W_VEL_X], bz = b[W_VEL_Z];
  motion_rot_y(theta, &ax, &az);
  motion_rot_y(theta, &bx, &bz);
  // Swapping the x parts is the elastic collision of equal masses; the z parts stay with their
  // owners. With no turn, (100, 20) and (0, 5) become (0, 20) and (100, 5). Vertical velocity
  // takes no part.
  int32_t t = ax;
  ax = bx;
  bx = t;
  int32_t back = motion_norm(-theta);
  motion_rot_y(back, &ax, &az);
  motion_rot_y(back, &bx, &bz);
  a[W_VEL_X] = ax;
  a[W_VEL_Z] = az;
  b[W_VEL_X] = bx;
  b[W_VEL_Z] = bz;
  return 0;
}

int32_t motion_rebound_yr(MOTION_ARGS) {
  int32_t* a = slot_of(a1);
  int32_t* b = slot_of(a2);
  if (MOTION.rebound_factor == 0) return 0;  // no turn without a divisor
  int32_t dx = sub32(b[W_POS_X], a[W_POS_X]) >> 9;
  int32_t dz = sub32(b[W_POS_Z], a[W_POS_Z]) >> 9;
  int32_t dvx = sub32(b[W_VEL_X], a[W_VEL_X]);
  int32_t dvz = sub32(b[W_VEL_Z], a[W_VEL_Z]);
  // Offset and relative velocity are turned by the reverse of a's heading, so the sign test below
  // is made in a's own frame.
  int32_t theta = motion_norm(-motion_norm(a[W_ROT_Y]));
  motion_rot_y(theta, &dx, &dz);
  motion_rot_y(theta, &dvx, &dvz);
  // The spin's size is the relative horizontal speed over the factor: 5,000 with a factor of 250
  // gives 20.
  int32_t k = motion_length(dvx, 0, dvz) / MOTION.rebound_factor;
  // The spin is replaced, not added to, and b is left unchanged.
  a[W_SPIN_Y] = mul32(dvx >> 9, dz) < 0 ? k : -k;
  return 0;
}

// Here a1 is the factor itself, not an element address. It applies to all elements, and 0 switches
// motion_rebound_yr off.
int32_t motion_rebound_yr_factor(MOTION_ARGS) {
  MOTION.rebound_factor = a1;
  return 0;
}

int32_t motion_lift(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t k = a2, stall = a3;
  int32_t u[3] = {e[W_VEL_X], e[W_VEL_Y], e[W_VEL_Z]};
  motion_to_local(e, u);
  int32_t h = motion_length(u[0] >> 9, 0, u[2] >> 9);
  // Without horizontal speed there is no lift, and h is a divisor below.
  if (h == 0) return 0;
  int32_t alpha = 0;
  if (u[1] != 0) {
    int32_t uy = u[1] >> 9;
    int32_t m = uy < 0 ? -uy : uy;
    // The tangent of the angle between the motion and the element's own horizontal plane is passed
    // as a ratio scaled by 1,024; the index is then turned into angle units in steps of 64.
    alpha = motion_atan_index(mul32(m, 1024) / h) * 64;
    if (u[1] < 0) alpha = -alpha;
  }
  // Past the stall angle the effective angle shrinks again and reaches zero at twice that angle.
  // With a stall of 7,680, an alpha of 10,240 is cut to 5,120, and from 15,360 on the call ends
  // with the velocity untouched. The branch below mirrors this for negative angles.
  if (alpha > stall) {
    int32_t beta = alpha - stall;
    if (beta >= stall) return 0;
    alpha = stall - beta;
  } else if (alpha < -stall) {
    int32_t beta = alpha + stall;
    if (beta <= -stall) return 0;
    alpha = -stall - beta;
  }
  // The minus sign makes lift oppose the vertical motion in the element's frame: alpha = 640, h =
  // 100 and k = 512 give -1,000.
  int32_t lift = -(mul32(mul32(alpha >> 6, h), k) >> 9);
  int32_t l[3] = {0, lift, 0};
  // The lift vector is first tilted by alpha, then turned about y using the horizontal velocity.
  motion_rot_x(alpha, &l[1], &l[2]);
  int32_t phi = motion_norm(motion_heading(u[0] >> 9, mul32(u[2], 2)));
  motion_rot_y(phi, &l[0], &l[2]);
  for (int32_t n = 0; n < 3; ++n) u[n] = add32(u[n], l[n]);
  // Lift was added in the element's frame, so the whole velocity is turned back to world axes
  // before it replaces the old one.
  motion_to_world(e, u);
  e[W_VEL_X] = u[0];
  e[W_VEL_Y] = u[1];
  e[W_VEL_Z] = u[2];
  return lift;
}
