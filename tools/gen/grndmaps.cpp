// grndmaps.cpp -- generates the default ground map: a level square of
// 200 x 200 metres at height 0 as grndmaps/default_.3ds, and the ground map
// grndmaps/default_.m3d built from it by the engine's own builder.
//
// Usage: gen_grndmaps ROOT
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "core/engine.h"
#include "sim/ground.h"
#include "text/text.h"

static void put16(std::string* s, uint32_t v) { s->push_back((char)(v & 255)); s->push_back((char)(v >> 8 & 255)); }
static void put32(std::string* s, uint32_t v) { put16(s, v & 0xFFFF); put16(s, v >> 16); }
static void putf(std::string* s, float f) {
  uint32_t u;
  static_assert(sizeof u == sizeof f, "32-bit floats");
  __builtin_memcpy(&u, &f, 4);
  put32(s, u);
}

static std::string chunk(uint32_t id, const std::string& body) {
  std::string c;
  put16(&c, id);
  put32(&c, (uint32_t)body.size() + 6);
  return c + body;
}

// A .3ds of one mesh; triangles are (x, y up, z) and go to the file as
// (x, z, y).
static std::string model3ds(const std::vector<float>& t) {
  std::string verts, faces;
  uint32_t n = (uint32_t)(t.size() / 3);
  put16(&verts, n);
  for (uint32_t v = 0; v < n; v++) { putf(&verts, t[v * 3]); putf(&verts, t[v * 3 + 2]); putf(&verts, t[v * 3 + 1]); }
  put16(&faces, n / 3);
  for (uint32_t f = 0; f < n / 3; f++) { put16(&faces, f * 3); put16(&faces, f * 3 + 1); put16(&faces, f * 3 + 2); put16(&faces, 0); }
  std::string mesh = chunk(0x4100, chunk(0x4110, verts) + chunk(0x4120, faces));
  return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("ground", 7) + mesh)));
}

int main(int argc, char** argv) {
  if (argc < 2) { fprintf(stderr, "usage: gen_grndmaps ROOT\n"); return 2; }
  engine_memory_init();
  const std::string root = argv[1];
  const float h = 100.0f;
  const std::vector<float> square = {-h, 0, -h, -h, 0, h, h, 0, h,
                                     -h, 0, -h, h, 0, h, h, 0, -h};
  const std::string bytes = model3ds(square);
  const std::string mesh = root + "/grndmaps/default_.3ds";
  FILE* f = fopen(mesh.c_str(), "wb");
  if (!f) { fprintf(stderr, "gen_grndmaps: cannot write %s\n", mesh.c_str()); return 1; }
  size_t n = fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  if (n != bytes.size()) return 1;
  text* path = text_new();
  text_set(path, mesh.c_str());
  uint32_t sum = ground_checksum(path);
  text_set(path, (root + "/grndmaps/default_.m3d").c_str());
  int ok = ground_map_write(path, square.data(), 2, 0, sum);
  text_release(path);
  if (!ok) { fprintf(stderr, "gen_grndmaps: cannot write the default ground map\n"); return 1; }
  return 0;
}
