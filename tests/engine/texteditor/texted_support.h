// texted_support.h -- fixtures for the text editor tests: the editor loaded
// from a string, keys, the text back as a string, scratch files and the
// real fonts and panels.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/engine.h"
#include "text/text.h"
#include "tools/texteditor.h"
#include "ui/browser.h"
#include "ui/panel.h"

#include "test_texts.h"

inline std::string scratch_file(const std::string& content) {
  char tmpl[] = "/tmp/zelko-texted-XXXXXX";
  int fd = mkstemp(tmpl);
  if (write(fd, content.data(), content.size()) != (ssize_t)content.size()) abort();
  close(fd);
  return tmpl;
}

inline std::string read_all(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

// Text with "\n" for line ends, as the buffer holds it with CR.
inline std::string crs(std::string s) {
  for (char& c : s)
    if (c == '\n') c = 13;
  return s;
}

// The buffer as "\n"-separated lines, empty lines at the end left out.
inline std::string shown() {
  std::string s((const char*)TEXTED.buffer, TEXTED.length);
  for (char& c : s)
    if (c == 13) c = '\n';
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Headless panels and fonts of the built installation, the editor's
// position at the start, no scripted input.
inline void texted_setup() {
  engine_memory_init();
  ENGINE.headless = 1;
  ENGINE.window_active = 1;
  text_set(ENGINE.data_folder, ZELKO_ROOT "/data/");
  text* p = text_new();
  text_set(p, ZELKO_ROOT "/data/panels.pcx");
  panel_picture_load(p);
  text_release(p);
  tool_input_clear();
  tool_input_watch(0);
  typed_queue_clear();
  TEXTRT.mouse_buttons = 0;
  for (int i = 0; i < 4; ++i) SETTINGS.editor_state[i] = 0;
}

// The editor on a text as texted_edit opens it, cursor at (column, row).
inline void open_text(const std::string& s, int column = 0, int row = 0, int mode = TEXTED_EDIT) {
  TEXTED.top = 0;
  TEXTED.column = column;
  TEXTED.row = row;
  TEXTED.end_column = column;
  TEXTED.end_row = row;
  TEXTED.mode = mode;
  TEXTED.text_colour = mode == TEXTED_EDIT ? TEXTED_TEXT : TEXTED_VIEW_TEXT;
  TEXTED.comment_colour = mode == TEXTED_EDIT ? TEXTED_COMMENT : TEXTED_VIEW_TEXT;
  std::string b = crs(s);
  texted_load((const uint8_t*)b.data(), (int32_t)b.size(), mode);
  texted_undo_reset();
  texted_undo_save();
}

struct Key { int ch, scan, mods; };
enum { SHIFT = 3, CTRL = 4, ALT = 8 };
enum {
  SC_ESC = 1, SC_BACKSPACE = 14, SC_TAB = 15, SC_R = 19, SC_U = 22, SC_ENTER = 28, SC_A = 30,
  SC_D = 32, SC_H = 35, SC_X = 45, SC_C = 46, SC_V = 47, SC_F1 = 59, SC_F2 = 60, SC_F3 = 61,
  SC_F4 = 62, SC_HOME = 71, SC_UP = 72, SC_PGUP = 73, SC_LEFT = 75, SC_RIGHT = 77, SC_END = 79,
  SC_DOWN = 80, SC_PGDN = 81, SC_DELETE = 83,
};
inline Key ch(char c) { return {(uint8_t)c, 16, 0}; }   // a typed character (scan code unused)
inline Key sc(int scan, int mods = 0) { return {0, scan, mods}; }

// Keys one by one, each followed by the normal form as in the editor's loop;
// the last key's result.
inline int press(const std::vector<Key>& keys) {
  int r = TEXTED_GO_ON;
  for (const Key& k : keys) {
    r = texted_key(k.ch, k.scan, k.mods);
    texted_normalise();
  }
  return r;
}

inline uint8_t pixel(int x, int y) { return BLOCKS.panel_screen[y * 640 + x]; }
inline int count_colour(int x1, int y1, int x2, int y2, int c) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += pixel(x, y) == c;
  return n;
}
