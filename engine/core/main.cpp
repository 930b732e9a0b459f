// main.cpp -- the engine program's entry point.
#include "core/startup.h"

int main(int argc, char** argv) { return engine_main(argc, argv); }
