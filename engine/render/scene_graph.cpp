// scene_graph.cpp -- scene frames, their transforms, and meshes built from
// triangles with normals and wrap-generated texture coordinates.
#include "render/scene.h"
#include "render/display.h"
#include <epoxy/gl.h>
#include <math.h>
#include <string.h>
#include <unordered_map>

// Holds the global scene and builds its frame hierarchy and triangle meshes. Frames and meshes
// refer to one another by index into the vectors of SCENE, with -1 meaning none. A frame stores
// its axes, scale and position relative to its parent, and world transforms and visibility are
// worked out on request by walking up the parent links. Meshes are filled triangle by triangle
// with unshared vertices, after which the normal and wrap passes overwrite the zero normals and
// texture coordinates. Those passes therefore have to run after the triangles they cover are
// added.
SceneState SCENE;

// Vectors of length 1e-12 or less are left as they are, which avoids dividing by zero; callers can
// therefore get back a vector that is not of unit length.
static void vec_normalise(float v[3]) {
  float l = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 1e-12f) { v[0] /= l; v[1] /= l; v[2] /= l; }
}
static void vec_cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
static float vec_dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void scene_reset(void) {
  scene_buffers_forget(DISPLAY.started);
  // The texture names have to be deleted while the list still holds them, since clearing it below
  // loses them.
  if (DISPLAY.started)
    for (auto& t : SCENE.textures)
      if (t.gl) glDeleteTextures(1, &t.gl);
  SCENE.frames.clear(); SCENE.frames.shrink_to_fit();
  SCENE.meshes.clear(); SCENE.meshes.shrink_to_fit();
  SCENE.textures.clear(); SCENE.decals.clear(); SCENE.lights.clear(); SCENE.viewports.clear();
  SCENE.animations.clear();
  for (int32_t i = 0; i < SCENE_INSTANCES; i++) {
    SCENE.instance_frame[i] = -1; SCENE.instance_viewport[i] = -1; SCENE.instance_light[i] = -1;
  }
  for (int32_t i = 0; i < SCENE_ROOTS; i++) SCENE.roots[i] = -1;
  SCENE.hood_frames[0] = SCENE.hood_frames[1] = -1;
  for (int32_t i = 0; i < 3; i++) SCENE.marker_frames[i] = -1;
  for (int32_t i = 0; i < 50; i++) SCENE.track_frames[i] = -1;
  SCENE.background_drawn = 0;
  SCENE.built = 0;
}

// The root is copied from the parent once, at creation. A parent that is not negative must be an
// existing index, as it is not checked. The push_back may move the frame array, so references to
// frames taken before this call must not be used after it; the returned index stays good until a
// reset.
int32_t scene_frame_new(int32_t parent) {
  SceneFrame f;
  f.used = 1;
  f.parent = parent;
  f.root = parent >= 0 ? SCENE.frames[parent].root : -1;
  memset(f.axis, 0, sizeof f.axis);
  f.axis[0][0] = f.axis[1][1] = f.axis[2][2] = 1;
  f.scale[0] = f.scale[1] = f.scale[2] = 1;
  f.position[0] = f.position[1] = f.position[2] = 0;
  f.enabled = 1;
  f.decal = -1;
  f.colour_mode = 0;
  f.colour = 0xFFFFFFFF;
  f.instance = -1;
  f.animation = -1;
  SCENE.frames.push_back(f);
  return (int32_t)SCENE.frames.size() - 1;
}

// Builds an orthonormal basis: z is the unit direction, y is up with its part along z removed, and
// x is y cross z. Direction (0,0,1) with up (0,1,0) gives x = (1,0,0), the identity axes.
void scene_frame_orient(int32_t f, const float direction[3], const float up[3]) {
  if (f < 0 || f >= (int32_t)SCENE.frames.size()) return;
  float z[3] = {direction[0], direction[1], direction[2]};
  float y[3] = {up[0], up[1], up[2]};
  vec_normalise(z);
  float d = vec_dot(y, z);
  for (int i = 0; i < 3; i++) y[i] -= d * z[i];
  if (vec_dot(y, y) < 1e-12f) {  // up along the direction: any perpendicular
    // The Y axis stands in for up unless the direction is itself close to Y, when X is used. For z
    // = (0,1,0) this gives y = (1,0,0) and x = (0,0,1).
    float t[3] = {fabsf(z[1]) < 0.9f ? 0.f : 1.f, fabsf(z[1]) < 0.9f ? 1.f : 0.f, 0};
    float dd = vec_dot(t, z);
    for (int i = 0; i < 3; i++) y[i] = t[i] - dd * z[i];
  }
  vec_normalise(y);
  float x[3];
  vec_cross(y, z, x);
  SceneFrame& fr = SCENE.frames[f];
  memcpy(fr.axis[0], x, sizeof x);
  memcpy(fr.axis[1], y, sizeof y);
  memcpy(fr.axis[2], z, sizeof z);
}

void scene_frame_position(int32_t f, float x, float y, float z) {
  if (f < 0 || f >= (int32_t)SCENE.frames.size()) return;
  SCENE.frames[f].position[0] = x; SCENE.frames[f].position[1] = y; SCENE.frames[f].position[2] = z;
}

