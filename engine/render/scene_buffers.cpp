// scene_buffers.cpp -- each mesh's vertices uploaded once as an indexed
// vertex buffer (position, normal, texture coordinates, colour interleaved;
// equal corners shared), and drawn from there instead of sending every
// triangle's corners with each frame.
#include "render/scene.h"

#include <epoxy/gl.h>
#include <string.h>

#include <unordered_map>
#include <vector>

namespace {

// Nine 32-bit members fill the struct without padding, which both the bytewise comparison and the
// hash depend on. Equality goes by bits, so 0.0 and -0.0 count as different corners and are stored
// twice.
struct Vertex {
  float position[3], normal[3], uv[2];
  uint32_t colour;
  bool operator==(const Vertex& o) const { return memcmp(this, &o, sizeof *this) == 0; }
};
// The offsets 12, 24 and 32 given to GL in scene_buffers_draw hold only for this layout: 3 + 3 + 2
// floats, then the colour.
static_assert(sizeof(Vertex) == 36, "vertex layout is 36 bytes");

struct VertexHash {
  size_t operator()(const Vertex& v) const {
    uint32_t w[9];
    memcpy(w, &v, sizeof w);
    uint32_t h = 2166136261u;
    for (uint32_t x : w) h = (h ^ x) * 16777619u;
    return h;
  }
};

// The buffers of one mesh and what they were made from: a mesh whose arrays
// moved or changed size is uploaded again.
struct MeshBuffers {
  // The four pointers are only compared, never read through. Values edited in place keep address
  // and size, so such an edit shows only after scene_buffers_forget.
  const float* position = nullptr;
  const float* normal = nullptr;
  const float* uv = nullptr;
  const uint32_t* colour = nullptr;
  size_t corners = 0;
  GLuint vertices = 0, indices = 0;
  GLsizei index_count = 0;
};

std::vector<MeshBuffers> buffers;

void buffers_release(MeshBuffers& b) {
  if (b.vertices) glDeleteBuffers(1, &b.vertices);
  if (b.indices) glDeleteBuffers(1, &b.indices);
  b = MeshBuffers{};
}

void buffers_upload(MeshBuffers& b, const SceneMesh& m) {
  buffers_release(b);
  const size_t corners = m.position.size() / 3;
  std::vector<Vertex> unique;
  std::vector<uint32_t> index;
  unique.reserve(corners);
  index.reserve(corners);
  std::unordered_map<Vertex, uint32_t, VertexHash> seen;
  seen.reserve(corners);
  for (size_t k = 0; k < corners; ++k) {
    Vertex v;
    memcpy(v.position, &m.position[3 * k], 12);
    memcpy(v.normal, &m.normal[3 * k], 12);
    memcpy(v.uv, &m.uv[2 * k], 8);
    v.colour = m.colour[k];
    // The index offered is the one a new vertex would get; a known vertex keeps its first index.
    // Corners A B C, A C D become four vertices and the indices 0 1 2 0 2 3.
    auto it = seen.emplace(v, (uint32_t)unique.size());
    if (it.second) unique.push_back(v);
    index.push_back(it.first->second);
  }
  glGenBuffers(1, &b.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(unique.size() * sizeof(Vertex)), unique.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &b.indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(index.size() * 4), index.data(), GL_STATIC_DRAW);
  b.position = m.position.data();
  b.normal = m.normal.data();
  b.uv = m.uv.data();
  b.colour = m.colour.data();
  b.corners = corners;
  b.index_count = (GLsizei)index.size();
}

}  // namespace

void scene_buffers_draw(int32_t mesh, int32_t with_uv, int32_t with_colour) {
  const SceneMesh& m = SCENE.meshes[mesh];
  // Growing may move the entries, so it comes before the reference is taken.
  if ((size_t)mesh >= buffers.size()) buffers.resize((size_t)mesh + 1);
  MeshBuffers& b = buffers[(size_t)mesh];
  // A fresh entry has null pointers and no corners, so a mesh with vertices is uploaded on its
  // first draw.
  if (b.position != m.position.data() || b.normal != m.normal.data() || b.uv != m.uv.data() ||
      b.colour != m.colour.data() || b.corners != m.position.size() / 3)
    buffers_upload(b, m);
  glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
  const GLsizei stride = (GLsizei)sizeof(Vertex);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, (const void*)0);
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, stride, (const void*)12);
  if (with_uv) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, (const void*)24);
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (with_colour) {
    glEnableClientState(GL_COLOR_ARRAY);
    // 0xAARRGGBB lies in little-endian memory as blue, green, red, alpha, which GL_BGRA describes.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, (const void*)32);
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
  }
  glDrawElements(GL_TRIANGLES, b.index_count, GL_UNSIGNED_INT, (const void*)0);
  glDisableClientState(GL_COLOR_ARRAY);
  // With a buffer still bound, later pointers into client memory would be taken as offsets into
  // it.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void scene_buffers_forget(int32_t gl_alive) {
  // Deleting needs a live context; without one the names are just dropped.
  if (gl_alive)
    for (MeshBuffers& b : buffers) buffers_release(b);
  buffers.clear();
}
