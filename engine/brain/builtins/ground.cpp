// ground.cpp -- the ground built-ins over the ground element's ground map:
// heights, following the ground, slope push and tilt, and the rebound that
// keeps an element over the ground's area.
#include "brain/builtins/ground.h"

#include <math.h>

#include "brain/builtins/builtins.h"
#include "brain/builtins/motion.h"
#include "core/engine.h"
#include "project/setup.h"
#include "project/slot.h"
#include "sim/ground.h"
#include "sim/ground_query.h"
#include "text/text.h"

// Queries the ground map named by SETUP.ground_map_slot and adjusts an element's velocity, height
// and tilt to it. The map is resolved anew for each lookup, so a slot stored by terrain_set counts
// from the next call on. terrain_height supplies the heights and, where asked, the triangle whose
// normal drives terrain_push and terrain_slope. terrain_over_slope instead probes four points
// around the element's box, and terrain_rebound probes eight directions for missing ground.
// Positions and heights are 512 times finer than radii and boxes, which explains the shifts by 9.
enum { PROBE_STEP = 23040, SLOPE_SCALE = 46080, BOX_SHARE = 460 };

const int32_t* terrain_map(void) { return ground_map_of(SETUP.ground_map_slot); }

// The lookup takes x, z and then y, unlike the order of the slot words. Callers that need only the
// height pass 0 for chosen.
int32_t terrain_height(const int32_t* e, const int32_t** chosen) {
  return ground_lookup(terrain_map(), e[W_POS_X], e[W_POS_Z], e[W_POS_Y], e[W_RADIUS], chosen);
}

// Compares the heights of the three corners. The normal of a level triangle has no horizontal
// part, so callers can stop early.
static int32_t level_triangle(const int32_t* t) { return t[1] == t[4] && t[1] == t[7]; }

// Truncation of a float into a word (out-of-range values give 0).
static int32_t whole(double v) {
  // The negated test also catches NaN, which fails both comparisons; converting it to int32_t
  // would be undefined.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
  return (int32_t)trunc(v);
}

static int32_t wrap_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
// The unsigned result can hold the magnitude of INT32_MIN, which has no positive int32_t
// counterpart.
static uint32_t magnitude(int32_t v) { return v < 0 ? 0u - (uint32_t)v : (uint32_t)v; }

void terrain_push(int32_t* e, int32_t g) {
  if (g == 0 || !terrain_map()) return;
  const int32_t* t;
  terrain_height(e, &t);
  if (!t || level_triangle(t)) return;
  float n[3];
  ground_normal(t, n);
  const float length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A degenerate triangle has a normal of length 0, which must not become a divisor.
  if (!(length > 0.0f) || !isfinite(length)) return;
  // The whole normal is scaled to length g, and only its x and z parts are used, so steeper ground
  // pushes harder. A normal of (3, 4, 0) with g = 100 has length 5, k = 20 and adds 60 to the x
  // velocity.
  const float k = (float)g / length;
  e[W_VEL_X] = wrap_add(e[W_VEL_X], whole(n[0] * k));
  e[W_VEL_Z] = wrap_add(e[W_VEL_Z], whole(n[2] * k));
}

int32_t terrain_set(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  SETUP.ground_map_slot = e == 0 ? -1 : slot_index(e);
  return 0;
}

int32_t terrain_level(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  return terrain_height(slot_checked(e), 0);
}

int32_t terrain_above(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  const int32_t* s = slot_checked(e);
  return (int32_t)((uint32_t)s[W_POS_Y] - (uint32_t)terrain_height(s, 0));
}

int32_t terrain_over(int32_t*, int32_t e, int32_t h, int32_t, int32_t, int32_t) {
  int32_t* s = slot_checked(e);
  // The height is set outright, so vertical speed gathered before the call is dropped.
  s[W_VEL_Y] = 0;
  s[W_POS_Y] = wrap_add(terrain_height(s, 0), h);
  return 0;
}

int32_t terrain_over_pushed(int32_t*, int32_t e, int32_t h, int32_t g, int32_t, int32_t) {
  int32_t* s = slot_checked(e);
  s[W_VEL_Y] = 0;
  // The push changes velocity only, so the lookup below still uses the same position.
  terrain_push(s, g);
  s[W_POS_Y] = wrap_add(terrain_height(s, 0), h);
  return 0;
}

