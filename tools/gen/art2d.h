// art2d.h -- shared pieces of the 2D data generators: the engine's global
// palette, its named entries, and text rendered from a system TrueType font
// (DejaVu of Debian's fonts-dejavu-core) into 1-bit or palette pixels.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

// The global palette (the palette of panels.pcx) is the colour cube that the
// tools' RGB conversion assumes: index 36 r + 6 b + g + 2 for the red level
// r = 0..6 (R = 255 r / 6) and the blue and green levels b, g = 0..5 (51 per
// level), with 0 black, 1 near black, 2 dark grey, 254 near white and 255 white. The
// toolkit's own colours each replace one cube entry whose level colour lies
// within one level of theirs, so a converted RGB colour always shows within
// one palette step of itself.
static inline int art_cube(int r, int g, int b) { return 36 * ((r * 1792) >> 16) + 6 * ((b * 1536) >> 16) + ((g * 1536) >> 16) + 2; }

// Named entries of the global palette.
enum {
  C_BLACK = 0, C_DARK = 1,
  C_INPUT_TEXT = 14,
  C_OUTLINE = 44,           // raised control outline, button labels
  C_MESSAGE = 38,           // message and prompt text
  C_GREEN = 48,
  C_TITLE = 51,             // title band, outer panel edge, file browser
  C_STATUS = 52,            // dark blue status fills
  C_BLUE = 64,
  C_GRASS = 83,
  C_PANEL_SHADOW = 124,
  C_MID_GREY = 125,
  C_SHADOW = 130,
  C_SKY = 143,
  C_PANEL = 174,            // panel background
  C_RED = 189,
  C_CONTENT = 210,          // background of redrawn control contents
  C_FILL0 = 216,            // raised control fill
  C_HIGHLIGHT = 217,
  C_ORANGE = 221,
  C_COUNTER = 228,          // counter digits
  C_YELLOW = 235,
  C_TITLE_TEXT = 240,
  C_FILL1 = 247,            // sunken control fill
  C_FIELD = 252,            // input field
  C_PANEL_LIGHT = 253,
  C_WHITE = 255,
};

static inline void art_palette(uint8_t* rgb) {
  memset(rgb, 0, 768);
  auto set = [&](int i, int r, int g, int b) { rgb[3 * i] = (uint8_t)r; rgb[3 * i + 1] = (uint8_t)g; rgb[3 * i + 2] = (uint8_t)b; };
  for (int r = 0; r < 7; ++r)
    for (int b = 0; b < 6; ++b)
      for (int g = 0; g < 6; ++g) set(36 * r + 6 * b + g + 2, (255 * r + 3) / 6, 51 * g, 51 * b);
  set(C_DARK, 20, 20, 28);
  set(2, 40, 40, 40);        // the unsupported pairs of the collision map editor
  set(254, 240, 240, 236);
  set(C_WHITE, 255, 255, 255);
  set(C_INPUT_TEXT, 0, 0, 72);
  set(C_OUTLINE, 18, 18, 26);
  set(C_MESSAGE, 14, 14, 22);
  set(C_GREEN, 40, 180, 60);
  set(C_TITLE, 36, 56, 112);
  set(C_STATUS, 48, 64, 112);
  set(C_BLUE, 40, 80, 220);
  set(C_GRASS, 70, 130, 50);
  set(C_PANEL_SHADOW, 112, 116, 130);
  set(C_MID_GREY, 128, 128, 128);
  set(C_SHADOW, 124, 128, 140);
  set(C_SKY, 110, 160, 230);
  set(C_PANEL, 184, 188, 198);
  set(C_RED, 220, 40, 40);
  set(C_CONTENT, 228, 228, 220);
  set(C_FILL0, 210, 214, 222);
  set(C_HIGHLIGHT, 250, 250, 252);
  set(C_ORANGE, 255, 150, 20);
  set(C_COUNTER, 255, 210, 60);
  set(C_YELLOW, 255, 244, 120);
  set(C_TITLE_TEXT, 255, 226, 140);
  set(C_FILL1, 242, 242, 236);
  set(C_FIELD, 255, 255, 248);
  set(C_PANEL_LIGHT, 236, 238, 244);
}

