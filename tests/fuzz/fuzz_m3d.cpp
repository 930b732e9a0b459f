// fuzz_m3d.cpp -- ground map files: loaded into an instance entry, then the
// ground looked up over the whole grid as the built-ins do.
#include "core/engine.h"
#include "fuzz_env.h"
#include "project/aspects.h"
#include "project/slot.h"
#include "sim/ground.h"
#include "sim/ground_query.h"
#include "text/text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& wf = fuzz_setup();
  fuzz_seed("default_.m3d", fuzz_read(wf + "grndmaps/default_.m3d"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz_file("f/in.m3d", data, size);
  text* t = text_new();
  text_set(t, path.c_str());
  ground_map_load(t, 0);
  text_release(t);
  const int32_t* map = (const int32_t*)instance_entry(0);
  int32_t extent = map[GM_EXTENT];
  for (int32_t i = 0; i <= 32; ++i)
    for (int32_t j = 0; j <= 32; ++j) {
      int64_t x = (int64_t)extent * (i - 16) / 32, z = (int64_t)extent * (j - 16) / 32;
      ground_lookup(map, (int32_t)x * 512, (int32_t)z * 512, 0, 1000, 0);
    }
  return 0;
}