// Ground height under a point of e's frame (thousandths), turned by e's
// rotation and moved to e's position.
static int32_t height_under(const int32_t* s, int32_t x, int32_t z) {
  int32_t v[3] = {x, 0, z};
  motion_to_world(s, v);
  // Positions are cut to thousandths to match the box offsets, then scaled back by 512 for the
  // lookup.
  const int32_t px = v[0] + (s[W_POS_X] >> 9), py = v[1] + (s[W_POS_Y] >> 9), pz = v[2] + (s[W_POS_Z] >> 9);
  return ground_lookup(terrain_map(), (int32_t)((uint32_t)px * 512u), (int32_t)((uint32_t)pz * 512u),
                       (int32_t)((uint32_t)py * 512u), s[W_RADIUS], 0);
}

int32_t terrain_over_slope(int32_t*, int32_t e, int32_t h, int32_t g, int32_t, int32_t) {
  int32_t* s = slot_checked(e);
  terrain_push(s, g);
  // The probes sit at 460/512, about 90 percent, of the box extents: a maximum of 1,000 gives 898.
  // The 64-bit product keeps large boxes from overflowing.
  const int32_t xp = (int32_t)(((int64_t)BOX_SHARE * s[W_BOX_MAX_X]) >> 9);
  const int32_t xn = (int32_t)(((int64_t)BOX_SHARE * s[W_BOX_MIN_X]) >> 9);
  const int32_t zp = (int32_t)(((int64_t)BOX_SHARE * s[W_BOX_MAX_Z]) >> 9);
  const int32_t zn = (int32_t)(((int64_t)BOX_SHARE * s[W_BOX_MIN_Z]) >> 9);
  const int32_t xm = (xp + xn) >> 1, zm = (zp + zn) >> 1;
  const int32_t width = xp - xn, length = zp - zn;
  // Each probe lies at the middle of one side. All four must be taken before the rotation is
  // cleared below, since height_under turns them by the current rotation.
  const int32_t front = height_under(s, xm, zp), right = height_under(s, xp, zm);
  const int32_t back = height_under(s, xm, zn), left = height_under(s, xn, zm);
  const int64_t mean = ((int64_t)front + right + back + left) >> 2;
  s[W_POS_Y] = wrap_add(h, (int32_t)mean);
  // Clearing the x and z spins stops old spin from turning the element away from the tilt set
  // next; the y rotation is kept.
  s[W_ROT_X] = s[W_ROT_Z] = s[W_SPIN_X] = s[W_SPIN_Z] = 0;
  // The height difference is shifted to thousandths, the unit of length and width.
  s[W_ROT_X] = motion_heading_full((int32_t)(((int64_t)back - front) >> 9), length);
  s[W_ROT_Z] = motion_heading_full((int32_t)(((int64_t)right - left) >> 9), width);
  return 0;
}

int32_t terrain_slope(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  const int32_t* t;
  terrain_height(slot_checked(e), &t);
  if (!t || level_triangle(t)) return 0;
  float n[3];
  ground_normal(t, n);
  const float length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > 0.0f) || !isfinite(length)) return 0;
  // With the normal scaled to 46,080, its horizontal part is 46,080 times the sine of the slope:
  // ground tilted by 30 degrees gives about 23,040.
  const float k = (float)SLOPE_SCALE / length;
  const float x = n[0] * k, z = n[2] * k;
  return whole(sqrtf(x * x + z * z));
}

int32_t terrain_colour(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

// Eight probes at 45-degree steps, m plus the horizontal speed away: the
// first that finds no ground turns the velocity so that it no longer points
// that way.
int32_t terrain_rebound(int32_t*, int32_t e, int32_t m, int32_t, int32_t, int32_t) {
  const int32_t* map = terrain_map();
  if (!map) return 0;
  int32_t* s = slot_checked(e);
  // The sum of both speeds is at least the horizontal distance covered in one step, so the probe
  // does not fall short of the next position.
  const int32_t reach = (int32_t)((uint32_t)m + magnitude(s[W_VEL_X]) + magnitude(s[W_VEL_Z]));
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t a = k * PROBE_STEP;
    int32_t dx = 0, dz = reach;
    motion_rot_y(a, &dx, &dz);
    const int32_t* t;
    ground_lookup(map, wrap_add(s[W_POS_X], dx), wrap_add(s[W_POS_Z], dz), s[W_POS_Y],
                  (int32_t)((uint32_t)reach >> 9), &t);
    if (t) continue;
    // The velocity is turned so that the probed direction becomes +z, its z part is forced
    // negative, and it is turned back. For k = 0, (100, 300) becomes (100, -300), while (100,
    // -300) stays as it is.
    int32_t vx = s[W_VEL_X], vz = s[W_VEL_Z];
    motion_rot_y(motion_norm(-a), &vx, &vz);
    vz = (int32_t)(0u - magnitude(vz));
    motion_rot_y(a, &vx, &vz);
    s[W_VEL_X] = vx;
    s[W_VEL_Z] = vz;
    // One correction per call: the remaining directions are not probed.
    return -1;
  }
  return 0;
}
