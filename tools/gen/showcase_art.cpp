// showcase_art.cpp -- generates the 2D pictures of the showcase game
// "Crystal Run" (projects/showcase/pictures/): the title and end screens
// (frames with their own smooth palettes), the loading and ready pictures
// of the built game, the score digits (a counter), the HUD icons (sprites,
// the crystal with four sparkle frames), the tree of the flats and the HUD
// band (a filled background), and the dusk sky of the 3D background.
//
// Usage: gen_showcase_art ROOT
#include <math.h>
#include <sys/stat.h>

#include "art2d.h"
#include "render/pcx.h"

static std::string dir;
static int failures;

struct Pic {
  int w, h;
  std::vector<uint8_t> p;
  Pic(int w_, int h_, int fill = 0) : w(w_), h(h_), p((size_t)(w_ * h_), (uint8_t)fill) {}
  void set(int x, int y, int c) { if (x >= 0 && y >= 0 && x < w && y < h) p[(size_t)(y * w + x)] = (uint8_t)c; }
  int at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? p[(size_t)(y * w + x)] : 0; }
};

static void save(const std::string& rel, const Pic& pic, const uint8_t* rgb) {
  if (!pcx_write((dir + rel).c_str(), pic.p.data(), pic.w, pic.h, rgb)) {
    fprintf(stderr, "gen_showcase_art: cannot write %s\n", rel.c_str());
    failures++;
  }
}

// ---- the screens' own palette -------------------------------------------------
// 0 black; 1-95 the sky from deep blue (1) to warm orange at the horizon
// (95); 96-143 hills from near black to green; 144-191 crystal cyan, dark
// to bright; 192-223 gold; 224-239 greys; 255 white.
enum { SKY = 1, SKY_N = 95, HILL = 96, HILL_N = 48, GEM = 144, GEM_N = 48, GOLD = 192, GOLD_N = 32, GREY = 224, WHITE = 255 };

static void screen_palette(uint8_t* rgb) {
  memset(rgb, 0, 768);
  auto set = [&](int i, double r, double g, double b) {
    rgb[3 * i] = (uint8_t)lround(r); rgb[3 * i + 1] = (uint8_t)lround(g); rgb[3 * i + 2] = (uint8_t)lround(b);
  };
  auto ramp = [&](int first, int n, const double a[3], const double b[3]) {
    for (int k = 0; k < n; k++) {
      double t = n > 1 ? (double)k / (n - 1) : 0;
      set(first + k, a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t);
    }
  };
  const double sky0[3] = {14, 22, 70}, sky1[3] = {250, 160, 90};
  const double hill0[3] = {8, 20, 16}, hill1[3] = {70, 150, 70};
  const double gem0[3] = {10, 70, 90}, gem1[3] = {200, 255, 250};
  const double gold0[3] = {120, 70, 10}, gold1[3] = {255, 230, 120};
  const double grey0[3] = {30, 30, 40}, grey1[3] = {200, 200, 210};
  ramp(SKY, SKY_N, sky0, sky1);
  ramp(HILL, HILL_N, hill0, hill1);
  ramp(GEM, GEM_N, gem0, gem1);
  ramp(GOLD, GOLD_N, gold0, gold1);
  ramp(GREY, 16, grey0, grey1);
  set(WHITE, 255, 255, 255);
}

// A crystal drawn as a shaded diamond of half width w and half height h.
static void diamond(Pic* pic, int cx, int cy, int w, int h) {
  for (int y = -h; y <= h; y++)
    for (int x = -w; x <= w; x++) {
      double d = fabs((double)x) / w + fabs((double)y) / h;
      if (d > 1) continue;
      double light = 0.35 + 0.65 * (x < 0 ? 1.0 : 0.55) * (y < 0 ? 1.0 : 0.7) * (1 - 0.5 * d);
      pic->set(cx + x, cy + y, GEM + (int)(light * (GEM_N - 1)));
    }
}

