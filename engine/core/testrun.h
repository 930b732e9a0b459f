// testrun.h -- the test run of a loaded project: preparation, the fixed
// 30-steps-per-second frame loop, the ways a run ends and the restores
// afterwards; the recorded-track counter the run-mode dispatch reports.
#pragma once
#include <stdint.h>

enum { STEP_TICKS = 150 };  // timer ticks per simulation step (1/30 s)

// Options of one run. The run-mode dispatch leaves them at their defaults;
// the headless run sets them before calling test_run.
struct TestRunOptions {
  int32_t fast;          // 1: no display, no waiting, no frames (headless run)
  int32_t step_limit;    // > 0: the run also ends after this many loop steps
  // Called at the start of every loop step with the step number (1, 2, ...),
  // before the messages are pumped: the headless key script presses keys here.
  void (*before_step)(int32_t step);
  // Called once when the loop has ended, before the run's ending.
  void (*after_loop)(void);
};

struct TestRun {
  TestRunOptions options;   // set by the caller, kept across runs
  int32_t steps;            // loop steps (brain ticks after the first four) run
  int32_t frames;           // frames drawn, the first one included
  int32_t running;          // 1 between preparation and ending
  int32_t panel_overlay;    // 1 for the whole run: no mouse pointer drawn
  int32_t saved_clipping;   // sprite clipping mode before the run
  int32_t saved_fog_start, saved_fog_end, saved_fog_colour;
  uint8_t* saved_collision_map;  // copy of the 64 KB map (a work block)
  int32_t engine_value;     // engine_get / engine_set: the quality word at start
  uint32_t saved_quality;   // the engine's own quality word while a project's word is in use
  int32_t randomise;        // randomise switch of the element set-up
  int32_t track_bytes;      // bytes of track data recorded during the run
};
extern TestRun TESTRUN;

// Runs the loaded project until Esc, an exit request or the step limit.
void test_run(void);
// The aspect pass, the slot pass and the brain compilation, each behind its
// status panel ("... please wait..."); the debug line switched off. The
// status panel stays up for the caller to close.
void testrun_setup_passes(void);
// Bytes of track data recorded by the last run (0: none).
int32_t track_recorded_bytes(void);
// Writes the recorded track to data/currtrck.i3d.
void track_write_current(void);

// Fog values of the project that brains may change during a run; the fog
// family keeps them here so the run can put them back.
struct FogState {
  int32_t start, end;       // fog start and end distance
  int32_t colour;           // 0x00RRGGBB, also the 3D background colour
  uint16_t colour16;        // its RGB565 screen form
};
extern FogState FOG;
