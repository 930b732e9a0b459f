// startup.cpp -- the engine's entry: start-up sequence, one engine per
// folder, the window and display, the run-mode dispatch and the way out.
#include "core/startup.h"

#include <stdio.h>
#include <string.h>

#include "builder/standalone_cli.h"
#include "core/dispatch.h"
#include "core/engine.h"
#include "core/headless.h"
#include "debugger/debug.h"
#include "media/input.h"
#include "net/net.h"
#include "platform/window.h"
#include "project/project.h"
#include "render/display.h"
#include "render/pcx.h"
#include "replay/replay.h"
#include "text/files.h"
#include "text/text.h"
#include "ui/panel.h"

// Joins a file name to the data folder into a new temporary text.
static text* startup_data_path(const char* name) {
  text* path = text_new();
  text_copy(path, ENGINE.data_folder);
  text_append_c(path, name);
  return path;
}

int32_t startup_prepare(void) {
  timer_init();
  engine_memory_init();
  text_copy(ENGINE.working_folder, folder_current());
  text* runmode = text_set(text_new(), "runmode.ini");
  ENGINE.runmode_present = file_exists(runmode) ? 1 : 0;
  text_release(runmode);
  if (ENGINE.runmode_present) {
    text_set(ENGINE.data_folder, "data/");
    text_set(ENGINE.engine_path, "engine.dll");
  } else {
    ENGINE.data_folder->length = 0;
    text_set(ENGINE.engine_path, "temp.tmp");
  }
  startup_load_data();
  return 1;
}

void startup_load_data(void) {
  text* path = startup_data_path("font.fnt");
  panel_font_load(path);
  text_release(path);
  engine_tables_load(ENGINE.data_folder);
  path = startup_data_path("panels.pcx");
  panel_picture_load(path);
  text_release(path);
}

void startup_installation_folders(void) {
  text_copy(ENGINE.data_folder, ENGINE.working_folder);
  text_append_c(ENGINE.data_folder, "data/");
  text_set(ENGINE.engine_path, "engine.dll");
  startup_load_data();
}

// netmode.ini: its presence alone asks for network play, whose session
// set-up then runs; 0 when it failed and the engine ends. The set-up box
// shows the project's name and sync identity, so the project's records are
// read first (the run-mode job reads the project again).
static int32_t startup_network(void) {
  text* name = text_set(text_new(), "netmode.ini");
  ENGINE.network_requested = file_exists(name) ? 1 : 0;
  text_release(name);
  if (!ENGINE.network_requested) return 1;
  runmode_read();
  if (ENGINE.run_mode != MODE_STANDALONE) project_load(ENGINE.project_path);
  return net_session_setup();
}

int engine_main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--local-session")) return localsession_main(argc, argv);
  argc = replay_plain_options(argc, argv);  // --record FILE, --no-record
  argc = standalone_options(argc, argv);    // stand-alone play: --headless, --keys, --dump, --steps
  if (argc < 0) return 2;
  if (argc > 1 && !debug_command_line(argc, argv)) return headless_main(argc, argv);
  REPLAY_OPTIONS.record_lastrun = 1;  // a test run started by the editor records itself
  // One engine per folder, decided before anything reads or deletes a file.
  if (!window_lock_instance()) {
    fprintf(stderr, "Zelko 3.2: another engine is running in this folder\n");
    return 1;
  }
  startup_prepare();
  quality_load();
  int32_t status = 1;
  if (window_create()) {
    int32_t shown = display_start();
    // Without a real display the job still runs (tests, machines without a
    // screen); a display that exists but cannot start ends the engine.
    if (shown || ENGINE.headless) {
      palette_build();  // 2D colour forms from the back buffer's pixel format
      input_setup();    // joysticks
      // The network set-up draws its box on the display, so it follows the
      // display start; when it fails the engine still ends before its job.
      if (startup_network()) {
        if (shown) quality_save();
        dispatch_run();
        quality_save();
        status = standalone_done();  // 0, or 4 when the dump of headless play failed
      }
    }
    display_stop();
  }
  net_session_close();
  window_destroy();
  engine_memory_free();
  return status;
}
