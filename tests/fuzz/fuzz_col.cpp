// fuzz_col.cpp -- the collision map file reader with its visibility settings.
#include "fuzz_env.h"
#include "project/project.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& wf = fuzz_setup();
  fuzz_seed("demo.col", fuzz_read(wf + "projects/demo/demo.col"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz_file("f/in.col", data, size);
  text* t = text_new();
  text_set(t, path.c_str());
  colfile_load(t);
  text_release(t);
  return 0;
}
