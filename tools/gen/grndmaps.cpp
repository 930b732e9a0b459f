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
#include "mesh_files.h"
#include "sim/ground.h"
#include "text/text.h"

static std::string model3ds(const std::vector<float>& t) { return mesh_3ds(t, "ground"); }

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
