// menubar.cpp -- writes data/mini02.pcx: the virtual editor's 640 x 20 menu
// bar on the global palette. Cells are 16 pixels wide; cells 0-21 carry the
// tool's title, cells 22-39 one command icon each.
#include "art2d.h"
#include "render/pcx.h"

// The sizes depend on each other: ITEMS * CELL is 40 * 16 = 640, which is W, and the first icon
// cell starts at 22 * 16 = 352.
enum { W = 640, H = 20, CELL = 16, FIRST_ITEM = 22, ITEMS = 40 };
// One palette index per pixel, row after row from the top. All the drawing functions share this
// buffer and later drawing covers earlier, so the order of calls matters.
static uint8_t pic[W * H];

// Coordinates outside the picture are dropped, so the shapes built on this function need no
// clipping of their own.
static void px(int x, int y, int c) {
  if (x >= 0 && y >= 0 && x < W && y < H) pic[y * W + x] = (uint8_t)c;
}

// Both corners are included, which is why callers pass x + CELL - 1 for a cell's right edge.
// Nothing is drawn if a second coordinate is smaller than the first.
static void rect(int x1, int y1, int x2, int y2, int c) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) px(x, y, c);
}

static void line(int x1, int y1, int x2, int y2, int c) {
  // The longer axis sets the number of steps, so the line has no gaps. From (0,0) to (4,2), n is 4
  // and y runs 0, 0, 1, 1, 2. For a single point n is 0, and the test below avoids dividing by it.
  int n = abs(x2 - x1) > abs(y2 - y1) ? abs(x2 - x1) : abs(y2 - y1);
  for (int i = 0; i <= n; ++i) px(x1 + (n ? (x2 - x1) * i / n : 0), y1 + (n ? (y2 - y1) * i / n : 0), c);
}

// Icons drawn as 12 x 12 pictures: 'X' dark, 'o' white, 'r' red, 'g' green,
// 'b' blue, 'y' yellow, '.' the cell's fill.
static void icon(int item, const char* rows[12]) {
  // The 12-pixel picture leaves 2 pixels free on each side of a 16-pixel cell. Item 22 thus starts
  // at x = 354, and its rows cover y 4 to 15.
  int x0 = item * CELL + 2, y0 = 4;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12 && rows[y][x]; ++x) {
      // Stays -1 for '.' and any other unlisted character, which leaves the pixel as it was. The
      // cell must therefore be filled before its icon is drawn.
      int c = -1;
      switch (rows[y][x]) {
        case 'X': c = C_DARK; break;
        case 'o': c = C_WHITE; break;
        case 'r': c = C_RED; break;
        case 'g': c = C_GREEN; break;
        case 'b': c = C_BLUE; break;
        case 'y': c = C_YELLOW; break;
      }
      if (c >= 0) px(x0 + x, y0 + y, c);
    }
}

// Light top and left edges against dark bottom and right ones make the cell look raised. The
// shadow lines come last and so own the top right and bottom left corners. Rows 0 and 19 are left
// to the strip's dark edges.
static void cell_frame(int item) {
  int x = item * CELL;
  rect(x, 1, x + CELL - 1, H - 2, C_FILL0);
  line(x, 1, x + CELL - 1, 1, C_HIGHLIGHT);
  line(x, 1, x, H - 2, C_HIGHLIGHT);
  line(x, H - 2, x + CELL - 1, H - 2, C_SHADOW);
  line(x + CELL - 1, 1, x + CELL - 1, H - 2, C_SHADOW);
}

// A letter in the cell (axis resets, views).
static void letter(const ArtFont* f, int item, const char* s, int colour) {
  // Centres the text by its measured width: 8 pixels wide gives (16 - 8) / 2 = 4 pixels on the
  // left. Text wider than the cell would start left of it.
  int w = art_text_width(f, s);
  art_text(f, pic, W, H, item * CELL + (CELL - w) / 2, 15, s, (uint8_t)colour);
}

