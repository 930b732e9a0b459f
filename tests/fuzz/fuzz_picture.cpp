// fuzz_picture.cpp -- the texture picture decoders (BMP, PPM).
#include <vector>

#include "fuzz_env.h"
#include "render/picture.h"

// Passes each input to both decoders in turn, whatever format it looks like.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& wf = fuzz_setup();
  fuzz_seed("error.bmp", fuzz_read(wf + "data/error.bmp"));
  fuzz_seed("p3.ppm", "P3\n# c\n2 2\n255\n0 0 0 255 0 0\n0 255 0 0 0 255\n");
  // Two pixels of three samples fill 12 bytes, because a PPM maximum above 255 takes two bytes per
  // sample.
  fuzz_seed("p6.ppm", std::string("P6 2 1 65535\n") + std::string(12, '\x7f'));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint32_t> pixels;
  int32_t w = 0, h = 0;
  picture_bmp_decode(data, size, &pixels, &w, &h);
  picture_ppm_decode(data, size, &pixels, &w, &h);
  return 0;
}
