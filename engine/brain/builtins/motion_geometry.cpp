// motion_geometry.cpp -- geometry between elements: distances, directions,
// dimensions, radii, areas, the nearest element, random positions and sight.
#include "brain/builtins/motion.h"

#include <math.h>

#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "project/slot.h"

// The project loader gives the element count; until it is linked every
// slot counts.
int32_t project_element_count(void) __attribute__((weak));

// Measures and compares elements straight from their slot words. Positions are held in 1/512
// millimetre. Lengths are taken in whole millimetres through mm and motion_length, and the
// distance, radius and dimension results are multiplied by 512 to return to slot units, so a
// distance moves in whole-millimetre steps. Nothing is cached between calls, and only the random
// position call writes to a slot.
static int32_t* slot_of(int32_t address) { return slot_checked(address); }
static int32_t sub32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
static int32_t mul32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }

// Offset from a to b per axis in millimetres (difference shifted by 9).
static int32_t mm(const int32_t* a, const int32_t* b, int32_t axis) {
  // The shift rounds towards minus infinity: a gap of 511 units gives 0, a gap of -1 gives -1.
  return sub32(b[W_POS_X + axis], a[W_POS_X + axis]) >> 9;
}

int32_t motion_distance(MOTION_ARGS) {
  int32_t* a = slot_of(a1);
  int32_t* b = slot_of(a2);
  return mul32(motion_length(mm(a, b, 0), mm(a, b, 1), mm(a, b, 2)), 512);
}

int32_t motion_distance_xz(MOTION_ARGS) {
  int32_t* a = slot_of(a1);
  int32_t* b = slot_of(a2);
  return mul32(motion_length(mm(a, b, 0), 0, mm(a, b, 2)), 512);
}

int32_t motion_direction_xz(MOTION_ARGS) {
  return motion_direction(slot_of(a1), slot_of(a2));
}

int32_t motion_angle(MOTION_ARGS) { return motion_heading(a1, mul32(a2, 512)); }

// a2 is a word offset from W_SPIN_Z and may be negative; an offset that leaves the slot gives 0. A
// stored -3 comes back as 1536.
int32_t motion_dimension_abs(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t n = a2;
  if (n < -W_SPIN_Z || n > SLOT_WORDS - 1 - W_SPIN_Z) return 0;  // stays inside the slot
  int32_t v = e[W_SPIN_Z + n];
  return mul32(v < 0 ? -v : v, 512);
}

int32_t motion_radius(MOTION_ARGS) { return mul32(slot_of(a1)[W_RADIUS], 512); }
int32_t motion_radius_max(MOTION_ARGS) { return mul32(slot_of(a1)[W_LARGEST_RADIUS], 512); }

int32_t motion_inside_area_xz(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t x = e[W_POS_X], z = e[W_POS_Z];
  // Bounds are inclusive and must come low first: a reversed pair matches no position.
  return (a2 <= x && x <= a3 && a4 <= z && z <= a5) ? -1 : 0;
}

int32_t motion_nearest_element(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t count = project_element_count ? project_element_count() : MAX_ELEMENTS;
  if (count > MAX_ELEMENTS) count = MAX_ELEMENTS;
  int32_t best = 0;
  int32_t best_distance = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t* other = BLOCKS.slots + i * SLOT_WORDS;
    // a2 is a bit mask on W_ID: one shared bit is enough, and a mask of 0 matches nothing.
    if (other == e || !(other[W_STATUS] & STATUS_ON) || !(other[W_ID] & a2)) continue;
    int32_t d = motion_length(mm(e, other, 0), mm(e, other, 1), mm(e, other, 2));
    // The strict comparison lets the lower slot index win a tie.
    if (best == 0 || d < best_distance) {
      best = (int32_t)(uintptr_t)other;
      best_distance = d;
    }
  }
  return best;
}

int32_t motion_random_position_xz(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  e[W_POS_X] = motion_random(a2, a3);
  e[W_POS_Z] = motion_random(a4, a5);
  return 0;
}

int32_t motion_sight(MOTION_ARGS) {
  int32_t* e = slot_of(a1);
  int32_t* t = slot_of(a2);
  int32_t range = a3, scale = a4;
  if (!(e[W_STATUS] & STATUS_ON) || !(t[W_STATUS] & STATUS_ON)) return -1;
  int32_t rx = e[W_ROT_X], ry = e[W_ROT_Y], rz = e[W_ROT_Z];
  if (e[W_STATUS] & STATUS_EXTRA_ROT) {
    rx += e[W_EXTRA_ROT_X];
    ry += e[W_EXTRA_ROT_Y];
    rz += e[W_EXTRA_ROT_Z];
  }
  int32_t ray[3] = {0, 0, range >> 9};
  motion_to_world_by(rx, ry, rz, ray);
  int32_t centre[3] = {mm(e, t, 0), mm(e, t, 1), mm(e, t, 2)};
  // A scale of 128 takes the radius as it is, 64 halves it.
  int32_t radius = mul32(t[W_RADIUS], scale) >> 7;
  int32_t ray_length = motion_length(ray[0], ray[1], ray[2]);
  if (motion_length(centre[0], centre[1], centre[2]) > ray_length) return -1;
  float dc = (float)ray[0] * centre[0] + (float)ray[1] * centre[1] + (float)ray[2] * centre[2];
  float cc = (float)centre[0] * centre[0] + (float)centre[1] * centre[1] + (float)centre[2] * centre[2];
  float dd = (float)ray[0] * ray[0] + (float)ray[1] * ray[1] + (float)ray[2] * ray[2];
  float rr = (float)radius * radius;
  // Negative discriminant: the line through the ray misses the sphere around the target. The line
  // has no direction, so a target behind e passes this test too.
  if (dc * dc - (cc - rr) * dd < 0.0f) return -1;
  // Rejects what lies behind: with ray (0, 0, 1000) and centre (0, 0, -500) the end is 1500 away,
  // more than the ray length.
  int32_t end = motion_length(centre[0] - ray[0], centre[1] - ray[1], centre[2] - ray[2]);
  if (end > ray_length) return -1;
  return 1;
}
