// demo.cpp -- writes the collision map file of the bundled demo project
// (projects/demo/demo.col): which element pairs collide, and the
// visibility settings (fog, clipping, 3D background lines, closeness).
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

static void word_put(std::vector<uint8_t>& m, size_t at, int32_t v) {
  uint32_t u = (uint32_t)v;
  for (int k = 0; k < 4; ++k) m[at + k] = (uint8_t)(u >> (8 * k));
}

int main(int argc, char** argv) {
  if (argc < 2) { fprintf(stderr, "usage: gen_demo ROOT\n"); return 2; }
  std::vector<uint8_t> map(65536, 0);
  // Pairs (row i < column j): the ball (5) with each cube (3, 4).
  map[256 * 3 + 5] = 1;
  map[256 * 4 + 5] = 6;
  const int32_t settings[9] = {
      30,           // fog start, metres
      90,           // fog end, metres
      (int32_t)0xFF182838u,  // fog and background colour
      300,          // back clipping distance, metres
      0, 479,       // 3D background top and bottom lines
      0,            // hood type
      0,            // quality word: the engine keeps its own
      50,           // closeness factor
  };
  for (int k = 0; k < 9; ++k) word_put(map, 65024 + 4 * k, settings[k]);
  std::string path = std::string(argv[1]) + "/projects/demo/demo.col";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) { fprintf(stderr, "gen_demo: cannot write %s\n", path.c_str()); return 1; }
  size_t n = fwrite(map.data(), 1, map.size(), f);
  fclose(f);
  return n == map.size() ? 0 : 1;
}
