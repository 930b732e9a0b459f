// spline.cpp -- the spline paths: position keys per path and the closed-path
// evaluation (linear or Catmull-Rom) that drives elements along them.
#include "brain/builtins/spline.h"

#include <math.h>
#include <string.h>

#include "brain/builtins/builtins.h"
#include "project/slot.h"

// Stores timed position keys for each path and turns a time into a point on the closed curve
// through them. Keys enter through key_put, which keeps times unique and ascending;
// spline_evaluate relies on that order to find the segment around a time. It also stores the
// result in the path's frame, which the element and coordinate built-ins then report in whole
// units.
Splines SPLINES;

enum { MODE_LINEAR = 1 };

void spline_paths_reset(void) { memset(&SPLINES, 0, sizeof SPLINES); }

static SplinePath* spline_path(int32_t n) {
  if (n < 0 || n >= SPLINE_PATHS) return 0;
  return &SPLINES.path[n];
}

// The first match is enough, since key_put never leaves two keys with the same time. Times are
// compared exactly; the built-ins pass whole numbers, which a double holds without rounding.
static void key_remove(SplinePath* p, double time) {
  for (int32_t k = 0; k < p->count; ++k)
    if (p->time[k] == time) {
      memmove(&p->time[k], &p->time[k + 1], (size_t)(p->count - k - 1) * sizeof p->time[0]);
      memmove(&p->key[k], &p->key[k + 1], (size_t)(p->count - k - 1) * sizeof p->key[0]);
      p->count--;
      return;
    }
}

// Replaces any key at time, keeping the keys sorted; a full path takes no
// new time.
static void key_put(SplinePath* p, double time, double x, double y, double z) {
  // Removing first frees a place, so a full path can still replace a key it already has.
  key_remove(p, time);
  if (p->count >= SPLINE_KEYS) return;
  int32_t at = p->count;
  while (at > 0 && p->time[at - 1] > time) at--;
  // With times 0, 10, 20 and a new 15, at is 2 and the key at 20 moves up to index 3. The ranges
  // overlap, hence memmove.
  memmove(&p->time[at + 1], &p->time[at], (size_t)(p->count - at) * sizeof p->time[0]);
  memmove(&p->key[at + 1], &p->key[at], (size_t)(p->count - at) * sizeof p->key[0]);
  p->time[at] = time;
  p->key[at][0] = x;
  p->key[at][1] = y;
  p->key[at][2] = z;
  p->count++;
}

// Key j of the loop: the last key stands at the same point of the period
// as the first, so the loop has count - 1 distinct places.
static const double* loop_key(const SplinePath* p, int32_t j) {
  // With 4 keys there are 3 places, so j = -1 gives key 2 and j = 4 gives key 1. At least two keys
  // are needed, or places is 0 and the loops cannot end.
  int32_t places = p->count - 1;
  while (j < 0) j += places;
  while (j > p->count - 1) j -= places;
  return p->key[j];
}

int32_t spline_evaluate(int32_t n, double time, int32_t mode, double out[3]) {
  SplinePath* p = spline_path(n);
  if (!p) return 0;
  // A path without keys skips both branches and reports the position its frame already had.
  if (p->count == 1) memcpy(p->at, p->key[0], sizeof p->at);
  if (p->count >= 2) {
    double first = p->time[0], period = p->time[p->count - 1] - first;
    // Keys from 100 to 500 have period 400: time 950 becomes 150. For time 50 fmod gives -50,
    // which the next line lifts to 350, so t ends as 450.
    double t = fmod(time - first, period);
    if (t < 0) t += period;
    t += first;
    int32_t i = 0;
    while (i < p->count - 2 && p->time[i + 1] <= t) i++;
    // i stops at count - 2, so key i + 1 exists, and unique times keep the divisor above zero.
    double u = (t - p->time[i]) / (p->time[i + 1] - p->time[i]);
    const double* a = loop_key(p, i - 1);
    const double* b = p->key[i];
    const double* c = p->key[i + 1];
    const double* d = loop_key(p, i + 2);
    for (int32_t k = 0; k < 3; ++k) {
      if (mode == MODE_LINEAR) {
        p->at[k] = b[k] + (c[k] - b[k]) * u;
      } else {
        // At u = 0 this gives b and at u = 1 it gives c, so the curve passes through the keys; a
        // and d only shape the bend between them.
        p->at[k] = 0.5 * (2 * b[k] + (c[k] - a[k]) * u +
                          (2 * a[k] - 5 * b[k] + 4 * c[k] - d[k]) * u * u +
                          (3 * b[k] - a[k] - 3 * c[k] + d[k]) * u * u * u);
      }
    }
  }
  memcpy(out, p->at, sizeof p->at);
  return 1;
}

// Truncated toward zero, limited to the 32-bit range.
static int32_t coordinate(double v) {
  // Only NaN differs from itself. It and the limits are handled first because casting a value
  // outside the range is undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return (int32_t)0x80000000u;
  return (int32_t)v;
}

int32_t spline_at(int32_t*, int32_t n, int32_t time, int32_t e, int32_t mode, int32_t) {
  double at[3];
  // A bad path number leaves the element where it is.
  if (!spline_evaluate(n, time, mode, at)) return 0;
  int32_t* slot = slot_checked(e);
  for (int32_t k = 0; k < 3; ++k) slot[W_POS_X + k] = coordinate(at[k]);
  return 0;
}

int32_t spline_key_add(int32_t*, int32_t n, int32_t time, int32_t e, int32_t, int32_t) {
  SplinePath* p = spline_path(n);
  if (!p) return 0;
  const int32_t* slot = slot_checked(e);
  // The element's present position becomes the key; moving the element later does not change it.
  key_put(p, time, slot[W_POS_X], slot[W_POS_Y], slot[W_POS_Z]);
  return 0;
}

int32_t spline_key_set(int32_t*, int32_t n, int32_t time, int32_t x, int32_t y, int32_t z) {
  SplinePath* p = spline_path(n);
  if (p) key_put(p, time, x, y, z);
  return 0;
}

int32_t spline_key_remove(int32_t*, int32_t n, int32_t time, int32_t, int32_t, int32_t) {
  SplinePath* p = spline_path(n);
  if (p) key_remove(p, time);
  return 0;
}

// Evaluates the whole point for one axis, so asking for a coordinate also moves the path's frame.
static int32_t spline_coordinate(int32_t n, int32_t time, int32_t mode, int32_t axis) {
  double at[3];
  if (!spline_evaluate(n, time, mode, at)) return 0;
  return coordinate(at[axis]);
}

int32_t spline_pos_x(int32_t*, int32_t n, int32_t time, int32_t mode, int32_t, int32_t) {
  return spline_coordinate(n, time, mode, 0);
}
int32_t spline_pos_y(int32_t*, int32_t n, int32_t time, int32_t mode, int32_t, int32_t) {
  return spline_coordinate(n, time, mode, 1);
}
int32_t spline_pos_z(int32_t*, int32_t n, int32_t time, int32_t mode, int32_t, int32_t) {
  return spline_coordinate(n, time, mode, 2);
}
