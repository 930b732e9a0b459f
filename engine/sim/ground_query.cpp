// ground_query.cpp -- point-in-triangle, plane height and the ground lookup
// over a loaded ground map's grid.
#include "sim/ground_query.h"

#include <math.h>
#include <stdint.h>

#include "sim/ground.h"

// Answers what ground lies under a point. ground_lookup takes the point's cell list, drops
// triangles that fail ground_in_triangle and compares the heights from ground_plane_height, which
// relies on ground_normal for sloping faces. Points are tested in thousandths but heights are in
// units 512 times finer, so the two must not be mixed.
void ground_normal(const int32_t* t, float n[3]) {
  const double e2x = (double)t[3] - t[0], e2y = (double)t[4] - t[1], e2z = (double)t[5] - t[2];
  const double e3x = (double)t[6] - t[0], e3y = (double)t[7] - t[1], e3z = (double)t[8] - t[2];
  n[0] = (float)(e2y * e3z - e2z * e3y);
  n[1] = (float)(e2z * e3x - e2x * e3z);
  n[2] = (float)(e2x * e3y - e2y * e3x);
}

int32_t ground_in_triangle(const int32_t* t, int32_t x, int32_t z, int32_t edge) {
  const float ax = (float)t[3] - (float)t[0], az = (float)t[5] - (float)t[2];
  const float bx = (float)t[6] - (float)t[0], bz = (float)t[8] - (float)t[2];
  const float dx = (float)x - (float)t[0], dz = (float)z - (float)t[2];
  const float det = ax * bz - az * bx;
  if (det == 0.0f || !isfinite(det)) return 0;
  const float u = (dx * bz - dz * bx) / det;
  const float v = (ax * dz - az * dx) / det;
  // With legs of 1000 along x and z, the point (504, 504) has u + v = 1.008: inside for the ground
  // lookup, outside for the volume test.
  const float most = edge == GROUND_EDGE_GROUND ? 1.01f : 1.0f;
  return u >= 0.0f && v >= 0.0f && u <= 1.0f && v <= 1.0f && u + v <= most;
}

// Position units from thousandths, wrapping in 32 bits as the word does.
static int32_t units(int64_t thousandths) { return (int32_t)(uint32_t)((uint64_t)thousandths * 512u); }

int32_t ground_plane_height(const int32_t* t, int32_t x, int32_t z) {
  if (t[1] == t[4] && t[1] == t[7]) return units(t[1]);
  float n[3];
  ground_normal(t, n);
  if (n[1] == 0.0f) return units(t[1]);  // a vertical face has no height over a point
  const double h = (((double)t[0] - x) * n[0] + (double)t[1] * n[1] + ((double)t[2] - z) * n[2]) / n[1];
  // Written as a negated range so that NaN also falls back to the first vertex's height.
  if (!(h > -2147483648.0 && h < 2147483648.0)) return units(t[1]);
  return units((int64_t)trunc(h));
}

int32_t ground_lookup(const int32_t* map, int32_t x, int32_t z, int32_t y, int32_t r,
                      const int32_t** chosen) {
  if (chosen) *chosen = 0;
  // The shift rounds down, so -1 becomes -1 where a division by 512 would give 0.
  const int32_t px = x >> 9, pz = z >> 9;
  const int32_t* cell = ground_cell(map, px, pz);
  if (!cell) return 0;
  const int64_t top = (int64_t)y + 512 * (int64_t)r;
  int64_t best = INT32_MAX;
  int32_t count = 0, last = 0, result = 0;
  const int32_t* taken = 0;
  for (int32_t k = 1; k <= cell[0]; ++k) {
    const int32_t* t = ground_triangle(map, cell[k]);
    if (!ground_in_triangle(t, px, pz, GROUND_EDGE_GROUND)) continue;
    const int32_t h = ground_plane_height(t, px, pz);
    ++count;
    last = h;
    if (h >= top) continue;
    // Heights above the base measure from the base, the others from the top. With r = 1000, 100
    // above scores 100 and 100 below scores 512100, so a plane in between wins. Ties keep the
    // earlier triangle.
    const int64_t d = h > y ? (int64_t)h - y : top - h;
    if (d < best) {
      best = d;
      result = h;
      taken = t;
    }
  }
  if (chosen) *chosen = taken;
  // A lone triangle at or above the top still gives its height here, though *chosen is 0.
  if (count == 1) return last;
  return taken ? result : 0;
}
