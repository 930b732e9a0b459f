// modeled_support.h -- fixtures of the model editor tests: .3ds files made
// from triangle lists, visual files, and a scratch working folder.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

#include "../uitools/uitools_support.h"
#include "render/v3d.h"
#include "tools/modeleditor.h"

// A .3ds file of one mesh; tris are (x, y, z) after the reader's axis
// exchange (the file holds x, z, y). Faces may repeat the first triangle
// to reach a face count.
inline std::string model_3ds(const std::vector<float>& tris, int faces = -1) {
  auto u16 = [](std::string* s, int v) { s->push_back((char)(v & 255)); s->push_back((char)((v >> 8) & 255)); };
  auto u32 = [](std::string* s, uint32_t v) { for (int i = 0; i < 4; i++) s->push_back((char)((v >> (8 * i)) & 255)); };
  auto chunk = [&](int id, const std::string& body) {
    std::string s;
    u16(&s, id);
    u32(&s, (uint32_t)body.size() + 6);
    return s + body;
  };
  int n = (int)tris.size() / 9;
  if (faces < 0) faces = n;
  std::string verts;
  u16(&verts, n * 3);
  for (int v = 0; v < n * 3; v++) {
    float xyz[3] = {tris[v * 3], tris[v * 3 + 2], tris[v * 3 + 1]};
    verts.append((const char*)xyz, 12);
  }
  std::string list;
  u16(&list, faces);
  for (int f = 0; f < faces; f++) {
    int t = f < n ? f : 0;
    u16(&list, t * 3); u16(&list, t * 3 + 1); u16(&list, t * 3 + 2); u16(&list, 0);
  }
  std::string mesh = chunk(0x4100, chunk(0x4110, verts) + chunk(0x4120, list));
  std::string object = chunk(0x4000, std::string("obj", 4) + mesh);
  return chunk(0x4D4D, chunk(0x3D3D, object));
}

// The default part of frame f with the given source model.
inline std::string part_line(int f, const std::string& source) {
  return modeled_set_field(std::to_string(f) + V3D_DEFAULT_PART, 3, source);
}

inline std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

inline std::string read_all(const std::string& path) {
  std::string s;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    fclose(f);
  }
  return s;
}

// A scratch working folder with a few models:
//   tri.3ds   one triangle (0,0,0) (2,0,0) (0,0,1): 2 x 1 in the top view
//   big.3ds   750 faces in one list        near.3ds  749 faces
inline std::string modeled_folder() {
  tools_setup();
  std::string dir = scratch_folder();
  const std::vector<float> tri = {0, 0, 0, 2, 0, 0, 0, 0, 1};
  write_file(dir + "tri.3ds", model_3ds(tri));
  write_file(dir + "big.3ds", model_3ds(tri, 750));
  write_file(dir + "near.3ds", model_3ds(tri, 749));
  text_set(ENGINE.working_folder, dir.c_str());
  return dir;
}
