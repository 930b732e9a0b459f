// viewrun.h -- a test run of one project in the current installation folder
// on the real display (SDL's offscreen video driver serves machines without
// one), as the engine's --window run does it, with a hook before every loop
// step. Used by the scene screenshot tool and the rendering benchmark.
#pragma once
#include <stdint.h>

// Called before loop step `step` (1, 2, ...); step 1 comes right after the
// run's first frame has been drawn.
typedef void (*ViewRunHook)(int32_t step);

// Runs the project (a path relative to the working folder) for `steps` loop
// steps in real time. 0 done; 1 another engine runs here; 3 the project is
// missing; 5 the display could not start (its reason on stderr).
int32_t viewrun(const char* project, int32_t steps, ViewRunHook hook);
// Seconds on a monotonic clock.
double viewrun_seconds(void);

struct ViewRunTimes {
  double program_start;   // viewrun_seconds() when the program's statics were set up
  double run_start;       // just before the test run began (project loaded)
};
extern ViewRunTimes VIEWRUN;
