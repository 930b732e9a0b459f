// panels.cpp -- writes data/panels.pcx (and the stand-alone copy's
// data/panels2.pcx): the toolkit's 4 x 4 tiles, colour pixels, title
// picture, title-bar boxes and mouse pointer, on the global palette.
#include "art2d.h"
#include "render/pcx.h"

enum { W = 128, H = 56 };
static uint8_t pic[W * H];

static void px(int x, int y, int c) {
  if (x >= 0 && y >= 0 && x < W && y < H) pic[y * W + x] = (uint8_t)c;
}

// A set of nine tiles at x = base + 4k from four edge colour lists (outer
// to inner) and the fill; corners join the edges they meet.
struct Edges { int top[4], left[4], bottom[4], right[4]; int fill; };

// The colour at (x, y) of an imagined 12 x 12 control: the nearest side's
// ring colour, ties going to top, left, bottom, right in that order.
static int edge_at(const Edges& e, int x, int y) {
  int d[4] = {y, x, 11 - y, 11 - x};
  const int* ring[4] = {e.top, e.left, e.bottom, e.right};
  int side = 0;
  for (int k = 1; k < 4; ++k)
    if (d[k] < d[side]) side = k;
  return d[side] < 4 ? ring[side][d[side]] : e.fill;
}

static void tile_set(int base, const Edges& e) {
  // Tiles in order TL, T, TR, L, centre, R, BL, B, BR cut from a 12 x 12 control.
  const int from[9][2] = {{0, 0}, {4, 0}, {8, 0}, {0, 4}, {4, 4}, {8, 4}, {0, 8}, {4, 8}, {8, 8}};
  for (int t = 0; t < 9; ++t)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) px(base + 4 * t + x, y, edge_at(e, from[t][0] + x, from[t][1] + y));
}

static void tiles(void) {
  Edges panel = {{C_TITLE, C_PANEL_LIGHT, C_PANEL, C_PANEL}, {C_TITLE, C_PANEL_LIGHT, C_PANEL, C_PANEL},
                 {C_TITLE, C_PANEL_SHADOW, C_PANEL_SHADOW, C_PANEL}, {C_TITLE, C_PANEL_SHADOW, C_PANEL_SHADOW, C_PANEL},
                 C_PANEL};
  tile_set(0, panel);
  Edges raised = {{C_OUTLINE, C_OUTLINE, C_HIGHLIGHT, C_FILL0}, {C_OUTLINE, C_MESSAGE, C_HIGHLIGHT, C_FILL0},
                  {C_OUTLINE, C_OUTLINE, C_SHADOW, C_FILL0}, {C_OUTLINE, C_OUTLINE, C_SHADOW, C_FILL0}, C_FILL0};
  tile_set(36, raised);
  Edges sunken = {{C_SHADOW, C_INPUT_TEXT, C_FIELD, C_FILL1}, {C_SHADOW, C_INPUT_TEXT, C_FIELD, C_FILL1},
                  {C_HIGHLIGHT, C_HIGHLIGHT, C_FIELD, C_FILL1}, {C_HIGHLIGHT, C_HIGHLIGHT, C_FIELD, C_FILL1}, C_FILL1};
  tile_set(72, sunken);
  // Colour pixels the toolkit reads.
  px(0, 0, C_PANEL);        // panel background (the corner's outermost pixel)
  px(28, 3, C_TITLE);       // title band
  px(23, 0, C_TITLE);       // file browser
  px(37, 0, C_OUTLINE);     // button labels, control edit cursor
  px(38, 0, C_OUTLINE);     // choice labels
  px(49, 0, C_MESSAGE);     // message and prompt text
  px(52, 0, C_FILL0);       // style-0 fill
  px(85, 0, C_INPUT_TEXT);  // input text
  px(86, 0, C_FIELD);       // input field
  px(88, 0, C_FILL1);       // style-1 fill
}

static void title(const ArtFont* bold) {
  // Rows 4-25: the name on a transparent ground.
  uint8_t block[128 * 22] = {0};
  art_text(bold, block, 128, 22, 8, 17, "Zelko", C_TITLE_TEXT, 100);
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 128; ++x) px(x, 4 + y, block[y * 128 + x]);
}

// A 16 x 14 title-bar button at (x, y) with its symbol drawn by mark.
template <class Mark>
static void box(int x, int y, int symbol_colour, Mark mark) {
  for (int r = 0; r < 14; ++r)
    for (int c = 0; c < 16; ++c) {
      int colour = C_FILL0;
      if (r == 0 || c == 0) colour = C_HIGHLIGHT;
      if (r == 13 || c == 15) colour = C_OUTLINE;
      else if (r == 12 || c == 14) colour = C_SHADOW;
      px(x + c, y + r, colour);
    }
  mark(x, y, symbol_colour);
}

static void boxes(void) {
  for (int set = 0; set < 2; ++set) {
    int x = 34 * set, y = 26;
    for (int r = 0; r < 14; ++r)
      for (int c = 0; c < 34; ++c) px(x + c, y + r, C_TITLE);
    box(x, y, C_OUTLINE, [](int bx, int by, int c) {
      for (int k = 4; k < 11; ++k) { px(bx + k, by + 9, c); px(bx + k, by + 10, c); }
    });
    box(x + 18, y, set == 0 ? C_OUTLINE : C_SHADOW, [](int bx, int by, int c) {
      for (int k = 0; k < 7; ++k) {
        px(bx + 4 + k, by + 3 + k, c); px(bx + 5 + k, by + 3 + k, c);
        px(bx + 10 - k, by + 3 + k, c); px(bx + 11 - k, by + 3 + k, c);
      }
    });
  }
}

static void pointer(void) {
  // 'X' outline, 'o' fill, '.' transparent.
  static const char* arrow[16] = {
      "X...............", "XX..............", "XoX.............", "XooX............",
      "XoooX...........", "XooooX..........", "XoooooX.........", "XooooooX........",
      "XoooooooX.......", "XooooooooX......", "XoooooXXXXX.....", "XooXooX.........",
      "XoX.XooX........", "XX..XooX........", "X....XooX.......", ".....XXX........"};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      char ch = arrow[y][x];
      px(x, 40 + y, ch == 'X' ? C_DARK : ch == 'o' ? C_WHITE : 0);
    }
}

int main(int argc, char** argv) {
  const char* root = argc > 1 ? argv[1] : ".";
  ArtFont bold;
  if (!art_font_open(&bold, "DejaVuSans-Bold.ttf", 17.0f)) return 1;
  uint8_t rgb[768];
  art_palette(rgb);
  tiles();
  title(&bold);
  boxes();
  pointer();
  int ok = pcx_write(art_path(root, "data/panels.pcx").c_str(), pic, W, H, rgb);
  ok = pcx_write(art_path(root, "data/panels2.pcx").c_str(), pic, W, H, rgb) && ok;
  if (!ok) fprintf(stderr, "gen_panels: could not write the panel pictures\n");
  return ok ? 0 : 1;
}
