// pictures.cpp -- writes the default pictures of the 2D kinds and the
// stand-alone play screens: counters/default_.pcx, sprites/default_.pcx,
// frames/default_.pcx, images/default_.pcx, data/error.pcx,
// bckgrnds/default_.g3d, data/wait_.pcx, images/wait_.pcx,
// images/anykey_.pcx and data/end_.pcx, all on the global palette.
#include <math.h>

#include "art2d.h"
#include "render/pcx.h"

// Paints the default pictures in memory as 8-bit palette indices and writes them below the root
// folder named by the first argument, or the current folder without one. Each builder returns a
// finished Picture, which save hands to pcx_write together with the shared RGB table. That table
// has to be filled by art_palette before the first save. The .g3d background takes a separate
// path, since it is a short record with no pixels. A failed write is remembered while the
// remaining files are still attempted.
static uint8_t RGB[768];

// Pixels are stored row by row, one byte each, at y * w + x. Writes through set that fall outside
// the picture are dropped, so shapes may overlap the edges.
struct Picture {
  int w, h;
  std::vector<uint8_t> p;
  Picture(int w_, int h_, int fill = 0) : w(w_), h(h_), p(w_ * h_, (uint8_t)fill) {}
  void set(int x, int y, int c) { if (x >= 0 && y >= 0 && x < w && y < h) p[y * w + x] = (uint8_t)c; }
};

static int save(const char* root, const char* name, const Picture& pic) {
  if (pcx_write(art_path(root, name).c_str(), pic.p.data(), pic.w, pic.h, RGB)) return 1;
  fprintf(stderr, "gen_pictures: could not write %s\n", name);
  return 0;
}

// Cube colour nearest to r, g, b (0-255 each).
static int cube(int r, int g, int b) { return art_cube(r, g, b); }

// Digits 0-9, plus, minus and separator, each after an index-255 marker in row 0.
static Picture counter_picture(const ArtFont* bold) {
  const char* glyphs[13] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-", "."};
  const int gh = 24;
  int widths[13], total = 0;
  for (int k = 0; k < 13; ++k) {
    // Twelve glyphs of 15 columns and a separator of 8, each with its marker column, give 12 * 16
    // + 9 = 201 columns.
    widths[k] = k == 12 ? 8 : 15;
    total += 1 + widths[k];
  }
  Picture pic(total, gh);
  int x = 0;
  for (int k = 0; k < 13; ++k) {
    pic.set(x, 0, 255);
    int left = x + 1, w = widths[k];
    // The rim test reads this separate cell, so rim pixels already placed in pic can't grow a
    // further rim.
    Picture cell(w, gh);
    int tw = art_text_width(bold, glyphs[k]);
    art_text(bold, cell.p.data(), w, gh, (w - tw) / 2, 20, glyphs[k], C_COUNTER, 110);
    // A dark rim keeps the digits readable over any scene.
    for (int y = 1; y < gh; ++y)
      for (int c = 0; c < w; ++c) {
        int v = cell.p[y * w + c];
        if (v) { pic.set(left + c, y, v); continue; }
        // The break below leaves only the dx loop; this condition then sees the pixel just set and
        // ends the dy loop too.
        for (int dy = -1; dy <= 1 && !pic.p[y * total + left + c]; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int yy = y + dy, xx = c + dx;
            // The bounds stop a neighbour from wrapping into another row, and only full C_COUNTER
            // pixels attract a rim.
            if (yy >= 1 && yy < gh && xx >= 0 && xx < w && cell.p[yy * w + xx] == C_COUNTER) {
              pic.set(left + c, y, C_DARK);
              break;
            }
          }
      }
    x += 1 + w;
  }
  return pic;
}

static Picture ball(void) {
  Picture pic(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Centre 15.5 lies between pixels 15 and 16, which keeps the disc symmetric in 32 columns.
      double dx = x - 15.5, dy = y - 15.5, r = sqrt(dx * dx + dy * dy);
      if (r > 15.5) continue;
      // Brightness falls linearly from the highlight at (10, 10): pixel (19, 22) is 15 away,
      // giving 0.5 and the colour 127, 75, 20.
      double light = 1.0 - sqrt((x - 10.0) * (x - 10.0) + (y - 10.0) * (y - 10.0)) / 30.0;
      if (light < 0.25) light = 0.25;
      pic.set(x, y, r > 14.5 ? C_DARK : cube((int)(255 * light), (int)(150 * light), (int)(40 * light)));
    }
  return pic;
}

