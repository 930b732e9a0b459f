// viewrun.cpp -- see viewrun.h. The same set-up as the engine's window run:
// start-up tables and fonts from the data folder, the window and display,
// the project, then the test run with the step hook.
#include "viewrun.h"
#include <stdio.h>
#include <string.h>
#include <time.h>
#include "core/dispatch.h"
#include "core/engine.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/testrun.h"
#include "platform/window.h"
#include "project/project.h"
#include "render/display.h"
#include "text/files.h"
#include "text/text.h"
#include "replay/replay.h"
#include "ui/panel.h"

double viewrun_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

ViewRunTimes VIEWRUN = {viewrun_seconds(), 0};

int32_t viewrun(const char* project, int32_t steps, ViewRunHook hook) {
  if (!window_lock_instance()) {
    fprintf(stderr, "viewrun: another engine is running in this folder\n");
    return 1;
  }
  startup_prepare();
  startup_installation_folders();
  text* path = text_set(text_new(), project);
  if (!file_exists(path)) {
    fprintf(stderr, "viewrun: project not found: %s\n", project);
    text_release(path);
    return 3;
  }
  quality_load();
  if (!window_create() || !display_start()) {
    fprintf(stderr, "viewrun: no display: %s\n", display_error());
    text_release(path);
    return 5;
  }
  ENGINE.window_active = 1;
  ENGINE.run_mode = 1;
  ENGINE.standalone = 0;
  ENGINE.selected_element = 0;
  text_copy(ENGINE.project_path, path);
  text_release(path);
  dispatch_prepare_project();
  TESTRUN.options = TestRunOptions{};
  TESTRUN.options.step_limit = steps;
  TESTRUN.options.before_step = hook;
  VIEWRUN.run_start = viewrun_seconds();
  if (replay_prepare() == 0) {  // a --replay given to the tool: the recording plays
    TESTRUN.options.step_limit = steps;
    test_run();
  }
  TESTRUN.options = TestRunOptions{};
  quality_save();
  display_stop();
  window_destroy();
  return 0;
}
