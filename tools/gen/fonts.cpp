// fonts.cpp -- writes data/font.fnt (proportional, rendered from DejaVu Sans)
// and data/font8.fnt (8 x 8 cells, rendered from DejaVu Sans Mono) in the
// engine's font layout.
#include "art2d.h"
#include <stb_easy_font.h>

struct FontOut {
  int width_mode, height, letter_spacing, blank;
  uint8_t width[256] = {0};
  uint16_t position[256] = {0};
  std::vector<std::vector<uint8_t>> rows;  // height rows of bits, one byte per bit
};

static void put16(std::vector<uint8_t>& f, int at, int v) { f[at] = (uint8_t)(v & 255); f[at + 1] = (uint8_t)((v >> 8) & 255); }

static int font_write(const char* path, const FontOut& font) {
  int bits = (int)font.rows[0].size();
  int row_bytes = (bits + 7) / 8;
  std::vector<uint8_t> f(2867 + font.height * row_bytes, 0);
  f[37] = (uint8_t)font.width_mode;
  f[38] = font.width_mode == 255 ? 2 : 1;
  for (int c = 0; c < 256; ++c) {
    f[39 + c] = font.width[c];
    put16(f, 295 + 2 * c, font.position[c]);
  }
  put16(f, 809, font.height);
  put16(f, 811, row_bytes);
  put16(f, 815, font.letter_spacing);
  put16(f, 817, font.blank);
  for (int r = 0; r < font.height; ++r)
    for (int b = 0; b < bits; ++b)
      if (font.rows[r][b]) f[2867 + r * row_bytes + b / 8] |= (uint8_t)(0x80 >> (b % 8));
  FILE* out = fopen(path, "wb");
  if (!out) return 0;
  int ok = fwrite(f.data(), 1, f.size(), out) == f.size();
  return fclose(out) == 0 && ok;
}

// Characters that have a glyph: printable ASCII and Latin-1.
static int printable(int c) { return (c > 32 && c < 127) || c >= 161; }

static int proportional(const char* path) {
  ArtFont tt;
  if (!art_font_open(&tt, "DejaVuSans.ttf", 14.0f)) return 0;
  FontOut font;
  font.width_mode = 0;
  font.letter_spacing = 2;
  font.height = tt.ascent - tt.descent;
  font.rows.assign(font.height, {});
  ArtGlyph space = art_glyph(&tt, ' ');
  font.blank = (int)(space.advance + 0.5f) + 1;
  int at = 0;
  for (int c = 0; c < 256; ++c) {
    if (!printable(c)) continue;
    ArtGlyph g = art_glyph(&tt, c);
    int w = g.w > 25 ? 25 : g.w;
    if (w < 1) w = 1;
    font.width[c] = (uint8_t)w;
    font.position[c] = (uint16_t)at;
    for (int r = 0; r < font.height; ++r) {
      std::vector<uint8_t>& row = font.rows[r];
      row.resize(at + w, 0);
      int gr = r - (tt.ascent + g.y0);
      if (gr < 0 || gr >= g.h) continue;
      for (int k = 0; k < w && k < g.w; ++k) row[at + k] = g.cover[gr * g.w + k] >= 100;
    }
    at += w;
  }
  for (auto& row : font.rows) row.resize(at, 0);
  return font_write(path, font);
}

// The 8 x 8 font draws the segment glyphs of stb_easy_font (Debian's
// libstb-dev): capitals fill rows 0-6; descenders fold into row 7.
static int fixed8(const char* path) {
  FontOut font;
  font.width_mode = 255;
  font.letter_spacing = 0;
  font.blank = 8;
  font.height = 8;
  font.rows.assign(8, std::vector<uint8_t>(256 * 8, 0));
  static char quads[64 * 1024];
  for (int c = 0; c < 256; ++c) {
    font.width[c] = 8;
    font.position[c] = (uint16_t)(8 * c);
    if (c <= 32 || c >= 127) continue;
    char one[2] = {(char)c, 0};
    int n = stb_easy_font_print(0, 0, one, 0, quads, sizeof quads);
    const float* v = (const float*)quads;
    for (int q = 0; q < n; ++q) {
      const float* p = v + 16 * q;  // four vertices of x, y, z, colour
      int x0 = (int)p[0], y0 = (int)p[1], x1 = (int)p[8], y1 = (int)p[9];
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          int row = y > 7 ? 7 : y, column = 1 + x;
          if (row >= 0 && column >= 0 && column < 8) font.rows[row][8 * c + column] = 1;
        }
    }
  }
  return font_write(path, font);
}

int main(int argc, char** argv) {
  const char* root = argc > 1 ? argv[1] : ".";
  int ok = proportional(art_path(root, "data/font.fnt").c_str());
  ok = fixed8(art_path(root, "data/font8.fnt").c_str()) && ok;
  if (!ok) fprintf(stderr, "gen_fonts: could not write the fonts\n");
  return ok ? 0 : 1;
}
