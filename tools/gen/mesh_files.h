// mesh_files.h -- shared pieces of the 3D data generators: little-endian
// words, a .3ds file of one mesh, and the mesh part (vertices and faces) of
// a text .x file. Triangles are 9 floats each in the engine's axes (x, y
// up, z forward).
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

static inline void mesh_put16(std::string* s, uint32_t v) { s->push_back((char)(v & 255)); s->push_back((char)(v >> 8 & 255)); }
static inline void mesh_put32(std::string* s, uint32_t v) { mesh_put16(s, v & 0xFFFF); mesh_put16(s, v >> 16); }
static inline void mesh_putf(std::string* s, float f) { uint32_t u; memcpy(&u, &f, 4); mesh_put32(s, u); }

// A .3ds file of one mesh named `name`: file axes (x, z, y) of the engine's
// (x, y, z).
static inline std::string mesh_3ds(const std::vector<float>& t, const char* name) {
  std::string verts, faces;
  uint32_t n = (uint32_t)(t.size() / 3);
  mesh_put16(&verts, n);
  for (uint32_t v = 0; v < n; v++) { mesh_putf(&verts, t[v * 3]); mesh_putf(&verts, t[v * 3 + 2]); mesh_putf(&verts, t[v * 3 + 1]); }
  mesh_put16(&faces, n / 3);
  for (uint32_t f = 0; f < n / 3; f++) { mesh_put16(&faces, f * 3); mesh_put16(&faces, f * 3 + 1); mesh_put16(&faces, f * 3 + 2); mesh_put16(&faces, 0); }
  auto chunk = [](uint32_t id, const std::string& body) {
    std::string c;
    mesh_put16(&c, id);
    mesh_put32(&c, (uint32_t)body.size() + 6);
    return c + body;
  };
  std::string mesh = chunk(0x4100, chunk(0x4110, verts) + chunk(0x4120, faces));
  return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string(name, strlen(name) + 1) + mesh)));
}

// The vertex and face lists of a text .x Mesh block, one vertex per corner.
static inline std::string mesh_x_lists(const std::vector<float>& t) {
  std::string s;
  char line[160];
  size_t n = t.size() / 3;
  snprintf(line, sizeof line, "  %zu;\r\n", n);
  s += line;
  for (size_t v = 0; v < n; v++) {
    snprintf(line, sizeof line, "  %.5f;%.5f;%.5f;%s\r\n", t[v * 3], t[v * 3 + 1], t[v * 3 + 2], v + 1 < n ? "," : ";");
    s += line;
  }
  snprintf(line, sizeof line, "  %zu;\r\n", n / 3);
  s += line;
  for (size_t f = 0; f < n / 3; f++) {
    snprintf(line, sizeof line, "  3;%zu,%zu,%zu;%s\r\n", f * 3, f * 3 + 1, f * 3 + 2, f + 1 < n / 3 ? "," : ";");
    s += line;
  }
  return s;
}
