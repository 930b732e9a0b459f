// fuzz_pcx.cpp -- the PCX picture decoder.
#include <vector>

#include "fuzz_env.h"
#include "render/pcx.h"

// Runs pcx_decode on each input from memory and offers installed pictures as seeds.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& wf = fuzz_setup();
  for (const char* f : {"images/default_.pcx", "counters/default_.pcx", "data/panels.pcx", "data/error.pcx"}) {
    std::string name = f;
    fuzz_seed(name.substr(name.find('/') + 1), fuzz_read(wf + f));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so the 4194304 bytes are allocated once and reused by later inputs; the decoder is
  // told this size as its limit.
  static std::vector<uint8_t> pixels(1 << 22);
  int32_t w = 0, h = 0;
  const uint8_t* palette = 0;
  pcx_decode(data, (int32_t)size, pixels.data(), (int32_t)pixels.size(), &w, &h, &palette);
  return 0;
}
