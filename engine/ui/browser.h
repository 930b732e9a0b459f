// browser.h -- the engine's two file browsers (a list browser with folders,
// drive buttons and a scroll bar; a thumbnail browser of nine previews per
// page), erasing a file with its companions, and the scripted tool input
// that lets the tools run without a display.
//
// Tool input: every tool loop waits through tool_input_pump (the screen is
// shown and the messages pumped). An entry pushed with tool_input_push
// replaces the mouse state after the pump and queues its key (character,
// scan code; 0, 0 for none), one entry per pump. In a headless run a tool
// whose script is used up ends as if Esc had been pressed, so nothing ever
// blocks without a display.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum {
  TOOL_SCRIPT_SIZE = 256,        // scripted input entries kept
  BROWSER_ROWS = 20,             // visible rows of the list browser
  THUMB_TILES = 9,               // tiles of a thumbnail page
  THUMB_W = 160, THUMB_H = 120,  // tile size
};

// ---- browser_input.cpp: scripted tool input ----------------------------------
void tool_input_push(int32_t x, int32_t y, int32_t buttons, int32_t character, int32_t scan_code);
void tool_input_clear(void);
int32_t tool_input_pending(void);   // entries not yet used
// present_and_pump, then the next scripted entry (if any) takes effect.
void tool_input_pump(void);
// The same without showing the panel screen: for tools that present their
// own picture once per pass.
void tool_input_pump_quiet(void);
// A watcher called with each scripted entry's index once it took effect
// (after the screen was shown): tests look at the screen there. 0: none.
void tool_input_watch(void (*watcher)(int32_t entry));
// 1 when a headless run has no scripted input left (the tool should end).
int32_t tool_input_idle(void);
// Pumps until no mouse button is held (headless: until the script lets go
// or is used up).
void tool_input_release(void);
// The same without showing the screen (while a screen is being drawn).
void tool_input_release_quiet(void);

// Reads scripted input for a tool run mode from the file named by the
// environment variable ZELKO_TOOL_INPUT (headless runs of the real engine):
// one entry a line, "X Y BUTTONS [CHARACTER SCAN]", blank lines and "#"
// comments ignored. Returns the entries read, -1 when the file is missing.
int32_t tool_input_load_env(void);

// ---- browser_list.cpp: list browser -------------------------------------------
// Full name of the chosen file, or "" when cancelled (result text). The
// start path names a file or a folder (folder part up to its last "/", "\"
// or ":").
text* browser_list(const text* start_path, const text* pattern);
// Folder part of a path, up to and including its last "/", "\" or ":".
text* browser_folder_part(const text* path);

// ---- browser_thumbs.cpp: thumbnail browser and erasing -----------------------
// Full name of the chosen file, or "" when cancelled (result text).
text* browser_thumbs(const text* start_path, int32_t code, const text* title);
// The file pattern of a category code ("*.pcx" for an unknown code).
const char* browser_pattern(int32_t code);
// Frames of a picture: 1 + the numbered files name.002, name.003, ... found
// before the first missing one (name = the path minus its last three
// characters).
int32_t browser_frame_count(const text* path);
// Deletes the file and its companions: a project's collision map, or the
// numbered frames of a sequence.
void browser_erase(const text* path);
