// startup.cpp -- start-up sequence (placeholder until the spine lands).
#include "core/startup.h"
int engine_main(int, char**) { return 0; }