// Text with a dark drop shadow, centred on cx.
static void caption(Pic* pic, const ArtFont* f, int cx, int y, const char* s, int colour) {
  int x = cx - art_text_width(f, s) / 2;
  art_text(f, pic->p.data(), pic->w, pic->h, x + 3, y + 3, s, GREY, 110);
  art_text(f, pic->p.data(), pic->w, pic->h, x, y, s, (uint8_t)colour, 110);
}

// Gold text: the colour follows the height inside the letters.
static void gold_title(Pic* pic, const ArtFont* f, int cx, int y, const char* s) {
  Pic mask(pic->w, pic->h);
  int x = cx - art_text_width(f, s) / 2;
  art_text(f, mask.p.data(), mask.w, mask.h, x, y, s, 1, 100);
  int top = y - f->ascent, span = f->ascent;
  for (int py = 0; py < pic->h; py++)
    for (int px = 0; px < pic->w; px++) {
      if (mask.at(px, py)) {
        int k = GOLD + (GOLD_N - 1) - (py - top) * (GOLD_N - 1) / (span > 0 ? span : 1);
        pic->set(px, py, k < GOLD ? GOLD : k > GOLD + GOLD_N - 1 ? GOLD + GOLD_N - 1 : k);
      } else if (mask.at(px - 3, py - 3) || mask.at(px - 2, py - 2)) {
        pic->set(px, py, GREY);
      }
    }
}

// The landscape behind the title and end texts: sky, two rows of hills and
// a few crystals on them.
static Pic landscape(void) {
  Pic pic(640, 480);
  for (int y = 0; y < 480; y++) {
    int k = SKY + (y < 330 ? y * (SKY_N - 1) / 330 : SKY_N - 1);
    for (int x = 0; x < 640; x++) pic.set(x, y, k);
  }
  for (int x = 0; x < 640; x++) {
    int far = 300 + (int)(22 * sin(x * 0.013) + 12 * sin(x * 0.041 + 1.3));
    int near = 360 + (int)(30 * sin(x * 0.009 + 2.0) + 10 * sin(x * 0.033));
    for (int y = far; y < 480; y++) pic.set(x, y, HILL + 8 + (y - far) / 12);
    for (int y = near; y < 480; y++) pic.set(x, y, HILL + 20 + (y - near) * (HILL_N - 21) / 130);
  }
  const int gems[5][3] = {{90, 372, 14}, {180, 392, 10}, {470, 382, 12}, {560, 366, 16}, {320, 420, 9}};
  for (auto& g : gems) diamond(&pic, g[0], g[1], g[2], g[2] * 2);
  for (int k = 0; k < 60; k++) {  // stars in the upper sky
    int x = (k * 211 + 37) % 640, y = (k * 97 + 11) % 150;
    pic.set(x, y, WHITE);
  }
  return pic;
}

static void screens(const ArtFont& huge, const ArtFont& big, const ArtFont& small) {
  uint8_t rgb[768];
  screen_palette(rgb);
  Pic title = landscape();
  gold_title(&title, &huge, 320, 130, "CRYSTAL RUN");
  caption(&title, &small, 320, 180, "Collect the crystals, dodge the mines, beat the ghost.", WHITE);
  caption(&title, &small, 320, 460, "Press Enter, Space or a joystick button to start", WHITE);
  save("pictures/title.pcx", title, rgb);
  Pic end = landscape();
  gold_title(&end, &huge, 320, 120, "WELL DONE!");
  caption(&end, &big, 320, 200, "Your score", WHITE);
  caption(&end, &small, 320, 460, "Press Enter, Space or a joystick button", WHITE);
  save("pictures/end.pcx", end, rgb);
  const char* names[3] = {"Level 1: The Meadow", "Level 2: The Dunes", "Level 3: Night Peaks"};
  for (int k = 0; k < 3; k++) {
    Pic load = landscape();
    gold_title(&load, &big, 320, 200, names[k]);
    caption(&load, &small, 320, 250, "Loading ...", WHITE);
    save("pictures/load" + std::to_string(k + 1) + ".pcx", load, rgb);
  }
  Pic ready = landscape();
  gold_title(&ready, &big, 320, 220, "Ready?");
  caption(&ready, &small, 320, 260, "Press any key", WHITE);
  save("pictures/ready.pcx", ready, rgb);
}