// A TrueType font read from the system's font folder.
struct ArtFont {
  std::vector<unsigned char> data;
  stbtt_fontinfo info;
  float scale;
  int ascent, descent;  // pixels
};

static inline int art_font_open(ArtFont* f, const char* file, float pixel_height) {
  const char* folders[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/"};
  for (const char* folder : folders) {
    std::string path = std::string(folder) + file;
    FILE* in = fopen(path.c_str(), "rb");
    if (!in) continue;
    fseek(in, 0, SEEK_END);
    long n = ftell(in);
    fseek(in, 0, SEEK_SET);
    f->data.resize(n);
    size_t got = fread(f->data.data(), 1, n, in);
    fclose(in);
    if ((long)got != n || !stbtt_InitFont(&f->info, f->data.data(), 0)) return 0;
    f->scale = stbtt_ScaleForPixelHeight(&f->info, pixel_height);
    int a, d, g;
    stbtt_GetFontVMetrics(&f->info, &a, &d, &g);
    f->ascent = (int)(a * f->scale + 0.5f);
    f->descent = (int)(d * f->scale - 0.5f);
    return 1;
  }
  fprintf(stderr, "gen: font %s not found (install fonts-dejavu-core)\n", file);
  return 0;
}

// One glyph as coverage 0-255: w x h pixels, x0/y0 its offset from the pen
// position on the baseline; advance in pixels.
struct ArtGlyph {
  int w = 0, h = 0, x0 = 0, y0 = 0;
  float advance = 0;
  std::vector<unsigned char> cover;
};

static inline ArtGlyph art_glyph(const ArtFont* f, int codepoint) {
  ArtGlyph g;
  int adv, lsb;
  stbtt_GetCodepointHMetrics(&f->info, codepoint, &adv, &lsb);
  g.advance = adv * f->scale;
  int x1, y1;
  stbtt_GetCodepointBitmapBox(&f->info, codepoint, f->scale, f->scale, &g.x0, &g.y0, &x1, &y1);
  g.w = x1 - g.x0;
  g.h = y1 - g.y0;
  if (g.w > 0 && g.h > 0) {
    g.cover.resize(g.w * g.h);
    stbtt_MakeCodepointBitmap(&f->info, g.cover.data(), g.w, g.h, g.w, f->scale, f->scale, codepoint);
  } else {
    g.w = g.h = 0;
  }
  return g;
}

// Draws a text into 8-bit pixels (stride w) with its baseline at y, pixels
// whose coverage reaches threshold set to colour; returns the end x.
static inline int art_text(const ArtFont* f, uint8_t* pixels, int w, int h, int x, int y, const char* s,
                           uint8_t colour, int threshold = 110) {
  float pen = (float)x;
  for (; *s; ++s) {
    ArtGlyph g = art_glyph(f, (unsigned char)*s);
    int gx = (int)(pen + 0.5f) + g.x0;
    for (int r = 0; r < g.h; ++r)
      for (int c = 0; c < g.w; ++c) {
        int px = gx + c, py = y + g.y0 + r;
        if (px >= 0 && py >= 0 && px < w && py < h && g.cover[r * g.w + c] >= threshold) pixels[py * w + px] = colour;
      }
    pen += g.advance;
  }
  return (int)(pen + 0.5f);
}

static inline int art_text_width(const ArtFont* f, const char* s) {
  float pen = 0;
  for (; *s; ++s) pen += art_glyph(f, (unsigned char)*s).advance;
  return (int)(pen + 0.5f);
}

// The output path root + "/" + name.
static inline std::string art_path(const char* root, const char* name) { return std::string(root) + "/" + name; }
