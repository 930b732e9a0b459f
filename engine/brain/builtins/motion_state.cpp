// motion_state.cpp -- the state-of-motion built-ins: accessors of position,
// rotation, velocity and spin, speeds, speed setters and the update steps.
#include "brain/builtins/motion.h"

#include "brain/builtins/builtins.h"
#include "project/slot.h"
#include "text/files.h"

// Gives brains access to the motion words of a slot and advances them step by step. Two macros
// generate the getters, adders and setters, and the rest copies, measures or replaces whole
// vectors. Position and velocity share the unit of 1/512 millimetre, so an update step is a plain
// addition. Rotation words may hold more than a turn or a negative angle, since only reading
// through the rotation getters normalises them.
static int32_t* slot_of(int32_t address) { return slot_checked(address); }

// Getter, _add and _set of one slot word.
#define MOTION_ACCESSORS(name, word)                                          \
  int32_t motion_##name(MOTION_ARGS) { return slot_of(a1)[word]; }            \
  int32_t motion_##name##_add(MOTION_ARGS) {                                  \
    int32_t* e = slot_of(a1);                                                 \
    e[word] = (int32_t)((uint32_t)e[word] + (uint32_t)a2);                    \
    return e[word];                                                           \
  }                                                                           \
  int32_t motion_##name##_set(MOTION_ARGS) {                                  \
    slot_of(a1)[word] = a2;                                                   \
    return a2;                                                                \
  }

// Each of these lines yields three functions, here motion_position_x, motion_position_x_add and
// motion_position_x_set. The adders return the new word and wrap on overflow, because they add as
// unsigned; the setters return the value stored.
MOTION_ACCESSORS(position_x, W_POS_X)
MOTION_ACCESSORS(position_y, W_POS_Y)
MOTION_ACCESSORS(position_z, W_POS_Z)
MOTION_ACCESSORS(velocity_x, W_VEL_X)
MOTION_ACCESSORS(velocity_y, W_VEL_Y)
MOTION_ACCESSORS(velocity_z, W_VEL_Z)
MOTION_ACCESSORS(spin_x, W_SPIN_X)
MOTION_ACCESSORS(spin_y, W_SPIN_Y)
MOTION_ACCESSORS(spin_z, W_SPIN_Z)

// Rotations: the getters normalise, _add and _set store unchanged.
#define MOTION_ROTATION(name, word)                                           \
  int32_t motion_##name(MOTION_ARGS) { return motion_norm(slot_of(a1)[word]); } \
  int32_t motion_##name##_add(MOTION_ARGS) {                                  \
    int32_t* e = slot_of(a1);                                                 \
    e[word] = (int32_t)((uint32_t)e[word] + (uint32_t)a2);                    \
    return e[word];                                                           \
  }                                                                           \
  int32_t motion_##name##_set(MOTION_ARGS) {                                  \
    slot_of(a1)[word] = a2;                                                   \
    return a2;                                                                \
  }

MOTION_ROTATION(rotation_x, W_ROT_X)
MOTION_ROTATION(rotation_y, W_ROT_Y)
MOTION_ROTATION(rotation_z, W_ROT_Z)

static void copy3(int32_t a, int32_t b, int32_t word) {
  // a is the source and b the target. The three axes must lie in adjacent words.
  int32_t* from = slot_of(a);
  int32_t* to = slot_of(b);
  for (int32_t k = 0; k < 3; ++k) to[word + k] = from[word + k];
}

int32_t motion_position_copy(MOTION_ARGS) { copy3(a1, a2, W_POS_X); return 0; }
int32_t motion_velocity_copy(MOTION_ARGS) { copy3(a1, a2, W_VEL_X); return 0; }
int32_t motion_spin_copy(MOTION_ARGS) { copy3(a1, a2, W_SPIN_X); return 0; }

int32_t motion_rotation_copy(MOTION_ARGS) {
  int32_t* from = slot_of(a1);
  int32_t* to = slot_of(a2);
  // When the source has an extra rotation, the sum of both goes into the target's plain rotation.
  // The target's own extra words and status bit are left alone, so a set bit there still counts on
  // top.
  int32_t extra = from[W_STATUS] & STATUS_EXTRA_ROT;
  for (int32_t k = 0; k < 3; ++k) {
    int32_t r = from[W_ROT_X + k];
    if (extra) r = (int32_t)((uint32_t)r + (uint32_t)from[W_EXTRA_ROT_X + k]);
    to[W_ROT_X + k] = r;
  }
  return 0;
}

