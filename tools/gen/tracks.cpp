// tracks.cpp -- generates the default track tracks/default_.i3d: two seconds
// of driving once round a circle of 2 metres' circumference at 1 m/s,
// turning 6 degrees per step, starting at the origin facing along z.
//
// Usage: gen_tracks ROOT
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

enum { STEPS = 60, TURN = 184320 };

static void put32(std::string* s, int32_t v) {
  uint32_t u = (uint32_t)v;
  for (int k = 0; k < 4; ++k) s->push_back((char)(u >> (8 * k) & 255));
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_tracks ROOT\n");
    return 2;
  }
  const double radius = 2.0 * 512000.0 / (2.0 * M_PI);  // position units
  std::string file;
  int32_t last[6] = {0, 0, 0, 0, 0, 0};
  for (int k = 0; k <= STEPS; ++k) {
    double angle = 2.0 * M_PI * k / STEPS;
    int32_t now[6] = {(int32_t)lround(radius * (1.0 - cos(angle))), 0,
                      (int32_t)lround(radius * sin(angle)), 0, TURN / STEPS * k, 0};
    for (int v = 0; v < 6; ++v) {
      put32(&file, now[v] - last[v]);
      last[v] = now[v];
    }
  }
  std::string path = std::string(argv[1]) + "/tracks/default_.i3d";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f || fwrite(file.data(), 1, file.size(), f) != file.size()) {
    fprintf(stderr, "gen_tracks: cannot write %s\n", path.c_str());
    if (f) fclose(f);
    return 1;
  }
  fclose(f);
  return 0;
}
