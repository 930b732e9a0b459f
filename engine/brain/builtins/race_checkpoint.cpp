// race_checkpoint.cpp -- the checkpoint table and the test whether an
// element touches a checkpoint segment within its height band.
#include <stdint.h>
#include <string.h>

#include "brain/builtins/builtins.h"
#include "brain/builtins/motion.h"
#include "brain/builtins/race.h"
#include "project/slot.h"

// A checkpoint as the table holds it after clearing.
static const Checkpoint cleared = {0, 0, 0, 0, 2147483647, (int32_t)0x80000000u};

static void checkpoints_clear(void) {
  for (int32_t k = 0; k < CHECKPOINTS_MAX; ++k) RACE.checkpoints[k] = cleared;
  RACE.checkpoint_count = 0;
}

static int32_t mul512(int32_t v) { return (int32_t)((uint32_t)v * 512u); }
static int32_t sub32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
static int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// The segment runs along the first coordinate from a1 to a2 at b1 on the
// second; the point is (a, b); r the reach across the segment.
static int32_t along_touches(int32_t a1, int32_t a2, int32_t b1, int32_t a, int32_t b, int32_t r) {
  if (a1 == a2) return 0;
  if (a2 < a1) {
    int32_t swap = a1;
    a1 = a2;
    a2 = swap;
  }
  if ((uint32_t)sub32(a, a1) > (uint32_t)sub32(a2, a1)) return 0;
  return abs64((int64_t)b - b1) <= (int64_t)r ? -1 : 0;
}

int32_t checkpoint_touches(const int32_t* e, int32_t k) {
  const Checkpoint* c = (k >= 0 && k < CHECKPOINTS_MAX) ? &RACE.checkpoints[k] : &cleared;
  int32_t y = e[W_POS_Y] >> 9;
  if (y > c->top || y < c->bottom) return 0;
  int32_t x1 = mul512(c->x1), z1 = mul512(c->z1), x2 = mul512(c->x2), z2 = mul512(c->z2);
  int32_t x = e[W_POS_X], z = e[W_POS_Z], r = mul512(e[W_RADIUS]);
  if (x1 == x2) return along_touches(z1, z2, x1, z, x, r);
  if (z1 == z2) return along_touches(x1, x2, z1, x, z, r);
  // Turn segment and point about (x1, z1) until the segment lies along x.
  int32_t dx = sub32(x2, x1) >> 9, dz = sub32(z2, z1) >> 9;
  int32_t a = motion_norm(-motion_heading_full(dz, dx));
  int32_t px = sub32(x, x1) >> 9, pz = sub32(z, z1) >> 9;
  motion_rot_y(a, &dx, &dz);
  motion_rot_y(a, &px, &pz);
  int32_t end_x = (int32_t)((uint32_t)mul512(dx) + (uint32_t)x1);
  int32_t point_x = (int32_t)((uint32_t)mul512(px) + (uint32_t)x1);
  int32_t point_z = (int32_t)((uint32_t)mul512(pz) + (uint32_t)z1);
  return along_touches(x1, end_x, z1, point_x, point_z, r);
}

int32_t checkpoint_test(int32_t*, int32_t e, int32_t k, int32_t, int32_t, int32_t) {
  return checkpoint_touches(slot_checked(e), k);
}

int32_t checkpoint_add(int32_t*, int32_t x1, int32_t z1, int32_t x2, int32_t z2, int32_t) {
  if (RACE.checkpoint_count >= CHECKPOINTS_MAX) return 0;
  Checkpoint* c = &RACE.checkpoints[RACE.checkpoint_count++];
  c->x1 = x1 >> 9;
  c->z1 = z1 >> 9;
  c->x2 = x2 >> 9;
  c->z2 = z2 >> 9;
  return 0;
}

int32_t checkpoint_reset(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  checkpoints_clear();
  return 0;
}

int32_t checkpoint_height_set(int32_t*, int32_t top, int32_t bottom, int32_t, int32_t, int32_t) {
  if (RACE.checkpoint_count <= 0) return 0;
  Checkpoint* c = &RACE.checkpoints[RACE.checkpoint_count - 1];
  c->top = top >> 9;
  c->bottom = bottom >> 9;
  return 0;
}

void race_checkpoints_reset(void) { checkpoints_clear(); }
