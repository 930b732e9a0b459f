// standalone_cli.cpp -- stand-alone play (a built copy started without
// runmode.ini) with the headless run's options, for automated play-throughs
// of a built game:
//
//   GAME [--headless] [--keys SCRIPT] [--dump OUT] [--steps N]
//
// (GAME: the built copy's program, named after its window name)
//
// --headless plays with no display, no sound output and no waiting (the
// pictures' waits for a key are reported and skipped); the key script's
// steps count the loop steps of the whole play, level after level, from 1
// (loading and pictures take no steps), and the keys it holds are let go
// when a level ends;
// --steps ends play after that many steps; --dump writes the state play
// ended with (the last level's elements and the globals).
#include "builder/standalone_cli.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "builder/multilevel.h"
#include "core/headless.h"
#include "core/testrun.h"

StandaloneCli STANDALONE_CLI;

static int32_t cli_usage(void) {
  fprintf(stderr, "usage (stand-alone play): GAME [--headless] [--keys SCRIPT] [--dump OUT] [--steps N]\n");
  return -1;
}

int standalone_options(int argc, char** argv) {
  StandaloneCli& c = STANDALONE_CLI;
  memset(&c, 0, sizeof c);
  // Only a built copy (its multilev.ini beside the program) started without
  // runmode.ini and without a project to test is stand-alone play; every
  // other command line stays as it is.
  FILE* runmode = fopen("runmode.ini", "rb");
  if (runmode) {
    fclose(runmode);
    return argc;
  }
  FILE* list = fopen("multilev.ini", "rb");
  if (!list) return argc;
  fclose(list);
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--project") || !strcmp(argv[i], "--test-project")) return argc;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : 0;
    if (!strcmp(a, "--headless")) {
      c.headless = 1;
    } else if (!strcmp(a, "--keys") || !strcmp(a, "--dump") || !strcmp(a, "--steps")) {
      if (!value) return cli_usage();
      ++i;
      if (a[2] == 'k') c.keys = value;
      else if (a[2] == 'd') c.dump = value;
      else {
        char* end = 0;
        long n = strtol(value, &end, 10);
        if (*end || n < 1 || n > 2147483647L) return cli_usage();
        c.steps = (int32_t)n;
      }
    } else {
      argv[kept++] = argv[i];
      continue;
    }
    c.active = 1;
  }
  argv[kept] = 0;
  if (!c.active) return kept;
  if (c.keys && !headless_read_keys(c.keys)) return -1;
  // The window layer then opens no visible window and no display.
  if (c.headless) setenv("ZELKO_HEADLESS", "1", 1);
  TESTRUN.options.fast = c.headless;
  TESTRUN.options.step_limit = c.steps;
  if (c.keys) {
    TESTRUN.options.before_step = headless_before_step;
    TESTRUN.options.after_loop = headless_after_loop;
  }
  return kept;
}

int32_t standalone_done(void) {
  StandaloneCli& c = STANDALONE_CLI;
  if (!c.active) return 0;
  TESTRUN.steps = MULTILEVEL.steps;
  int32_t status = c.dump && !headless_dump(c.dump) ? 4 : 0;
  TESTRUN.options = TestRunOptions{};
  return status;
}
