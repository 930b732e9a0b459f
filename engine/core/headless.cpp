// headless.cpp -- the headless run and its command-line options.
#include "core/headless.h"

int32_t headless_main(int argc, char** argv) { return 0; }
