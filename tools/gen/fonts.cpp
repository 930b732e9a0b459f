// fonts.cpp -- writes data/font.fnt (proportional, rendered from DejaVu Sans)
// and data/font8.fnt (8 x 8 cells, rendered from DejaVu Sans Mono) in the
// engine's font layout.
#include "art2d.h"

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
// The engine's texts write the degree sign as character 248; every other
// code is its Latin-1 character.
static int codepoint(int c) { return c == 248 ? 0xB0 : c; }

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
    ArtGlyph g = art_glyph(&tt, codepoint(c));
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

// The 8 x 8 font: DejaVu Sans Mono stretched to fill the cell, one pixel
// per bit. Its advance becomes 8 pixels; capitals fill rows 0-6 above the
// baseline; descenders keep row 7.
static int fixed8(const char* path) {
  ArtFont tt;
  if (!art_font_open(&tt, "DejaVuSansMono.ttf", 9.0f)) return 0;
  FontOut font;
  font.width_mode = 255;
  font.letter_spacing = 0;
  font.blank = 8;
  font.height = 8;
  font.rows.assign(8, std::vector<uint8_t>(256 * 8, 0));
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&tt.info, 'M', &adv, &lsb);
  // Drawn at twice the size; a cell pixel is set when one of its four
  // half-size pixels is mostly covered, so strokes thinner than a pixel keep
  // one full pixel.
  const float sx = 2 * 7.6f / adv, sy = 2 * stbtt_ScaleForMappingEmToPixels(&tt.info, 9.8f);
  const int baseline = 6;  // the last row above the baseline
  for (int c = 0; c < 256; ++c) {
    font.width[c] = 8;
    font.position[c] = (uint16_t)(8 * c);
    if (!printable(c)) continue;
    int cp = codepoint(c), x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(&tt.info, cp, sx, sy, 0.6f, 0, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) continue;
    std::vector<unsigned char> cover(w * h);
    stbtt_MakeCodepointBitmapSubpixel(&tt.info, cover.data(), w, h, w, sx, sy, 0.6f, 0, cp);
    for (int r = 0; r < h; ++r)
      for (int k = 0; k < w; ++k) {
        if (cover[r * w + k] < 128) continue;
        int row = (2 * (baseline + 1) + y0 + r) >> 1, column = (x0 + k) >> 1;
        if (row > 7) row = 7;  // a long descender folds into the last row
        if (row >= 0 && column >= 0 && column <= 7) font.rows[row][8 * c + column] = 1;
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
