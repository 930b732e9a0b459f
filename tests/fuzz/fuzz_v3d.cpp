// fuzz_v3d.cpp -- visual files: lines, frames, parts and their numbers.
#include "fuzz_env.h"
#include "render/v3d.h"

// Takes each input through the visual reader in the order its calls depend on: lines, then the
// frame count, then each frame's parts. Frames and parts are numbered from 1.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& wf = fuzz_setup();
  for (const char* f : {"visuals/default_.v3d", "visuals/ball.v3d", "visuals/box.v3d"}) {
    std::string s = fuzz_read(wf + f), name = f;
    if (!s.empty()) fuzz_seed(name.substr(name.find('/') + 1), s);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz_file("f/in.v3d", data, size);
  std::vector<std::string> lines = v3d_lines(path.c_str());
  int32_t frames = v3d_frame_count(lines);
  // With the same cap on parts below, one input costs at most 64 x 64 = 4096 part reads.
  if (frames > 64) frames = 64;
  for (int32_t f = 1; f <= frames; ++f) {
    int32_t parts = v3d_part_count(lines, f);
    for (int32_t p = 1; p <= parts && p <= 64; ++p) {
      V3dPart part;
      v3d_read_part(lines, f, p, &part, 0);
    }
  }
  return 0;
}
