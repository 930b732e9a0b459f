// headless.h -- the headless run: the engine started with explicit options
// runs a project's test run for a number of steps as fast as it can, without
// a display, sound or real-time waits, optionally pressing keys from a
// script, and writes the element slots and globals to a text file.
//
//   engine.dll --headless --project PATH --steps N [--keys SCRIPT] [--dump OUT]
//
// Documented for users in docs/headless.md.
#pragma once
#include <stdint.h>

// Called by engine_main when the program has command-line options. Returns
// the process exit status: 0 done, 2 bad options, 3 the project is missing.
int32_t headless_main(int argc, char** argv);

// The key script and the dump, shared with headless stand-alone play
// (builder/standalone_cli.cpp): read a script (0 on a bad line, message
// written), send its keys up to loop step `step`, release the keys it
// holds, write the dump (0 when it cannot be written).
int32_t headless_read_keys(const char* path);
void headless_before_step(int32_t step);
void headless_after_loop(void);
int32_t headless_dump(const char* path);