// ---- pictures on the global palette -------------------------------------------
// The score digits: 0-9, plus, minus and separator, gold with a dark rim,
// each after an index-255 marker in the first row.
static void digits(const ArtFont& mono) {
  uint8_t rgb[768];
  art_palette(rgb);
  const char* glyphs = "0123456789+-:";
  const int gw = 17, gh = 28;
  Pic pic(13 * (gw + 1), gh);
  for (int k = 0; k < 13; k++) {
    int left = k * (gw + 1);
    pic.set(left, 0, 255);
    Pic cell(gw, gh);
    char s[2] = {glyphs[k], 0};
    art_text(&mono, cell.p.data(), gw, gh, (gw - art_text_width(&mono, s)) / 2, 23, s, 1, 100);
    for (int y = 1; y < gh; y++)
      for (int x = 0; x < gw; x++) {
        if (cell.at(x, y)) {
          pic.set(left + 1 + x, y, y < 12 ? art_cube(255, 230, 110) : art_cube(240, 170, 40));
          continue;
        }
        for (int d = 0; d < 8; d++) {
          static const int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1}, dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
          if (cell.at(x + dx[d], y + dy[d])) { pic.set(left + 1 + x, y, C_DARK); break; }
        }
      }
  }
  save("pictures/digits.pcx", pic, rgb);
}

// HUD icons (24 x 24) and the four sparkle frames of the crystal icon.
static void icons(void) {
  uint8_t rgb[768];
  art_palette(rgb);
  for (int f = 0; f < 4; f++) {
    Pic pic(24, 24);
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 24; x++) {
        double d = fabs(x - 11.5) / 8 + fabs(y - 11.5) / 11;
        if (d <= 1) pic.set(x, y, x < 12 ? art_cube(120, 255, 240) : art_cube(40, 170, 170));
      }
    // A sparkle wanders round the crystal's edge.
    static const int sx[4] = {8, 15, 13, 7}, sy[4] = {5, 9, 17, 13};
    for (int k = -2; k <= 2; k++) { pic.set(sx[f] + k, sy[f], C_WHITE); pic.set(sx[f], sy[f] + k, C_WHITE); }
    const char* name[4] = {"pictures/gem.pcx", "pictures/gem.002", "pictures/gem.003", "pictures/gem.004"};
    save(name[f], pic, rgb);
  }
  Pic clock(24, 24);
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 24; x++) {
      double r = sqrt((x - 11.5) * (x - 11.5) + (y - 11.5) * (y - 11.5));
      if (r <= 11) clock.set(x, y, r > 9 ? art_cube(230, 230, 240) : art_cube(40, 60, 110));
    }
  for (int k = 0; k < 7; k++) { clock.set(12, 12 - k, C_WHITE); clock.set(12 + k * 2 / 3, 12, C_WHITE); }
  save("pictures/clock.pcx", clock, rgb);
  Pic flag(24, 24);
  for (int y = 2; y < 23; y++) flag.set(4, y, art_cube(200, 200, 200)), flag.set(5, y, art_cube(200, 200, 200));
  for (int y = 3; y < 13; y++)
    for (int x = 6; x < 21; x++) flag.set(x, y, ((x / 3) + (y / 3)) & 1 ? C_WHITE : C_DARK);
  save("pictures/flag.pcx", flag, rgb);
}

