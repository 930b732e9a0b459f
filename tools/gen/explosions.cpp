// explosions.cpp -- generates the explosion scripts of a fresh installation:
// the working copy data/current.exp and brains/default_.exp with the
// default ranges, and two ready variants, brains/burst_.exp (fast, wide,
// falling back down) and brains/crumble_.exp (slow, pieces dropping).
//
// Usage: gen_explosions ROOT
#include <stdio.h>

#include <string>

#include "tools/explosion.h"

struct Script {
  const char* path;
  const char* body;  // 0: the default script
};

static const Script SCRIPTS[] = {
    {"data/current.exp", 0},
    {"brains/default_.exp", 0},
    {"brains/burst_.exp",
     "velocity=900/1400\r\nair density=900/1200\r\nspin=-6000/6000\r\ndummy=510/510\r\n"
     "gravity=-40/-30\r\nx angle=-120/120\r\nz angle=-120/120\r\nframes=1/40\r\n"},
    {"brains/crumble_.exp",
     "velocity=50/150\r\nair density=200/300\r\nspin=-1500/1500\r\ndummy=510/510\r\n"
     "gravity=-25/-15\r\nx angle=-30/30\r\nz angle=-30/30\r\nframes=1/25\r\n"},
};

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_explosions ROOT\n");
    return 2;
  }
  for (const Script& s : SCRIPTS) {
    std::string path = std::string(argv[1]) + "/" + s.path;
    std::string body = s.body ? s.body : explosion_default_text();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(body.data(), 1, body.size(), f) != body.size()) {
      fprintf(stderr, "gen_explosions: cannot write %s\n", path.c_str());
      if (f) fclose(f);
      return 1;
    }
    fclose(f);
  }
  return 0;
}
