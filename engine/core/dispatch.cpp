// dispatch.cpp -- the run-mode dispatch: reads runmode.ini, prepares the
// folders and settings of the mode, runs its one job and saves what the mode
// saves. temp/wasok.dat tells the editor that a test run ended normally.
#include "core/dispatch.h"

#include <string.h>

#include "builder/multilevel.h"
#include "core/engine.h"
#include "core/settings.h"
#include "core/testrun.h"
#include "platform/window.h"
#include "project/project.h"
#include "text/files.h"
#include "text/text.h"
#include "tools/tool_modes.h"
#include "ui/panel.h"

// Does one job per program start, chosen by the mode number that runmode_read puts into ENGINE.
// dispatch_run either hands control to the multi-level runner and returns, or loads the project,
// calls the one tool of the mode and writes settings and project back if that mode is on the
// saving list. The tools work on the loaded project in memory, so an edit reaches the disk only
// through that last step. The order is fixed: the mode and project path must be read before the
// load, and the load must come before the selected element can be checked.
enum { DISPLAY_AREA_FIELD = 37, TRACK_BYTES_PER_SECOND = 720 };

void runmode_read(void) {
  text* name = text_set(text_new(), "runmode.ini");
  // Everything is reset first, so without runmode.ini the mode stays 0, which is stand-alone play.
  // The file is read by position: project path, mode, selected element, then two extra numbers,
  // one to a line.
  ENGINE.project_path->length = 0;
  ENGINE.run_mode = 0;
  ENGINE.selected_element = 0;
  ENGINE.runmode_extra[0] = ENGINE.runmode_extra[1] = 0;
  ENGINE.runmode_present = 0;
  if (file_open_read(0, name)) {
    ENGINE.runmode_present = 1;
    file_select_input(0);
    text_copy(ENGINE.project_path, read_line());
    ENGINE.run_mode = text_to_int(read_line());
    ENGINE.selected_element = text_to_int(read_line());
    ENGINE.runmode_extra[0] = text_to_int(read_line());
    ENGINE.runmode_extra[1] = text_to_int(read_line());
    file_close(0);
    file_deselect_input();
  }
  text_release(name);
}

// Gives null for -1, meaning there is nothing to report, so callers must test the result. A
// request of 5 gives "When compiled, exit to sub-project 5".
text* dispatch_exit_message(int32_t exit_request) {
  text* r = text_result();
  if (exit_request == -1) return 0;
  if (exit_request == -2) return text_set(r, "When compiled, exit to end screen");
  if (exit_request == -3) return text_set(r, "When compiled, exit directly to the desktop");
  // The number gets a text of its own, so nothing written to r can change it.
  text* number = text_new();
  text_copy(number, text_from_int(exit_request));
  text_set(r, "When compiled, exit to sub-project ");
  text_append(r, number);
  text_release(number);
  return r;
}

// The division drops the part second: 7,919 bytes give 10 seconds, and fewer than 720 give 0.
text* dispatch_track_message(int32_t recorded_bytes) {
  text* seconds = text_new();
  text_copy(seconds, text_from_int(recorded_bytes / TRACK_BYTES_PER_SECOND));
  text* r = text_result();
  text_set(r, "A ");
  text_append(r, seconds);
  text_append_c(r, " seconds track was successfully recorded!|Use the 'Save Recorded Track As' "
                   "tool to|save it as a new track-type element's aspect");
  text_release(seconds);
  return r;
}

// The caller releases the returned text.
static text* dispatch_working_path(const char* name) {
  text* path = text_new();
  text_copy(path, ENGINE.working_folder);
  text_append_c(path, name);
  return path;
}

// Pump and read until the typed-character queue yields an empty text.
static void dispatch_drain_typed(void) {
  for (;;) {
    pump_messages();
    if (read_typed_char()->length == 0) break;
  }
}

// Mode 1: the test run, its messages, the recorded track and temp/wasok.dat.
void dispatch_test_run(void) {
  text* wasok = dispatch_working_path("temp/wasok.dat");
  // Deleted before the run and written again only after it, so a leftover from an earlier run
  // cannot pass for a normal end of this one.
  file_delete(wasok);
  // The test runs with view 0, and the user's own setting is put back afterwards.
  int32_t view = SETTINGS.view;
  SETTINGS.view = 0;
  test_run();
  SETTINGS.view = view;
  text* exit_message = dispatch_exit_message(ENGINE.exit_request);
  if (exit_message) panel_report(exit_message);
  int32_t track_bytes = track_recorded_bytes();
  if (track_bytes > 0) {
    panel_report(dispatch_track_message(track_bytes));
    track_write_current();
  }
  if (file_open_write(0, wasok)) {
    file_select_output(0);
    text* line = text_set(text_new(), "wasok");
    text_print_line(line);
    text_release(line);
    file_close(0);
    file_deselect_output();
  }
  text_release(wasok);
}

// The selected element limited to the project's elements; -1 when the
// project has none (a negative number from runmode.ini becomes 0).
static int32_t dispatch_limit_selected(void) {
  // The upper limit must be applied before the lower one. With 5 elements, 9 becomes 4 and -3
  // becomes 0. With none, last is -1, so 0 first drops to -1 and the second test keeps it there.
  int32_t last = project_element_count() - 1;
  if (ENGINE.selected_element > last) ENGINE.selected_element = last;
  if (ENGINE.selected_element < 0) ENGINE.selected_element = last < 0 ? -1 : 0;
  return ENGINE.selected_element;
}

