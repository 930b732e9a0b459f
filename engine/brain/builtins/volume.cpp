// volume.cpp -- the volume element, the inside test over its ground map, and
// the probes with which volume_rebound and volume_slide find the walls
// around an element.
#include "brain/builtins/volume.h"

#include <stdint.h>

#include "brain/builtins/builtins.h"
#include "brain/builtins/motion.h"
#include "core/engine.h"
#include "project/slot.h"
#include "sim/ground.h"
#include "sim/ground_query.h"
#include "text/text.h"

// Tests points against the ground map of one chosen element and turns moving elements back at its
// walls. volume_set stores that element in VOLUME, and volume_test looks it up on each call and
// searches the vertical line through the point. Rebound and slide run this test at eight points
// around an element, then use the mean direction or the centre of the hits to change its velocity;
// slide can also move it.
Volume VOLUME = {-1};

enum { PROBE_STEP = 23040, SLIDE_NEAR = 5000 };

// Goes through unsigned so that an overflow wraps round instead of being undefined.
static int32_t wrap_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static int32_t wrap_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
static uint32_t magnitude(int32_t v) { return v < 0 ? 0u - (uint32_t)v : (uint32_t)v; }

int32_t volume_test(int32_t x, int32_t z, int32_t y, int32_t a, int32_t b) {
  const int32_t* map = ground_map_of(VOLUME.element);
  if (!map) return 0;
  const int32_t px = x >> 9, pz = z >> 9;
  const int32_t* cell = ground_cell(map, px, pz);
  if (!cell) return 0;
  int64_t above = INT32_MAX, below = INT32_MAX;
  // These starting signs mean outside, so a point with no surface over or under it gives 0. It is
  // inside when the nearest surface above has an upward normal or the nearest below a downward
  // one.
  int32_t sign_above = -1, sign_below = 1;
  for (int32_t k = 1; k <= cell[0]; ++k) {
    const int32_t* t = ground_triangle(map, cell[k]);
    if (!ground_in_triangle(t, px, pz, GROUND_EDGE_VOLUME)) continue;
    float n[3];
    ground_normal(t, n);
    // An upright triangle has no single height over a point.
    if (n[1] == 0.0f) continue;
    const int64_t h = ground_plane_height(t, px, pz);
    const int32_t s = n[1] > 0.0f ? 1 : -1;
    if (h > y) {
      // A margin of 0 never matches here, as h > y already. Below, b works as a negative number: b
      // = -5000 accepts any surface less than 5000 under the point, and b = 0 none.
      if (h - y <= a) return 1;
      if (h - y < above) { above = h - y; sign_above = s; }
    } else {
      if (y - h < -(int64_t)b) return 1;
      if (y - h < below) { below = y - h; sign_below = s; }
    }
  }
  return sign_above >= 0 || sign_below < 0;
}

int32_t volume_set(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  VOLUME.element = e == 0 ? -1 : slot_index(e);
  return 0;
}

int32_t volume_inside(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  const int32_t* s = slot_checked(e);
  // Zero margins switch off both distance tests, leaving only the facing of the nearest surfaces.
  return volume_test(s[W_POS_X], s[W_POS_Z], s[W_POS_Y], 0, 0) ? -1 : 0;
}

// What the eight probes around an element found.
struct Probes {
  int32_t hits;        // probes inside the volume
  int64_t angle_sum;   // their angles (later ones past a half turn made negative
                       // when the probe at angle 0 hit)
  int32_t x_sum, z_sum;  // their points in thousandths (x >> 9, z >> 9 each)
};

