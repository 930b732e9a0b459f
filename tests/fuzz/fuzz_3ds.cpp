// fuzz_3ds.cpp -- the .3ds model reader on bytes in memory.
#include <vector>

#include "fuzz_env.h"
#include "render/model3ds.h"

// Hands each input to model3ds_parse straight from memory, with a new triangle list every time so
// no triangles carry over between runs; installed models are offered as seeds at start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& wf = fuzz_setup();
  for (const char* f : {"3dsfiles/default_.3ds", "visuals/default_.3ds"}) {
    std::string name = f;
    fuzz_seed(name.substr(name.find('/') + 1), fuzz_read(wf + f));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<float> triangles;
  model3ds_parse(data, (int32_t)size, &triangles);
  return 0;
}