// The area is one field of the record, itself divided by slashes: "10/20/300/200/64" gives 10, 20,
// 300 and 200, and the fifth item is not read.
void dispatch_area_read(const text* record, int32_t area[4]) {
  text* area_text = text_new();
  text_copy(area_text, field_get(record, DISPLAY_AREA_FIELD, '|'));
  for (int32_t i = 0; i < 4; ++i) area[i] = text_to_int(field_get(area_text, i + 1, '/'));
  text_release(area_text);
}

// Only the four numbers change; further items (a background's tile size)
// stay as they are.
void dispatch_area_write(text* record, const int32_t area[4]) {
  text* area_text = text_new();
  text* number = text_new();
  text_copy(area_text, field_get(record, DISPLAY_AREA_FIELD, '|'));
  // Each round sets one item in the result of the round before, so the text is copied back every
  // time. Writing 0, 0, 320, 240 over "10/20/300/200/64" gives "0/0/320/240/64".
  for (int32_t i = 0; i < 4; ++i) {
    text_copy(number, text_from_int(area[i]));
    text_copy(area_text, field_set(area_text, i + 1, number, '/'));
  }
  text_copy(record, field_set(record, DISPLAY_AREA_FIELD, area_text, '|'));
  text_release(number);
  text_release(area_text);
}

void dispatch_display_area(void) {
  int32_t element = ENGINE.selected_element;
  // Also covers the -1 that dispatch_limit_selected leaves for a project without elements.
  if (element < 0 || element >= project_element_count()) return;
  int32_t area[4];
  dispatch_area_read(ELEMENT_RECORDS[element], area);
  // The tool changes the four numbers in place. They go back into the record in memory, and
  // dispatch_run saves the project afterwards.
  tool_display_area(area);
  dispatch_area_write(ELEMENT_RECORDS[element], area);
}

// Mode 0: stand-alone play of a built copy.
static void dispatch_standalone(void) {
  // A built copy keeps its data beside the program, while the other modes use the "data/" folder
  // below it.
  text_copy(ENGINE.data_folder, ENGINE.working_folder);
  text_copy(ENGINE.engine_path, ENGINE.working_folder);
  // The runner unpacks its pictures and level projects into this one file in turn, so the path
  // must be set before multilevel_run.
  text_append_c(ENGINE.engine_path, "temp.tmp");
  ENGINE.standalone = 1;
  SETTINGS.sprite_clipping = 1;
  multilevel_run();
}

void dispatch_prepare_project(void) {
  text_copy(ENGINE.data_folder, ENGINE.working_folder);
  text_append_c(ENGINE.data_folder, "data/");
  ENGINE.standalone = 0;
  // Globals and collision map are cleared before the load, so whatever project_load puts there
  // stays.
  memset(BLOCKS.globals, 0, GLOBALS_COUNT * sizeof(int32_t));
  memset(BLOCKS.collision_map, 0, BLOCK_COLLISION_MAP);
  settings_read();
  wait_mouse_release();
  flush_input();
  project_load(ENGINE.project_path);
  text_copy(ENGINE.error_picture, ENGINE.data_folder);
  text_append_c(ENGINE.error_picture, "error.bmp");
}

// A mode missing from this list loses its changes when it ends, the test run among them. A new
// mode that edits the project or the settings must be added here.
static int32_t dispatch_mode_saves(int32_t mode) {
  switch (mode) {
    case MODE_COLLISION_MAP: case MODE_VIRTUAL_EDITOR: case MODE_INFO:
    case MODE_ENGINE_SETTINGS: case MODE_VISIBILITY: case MODE_BRAIN_EDITOR:
    case MODE_DISPLAY_AREA:
      return 1;
    default:
      return 0;
  }
}

void dispatch_run(void) {
  window_show_cursor(0);
  runmode_read();
  // Keys typed before the start are thrown away here, so they do not reach the tool.
  dispatch_drain_typed();
  int32_t mode = ENGINE.run_mode;
  if (mode == MODE_STANDALONE) {
    dispatch_standalone();  // nothing else of the dispatch applies
    return;
  }
  dispatch_prepare_project();
  // Needs the element count, so it can only follow the load. These modes work on the selected
  // element.
  if (mode == MODE_VIRTUAL_EDITOR || mode == MODE_INFO || mode == MODE_BRAIN_EDITOR ||
      mode == MODE_DISPLAY_AREA)
    dispatch_limit_selected();
  switch (mode) {
    case MODE_TEST: dispatch_test_run(); break;
    case MODE_COLLISION_MAP: tool_collision_map(); break;
    case MODE_VIRTUAL_EDITOR: tool_virtual_editor(); break;
    case MODE_INFO: tool_info_panel(); break;
    case MODE_COMPILER: tool_compiler(); break;
    case MODE_MODEL_EDITOR: tool_model_editor(); break;
    case MODE_EXPLOSION: tool_explosion(); break;
    case MODE_RENAME: tool_rename_pictures(); break;
    case MODE_SCANCODES: tool_scancode_finder(); break;
    case MODE_ENGINE_SETTINGS: tool_engine_settings(); break;
    case MODE_VISIBILITY: tool_visibility_settings(); break;
    case MODE_BRAIN_EDITOR: tool_brain_editor(); break;
    case MODE_DISPLAY_AREA: dispatch_display_area(); break;
    default: break;  // mode 4, modes above 14 and below 0: load and end
  }
  if (dispatch_mode_saves(mode)) {
    settings_write();
    // The argument is 1 for the engine settings mode and 0 for the other saving modes.
    project_save_at_mode_end(mode == MODE_ENGINE_SETTINGS);
  }
  window_show_cursor(1);
}