// With r not 0 the probes lie on a circle of radius r. With r = 0 they are taken from the corners
// and edge middles of the element's box, turned by its Y rotation.
static Probes probes_run(const int32_t* s, int32_t r, int32_t a, int32_t b) {
  Probes p = {0, 0, 0, 0};
  int32_t box[8][2];
  int32_t reach = r;
  if (r == 0) {
    const int32_t xmax = (int32_t)((uint32_t)s[W_BOX_MAX_X] * 512u), zmax = (int32_t)((uint32_t)s[W_BOX_MAX_Z] * 512u);
    const int32_t xmin = (int32_t)((uint32_t)s[W_BOX_MIN_X] * 512u), zmin = (int32_t)((uint32_t)s[W_BOX_MIN_Z] * 512u);
    const int32_t points[8][2] = {{0, zmax}, {xmin, zmax}, {xmin, 0}, {xmin, zmin},
                                  {0, zmin}, {xmax, zmin}, {xmax, 0}, {xmax, zmax}};
    const int32_t turn = motion_norm(s[W_ROT_Y]);
    for (int k = 0; k < 8; ++k) {
      box[k][0] = points[k][0];
      box[k][1] = points[k][1];
      motion_rot_y(turn, &box[k][0], &box[k][1]);
    }
    reach = (int32_t)((uint32_t)s[W_RADIUS] * 512u);
  }
  int32_t first_hit = 0;
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t angle = k * PROBE_STEP;
    int32_t dx = 0, dz = reach;
    motion_rot_y(angle, &dx, &dz);
    if (r == 0) {
      // Aims at a point two radii out and takes the box point nearest to it, by the sum of the x
      // and z distances. Two directions may choose the same box point, which then counts twice.
      const int64_t wx = 2 * (int64_t)dx, wz = 2 * (int64_t)dz;
      int64_t best = INT64_MAX;
      for (int m = 0; m < 8; ++m) {
        const int64_t ddx = box[m][0] - wx, ddz = box[m][1] - wz;
        const int64_t d = (ddx < 0 ? -ddx : ddx) + (ddz < 0 ? -ddz : ddz);
        if (d < best) {
          best = d;
          dx = box[m][0];
          dz = box[m][1];
        }
      }
    }
    const int32_t px = wrap_add(s[W_POS_X], dx), pz = wrap_add(s[W_POS_Z], dz);
    if (!volume_test(px, pz, s[W_POS_Y], a, b)) continue;
    if (k == 0) first_hit = 1;
    p.hits++;
    // Keeps the mean right across angle 0: hits at 0, 45 and 315 degrees sum as 0 + 45 - 45 and
    // give 0, not 120. The probe at 0 runs first, so the flag is known in time.
    p.angle_sum += first_hit && angle >= ANGLE_HALF ? angle - ANGLE_TURN : angle;
    p.x_sum = wrap_add(p.x_sum, px >> 9);
    p.z_sum = wrap_add(p.z_sum, pz >> 9);
  }
  return p;
}

// The mean direction of the hits.
static int32_t probes_angle(const Probes& p) { return motion_norm((int32_t)(p.angle_sum / p.hits)); }

// The horizontal speed in position units per step.
static int32_t speed_xz(const int32_t* s) {
  // Dropping 9 bits keeps the squares small: velocities 1536 and 2048 become 3 and 4, sum 25, root
  // about 5, result about 2560.
  const int64_t x = s[W_VEL_X] >> 9, z = s[W_VEL_Z] >> 9;
  const int64_t sum = x * x + z * z;
  return (int32_t)(approx_sqrt(sum > UINT32_MAX ? UINT32_MAX : (uint32_t)sum) * 512u);
}

static int32_t rebound_with(int32_t* s, const Probes& p) {
  if (p.hits == 0) return 0;
  const int32_t theta = probes_angle(p);
  s[W_VEL_Y] = (int32_t)(0u - (uint32_t)s[W_VEL_Y]);
  // Probes start from (0, +reach), so (0, -speed) turned by the same angle points directly away
  // from the mean hit. The speed must be read before the velocity words are overwritten.
  int32_t vx = 0, vz = (int32_t)(0u - (uint32_t)speed_xz(s));
  motion_rot_y(theta, &vx, &vz);
  s[W_VEL_X] = vx;
  s[W_VEL_Z] = vz;
  return -1;
}

static int32_t rebound(int32_t* s, int32_t r, int32_t a, int32_t b) {
  return rebound_with(s, probes_run(s, r, a, b));
}

int32_t volume_rebound(int32_t*, int32_t e, int32_t r, int32_t a, int32_t b, int32_t) {
  return rebound(slot_checked(e), r, a, b);
}

