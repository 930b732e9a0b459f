// xanim.cpp -- X-visual animation: frame transforms from position, rotation
// and scale keys at the animation's time, and the time moved on per drawn
// frame by the element's animation speed.
#include "render/scene.h"
#include <math.h>
#include <string.h>

float scene_animation_local_time(const SceneChannel& c, double time) {
  double span = (double)c.last - c.first;
  if (span <= 0) return c.first;
  if (!c.closed) return time < c.first ? c.first : (time > c.last ? c.last : (float)time);
  double t = fmod(time - c.first, span);
  if (t < 0) t += span;
  return (float)(c.first + t);
}

// The two keys around time t and the weight of the second (keys sorted by time).
static void key_pair(const std::vector<SceneKey>& keys, float t, const SceneKey** a, const SceneKey** b, float* w) {
  size_t n = keys.size();
  *a = *b = &keys[0];
  *w = 0;
  if (t <= keys[0].time) return;
  if (t >= keys[n - 1].time) { *a = *b = &keys[n - 1]; return; }
  size_t lo = 0, hi = n - 1;  // keys[lo].time < t < keys[hi].time
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    if (keys[mid].time <= t) lo = mid; else hi = mid;
  }
  *a = &keys[lo];
  *b = &keys[hi];
  float span = keys[hi].time - keys[lo].time;
  *w = span > 0 ? (t - keys[lo].time) / span : 0;
}

static void key_linear(const std::vector<SceneKey>& keys, float t, float out[3]) {
  const SceneKey *a, *b;
  float w;
  key_pair(keys, t, &a, &b, &w);
  for (int i = 0; i < 3; i++) out[i] = a->v[i] + (b->v[i] - a->v[i]) * w;
}

// Spherical interpolation of unit quaternions (w, x, y, z), the shorter way round.
static void key_slerp(const std::vector<SceneKey>& keys, float t, float q[4]) {
  const SceneKey *a, *b;
  float w;
  key_pair(keys, t, &a, &b, &w);
  float bq[4] = {b->v[0], b->v[1], b->v[2], b->v[3]};
  float d = a->v[0] * bq[0] + a->v[1] * bq[1] + a->v[2] * bq[2] + a->v[3] * bq[3];
  if (d < 0) { d = -d; for (float& c : bq) c = -c; }
  float ka = 1 - w, kb = w;
  if (d < 0.9995f) {
    float angle = acosf(d), s = sinf(angle);
    ka = sinf((1 - w) * angle) / s;
    kb = sinf(w * angle) / s;
  }
  float l = 0;
  for (int i = 0; i < 4; i++) { q[i] = a->v[i] * ka + bq[i] * kb; l += q[i] * q[i]; }
  l = sqrtf(l);
  if (l < 1e-12f) { q[0] = 1; q[1] = q[2] = q[3] = 0; return; }
  for (int i = 0; i < 4; i++) q[i] /= l;
}

// The frame's axes (columns of the rotation matrix) from a unit quaternion.
static void frame_axes(SceneFrame& f, const float q[4]) {
  float w = q[0], x = q[1], y = q[2], z = q[3];
  float m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                   {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                   {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++) f.axis[c][r] = m[r][c];
}

void scene_animation_pose(int32_t a) {
  if (a < 0 || a >= (int32_t)SCENE.animations.size()) return;
  const SceneAnimation& an = SCENE.animations[a];
  for (const SceneChannel& c : an.channels) {
    if (c.frame < 0 || c.frame >= (int32_t)SCENE.frames.size()) continue;
    SceneFrame& f = SCENE.frames[c.frame];
    float t = scene_animation_local_time(c, an.time);
    if (!c.position.empty()) key_linear(c.position, t, f.position);
    if (!c.scale.empty()) key_linear(c.scale, t, f.scale);
    if (!c.rotation.empty()) {
      float q[4];
      key_slerp(c.rotation, t, q);
      frame_axes(f, q);
    }
  }
}

void scene_animation_step(int32_t a, double amount) {
  if (a < 0 || a >= (int32_t)SCENE.animations.size()) return;
  scene_animation_pose(a);
  SCENE.animations[a].time += amount;
}
