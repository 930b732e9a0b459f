// startup.cpp -- the engine's start-up sequence.
#include "core/startup.h"
#include "core/engine.h"

int32_t startup_prepare(void) {
  engine_memory_init();
  return 1;
}

int engine_main(int, char**) {
  startup_prepare();
  return 0;
}