static Picture error_picture(void) {
  Picture pic(64, 64, C_RED);
  for (int i = 0; i < 64; ++i) {
    for (int t = -2; t <= 2; ++t) { pic.set(i + t, i, C_WHITE); pic.set(63 - i + t, i, C_WHITE); }
    pic.set(i, 0, C_WHITE); pic.set(i, 63, C_WHITE); pic.set(0, i, C_WHITE); pic.set(63, i, C_WHITE);
  }
  return pic;
}

static Picture checker(void) {
  Picture pic(64, 64);
  // The parity of the two block numbers picks the colour: (8, 0) gives 1, white; (8, 8) gives 0,
  // grey.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) pic.set(x, y, ((x / 8) ^ (y / 8)) & 1 ? C_WHITE : C_MID_GREY);
  return pic;
}

// A full-screen picture: vertical gradient between two cube colours and an
// optional centred caption.
static Picture screen(const ArtFont* font, int top, int bottom, const char* caption) {
  Picture pic(640, 480);
  for (int y = 0; y < 480; ++y) {
    // Runs from 0 to 4 and reaches 3 at y = 288, so top fills 288 rows and bottom the other 192.
    int a = (y * 5) / 480;
    int c = a < 3 ? top : bottom;
    for (int x = 0; x < 640; ++x) pic.set(x, y, c);
  }
  for (int x = 0; x < 640; ++x) { pic.set(x, 0, C_TITLE); pic.set(x, 479, C_TITLE); }
  for (int y = 0; y < 480; ++y) { pic.set(0, y, C_TITLE); pic.set(639, y, C_TITLE); }
  if (caption) {
    int tw = art_text_width(font, caption);
    art_text(font, pic.p.data(), 640, 480, (640 - tw) / 2, 250, caption, C_WHITE, 110);
  }
  return pic;
}

static int g3d_write(const char* root, const char* name, int width, int height, int colour) {
  uint8_t entry[64] = {'d', '3', 'g', '.'};
  const int words[3] = {width, height, colour};
  // Stores each word low byte first from offset 4; 640 becomes 128, 2, 0, 0. Bytes 16 to 63 stay
  // zero.
  for (int k = 0; k < 3; ++k)
    for (int b = 0; b < 4; ++b) entry[4 + 4 * k + b] = (uint8_t)(words[k] >> (8 * b));
  FILE* f = fopen(art_path(root, name).c_str(), "wb");
  if (!f) return 0;
  int ok = fwrite(entry, 1, 64, f) == 64;
  // Closing comes first so that the file is closed even after a short write.
  return fclose(f) == 0 && ok;
}

int main(int argc, char** argv) {
  const char* root = argc > 1 ? argv[1] : ".";
  ArtFont bold, big;
  if (!art_font_open(&bold, "DejaVuSans-Bold.ttf", 26.0f) || !art_font_open(&big, "DejaVuSans-Bold.ttf", 36.0f))
    return 1;
  art_palette(RGB);
  int ok = save(root, "counters/default_.pcx", counter_picture(&bold));
  // The call stands before ok, otherwise an earlier failure would skip this picture.
  ok = save(root, "sprites/default_.pcx", ball()) && ok;
  ok = save(root, "data/error.pcx", error_picture()) && ok;
  ok = save(root, "images/default_.pcx", checker()) && ok;
  ok = save(root, "frames/default_.pcx", screen(&big, cube(51, 102, 204), cube(51, 153, 51), 0)) && ok;
  ok = save(root, "data/wait_.pcx", screen(&big, C_TITLE, C_TITLE, "Loading ...")) && ok;
  ok = save(root, "images/wait_.pcx", screen(&big, C_TITLE, C_TITLE, "Loading ...")) && ok;
  ok = save(root, "images/anykey_.pcx", screen(&big, C_TITLE, C_TITLE, "Press any key")) && ok;
  ok = save(root, "data/end_.pcx", screen(&big, C_TITLE, C_TITLE, "The End")) && ok;
  ok = g3d_write(root, "bckgrnds/default_.g3d", 640, 480, C_SKY) && ok;
  return ok ? 0 : 1;
}
