// dispatch.h -- the run-mode record of runmode.ini and the one job an engine
// start does.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum {
  MODE_STANDALONE = 0, MODE_TEST = 1, MODE_COLLISION_MAP = 2, MODE_VIRTUAL_EDITOR = 3,
  MODE_NOTHING = 4, MODE_INFO = 5, MODE_COMPILER = 6, MODE_MODEL_EDITOR = 7,
  MODE_EXPLOSION = 8, MODE_RENAME = 9, MODE_SCANCODES = 10, MODE_ENGINE_SETTINGS = 11,
  MODE_VISIBILITY = 12, MODE_BRAIN_EDITOR = 13, MODE_DISPLAY_AREA = 14,
};

// Reads runmode.ini from the current folder into ENGINE (project path, run
// mode, selected element, two ignored numbers). Missing: mode 0, empty path.
void runmode_read(void);
// Runs the job of ENGINE.run_mode (runmode.ini is read here).
void dispatch_run(void);
// Every mode but 0, before its job: data folder, cleared globals and
// collision map, the settings files, the project of ENGINE.project_path,
// the error picture path.
void dispatch_prepare_project(void);
// Mode 1: temp/wasok.dat deleted, the test run with the editor view forced
// to 0, the exit request and recorded-track messages, the recorded track,
// temp/wasok.dat written.
void dispatch_test_run(void);
// The message shown after a test run for an exit request; 0 for -1 (none).
text* dispatch_exit_message(int32_t exit_request);
// The message about a recorded track of the given size in bytes.
text* dispatch_track_message(int32_t recorded_bytes);
// Mode 14 around the display-area tool: field 37 of the selected element
// gives the area left/top/right/bottom and takes the edited values back.
void dispatch_display_area(void);
// Field 37 of an element record as the area left, top, right, bottom, and
// back: the four items are replaced, any further items are kept.
void dispatch_area_read(const text* record, int32_t area[4]);
void dispatch_area_write(text* record, const int32_t area[4]);
