// texteditor.cpp -- the text editor's run: opening a file, the wait and
// key loop through the tool input, leaving and writing the text back.
#include "tools/texteditor.h"

#include "brain/brainfile.h"
#include "core/engine.h"
#include "text/files.h"
#include "tools/texteditor_internal.h"
#include "ui/browser.h"
#include "ui/panel.h"

enum {
  SC_ESC = 1, SC_CTRL = 29, SC_ALT = 56, RAW_CAPACITY = 4 * 65536, HELP_EVERY = 64,
  BRAIN_EDIT_RUN_MODE = 13,
};

TextEd TEXTED;

// The file as read (line feeds and tabs still in it).
static uint8_t TEXTED_RAW[RAW_CAPACITY];

// The brain editing run (run mode 13) takes its scripted input
// (ZELKO_TOOL_INPUT) once, before the first edit; "save as" and "load" come
// back here. Other tools that use this editor load their own script. Weak so
// that the brain family's tests can put a scripted editor in.
__attribute__((weak)) int32_t brain_text_edit(const text* path) {
  static int32_t script_loaded;
  if (!script_loaded && ENGINE.run_mode == BRAIN_EDIT_RUN_MODE) {
    script_loaded = 1;
    tool_input_load_env();
  }
  return texted_edit(path, TEXTED_EDIT);
}

static void texted_open(const text* path, int32_t mode) {
  texted_blocks_attach();
  texted_buffer_attach();
  int32_t size = file_size(path), oversize = 0;
  if (size < 0) size = 0;
  if (size > RAW_CAPACITY) size = RAW_CAPACITY, oversize = 1;
  if (size > 0 && file_read_piece(path, 0, size, TEXTED_RAW) != 0) size = 0;
  font_select(1);
  screen_clear();
  screen_show_plain();
  TEXTED.mode = mode;
  TEXTED.text_colour = mode == TEXTED_EDIT ? TEXTED_TEXT : TEXTED_VIEW_TEXT;
  TEXTED.comment_colour = mode == TEXTED_EDIT ? TEXTED_COMMENT : TEXTED_VIEW_TEXT;
  // The position kept from the last call, held to the screen.
  TEXTED.top = SETTINGS.editor_state[0] < 0 ? 0 : SETTINGS.editor_state[0];
  TEXTED.column = clamp_value(SETTINGS.editor_state[2], 0, TEXTED_COLUMNS - 1);
  TEXTED.row = clamp_value(SETTINGS.editor_state[3], 0, TEXTED_ROWS - 1);
  TEXTED.end_column = TEXTED.column;
  TEXTED.end_row = TEXTED.row;
  texted_load(TEXTED_RAW, size, mode);
  if (oversize) TEXTED.cut = 1;
  TEXTED.dragging = 0;
  TEXTED.passes = 0;
  TEXTED.help_cell = 0;
  texted_undo_reset();
  texted_undo_save();
}

static void texted_leave(const text* path, int32_t keep) {
  display_clear();
  font_select(0);
  texted_normalise();
  // A text that did not fit whole is never written over its file.
  if (TEXTED.mode == TEXTED_EDIT && !TEXTED.cut && keep) texted_write(path);
  texted_breaks_leave(keep);
  SETTINGS.editor_state[0] = TEXTED.top;
  SETTINGS.editor_state[1] = TEXTED.length;
  SETTINGS.editor_state[2] = TEXTED.column;
  SETTINGS.editor_state[3] = TEXTED.row;
  typed_queue_clear();
}

int32_t texted_edit(const text* path, int32_t mode) {
  texted_open(path, mode);
  texted_breaks_open();
  int32_t result = TEXTED_ESC;
  for (;;) {
    texted_normalise();
    texted_redraw();
    int32_t buttons = 0, character = 0, scan = 0, modifiers = 0;
    for (;;) {
      // A headless run without scripted input left takes the keys still
      // queued, then ends as Esc.
      int32_t idle = tool_input_idle();
      if (!idle) {
        if (mode == TEXTED_EDIT && ++TEXTED.passes % HELP_EVERY == 0) texted_help_strip();
        tool_input_pump();
      }
      buttons = idle ? 0 : TEXTRT.mouse_buttons & 3;
      const text* typed = read_typed_char();
      character = typed->length > 0 ? (uint8_t)typed->chars[0] : 0;
      scan = TEXTRT.last_scan_code;
      if (idle && scan == 0) {
        character = 0;
        scan = SC_ESC;
      }
      modifier_state();
      modifiers = TEXTRT.modifiers;
      if (!(buttons & 1)) texted_mouse(0, 0, 0);
      if (buttons) break;
      if (scan != 0 && scan != SC_CTRL && scan != SC_ALT) break;
    }
    if (buttons & 1) {
      texted_mouse(TEXTRT.mouse_x, TEXTRT.mouse_y, 1);
      continue;
    }
    if (buttons) continue;
    texted_breaks_before_key();
    int32_t r = texted_key(character, scan, modifiers);
    texted_breaks_after_key();
    if (r == TEXTED_QUIT && !texted_breaks_quit_asked()) continue;
    if (r != TEXTED_GO_ON) {
      result = r;
      break;
    }
  }
  texted_leave(path, result != TEXTED_QUIT);
  return result;
}
