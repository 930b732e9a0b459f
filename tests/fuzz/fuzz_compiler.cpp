// fuzz_compiler.cpp -- the brain compiler on any text: compiles or gives a
// message, never writes outside the code area.
#include <filesystem>

#include "brain/brainfile.h"
#include "brain/compiler.h"
#include "fuzz_env.h"
#include "project/project.h"
#include "text/text.h"

// The demo project's brains as seeds.
static void fuzz_seed_demo_brains(void) {
  const std::string& wf = fuzz_setup();
  text* t = text_new();
  text_set(t, (wf + "projects/demo/demo.prj").c_str());
  project_load(t);
  text_release(t);
  for (int32_t e = 0; e <= PROJECT.last; ++e)
    fuzz_seed("brain" + std::to_string(e) + ".brn", fuzz_read(std::string(brain_path(e)->chars, brain_path(e)->length)));
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_setup();
  if (!fuzz_seed_folder().empty()) fuzz_seed_demo_brains();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  text message;
  message.length = 0;
  brain_compile_begin();
  brain_compile_source((const char*)data, (int32_t)size, &message);
  brain_compile_end();
  return 0;
}
