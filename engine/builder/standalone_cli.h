// standalone_cli.h -- the headless run's options for stand-alone play of a
// built copy (--headless, --keys, --dump, --steps); docs/headless.md.
#pragma once
#include <stdint.h>

struct StandaloneCli {
  int32_t active;    // 1 when any of the options was given
  int32_t headless;  // --headless: no display, no sound output, no waiting
  const char* keys;  // --keys SCRIPT
  const char* dump;  // --dump OUT
  int32_t steps;     // --steps N, 0 none
};
extern StandaloneCli STANDALONE_CLI;

// Takes the options out of a command line that starts stand-alone play
// (a built copy's folder: multilev.ini, no runmode.ini; no --project): the
// arguments left, or -1 after a usage message for a bad option or script.
// Other command lines are returned unchanged.
int standalone_options(int argc, char** argv);
// After play: writes the dump; 0 done, 4 the dump could not be written.
int32_t standalone_done(void);
