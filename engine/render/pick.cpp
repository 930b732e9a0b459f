// pick.cpp -- nearest-first ray picking over the meshes of a scene root.
#include "render/pick.h"
#include "render/layer2d.h"
#include "render/scene.h"
#include "project/slot.h"
#include "core/engine.h"
#include <math.h>
#include <string.h>

// Inverse of a 3 x 4 affine matrix; 0 when singular.
static int32_t pick_invert(const float m[3][4], float inv[3][4]) {
  float a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0], h = m[2][1], i = m[2][2];
  float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (fabsf(det) < 1e-20f) return 0;
  float r[3][3] = {{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
                   {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
                   {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}};
  for (int k = 0; k < 3; k++) {
    for (int j = 0; j < 3; j++) inv[k][j] = r[k][j];
    // The inverse offset is the original one taken back through the inverted 3 x 3 part: a scale
    // of 2 with offset 10 inverts to scale 0.5 with offset -5.
    inv[k][3] = -(r[k][0] * m[0][3] + r[k][1] * m[1][3] + r[k][2] * m[2][3]);
  }
  return 1;
}

// Ray and triangle, both sides; t along the ray or -1.
static float pick_triangle(const float o[3], const float d[3], const float* p) {
  // Solves for the point as p0 + u * e1 + v * e2 and for t by cross products. The hit is inside
  // when u and v are not negative and their sum is at most 1.
  float e1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]}, e2[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
  float q[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
  float det = e1[0] * q[0] + e1[1] * q[1] + e1[2] * q[2];
  // A determinant near zero means the ray runs parallel to the plane or the triangle has no area.
  // Only its size is tested, so either facing can be hit.
  if (fabsf(det) < 1e-12f) return -1;
  float s[3] = {o[0] - p[0], o[1] - p[1], o[2] - p[2]};
  float u = (s[0] * q[0] + s[1] * q[1] + s[2] * q[2]) / det;
  if (u < 0 || u > 1) return -1;
  float r[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
  float v = (d[0] * r[0] + d[1] * r[1] + d[2] * r[2]) / det;
  if (v < 0 || u + v > 1) return -1;
  float t = (e2[0] * r[0] + e2[1] * r[1] + e2[2] * r[2]) / det;
  return t >= 0 ? t : -1;
}

// Takes the ray into each visible frame's own space instead of moving every vertex into the world,
// and keeps the smallest t over all meshes. Frames whose matrix cannot be inverted are passed
// over.
int32_t pick_ray(int32_t root, const float o[3], const float d[3], PickHit* hit) {
  if (root < 0 || root >= SCENE_ROOTS || SCENE.roots[root] < 0) return 0;
  float best = -1;
  int32_t best_frame = -1;
  for (int32_t f = 0; f < (int32_t)SCENE.frames.size(); f++) {
    const SceneFrame& fr = SCENE.frames[f];
    if (!fr.used || fr.root != root || fr.meshes.empty() || !scene_frame_visible(f)) continue;
    float w[3][4], inv[3][4];
    scene_frame_world(f, w);
    if (!pick_invert(w, inv)) continue;
    float lo[3], ld[3];
    for (int r = 0; r < 3; r++) {
      lo[r] = inv[r][0] * o[0] + inv[r][1] * o[1] + inv[r][2] * o[2] + inv[r][3];
      // The direction gets no offset and is not normalised; rescaling it would make t incomparable
      // between frames of different scale.
      ld[r] = inv[r][0] * d[0] + inv[r][1] * d[1] + inv[r][2] * d[2];
    }
    for (int32_t mi : fr.meshes) {
      if (mi < 0 || mi >= (int32_t)SCENE.meshes.size()) continue;
      const std::vector<float>& p = SCENE.meshes[mi].position;
      for (size_t t = 0; t + 9 <= p.size(); t += 9) {
        float tt = pick_triangle(lo, ld, &p[t]);  // the same t in world, the map being affine
        if (tt >= 0 && (best < 0 || tt < best)) { best = tt; best_frame = f; }
      }
    }
  }
  if (best_frame < 0) return 0;
  if (hit) {
    hit->frame = best_frame;
    int32_t top = best_frame, guard = 0;
    // Climbs until the parent is itself parentless: with 7 under 3 under 0, a hit on 7 gives 3. A
    // hit frame without a parent is its own top, and the guard ends the climb if parents form a
    // loop.
    while (SCENE.frames[top].parent >= 0 && SCENE.frames[SCENE.frames[top].parent].parent >= 0 && guard++ < 64)
      top = SCENE.frames[top].parent;
    hit->top_frame = top;
    for (int i = 0; i < 3; i++) hit->point[i] = o[i] + d[i] * best;
    // This is t, measured in lengths of d. It equals the world distance only when d has length 1,
    // which pick_screen_ray does not ensure.
    hit->distance = best;
  }
  return 1;
}

int32_t pick_screen_ray(int32_t vi, int32_t x, int32_t y, float origin[3], float direction[3]) {
  if (vi < 0 || vi >= (int32_t)SCENE.viewports.size()) return 0;
  const SceneViewport& vp = SCENE.viewports[vi];
  float w[3][4];
  scene_frame_world(vp.frame, w);
  float fx = vp.field, fy = vp.field;
  float vw = (float)(vp.width > 0 ? vp.width : 1), vh = (float)(vp.height > 0 ? vp.height : 1);
  // The longer side gets the full field and the shorter one its share: 640 x 480 with field 0.5
  // gives fx 0.5 and fy 0.375.
  if (vw >= vh) fy = vp.field * vh / vw; else fx = vp.field * vw / vh;
  float front = vp.front > 1e-6f ? vp.front : 1e-6f;
  // Aims through the pixel's centre: for x = 0 in a 640-wide viewport at 0 the offset is (0.5 -
  // 320) / 320, about -0.998, before the field is applied.
  float sx = ((x + 0.5f) - (vp.x + vw * 0.5f)) / (vw * 0.5f) * fx / front;
  // Negated because screen rows count downwards while the camera's second axis points up.
  float sy = -((y + 0.5f) - (vp.y + vh * 0.5f)) / (vh * 0.5f) * fy / front;
  for (int r = 0; r < 3; r++) {
    origin[r] = w[r][3];
    direction[r] = w[r][0] * sx + w[r][1] * sy + w[r][2];
  }
  return 1;
}

int32_t pick_frame_instance(int32_t f) {
  if (f < 0 || f >= (int32_t)SCENE.frames.size()) return -1;
  for (int32_t i = 0; i < SCENE_INSTANCES; i++)
    if (SCENE.instance_frame[i] == f) return i;
  return -1;
}

int32_t pick_instance_element(int32_t instance) {
  if (instance < 0 || instance >= SCENE_INSTANCES || !BLOCKS.slots) return -1;
  // Slots hold the entry's address as a 32-bit number, so the instance index is turned into that
  // form and compared. If several elements show the same entry, the lowest one is returned.
  uint32_t address = (uint32_t)(uintptr_t)(BLOCKS.instances + instance * 64);
  // The project's elements only: the copies above the last are no targets.
  int32_t n = layer2d_element_limit();
  for (int32_t e = 0; e < n; e++)
    if ((uint32_t)BLOCKS.slots[e * SLOT_WORDS + W_INSTANCE] == address) return e;
  return -1;
}