// The tree of the flats: 64 x 64 on black (black is see-through).
static void tree(void) {
  uint8_t rgb[768];
  art_palette(rgb);
  Pic pic(64, 64);
  for (int y = 46; y < 64; y++)
    for (int x = 29; x < 35; x++) pic.set(x, y, art_cube(110, 70, 30));
  for (int layer = 0; layer < 3; layer++) {
    int top = 2 + layer * 13, bottom = top + 22;
    for (int y = top; y < bottom; y++) {
      int half = (y - top) * (12 + layer * 5) / (bottom - top);
      for (int x = 32 - half; x <= 32 + half; x++)
        pic.set(x, y, x < 32 ? art_cube(60, 150, 60) : art_cube(30, 100, 40));
    }
  }
  save("pictures/tree.pcx", pic, rgb);
}

// The HUD band: a filled background entry (width, height, fill colour).
static void band(void) {
  uint8_t entry[64] = {'d', '3', 'g', '.'};
  const int words[3] = {640, 40, C_TITLE};
  for (int k = 0; k < 3; ++k)
    for (int b = 0; b < 4; ++b) entry[4 + 4 * k + b] = (uint8_t)(words[k] >> (8 * b));
  FILE* f = fopen((dir + "pictures/band.g3d").c_str(), "wb");
  if (!f || fwrite(entry, 1, 64, f) != 64) { fprintf(stderr, "gen_showcase_art: cannot write band.g3d\n"); failures++; }
  if (f) fclose(f);
}

// The 3D background of the night level: a dusk sky over dark peaks, 24-bit
// .bmp, 256 x 128, whose columns wrap round the view.
static void dusk(void) {
  const int w = 256, h = 128, row = w * 3;
  std::string s = "BM";
  auto p32 = [&](uint32_t v) { for (int k = 0; k < 4; k++) s.push_back((char)(v >> (8 * k))); };
  auto p16 = [&](uint32_t v) { s.push_back((char)v); s.push_back((char)(v >> 8)); };
  p32(54 + row * h); p32(0); p32(54); p32(40); p32(w); p32(h); p16(1); p16(24);
  p32(0); p32(row * h); p32(2835); p32(2835); p32(0); p32(0);
  for (int y = h - 1; y >= 0; y--)
    for (int x = 0; x < w; x++) {
      double a = 6.2831853 * x / w;
      int ridge = 70 + (int)(8 * sin(3 * a) + 5 * sin(7 * a + 1) + 3 * sin(13 * a));
      double r, g, b;
      if (y < ridge) {
        double t = (double)y / ridge;
        r = 10 + 90 * t * t; g = 14 + 40 * t * t; b = 40 + 50 * t;
      } else {
        r = 12; g = 16; b = 24;
      }
      s.push_back((char)lround(b)); s.push_back((char)lround(g)); s.push_back((char)lround(r));
    }
  FILE* f = fopen((dir + "pictures/dusk.bmp").c_str(), "wb");
  if (!f || fwrite(s.data(), 1, s.size(), f) != s.size()) { fprintf(stderr, "gen_showcase_art: cannot write dusk.bmp\n"); failures++; }
  if (f) fclose(f);
}

int main(int argc, char** argv) {
  if (argc < 2) { fprintf(stderr, "usage: gen_showcase_art ROOT\n"); return 2; }
  dir = std::string(argv[1]) + "/projects/showcase/";
  mkdir((std::string(argv[1]) + "/projects").c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "pictures").c_str(), 0755);
  ArtFont huge, big, small, mono;
  if (!art_font_open(&huge, "DejaVuSans-Bold.ttf", 72.0f) || !art_font_open(&big, "DejaVuSans-Bold.ttf", 36.0f) ||
      !art_font_open(&small, "DejaVuSans-Bold.ttf", 20.0f) || !art_font_open(&mono, "DejaVuSansMono-Bold.ttf", 28.0f))
    return 1;
  screens(huge, big, small);
  digits(mono);
  icons();
  tree();
  band();
  dusk();
  return failures ? 1 : 0;
}
