// settings.cpp -- zelko.ini and data/curpaths.ini: read at the start of a
// mode, written at the end of every tool run that saves the project.
#include "core/settings.h"

#include "core/engine.h"
#include "text/files.h"
#include "text/text.h"

// Moves the SETTINGS record to and from two line-based text files, where a value is known only by
// its line position. Reader and writer must therefore handle the same fields in the same order.
// The paths file lies under the working folder and zelko.ini in the data folder, so both folder
// texts must be set before a call. Both files use file number 0, so one is closed before the other
// is opened.
enum { ZELKO_LINES = 20, CURPATHS_LINES = 23, CURPATHS_TITLE_LINE = 17, CURPATHS_EDITOR_LINE = 14 };

static const char* const CURPATHS_DEFAULTS[CURPATHS_LINES] = {
    "3dshapes/default_.a3d",      "bckgrnds/default_.g3d",  "brains/default_.brn",
    "sprites/default_.pcx",       "3dsfiles/default_.3ds",  "elements/myele/default_.ele",
    "sprites/default_.pcx",       "frames/default_.pcx",    "images/default_.pcx",
    "projects/myprj/default.prj", "visuals/default_.v3d",   "sounds/default_.wav",
    "sprites/default_.pcx",       "",                       "counters/default_.pcx",
    "grndmaps/default_.pcx",      "Zelko 3.2",              "images/jeep002_.pcx",
    "images/jeep004_.pcx",        "images/jeep005_.pcx",    "images/jeep006_.pcx",
    "images/jeep001_.pcx",        "images/jeep003_.pcx",
};

const char* curpaths_default(int32_t line) {
  // Line numbers start at 1 and the table at 0. A line outside 1..23, such as 0 or 24, gives an
  // empty string, not a null pointer.
  return line >= 1 && line <= CURPATHS_LINES ? CURPATHS_DEFAULTS[line - 1] : "";
}

// name joined to a folder, into a new temporary text (caller releases it).
static text* settings_path(const text* folder, const char* name) {
  text* path = text_new();
  text_copy(path, folder);
  text_append_c(path, name);
  return path;
}

// Every '\' of s becomes '/'.
static void settings_slashes(text* s) {
  for (int32_t i = 0; i < s->length; ++i)
    if (s->chars[i] == '\\') s->chars[i] = '/';
}

void curpaths_read(void) {
  text* path = settings_path(ENGINE.working_folder, "data/curpaths.ini");
  if (file_open_read(0, path)) {
    file_select_input(0);
    for (int32_t line = 1; line <= CURPATHS_LINES; ++line) {
      text_copy(SETTINGS.paths[line - 1], read_line());
      if (line != CURPATHS_TITLE_LINE) settings_slashes(SETTINGS.paths[line - 1]);
    }
    file_close(0);
    file_deselect_input();
  } else {
    for (int32_t line = 1; line <= CURPATHS_LINES; ++line) {
      text* p = SETTINGS.paths[line - 1];
      p->length = 0;
      if (line != CURPATHS_TITLE_LINE && line != CURPATHS_EDITOR_LINE)
        text_copy(p, ENGINE.working_folder);
      text_append_c(p, CURPATHS_DEFAULTS[line - 1]);
    }
  }
  text_release(path);
  // The track path is not stored in the file, so it is rebuilt on both branches.
  text_copy(SETTINGS.current_track, ENGINE.working_folder);
  text_append_c(SETTINGS.current_track, "tracks/default_.i3d");
}

void curpaths_write(void) {
  text* path = settings_path(ENGINE.working_folder, "data/curpaths.ini");
  if (file_open_write(0, path)) {
    file_select_output(0);
    for (int32_t line = 1; line <= CURPATHS_LINES; ++line) text_print_line(SETTINGS.paths[line - 1]);
    file_close(0);
    file_deselect_output();
  }
  text_release(path);
}

// Each call consumes one line, so the order of the calls in settings_read is the file format.
static int32_t settings_int_line(void) { return text_to_int(read_line()); }

static void settings_int_print(int32_t value) { text_print_line(text_from_int(value)); }

void settings_read(void) {
  curpaths_read();
  text* path = settings_path(ENGINE.data_folder, "zelko.ini");
  if (file_open_read(0, path)) {
    file_select_input(0);
    SETTINGS.view = settings_int_line();
    SETTINGS.zoom = settings_int_line();
    SETTINGS.velocity_mode = settings_int_line();
    for (int32_t i = 0; i < 4; ++i) SETTINGS.editor_state[i] = settings_int_line();
    for (int32_t i = 0; i < 4; ++i) SETTINGS.kept_ints[i] = settings_int_line();
    text_copy(SETTINGS.kept12, read_line());
    text_copy(SETTINGS.kept13, read_line());
    SETTINGS.exemode = settings_int_line();
    SETTINGS.sprite_clipping = settings_int_line();
    SETTINGS.kit_index = settings_int_line();
    SETTINGS.kit_page = settings_int_line();
    text_copy(SETTINGS.kept18, read_line());
    text_copy(SETTINGS.extra_text, read_line());
    text_copy(SETTINGS.kept20, read_line());
    file_close(0);
    file_deselect_input();
  } else {
    // Only these three get defaults; the other fields keep what they held, which is zero or empty
    // text at a first start.
    SETTINGS.view = 0;
    SETTINGS.zoom = 512;
    SETTINGS.velocity_mode = 0;
  }
  text_release(path);
}

void settings_write(void) {
  // The two writes are independent: if zelko.ini cannot be opened, it is skipped without a message
  // and the paths are still written.
  zelko_ini_write();
  curpaths_write();
}

void zelko_ini_write(void) {
  text* path = settings_path(ENGINE.data_folder, "zelko.ini");
  if (file_open_write(0, path)) {
    file_select_output(0);
    // These prints mirror the reads in settings_read: 3 numbers, 4 editor states, 4 kept numbers,
    // 2 texts, 4 numbers and 3 texts make the 20 lines. A field added or moved on one side only
    // would shift every later value.
    settings_int_print(SETTINGS.view);
    settings_int_print(SETTINGS.zoom);
    settings_int_print(SETTINGS.velocity_mode);
    for (int32_t i = 0; i < 4; ++i) settings_int_print(SETTINGS.editor_state[i]);
    for (int32_t i = 0; i < 4; ++i) settings_int_print(SETTINGS.kept_ints[i]);
    text_print_line(SETTINGS.kept12);
    text_print_line(SETTINGS.kept13);
    settings_int_print(SETTINGS.exemode);
    settings_int_print(SETTINGS.sprite_clipping);
    settings_int_print(SETTINGS.kit_index);
    settings_int_print(SETTINGS.kit_page);
    text_print_line(SETTINGS.kept18);
    text_print_line(SETTINGS.extra_text);
    text_print_line(SETTINGS.kept20);
    file_close(0);
    file_deselect_output();
  }
  text_release(path);
}
