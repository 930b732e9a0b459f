// uitools_support.h -- fixtures for the browser, info panel and collision
// map editor tests: texts, scratch folders, element records, the real
// panels and fonts, screen scans and scripted input.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/engine.h"
#include "project/project.h"
#include "text/files.h"
#include "text/text.h"
#include "ui/browser.h"
#include "ui/panel.h"

#include "test_texts.h"


// A new empty folder ('/'-terminated).
inline std::string scratch_folder() {
  char tmpl[] = "/tmp/zelko-uitools-XXXXXX";
  return std::string(mkdtemp(tmpl)) + "/";
}

inline void write_file(const std::string& path, const std::string& content) {
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
}

inline bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Real panels, fonts and palette from the built installation; headless and
// with the scripted input emptied.
inline void tools_setup() {
  engine_memory_init();
  ENGINE.headless = 1;
  ENGINE.window_active = 1;
  text_set(ENGINE.data_folder, ZELKO_ROOT "/data/");
  text* p = text_new();
  text_set(p, ZELKO_ROOT "/data/panels.pcx");
  panel_picture_load(p);
  text_set(p, ZELKO_ROOT "/data/font.fnt");
  panel_font_load(p);
  text_release(p);
  static std::string data;
  if (data.empty()) data = scratch_folder();
  text_set(ENGINE.data_folder, data.c_str());   // crashed.txt goes here
  tool_input_clear();
  typed_queue_clear();
  TEXTRT.mouse_buttons = 0;
}

// Element records: 50 fields of "0" with the given ones replaced.
struct Field { int n; std::string value; };
inline void set_elements(const std::vector<std::vector<Field>>& elements) {
  for (size_t i = 0; i < elements.size(); ++i) {
    std::vector<std::string> f(RECORD_FIELDS, "0");
    for (const Field& x : elements[i]) f[x.n - 1] = x.value;
    std::string r;
    for (int k = 0; k < RECORD_FIELDS; ++k) r += (k ? "|" : "") + f[k];
    text_copy(ELEMENT_RECORDS[i], T(r));
  }
  PROJECT.last = (int32_t)elements.size() - 1;
}

inline std::string field(int element, int n) { return S(record_field(element, n)); }

inline uint8_t pixel(int x, int y) { return BLOCKS.panel_screen[y * 640 + x]; }

inline int count_colour(int x1, int y1, int x2, int y2, int c) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += pixel(x, y) == c;
  return n;
}

// Scripted input: a press (held for one pump) then the release, or a key.
enum { LEFT = 1, RIGHT = 2 };
inline void click(int x, int y, int buttons = LEFT) {
  tool_input_push(x, y, buttons, 0, 0);
  tool_input_push(x, y, 0, 0, 0);
}
inline void key(int character, int scan, int x = 0, int y = 0) { tool_input_push(x, y, 0, character, scan); }
inline void hover(int x, int y) { tool_input_push(x, y, 0, 0, 0); }
enum { SC_ESC = 1, SC_BACKSPACE = 14, SC_PGUP = 73, SC_PGDN = 81, SC_DELETE = 83, SC_SPACE = 57 };

// Screens seen at scripted entries: snapshot(i) is the panel screen when
// entry i took effect (what the tool had drawn before it).
inline std::vector<std::vector<uint8_t>>& snapshots() {
  static std::vector<std::vector<uint8_t>> s;
  return s;
}
inline void snapshot_watch(int32_t entry) {
  auto& s = snapshots();
  if ((int)s.size() <= entry) s.resize(entry + 1);
  s[entry].assign(BLOCKS.panel_screen, BLOCKS.panel_screen + 640 * 480);
}
inline void snapshots_start() {
  tool_input_clear();
  snapshots().clear();
  tool_input_watch(snapshot_watch);
}
inline int snap_count(int entry, int x1, int y1, int x2, int y2, int c) {
  const std::vector<uint8_t>& s = snapshots().at(entry);
  if (s.size() != 640 * 480) return -1;
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += s[y * 640 + x] == c;
  return n;
}