void scene_frame_scale(int32_t f, float x, float y, float z) {
  if (f < 0 || f >= (int32_t)SCENE.frames.size()) return;
  SCENE.frames[f].scale[0] = x; SCENE.frames[f].scale[1] = y; SCENE.frames[f].scale[2] = z;
}

// Local-to-parent matrix of one frame.
static void frame_local(const SceneFrame& f, float m[3][4]) {
  for (int r = 0; r < 3; r++) {
    // The frame's axes become the columns of the matrix, each multiplied by its own scale, so
    // scaling acts before rotation.
    for (int c = 0; c < 3; c++) m[r][c] = f.axis[c][r] * f.scale[c];
    m[r][3] = f.position[r];
  }
}

// Starts from the identity and multiplies each ancestor's local matrix on the left, ending in
// world space. An invalid index yields the identity.
void scene_frame_world(int32_t f, float out[3][4]) {
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  // The walk stops after 64 levels, so a loop in the parent links cannot hang it.
  int32_t guard = 0;
  while (f >= 0 && f < (int32_t)SCENE.frames.size() && guard++ < 64) {
    float l[3][4], r[3][4];
    frame_local(SCENE.frames[f], l);
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 4; j++) {
        // The missing fourth row counts as 0 0 0 1, so the local translation is added in the last
        // column only.
        r[i][j] = l[i][0] * m[0][j] + l[i][1] * m[1][j] + l[i][2] * m[2][j] + (j == 3 ? l[i][3] : 0);
      }
    memcpy(m, r, sizeof m);
    f = SCENE.frames[f].parent;
  }
  memcpy(out, m, sizeof m);
}

// One disabled ancestor hides the whole subtree. An index outside the array counts as visible,
// because the walk ends at once.
int32_t scene_frame_visible(int32_t f) {
  int32_t guard = 0;
  while (f >= 0 && f < (int32_t)SCENE.frames.size() && guard++ < 64) {
    if (!SCENE.frames[f].enabled) return 0;
    f = SCENE.frames[f].parent;
  }
  return 1;
}

int32_t scene_mesh_new(void) {
  SceneMesh m;
  m.quality = MESH_GOURAUD;
  m.texture = -1;
  m.chrome = 0;
  m.specular_power = 0;
  m.translucent = 0;
  m.has_colour = 0;
  m.mesh_colour = 0xFFFFFFFF;
  SCENE.meshes.push_back(m);
  return (int32_t)SCENE.meshes.size() - 1;
}

// Each triangle appends 9 position floats, 9 normal floats, 6 texture coordinates and 3 colours,
// and the other passes index by these strides. The corner pointers must not point into this mesh's
// own positions, which may move as they grow.
void scene_mesh_triangle(int32_t mi, const float* a, const float* b, const float* c, uint32_t colour) {
  SceneMesh& m = SCENE.meshes[mi];
  const float* v[3] = {a, b, c};
  for (int k = 0; k < 3; k++) {
    for (int i = 0; i < 3; i++) { m.position.push_back(v[k][i]); m.normal.push_back(0); }
    m.uv.push_back(0); m.uv.push_back(0);
    m.colour.push_back(colour);
  }
  // The top byte is alpha: 0x80FF0000 gives 128 and marks the whole mesh translucent. Later opaque
  // triangles do not clear the mark.
  if ((colour >> 24) < 255) m.translucent = 1;
}

int32_t scene_mesh_triangles(int32_t m) { return (int32_t)SCENE.meshes[m].position.size() / 9; }

