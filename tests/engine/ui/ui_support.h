// ui_support.h -- fixtures for the panel toolkit tests: fonts written by the
// test, the installation's generated fonts and panel picture, screen scans.
#pragma once
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/engine.h"
#include "text/text.h"
#include "ui/panel.h"

#include "test_texts.h"


inline std::string ui_scratch() {
  static std::string folder;
  if (folder.empty()) {
    char tmpl[] = "/tmp/zelko-ui-XXXXXX";
    folder = std::string(mkdtemp(tmpl)) + "/";
  }
  return folder;
}

// A font file: every glyph `height` rows; glyph c's row r has the bits of
// pattern(c, r) (bit k = column k) in a bitmap of 8 pixels per glyph.
struct FontSpec {
  int width_mode = 0, height = 3, blank = 4;
  int width[256] = {0};
  int a[256] = {0}, b[256] = {0};
};

inline std::vector<uint8_t> font_bytes(const FontSpec& f, uint32_t (*pattern)(int c, int r)) {
  int row_bytes = 256;  // 8 bits per glyph
  std::vector<uint8_t> out(2867 + f.height * row_bytes, 0);
  out[37] = (uint8_t)f.width_mode;
  auto put16 = [&](int at, int v) { out[at] = (uint8_t)v; out[at + 1] = (uint8_t)(v >> 8); };
  auto put32 = [&](int at, int v) { for (int k = 0; k < 4; ++k) out[at + k] = (uint8_t)(v >> (8 * k)); };
  for (int c = 0; c < 256; ++c) {
    out[39 + c] = (uint8_t)f.width[c];
    put16(295 + 2 * c, 8 * c);
    put32(819 + 4 * c, f.a[c]);
    put32(1843 + 4 * c, f.b[c]);
  }
  put16(809, f.height);
  put16(811, row_bytes);
  put16(817, f.blank);
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < f.height; ++r) {
      uint32_t bits = pattern(c, r);
      for (int k = 0; k < 8; ++k)
        if (bits & (1u << k)) out[2867 + r * row_bytes + c] |= (uint8_t)(0x80 >> k);
    }
  return out;
}

inline uint32_t full_pattern(int, int) { return 0xFF; }

inline std::string write_bytes(const std::string& name, const std::vector<uint8_t>& b) {
  std::string path = ui_scratch() + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(b.data(), 1, b.size(), f);
  fclose(f);
  return path;
}

// The installation's generated data.
inline void load_real_panels() {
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
}

inline uint8_t pixel(int x, int y) { return BLOCKS.panel_screen[y * 640 + x]; }

// Pixels of colour c inside the inclusive rectangle.
inline int count_colour(int x1, int y1, int x2, int y2, int c) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += pixel(x, y) == c;
  return n;
}

// Rows of the rectangle that hold colour c, as runs of consecutive rows.
inline int colour_bands(int x1, int y1, int x2, int y2, int c) {
  int bands = 0, in = 0;
  for (int y = y1; y <= y2; ++y) {
    int has = count_colour(x1, y, x2, y, c) > 0;
    if (has && !in) ++bands;
    in = has;
  }
  return bands;
}