// n = -1: step back from the wall towards the element along the line from
// the hits' centre, keeping the speed from growing.
static int32_t slide_back(int32_t* s, const Probes& p, int32_t r, int32_t a, int32_t b) {
  s[W_VEL_Y] = (int32_t)(0u - (uint32_t)s[W_VEL_Y]);
  const int32_t cx = (int32_t)((uint32_t)(p.x_sum / p.hits) * 512u);
  const int32_t cz = (int32_t)((uint32_t)(p.z_sum / p.hits) * 512u);
  const int32_t y = s[W_POS_Y];
  // Stepping back needs a centre inside the volume and an element outside it, so that a wall lies
  // between them; otherwise this becomes a plain rebound.
  if (!volume_test(cx, cz, y, a, b) || volume_test(s[W_POS_X], s[W_POS_Z], y, a, b)) return rebound(s, r, a, b);
  int32_t dx = wrap_sub(s[W_POS_X], cx), dz = wrap_sub(s[W_POS_Z], cz);
  // Walks from the element towards the centre, shortening the offset by 500/512 a pass (10240
  // becomes 10000), until the point is inside. The SLIDE_NEAR limit also guarantees an end: the
  // shift rounds down, so an offset of -42 would stay -42.
  do {
    dx = (int32_t)((uint32_t)dx * 500u) >> 9;
    dz = (int32_t)((uint32_t)dz * 500u) >> 9;
  } while (!volume_test(wrap_add(cx, dx), wrap_add(cz, dz), y, a, b) &&
           (uint64_t)magnitude(dx) + magnitude(dz) > SLIDE_NEAR);
  const uint64_t before = (uint64_t)magnitude(s[W_VEL_X]) + magnitude(s[W_VEL_Z]);
  s[W_POS_X] = wrap_add(s[W_POS_X], dx);
  s[W_POS_Z] = wrap_add(s[W_POS_Z], dz);
  s[W_VEL_X] = wrap_add(s[W_VEL_X], dx);
  s[W_VEL_Z] = wrap_add(s[W_VEL_Z], dz);
  // The push may not raise |x| + |z| of the velocity; if it does, position and velocity are both
  // restored before rebound probes again from the old place.
  if ((uint64_t)magnitude(s[W_VEL_X]) + magnitude(s[W_VEL_Z]) > before) {
    s[W_POS_X] = wrap_sub(s[W_POS_X], dx);
    s[W_POS_Z] = wrap_sub(s[W_POS_Z], dz);
    s[W_VEL_X] = wrap_sub(s[W_VEL_X], dx);
    s[W_VEL_Z] = wrap_sub(s[W_VEL_Z], dz);
    rebound(s, r, a, b);
  }
  return -1;
}

// Other n: pushed away from the wall (n = 0 by the full horizontal speed,
// n = 1..5 by it shifted right 1, 2, 4, 8 or 16 bits, any other n as 0), the
// velocity along the wall grown to 120 %, across it cut to a sixteenth and
// reversed.
static int32_t slide_along(int32_t* s, const Probes& p, int32_t n) {
  const int32_t theta = probes_angle(p);
  s[W_VEL_Y] = (int32_t)(0u - (uint32_t)s[W_VEL_Y]);
  int32_t qx = 0, qz = (int32_t)(0u - (uint32_t)speed_xz(s));
  motion_rot_y(theta, &qx, &qz);
  if (n >= 1 && n <= 5) {
    const int32_t shift = 1 << (n - 1);
    qx >>= shift;
    qz >>= shift;
  }
  s[W_POS_X] = wrap_add(s[W_POS_X], qx);
  s[W_POS_Z] = wrap_add(s[W_POS_Z], qz);
  int32_t along = s[W_VEL_X], across = s[W_VEL_Z];
  // Turning by -theta lines z up with the direction to the wall, so the two parts can be scaled
  // apart: along 1000 and across 1600 become 1200 and -100, then are turned back.
  motion_rot_y(motion_norm(-theta), &along, &across);
  along = (int32_t)((int64_t)along * 120 / 100);
  across = (int32_t)(0u - (uint32_t)(across >> 4));
  motion_rot_y(theta, &along, &across);
  s[W_VEL_X] = along;
  s[W_VEL_Z] = across;
  return -1;
}

int32_t volume_slide(int32_t*, int32_t e, int32_t r, int32_t a, int32_t b, int32_t n) {
  int32_t* s = slot_checked(e);
  const Probes p = probes_run(s, r, a, b);
  // Leaves the element untouched when nothing was hit, and protects the divisions by p.hits in
  // both slide functions.
  if (p.hits == 0) return 0;
  return n == -1 ? slide_back(s, p, r, a, b) : slide_along(s, p, n);
}