int32_t motion_velocity(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  // Whole millimetres per step: each component loses its low nine bits before the length is taken.
  return motion_length(e[W_VEL_X] >> 9, e[W_VEL_Y] >> 9, e[W_VEL_Z] >> 9);
}

int32_t motion_speed(MOTION_ARGS) {
  // Back in slot units but in steps of 512: a velocity of 1000 along x gives 1 millimetre and thus
  // 512.
  return (int32_t)((uint32_t)motion_velocity(self, a1, 0, 0, 0, 0) * 512u);
}

int32_t motion_velocity_xz(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  return motion_length(e[W_VEL_X] >> 9, 0, e[W_VEL_Z] >> 9);
}

int32_t motion_speed_xz(MOTION_ARGS) {
  return (int32_t)((uint32_t)motion_velocity_xz(self, a1, 0, 0, 0, 0) * 512u);
}

int32_t motion_speed_lz(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t v[3] = {e[W_VEL_X], e[W_VEL_Y], e[W_VEL_Z]};
  // Works on a copy, so the slot keeps its world velocity. v[2] is the part along the element's
  // forward axis and is negative when it moves backwards.
  motion_to_local(e, v);
  return v[2];
}

int32_t motion_speed_set(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  // Starts from a vector along local z and turns it by the element's rotation. All three velocity
  // words are replaced, so sideways and vertical motion is lost.
  int32_t v[3] = {0, 0, a2};
  motion_to_world(e, v);
  e[W_VEL_X] = v[0];
  e[W_VEL_Y] = v[1];
  e[W_VEL_Z] = v[2];
  return 0;
}

// Coarse sine table entries for whole degree d: C[d*256 + 1] and
// C[d*256 + 23,295].
static int32_t coarse(int32_t index) { return TABLES.sine ? TABLES.sine[index] : 0; }

int32_t motion_speed_xz_set(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  // Yaw is cut to a whole degree, 0 to 359, for the coarse table; the vertical velocity stays as
  // it is.
  int32_t d = motion_norm(e[W_ROT_Y]) / 512;
  e[W_VEL_X] = (int32_t)(((int64_t)coarse(d * 256 + 1) * a2) >> 7);
  e[W_VEL_Z] = (int32_t)(((int64_t)coarse(d * 256 + 23295) * a2) >> 7);
  return 0;
}

int32_t motion_speed_xz_limit(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int64_t vx = e[W_VEL_X], vz = e[W_VEL_Z];
  int64_t sum = (vx < 0 ? -vx : vx) + (vz < 0 ? -vz : vz);
  int32_t limit = a2 / 512;
  // The sum of the absolute values is never below the true length, so a sum within the limit ends
  // the work without a square root. A limit below one millimetre changes nothing.
  if (sum <= a2 || limit <= 0) return 0;
  int32_t now = motion_velocity_xz(self, a1, 0, 0, 0, 0);
  if (now <= limit) return 0;
  // Scaling both axes by limit / now keeps the direction. For velocities 15,360 and 20,480 and a2
  // of 12,800, now is 50 and limit 25, giving 7,680 and 10,240. The vx and vz factors are 64-bit,
  // which keeps the products from overflowing.
  e[W_VEL_X] = (int32_t)((int64_t)limit * vx / now);
  e[W_VEL_Z] = (int32_t)((int64_t)limit * vz / now);
  return 0;
}

int32_t motion_velocity_update(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  // One call is one step; the unsigned sum wraps at the edge of the range instead of overflowing.
  for (int32_t k = 0; k < 3; ++k)
    e[W_POS_X + k] = (int32_t)((uint32_t)e[W_POS_X + k] + (uint32_t)e[W_VEL_X + k]);
  return 0;
}

int32_t motion_spin_update(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  // The sums are stored without normalising, so code that reads these words directly must do it.
  for (int32_t k = 0; k < 3; ++k)
    e[W_ROT_X + k] = (int32_t)((uint32_t)e[W_ROT_X + k] + (uint32_t)e[W_SPIN_X + k]);
  return 0;
}
