// motion_steer.cpp -- steering, orientation and following built-ins: steer,
// track, orient, follow, join, child offsets, oscillate and interpolate.
#include "brain/builtins/motion.h"

#include <string.h>

#include "brain/builtins/builtins.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "project/slot.h"

// Turns and moves elements in relation to a target, a parent or their own velocity. The functions
// read slots, get angles from the motion_math helpers and write rotation, position or velocity
// back at once, so a result depends on whether the other element has already moved in this step.
// The smooth variants close part of the gap per call and are meant to be repeated. Oscillate and
// interpolate touch no slot and only compute a value.
static int32_t* slot_of(int32_t address) { return slot_checked(address); }
static int32_t add32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static int32_t sub32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
static int32_t mul32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }

int32_t motion_steer(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t grip = a3;
  // 85 / 256 takes about a third of the steering angle: 10,240 (20 degrees) becomes 3,400.
  int32_t turn_in = mul32(a2, 85) >> 8;
  int32_t yaw = motion_norm(e[W_ROT_Y]);
  int32_t t = motion_norm(yaw + ANGLE_QUARTER + turn_in);
  int32_t vx = e[W_VEL_X], vz = e[W_VEL_Z];
  int32_t px = vx, pz = vz, qx = 0, qz = 0;
  if (t != 0) {
    int32_t x1 = vx, z1 = vz;
    // Splits the velocity in a frame turned by t: x1 runs along the steered rolling direction, z1
    // across it. Each part is then turned back alone, giving p for rolling and q for sliding.
    motion_rot_y(ANGLE_TURN - t, &x1, &z1);
    px = x1;
    pz = 0;
    motion_rot_y(t, &px, &pz);
    qx = 0;
    qz = z1;
    motion_rot_y(t, &qx, &qz);
  }
  e[W_VEL_X] = px;
  e[W_VEL_Z] = pz;
  int32_t d = motion_length(px >> 9, 0, pz >> 9);
  // The yaw change grows with the rolling speed, so a standing element does not turn. With turn_in
  // 3,400 and d 100 it is 332 units.
  int32_t turn = mul32(turn_in, d) >> 10;
  int32_t lx = vx, lz = vz;
  motion_rot_y(motion_norm(-yaw), &lx, &lz);
  // Uses the velocity from before the split. Rolling backwards reverses the turn and makes the
  // returned speed negative.
  if (lz >= 0) {
    e[W_ROT_Y] = motion_norm(yaw + turn);
  } else {
    e[W_ROT_Y] = motion_norm(yaw - turn);
    d = -d;
  }
  // grip is the share of the slide that is kept: 512 keeps all of it, 128 a quarter, 0 none.
  e[W_VEL_X] = add32(e[W_VEL_X], (int32_t)(((int64_t)qx * grip) >> 9));
  e[W_VEL_Z] = add32(e[W_VEL_Z], (int32_t)(((int64_t)qz * grip) >> 9));
  return mul32(d, 512);
}

int32_t motion_steer_angle_to(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t* t = slot_of(a2);
  int32_t m = a3;
  if (!(e[W_STATUS] & STATUS_ON) || !(t[W_STATUS] & STATUS_ON)) return 0;
  int32_t d = motion_norm(motion_direction(e, t) - e[W_ROT_Y]);
  // Picks the shorter way round. For a direction of 1,000 and a yaw of 184,000, d is 1,320 and not
  // -183,000.
  if (d > ANGLE_HALF) d -= ANGLE_TURN;
  if (d > m) d = m;
  if (d < -m) d = -m;
  return d;
}

int32_t motion_track(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t* t = slot_of(a2);
  int32_t pitch = motion_elevation(e, t);
  int32_t yaw = motion_direction(e, t);
  e[W_ROT_X] = pitch;
  e[W_ROT_Y] = yaw;
  return 0;
}

int32_t motion_track_yr(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  e[W_ROT_Y] = motion_direction(e, slot_of(a2));
  return 0;
}

int32_t motion_track_smooth(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t* t = slot_of(a2);
  // The mask keeps the shift count within 0 to 31, as a larger one is undefined.
  int32_t n = a3 & 31;
  // Normalised first because motion_wrap folds by a single turn only.
  e[W_ROT_X] = motion_norm(e[W_ROT_X]);
  e[W_ROT_Y] = motion_norm(e[W_ROT_Y]);
  int32_t pitch = motion_elevation(e, t);
  int32_t yaw = motion_direction(e, t);
  // Adds 1 / 2^n of the gap; n = 0 jumps to the aim. The shift rounds down, so a positive gap
  // below 2^n adds nothing, while a negative one still moves by at least 1.
  e[W_ROT_X] += motion_wrap(pitch - e[W_ROT_X]) >> n;
  e[W_ROT_Y] += motion_wrap(yaw - e[W_ROT_Y]) >> n;
  return 0;
}

int32_t motion_track_yr_smooth(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t* t = slot_of(a2);
  int32_t n = a3 & 31;
  e[W_ROT_Y] = motion_norm(e[W_ROT_Y]);
  int32_t yaw = motion_direction(e, t);
  e[W_ROT_Y] += motion_wrap(yaw - e[W_ROT_Y]) >> n;
  return 0;
}