// Each picture is twelve strings of twelve characters, one string per pixel row from the top. The
// item numbers used below fix which cell a command sits in, so moving one moves its place on the
// bar.
static void icons(const ArtFont* small) {
  static const char* sprite[12] = {"............", "..oooooooo..", "..o......o..", "..o.yyyy.o..",
                                   "..o.yyyy.o..", "..o.yyyy.o..", "..o......o..", "..oooooooo..",
                                   "............", "....X.X.X...", "............", "............"};
  static const char* prev[12] = {"............", ".....X......", "....XX......", "...XXXXXXX..",
                                 "..XXXXXXXX..", "...XXXXXXX..", "....XX......", ".....X......",
                                 "............", "............", "............", "............"};
  static const char* next[12] = {"............", "......X.....", "......XX....", "..XXXXXXX...",
                                 "..XXXXXXXX..", "..XXXXXXX...", "......XX....", "......X.....",
                                 "............", "............", "............", "............"};
  static const char* undo[12] = {"............", "...X........", "..XX........", ".XXXXXXXX...",
                                 "..XX.....X..", "...X......X.", "..........X.", ".........X..",
                                 "....XXXXX...", "............", "............", "............"};
  static const char* move[12] = {".....X......", "....XXX.....", ".....X......", ".....X......",
                                 ".X...X...X..", "XXXXXXXXXXX.", ".X...X...X..", ".....X......",
                                 ".....X......", "....XXX.....", ".....X......", "............"};
  static const char* minimise[12] = {"............", "............", "............", "............",
                                     "............", "............", "............", "............",
                                     "..XXXXXXXX..", "..XXXXXXXX..", "............", "............"};
  static const char* exit_icon[12] = {"............", ".rr......rr.", "..rr....rr..", "...rr..rr...",
                                      "....rrrr....", ".....rr.....", "....rrrr....", "...rr..rr...",
                                      "..rr....rr..", ".rr......rr.", "............", "............"};
  static const char* scale[12] = {"............", ".bbbbbbbbb..", ".b.......b..", ".b.ooooo.b..",
                                  ".b.o...o.b..", ".b.o...o.b..", ".b.o...o.b..", ".b.ooooo.b..",
                                  ".b.......b..", ".bbbbbbbbb..", "............", "............"};
  // The frames come first because each fills its whole cell and would wipe out an icon already
  // there.
  for (int item = FIRST_ITEM; item < ITEMS; ++item) cell_frame(item);
  icon(22, sprite);
  icon(23, prev);
  icon(24, next);
  letter(small, 25, "3D", C_DARK);
  letter(small, 26, "T", C_DARK);
  letter(small, 27, "B", C_DARK);
  letter(small, 28, "R", C_DARK);
  letter(small, 29, "x", C_RED);
  letter(small, 30, "y", C_GREEN);
  letter(small, 31, "z", C_BLUE);
  // Cells 32 to 34 hold one ring each, in the same red, green and blue as the letters x, y and z
  // in cells 29 to 31.
  for (int k = 0; k < 3; ++k) {
    static const int colours[3] = {C_RED, C_GREEN, C_BLUE};
    // The ring's centre: for k = 0 that is (520, 10), so the ring spans x 515 to 525 and y 5 to
    // 15, inside the cell's frame.
    int x = (32 + k) * CELL + 8, y = 10;
    for (int a = 0; a < 24; ++a) {  // a ring
      // Offsets from the centre, clockwise from the top, since y grows downwards. The loop bound
      // above must match their number.
      static const int ring[24][2] = {{0, -5}, {1, -5}, {2, -4}, {3, -4}, {4, -3}, {4, -2}, {5, -1}, {5, 0},
                                      {5, 1}, {4, 2}, {4, 3}, {3, 4}, {2, 4}, {1, 5}, {0, 5}, {-1, 5},
                                      {-2, 4}, {-3, 4}, {-4, 3}, {-4, 2}, {-5, 1}, {-5, 0}, {-5, -1}, {-4, -2}};
      px(x + ring[a][0], y + ring[a][1], colours[k]);
    }
    // Two pixels just outside the ring at its upper right break the plain circle, like the tip of
    // an arrow.
    px(x + 5, y - 3, colours[k]);
    px(x + 6, y - 2, colours[k]);
  }
  icon(35, scale);
  icon(36, undo);
  icon(37, move);
  icon(38, minimise);
  icon(39, exit_icon);
}

int main(int argc, char** argv) {
  const char* root = argc > 1 ? argv[1] : ".";
  ArtFont bold, small;
  // Both fonts are opened before any drawing, so a missing one ends the run with no picture
  // written.
  if (!art_font_open(&bold, "DejaVuSans-Bold.ttf", 13.0f)) return 1;
  if (!art_font_open(&small, "DejaVuSans-Bold.ttf", 10.0f)) return 1;
  uint8_t rgb[768];
  art_palette(rgb);
  // The strip: dark edges, the title band across cells 0-21.
  rect(0, 0, W - 1, H - 1, C_TITLE);
  // The band covers x 0 to 351 and rows 1 to 18; icons later paints the cells to its right over
  // the base colour.
  rect(0, 1, FIRST_ITEM * CELL - 1, H - 2, C_PANEL);
  line(0, 0, W - 1, 0, C_DARK);
  line(0, H - 1, W - 1, H - 1, C_DARK);
  // Drawn after the band, which would otherwise cover the text.
  art_text(&bold, pic, W, H, 6, 14, "Zelko Virtual Editor", C_TITLE_TEXT);
  icons(&small);
  // The palette goes into the file with the pixels, because pic holds only indices into it.
  int ok = pcx_write(art_path(root, "data/mini02.pcx").c_str(), pic, W, H, rgb);
  if (!ok) fprintf(stderr, "gen_menubar: could not write the menu bar picture\n");
  return ok ? 0 : 1;
}
