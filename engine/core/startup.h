// startup.h -- the engine's entry: start-up sequence and run-mode dispatch.
#pragma once
int engine_main(int argc, char** argv);