// Aims e at the point position + velocity as track does, then adds ax, ay.
static void orient_straight(int32_t* e, int32_t ax, int32_t ay) {
  int32_t target[3];
  for (int32_t k = 0; k < 3; ++k) target[k] = add32(e[W_POS_X + k], e[W_VEL_X + k]);
  int32_t pitch = motion_elevation_points(e + W_POS_X, target);
  int32_t yaw = motion_direction_points(e + W_POS_X, target);
  e[W_ROT_X] = add32(pitch, ax);
  e[W_ROT_Y] = add32(yaw, ay);
}

int32_t motion_orient_straight(MOTION_ARGS) {
  orient_straight(slot_of(a1), a2, a3);
  return 0;
}

int32_t motion_orient_forward(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t old_x = e[W_ROT_X], old_y = e[W_ROT_Y];
  orient_straight(e, a2, a3);
  if (a4 == 0) return 0;
  int32_t aim_x = e[W_ROT_X], aim_y = e[W_ROT_Y];
  // orient_straight served only to work out the aim. The old angles go back so that the attract
  // and friction calls start from them.
  e[W_ROT_X] = old_x;
  e[W_ROT_Y] = old_y;
  motion_attract_xr(self, a1, aim_x, a4, 0, 0);
  motion_attract_yr(self, a1, aim_y, a4, 0, 0);
  motion_friction_xr(self, a1, a5, 0, 0, 0);
  motion_friction_yr(self, a1, a5, 0, 0, 0);
  return 0;
}

int32_t motion_follow(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t* t = slot_of(a2);
  int32_t f = a5;
  int32_t off[3] = {0, a3, a4};
  // Only the target's yaw turns the offset, so a3 stays a pure height.
  motion_rot_y(t[W_ROT_Y], &off[0], &off[2]);
  for (int32_t k = 0; k < 3; ++k) {
    int32_t p = add32(t[W_POS_X + k], off[k]);
    // f = 128 closes the gap in one call, to the millimetre. With a gap of 51,200 and f = 32 the
    // step is 100 * 32 * 4 = 12,800, a quarter.
    int32_t step = mul32(mul32(sub32(p, e[W_POS_X + k]) >> 9, f), 4);
    e[W_POS_X + k] = add32(e[W_POS_X + k], step);
  }
  return 0;
}

// 1 when the slot's current visual instance is a camera ("d30.").
static int32_t shows_camera(const int32_t* e) {
  // The cast through uint32_t stops an address with its top bit set from being sign-extended.
  uintptr_t at = (uintptr_t)(uint32_t)e[W_INSTANCE];
  uintptr_t base = (uintptr_t)BLOCKS.instances;
  if (!BLOCKS.instances || at < base || at - base > BLOCK_INSTANCES - 4) return 0;  // no wrap near 4 GB
  return memcmp((const void*)at, "d30.", 4) == 0;
}

int32_t motion_join(MOTION_ARGS) {
  int32_t* a = slot_of(a1);
  int32_t* b = slot_of(a2);
  // Relies on position, rotation, velocity and spin lying in one unbroken run of words.
  for (int32_t w = W_POS_X; w <= W_SPIN_Z; ++w) b[w] = a[w];
  if ((a[W_STATUS] & STATUS_EXTRA_ROT) && !shows_camera(a)) {
    for (int32_t k = 0; k < 3; ++k) b[W_EXTRA_ROT_X + k] = a[W_EXTRA_ROT_X + k];
    b[W_STATUS] |= STATUS_EXTRA_ROT;
  }
  return 0;
}

int32_t motion_join_pos(MOTION_ARGS) {
  int32_t* a = slot_of(a1);
  int32_t* b = slot_of(a2);
  for (int32_t k = 0; k < 3; ++k) {
    b[W_POS_X + k] = a[W_POS_X + k];
    b[W_VEL_X + k] = a[W_VEL_X + k];
  }
  return 0;
}

int32_t motion_child_pos(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t* p = slot_of(a2);
  int32_t v[3] = {a3, a4, a5};
  // The offset is given in the parent's axes, so it is turned by the parent's rotation before its
  // position is added.
  motion_to_world(p, v);
  for (int32_t k = 0; k < 3; ++k) e[W_POS_X + k] = add32(p[W_POS_X + k], v[k]);
  return 0;
}

int32_t motion_child_rot(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t* p = slot_of(a2);
  // The parent's rotation goes into the plain words and the child's own angles into the extra
  // ones. Readers such as motion_sight add the two only while this bit is set.
  e[W_STATUS] |= STATUS_EXTRA_ROT;
  e[W_EXTRA_ROT_X] = a3;
  e[W_EXTRA_ROT_Y] = a4;
  e[W_EXTRA_ROT_Z] = a5;
  for (int32_t k = 0; k < 3; ++k) e[W_ROT_X + k] = p[W_ROT_X + k];
  return 0;
}

int32_t motion_oscillate(MOTION_ARGS) {
  // a2 is the angle per tick: 512 is one degree, a full swing in 360 ticks. a3 shifts the phase.
  int32_t angle = add32(mul32(a2, (int32_t)TICK.count), a3);
  return (int32_t)(((int64_t)a1 * motion_cos512(angle)) >> 9);
}

int32_t motion_interpolate(MOTION_ARGS) {
  int32_t x = a1, x1 = a2, x2 = a3, y1 = a4, y2 = a5;
  if (x1 == x2) return 0;
  int64_t num = ((int64_t)x - x1) * ((int64_t)y2 - y1);
  // An x outside x1 to x2 extrapolates. For x = 15 between 10 and 20, with y from 100 to 200, it
  // gives 100 + 500 / 10 = 150.
  return (int32_t)(y1 + num / ((int64_t)x2 - x1));
}
