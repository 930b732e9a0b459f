// fuzz_sync.cpp -- received synchronisation messages, on the demo project
// set up for a run with every element shared: taken in and applied.
#include "core/engine.h"
#include "fuzz_env.h"
#include "net/net.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "text/text.h"

static void fuzz_sync_setup(void) {
  static int done = 0;
  if (done) return;
  done = 1;
  const std::string& wf = fuzz_setup();
  text* t = text_new();
  text_set(t, (wf + "projects/demo/demo.prj").c_str());
  project_load(t);
  text_release(t);
  aspect_pass();
  slot_pass();
  for (int32_t e = 0; e < 256; ++e) BLOCKS.slots[e * SLOT_WORDS + W_NET_BITS] = 0xFF;
  NET.active = -1;  // network play, this machine set up
  NET.ready = 1;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_sync_setup();
  static uint8_t message[NET_BUFFER];
  int32_t n = net_message_build(message, (int32_t)sizeof message);
  if (n > 0) fuzz_seed("built.msg", std::string((const char*)message, (size_t)n));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_sync_setup();
  net_message_receive(data, (int32_t)size);
  for (int32_t e = 0; e <= PROJECT.last; ++e) net_tick_apply(e);
  net_tick_globals();
  return 0;
}