// Face normal of triangle t (left-handed, clockwise front: (b - a) x (c - a)).
static void mesh_face_normal(const SceneMesh& m, int32_t t, float n[3]) {
  const float* p = &m.position[t * 9];
  float e1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
  float e2[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
  vec_cross(e1, e2, n);
  vec_normalise(n);
}

struct VertexKey {
  float x, y, z;
  bool operator==(const VertexKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
// Hashes the raw bits of the coordinates; the unsigned products wrap harmlessly.
struct VertexKeyHash {
  size_t operator()(const VertexKey& k) const {
    uint32_t a, b, c;
    memcpy(&a, &k.x, 4); memcpy(&b, &k.y, 4); memcpy(&c, &k.z, 4);
    return (size_t)(a * 73856093u ^ b * 19349663u ^ c * 83492791u);
  }
};

// With a crease of zero or less, every corner takes its face normal. Otherwise a corner sums the
// normals of the faces meeting at exactly the same position whose angle to its own face is within
// crease radians.
void scene_mesh_normals(int32_t mi, float crease) {
  SceneMesh& m = SCENE.meshes[mi];
  int32_t n = (int32_t)m.position.size() / 9;
  std::vector<float> face((size_t)n * 3);
  for (int32_t t = 0; t < n; t++) mesh_face_normal(m, t, &face[t * 3]);
  if (crease <= 0) {
    for (int32_t t = 0; t < n; t++)
      for (int k = 0; k < 3; k++) memcpy(&m.normal[t * 9 + k * 3], &face[t * 3], 12);
    return;
  }
  std::unordered_map<VertexKey, std::vector<int32_t>, VertexKeyHash> at;
  for (int32_t v = 0; v < n * 3; v++) at[{m.position[v * 3], m.position[v * 3 + 1], m.position[v * 3 + 2]}].push_back(v);
  float limit = cosf(crease);
  for (int32_t v = 0; v < n * 3; v++) {
    // Vertex v belongs to triangle v / 3: vertex 7 is in triangle 2, whose normal starts at float
    // 6.
    const float* own = &face[(v / 3) * 3];
    float s[3] = {0, 0, 0};
    for (int32_t o : at[{m.position[v * 3], m.position[v * 3 + 1], m.position[v * 3 + 2]}]) {
      const float* fn = &face[(o / 3) * 3];
      // For unit normals the dot product is the cosine of the angle between them, so a larger
      // value means a smaller angle. The small tolerance keeps rounding from excluding faces right
      // at the limit.
      if (vec_dot(fn, own) >= limit - 1e-6f) { s[0] += fn[0]; s[1] += fn[1]; s[2] += fn[2]; }
    }
    // Normals that cancel out, or a face without area, leave no usable sum, so the face's own
    // normal is kept.
    if (vec_dot(s, s) < 1e-12f) memcpy(s, own, 12);
    vec_normalise(s);
    memcpy(&m.normal[v * 3], s, 12);
  }
}

void scene_mesh_wrap(int32_t mi, int32_t first, int32_t last, int32_t type, const float origin[3],
                     const float direction[3], const float up[3], float ou, float ov, float su, float sv) {
  SceneMesh& m = SCENE.meshes[mi];
  // Chrome only sets a flag on the whole mesh; the triangle range and stored coordinates are not
  // touched.
  if (type == WRAP_CHROME) { m.chrome = 1; return; }
  float z[3] = {direction[0], direction[1], direction[2]}, y[3] = {up[0], up[1], up[2]}, x[3];
  vec_normalise(z);
  float d = vec_dot(y, z);
  for (int i = 0; i < 3; i++) y[i] -= d * z[i];
  vec_normalise(y);
  vec_cross(y, z, x);
  const float two_pi = 6.2831853f;
  int32_t n = scene_mesh_triangles(mi);
  if (last > n) last = n;
  // The range includes first and excludes last, which was cut to the triangle count above.
  for (int32_t t = first; t < last; t++) {
    float tu[3];
    for (int k = 0; k < 3; k++) {
      int32_t v = t * 3 + k;
      float p[3] = {m.position[v * 3] - origin[0], m.position[v * 3 + 1] - origin[1], m.position[v * 3 + 2] - origin[2]};
      float px = vec_dot(p, x), py = vec_dot(p, y), pz = vec_dot(p, z);
      float u, w;
      if (type == WRAP_FLAT) {
        u = su * px - ou;
        w = sv * py - ov;
      } else {
        // The angle is 0 along up and grows towards x. With px = -1 and py = 0, atan2f gives a
        // negative quarter turn, which becomes three quarters, so u = 0.75 * su - ou.
        float theta = atan2f(px, py);
        if (theta < 0) theta += two_pi;
        u = su * theta / two_pi - ou;
        if (type == WRAP_CYLINDER) {
          w = sv * pz - ov;
        } else {
          float l = sqrtf(px * px + py * py + pz * pz);
          // Rounding can push the ratio just past 1, where acosf returns NaN, hence the clamp. A
          // point at the origin gets angle 0.
          float phi = l > 1e-12f ? acosf(fmaxf(-1.f, fminf(1.f, pz / l))) : 0;
          w = sv * phi / 3.14159265f - ov;
        }
      }
      m.uv[v * 2] = u;
      m.uv[v * 2 + 1] = w;
      tu[k] = u;
    }
    if (type != WRAP_FLAT) {
      // A triangle across the seam takes the short way round.
      float half = fabsf(su) * 0.5f;
      // With su = 1 and u values 0.95, 0.05 and 0.98, the second is more than half a turn behind
      // and becomes 1.05, so the texture does not run backwards across the triangle.
      for (int k = 0; k < 3; k++)
        for (int j = 0; j < 3; j++)
          if (tu[j] - tu[k] > half) { m.uv[(t * 3 + k) * 2] += fabsf(su); tu[k] += fabsf(su); }
    }
  }
}

void scene_mesh_box(int32_t mi, float minimum[3], float maximum[3]) {
  const SceneMesh& m = SCENE.meshes[mi];
  // These zeros remain only for a mesh without vertices.
  for (int i = 0; i < 3; i++) { minimum[i] = 0; maximum[i] = 0; }
  for (size_t v = 0; v < m.position.size() / 3; v++)
    for (int i = 0; i < 3; i++) {
      float c = m.position[v * 3 + i];
      // The first vertex replaces the zeros, so a mesh spanning 5 to 7 gets minimum 5 rather than
      // 0.
      if (v == 0 || c < minimum[i]) minimum[i] = c;
      if (v == 0 || c > maximum[i]) maximum[i] = c;
    }
}
