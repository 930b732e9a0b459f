// collide_box.cpp -- the rotated-box form of the pair test: the boxes must
// overlap vertically and a corner of one horizontal rectangle must lie inside
// the other.
#include <stdint.h>

#include "brain/builtins/motion.h"
#include "project/slot.h"
#include "sim/collide.h"

void collision_box_corners(const int32_t* s, int32_t c[8]) {
  const int32_t x1 = s[W_BOX_MAX_X], z1 = s[W_BOX_MAX_Z], x0 = s[W_BOX_MIN_X], z0 = s[W_BOX_MIN_Z];
  const int32_t local[8] = {x0, z1, x1, z1, x1, z0, x0, z0};
  const int32_t px = s[W_POS_X] >> 9, pz = s[W_POS_Z] >> 9;
  for (int k = 0; k < 4; ++k) {
    int32_t x = local[2 * k], z = local[2 * k + 1];
    motion_rot_y(s[W_ROT_Y], &x, &z);
    c[2 * k] = (int32_t)((uint32_t)x + (uint32_t)px);
    c[2 * k + 1] = (int32_t)((uint32_t)z + (uint32_t)pz);
  }
}

// Does a corner of p lie inside the rectangle q (corners Q1..Q4 in order, Q2
// and Q4 next to Q1)? A rectangle without area holds nothing.
static int corner_inside(const int32_t p[8], const int32_t q[8]) {
  const float ux = (float)q[2] - (float)q[0], uz = (float)q[3] - (float)q[1];
  const float vx = (float)q[6] - (float)q[0], vz = (float)q[7] - (float)q[1];
  const float cross = ux * vz - uz * vx;
  if (cross == 0.0f) return 0;
  for (int k = 0; k < 4; ++k) {
    const float dx = (float)p[2 * k] - (float)q[0], dz = (float)p[2 * k + 1] - (float)q[1];
    const float s = (dx * vz - dz * vx) / cross;
    const float t = (ux * dz - uz * dx) / cross;
    if (s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f) return 1;
  }
  return 0;
}

int32_t collision_box_touch(const int32_t* a, const int32_t* b) {
  const int64_t a_top = (int64_t)a[W_BOX_MAX_Y] * 512 + a[W_POS_Y];
  const int64_t a_bottom = (int64_t)a[W_BOX_MIN_Y] * 512 + a[W_POS_Y];
  const int64_t b_top = (int64_t)b[W_BOX_MAX_Y] * 512 + b[W_POS_Y];
  const int64_t b_bottom = (int64_t)b[W_BOX_MIN_Y] * 512 + b[W_POS_Y];
  if (!(b_top >= a_bottom && a_top >= b_bottom)) return 0;
  int32_t ca[8], cb[8];
  collision_box_corners(a, ca);
  collision_box_corners(b, cb);
  return corner_inside(ca, cb) || corner_inside(cb, ca);
}
