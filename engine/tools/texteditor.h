// texteditor.h -- the engine's own full-screen text editor for brains,
// explosion scripts and frame lists: 40 rows of 80 cells in the small panel
// font, mouse and Shift selection, the platform clipboard, a forward search,
// an eight-slot undo ring, if/else/endif indentation, comment colouring and
// a cycling help strip.
//
// Text buffer: lines end with one carriage return (13) and the text ends
// with one; only CR and the bytes 32..122 are kept, at most
// TEXTED_CAPACITY bytes. The position (top-line offset, length, cursor
// column, cursor row) is SETTINGS.editor_state[0..3], kept across calls.
//
// Undo snapshot (slot of TEXTED_SLOT_BYTES):
//   +0 top-line offset  +4 length  +8 cursor column  +12 cursor row
//   +16 text bytes
// Search block: +0 column span, +4 row span, +8 text (<= 503 bytes, NUL).
// Clipboard block: +0 mark 0xF1CAF1CA when it holds text, +4 length,
//   +8 bytes.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum {
  TEXTED_CAPACITY = 65520,              // text bytes an undo snapshot holds
  TEXTED_SLOT_BYTES = 65536,
  TEXTED_UNDO_SLOTS = 8,
  TEXTED_ROWS = 40, TEXTED_COLUMNS = 80,
  TEXTED_SEARCH_MAX = 503,
  TEXTED_CLIP_MARK = (int32_t)0xF1CAF1CA,
  TEXTED_CLIP_MAX = 65535,
  // Modes of texted_edit.
  TEXTED_EDIT = 0, TEXTED_VIEW = 1,
  // Results (the key that ended the editor).
  TEXTED_ESC = 0, TEXTED_F2 = 1, TEXTED_F1 = 2, TEXTED_CTRL_H = -1,
  TEXTED_QUIT = -2,  // Ctrl+Q: left without writing the text back
  // Colours (palette indices).
  TEXTED_TEXT = 210, TEXTED_COMMENT = 131, TEXTED_VIEW_TEXT = 230,
  TEXTED_MARKER = 218, TEXTED_LINE_FIELD = 7,
};

// Editor state of one call (the search and clipboard blocks live for the
// whole engine run).
struct TextEd {
  uint8_t* buffer;          // text bytes (TEXTED_CAPACITY + slack)
  int32_t length;           // bytes in use
  int32_t top;              // offset of the first shown line
  int32_t column, row;      // cursor cell
  int32_t end_column, end_row;  // selection end as set (see texted_selection)
  int32_t mode;             // TEXTED_EDIT or TEXTED_VIEW
  int32_t text_colour, comment_colour;
  int32_t cut;              // 1 when the file did not fit: never written back
  int32_t dragging;         // 1 while the left button drags a selection
  int32_t passes;           // wait passes counted (help strip every 64th)
  int32_t help_cell;        // next help strip cell 0..7
  int32_t undo_next, undo_position, undo_highest;
  uint8_t* undo;            // TEXTED_UNDO_SLOTS x TEXTED_SLOT_BYTES
  uint8_t* search;          // 512-byte search block
  uint8_t* clip;            // 64 KB clipboard block
};
extern TextEd TEXTED;

// ---- texteditor.cpp: the editor loop ------------------------------------------
// Edits the file (mode 0) or shows it (mode 1); returns TEXTED_ESC, _F2, _F1
// or _CTRL_H (or _QUIT). In mode 0 the text is written back (CR LF line
// ends) however the editor ended, but for Ctrl+Q.
int32_t texted_edit(const text* path, int32_t mode);
// The brain editing run's editor: texted_edit in mode 0.
int32_t brain_text_edit(const text* path);
// A title shown on the editor's bottom row while it is set (0 none).
void texted_title(const char* title);

// ---- texteditor_buffer.cpp: the text and its positions ------------------------
// Loads bytes as the text (normalised; wrapped at 80 columns in mode 1).
void texted_load(const uint8_t* bytes, int32_t count, int32_t mode);
// Normal form of the text before every redraw (tabs, bytes kept, trailing
// blanks, 40 lines, top line held so 40 lines are shown).
void texted_normalise(void);
// Byte offset of a cell; a line shorter than the column is padded with blanks.
int32_t texted_cell_offset(int32_t column, int32_t row);
// Start offset of a row and its length in characters (no padding).
int32_t texted_row_start(int32_t row);
int32_t texted_row_length(int32_t row);
// The selection end as it counts (never before the cursor).
void texted_selection(int32_t* end_column, int32_t* end_row);
int32_t texted_line_number(void);
// Indents if / else / endif blocks by two blanks a level.
void texted_reindent(void);
// Writes the text to a file with CR LF line ends; 1 written.
int32_t texted_write(const text* path);

// ---- texteditor_keys.cpp: keys, search, undo, clipboard ---------------------
// Handles one key (character 0 for none, PC scan code, modifier mask 3 Shift,
// 4 Ctrl, 8 Alt). Returns a result when the key ends the editor, else 99.
enum { TEXTED_GO_ON = 99 };
int32_t texted_key(int32_t character, int32_t scan_code, int32_t modifiers);
// Mouse: left button state at the pointer (x, y) for one pass.
void texted_mouse(int32_t x, int32_t y, int32_t left_down);
void texted_undo_reset(void);
void texted_undo_save(void);
void texted_undo(void);
void texted_redo(void);
// F3: 1 when found (view and selection set).
int32_t texted_search(void);

// ---- texteditor_breaks.cpp: breakpoints, start line, Ctrl+Q, Alt+H -------------
// Only in the brain editing run (run mode 13): the element's breakpoints from
// the project's side file, and the line of temp/brainline.dat shown first.
void texted_breaks_open(void);
// keep 1: changed breakpoints go back to the side file.
void texted_breaks_leave(int32_t keep);
void texted_breaks_toggle(void);       // Ctrl+B on the cursor's line
void texted_breaks_before_key(void);   // breakpoints follow the lines a key
void texted_breaks_after_key(void);    // inserts or deletes above them
void texted_breaks_draw(void);         // breakpoint rows' background
// Ctrl+Q: "Leave without saving your changes?"; 1 to leave.
int32_t texted_breaks_quit_asked(void);
// Alt+H: the parameters and description of the built-in under the cursor
// (data/builtins.txt: name|parameters|result|description per line).
void texted_builtin_help(void);

// ---- texteditor_draw.cpp: screen ----------------------------------------------
void texted_redraw(void);
// One pass of the help strip (line number field and the next cell).
void texted_help_strip(void);
