// fuzz_globals.cpp -- the globals file (one signed decimal per line).
#include "brain/brainfile.h"
#include "fuzz_env.h"
#include "text/text.h"

// Runs globals_load on a file made from each input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_setup();
  fuzz_seed("globals.dat", "0\r\n-12\r\n2147483647\r\n-2147483648\n 7\r\n99999999999\r\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz_file("f/globals.dat", data, size);
  text* t = text_new();
  text_set(t, path.c_str());
  // The first byte also picks the bounds: 0 gives -100 and 2000, 255 gives 2195 and 4295, an empty
  // input 0 and 2100.
  int32_t low = size > 0 ? (int32_t)data[0] * 9 - 100 : 0;
  globals_load(t, low, low + 2100);
  text_release(t);
  return 0;
}
