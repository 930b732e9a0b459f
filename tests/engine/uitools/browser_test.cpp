// File browsers: list browser listing, folders, scrolling, typed letters,
// choosing, cancelling; thumbnail pages, previews, paging, choosing,
// erasing with the right button, changing folder; erasing companions.
#include <gtest/gtest.h>

#include "render/pcx.h"
#include "uitools_support.h"

namespace {

// The list browser's layout with the real font.
struct ListLayout {
  int a, v, x0, y0, p, q;
  ListLayout() {
    a = text_width(T("Mm0wW")) / 5;
    v = line_height() / 2;
    x0 = (640 - 50 * a) / 2;
    y0 = (480 - 46 * v) / 2;
    p = y0 + 5 * v;
    q = p + 40 * v;
  }
  int row_y(int row) const { return p + (q - p) * row / 20 + 2; }
  int list_x() const { return x0 + 30; }
  int bar_x() const { return x0 + 50 * a + 3; }
  int button_y(int i) const { return p + (2 * v + 4) * i + v; }
  int button_x() const { return x0 - 10; }
};

struct Browser : ::testing::Test {
  std::string dir;
  void SetUp() override {
    tools_setup();
    dir = scratch_folder();
  }
  void TearDown() override { tool_input_watch(0); }
  void files(const std::vector<std::string>& names) {
    for (const std::string& n : names) write_file(dir + n, "x");
  }
  std::string list(const std::string& start, const std::string& pattern = "*.*") {
    return S(browser_list(T(start), T(pattern)));
  }
};

std::vector<std::string> numbered(const char* stem, int n, const char* ext) {
  std::vector<std::string> v;
  char b[64];
  for (int i = 0; i < n; ++i) {
    snprintf(b, sizeof b, "%s%02d%s", stem, i, ext);
    v.push_back(b);
  }
  return v;
}

TEST_F(Browser, ListChoosesByClickFoldersFirstAndCancels) {
  files({"zeta.txt", "alpha.txt", "Mixed.TXT"});
  mkdir((dir + "sub").c_str(), 0755);
  write_file(dir + "sub/inner.txt", "y");
  ListLayout L;
  struct Case { const char* name; int row; std::string expect; };
  const Case cases[] = {
      {"second row is the first file after the folder", 1, dir + "alpha.txt"},
      {"names are lower-cased", 2, dir + "mixed.txt"},
      {"last entry", 3, dir + "zeta.txt"},
  };
  for (const Case& c : cases) {
    tool_input_clear();
    click(L.list_x(), L.row_y(c.row));
    EXPECT_EQ(list(dir + "zeta.txt"), c.expect) << c.name;
  }
  // Row 0 is the folder: entering it, then choosing its file.
  tool_input_clear();
  click(L.list_x(), L.row_y(0));
  click(L.list_x(), L.row_y(0));
  EXPECT_EQ(list(dir), dir + "sub/inner.txt");
  // ".." from inside the folder comes back to the parent.
  tool_input_clear();
  click(L.button_x(), L.button_y(0));
  click(L.list_x(), L.row_y(1));
  EXPECT_EQ(list(dir + "sub/"), dir + "alpha.txt");
  // Esc, the close box and a used-up script all cancel.
  tool_input_clear();
  key(27, SC_ESC);
  click(L.list_x(), L.row_y(1));
  EXPECT_EQ(list(dir), "");
  EXPECT_EQ(tool_input_pending(), 2) << "nothing after Esc is read";
  tool_input_clear();
  EXPECT_EQ(list(dir), "");
  // A click below the last entry scrolls to the top and chooses nothing.
  tool_input_clear();
  click(L.list_x(), L.row_y(10));
  EXPECT_EQ(list(dir), "");
  // Backspace acts like a click at the pointer.
  tool_input_clear();
  key(8, SC_BACKSPACE, L.list_x(), L.row_y(3));
  EXPECT_EQ(list(dir), dir + "zeta.txt");
  // The pattern filters the files, never the folders.
  tool_input_clear();
  click(L.list_x(), L.row_y(1));
  EXPECT_EQ(list(dir, "z*.txt"), dir + "zeta.txt");
}

TEST_F(Browser, ListScrollingTypedLettersAndBar) {
  std::vector<std::string> names = numbered("a", 5, ".txt");  // a00 .. a04: entries 1-5
  names.push_back("mango.txt");                                // 6
  names.push_back("melon.txt");                                // 7
  for (const std::string& n : numbered("z", 20, ".txt")) names.push_back(n);  // 8-27
  files(names);
  ListLayout L;
  struct Case { const char* name; std::vector<int> keys; int bar_click_y; int row; const char* expect; };
  const Case cases[] = {
      {"typing m shows mango first", {'m'}, -1, 0, "mango.txt"},
      {"typing z is kept within count - 19", {'z'}, -1, 1, "z01.txt"},
      {"a letter without entries keeps the list", {'q'}, -1, 0, "a00.txt"},
      {"below the thumb pages down by 19, kept within range", {}, L.q - 2, 0, "z00.txt"},
      {"two letters: the last one wins", {'m', 'a'}, -1, 3, "a03.txt"},
  };
  for (const Case& c : cases) {
    tool_input_clear();
    for (int k : c.keys) key(k, 50);
    if (c.bar_click_y >= 0) click(L.bar_x(), c.bar_click_y);
    click(L.list_x(), L.row_y(c.row));
    EXPECT_EQ(list(dir), dir + c.expect) << c.name;
  }
  // Page down then up: above the thumb pages back.
  tool_input_clear();
  click(L.bar_x(), L.q - 2);
  click(L.bar_x(), L.p + 1);
  click(L.list_x(), L.row_y(0));
  EXPECT_EQ(list(dir), dir + "a00.txt");
}

TEST_F(Browser, ListBarThumbAndEmptyFolder) {
  ListLayout L;
  int bar_x1 = L.x0 + 50 * L.a - 2, bar_x2 = L.x0 + 50 * L.a + 8;
  int thumb = panel_colour(PANEL_COLOUR_LABEL);
  // 25 entries: a 6-pixel thumb at the top; after 'm' it moves down.
  files(numbered("g", 25, ".txt"));
  snapshots_start();
  hover(0, 0);
  key('g', 34);
  key('g', 34);
  hover(0, 0);
  list(dir);
  int rows_at_top = 0, rows_total = 0;
  for (int y = L.p; y <= L.q; ++y) {
    int has = snapshots()[0][y * 640 + bar_x1 + 4] == thumb;
    rows_total += has;
    if (has && y < L.p + 8) ++rows_at_top;
  }
  EXPECT_EQ(rows_total, 6) << "a movable thumb";
  EXPECT_EQ(rows_at_top, 6);
  // 20 entries fill the bar whole.
  std::string few = scratch_folder();
  for (const std::string& n : numbered("h", 20, ".txt")) write_file(few + n, "x");
  snapshots_start();
  hover(0, 0);
  hover(0, 0);
  list(few);
  EXPECT_GT(snap_count(0, bar_x1 + 1, L.p + 2, bar_x2 - 1, L.q - 2, thumb), (L.q - L.p - 4) * 5);
  // No entries: "(No files found)" is drawn and clicking it does nothing.
  std::string empty = scratch_folder();
  tool_input_clear();
  snapshots_start();
  click(L.list_x(), L.row_y(0));
  EXPECT_EQ(list(empty), "");
  int text_colour = panel_colour(PANEL_COLOUR_INPUT_TEXT);
  EXPECT_GT(snap_count(0, L.x0 + 14, L.p, L.x0 + 40 * L.a, L.p + 2 * L.v, text_colour), 20);
  tool_input_watch(0);
}

TEST_F(Browser, ListDeviceNotReadyKeepsTheFolder) {
  files({"one.txt"});
  ListLayout L;
  // Drive "C" does not exist here: the folder stays, its list still answers.
  tool_input_clear();
  click(L.button_x(), L.button_y(3));
  click(L.list_x(), L.row_y(0));
  EXPECT_EQ(list(dir), dir + "one.txt");
  // ".." at a three-character root does nothing.
  tool_input_clear();
  click(L.button_x(), L.button_y(0));
  EXPECT_EQ(list("/"), "");
}

// A picture file of one palette index with the global palette.
void picture(const std::string& path, int w, int h, uint8_t index) {
  std::vector<uint8_t> px((size_t)w * h, index);
  ASSERT_EQ(pcx_write(path.c_str(), px.data(), w, h, PALETTE.rgb), 1);
}

int tile_x(int t) { return 40 + 200 * (t % 3) + 80; }
int tile_y(int t) { return 80 + 130 * (t / 3) + 40; }

TEST_F(Browser, ThumbnailPagesPreviewsAndChoice) {
  for (int i = 0; i < 10; ++i) {
    char b[32];
    snprintf(b, sizeof b, "p%02d.pcx", i);
    picture(dir + b, 32, 24, (uint8_t)(100 + i));
  }
  write_file(dir + "p00.002", "");
  write_file(dir + "notes.txt", "not a picture");
  struct Case { const char* name; std::vector<int> pages; int tile; const char* expect; };
  const Case cases[] = {
      {"first tile", {}, 0, "p00.pcx"},
      {"ninth tile", {}, 8, "p08.pcx"},
      {"PgDn: the tenth picture on page two", {SC_PGDN}, 0, "p09.pcx"},
      {"PgDn beyond the last page stays", {SC_PGDN, SC_PGDN}, 0, "p09.pcx"},
      {"PgUp on page one stays", {SC_PGUP}, 1, "p01.pcx"},
  };
  for (const Case& c : cases) {
    tool_input_clear();
    for (int s : c.pages) key(0, s);
    click(tile_x(c.tile), tile_y(c.tile));
    EXPECT_EQ(S(browser_thumbs(T(dir + "p03.pcx"), 2, T("Pick"))), dir + c.expect) << c.name;
  }
  // The "<<" and ">>" buttons page too; an empty tile of page two is no choice.
  tool_input_clear();
  click(160, 52);                // ">>"
  click(tile_x(1), tile_y(1));   // an empty tile of page two: nothing
  click(80, 52);                 // "<<"
  click(tile_x(1), tile_y(0));
  EXPECT_EQ(S(browser_thumbs(T(dir), -1, T("Pick"))), dir + "p01.pcx");
  // Previews: each tile shows its picture stretched; crashed.txt is gone.
  tool_input_clear();
  snapshots_start();
  hover(0, 0);
  key(0, SC_PGDN);
  hover(0, 0);
  EXPECT_EQ(S(browser_thumbs(T(dir), 7, T("Pick"))), "");
  for (int t = 0; t < 9; ++t)
    EXPECT_GT(snap_count(0, 40 + 200 * (t % 3), 80 + 130 * (t / 3), 40 + 200 * (t % 3) + 159,
                         80 + 130 * (t / 3) + 95, 100 + t), 150 * 90) << "tile " << t;
  EXPECT_GT(snap_count(2, 40, 80, 199, 175, 109), 150 * 90) << "page two";
  // Labels: white over a black shadow near each tile's bottom.
  EXPECT_GT(snap_count(0, 50, 80 + 96, 190, 80 + 112, WHITE_TEXT), 40) << "label of tile 0";
  EXPECT_GT(snap_count(0, 50, 80 + 96, 190, 80 + 112, 0), 40) << "its shadow";
  EXPECT_EQ(snap_count(2, 240, 80, 399, 199, 101), 0) << "empty tiles are blanked";
  EXPECT_FALSE(exists(S(ENGINE.data_folder) + "crashed.txt"));
  tool_input_watch(0);
}

TEST_F(Browser, ThumbnailRightButtonOffersToEraseAndNeverChooses) {
  picture(dir + "a.pcx", 8, 8, 90);
  picture(dir + "b.pcx", 8, 8, 91);
  tool_input_clear();
  click(tile_x(0), tile_y(0), RIGHT);
  // The question is answered with its first button (" NO! ") headless.
  EXPECT_EQ(S(browser_thumbs(T(dir), -1, T("Pick"))), "");
  EXPECT_TRUE(exists(dir + "a.pcx"));
  // After the question the browser starts again and still chooses.
  tool_input_clear();
  click(tile_x(0), tile_y(0), RIGHT);
  click(tile_x(1), tile_y(0));
  EXPECT_EQ(S(browser_thumbs(T(dir), -1, T("Pick"))), dir + "b.pcx");
  // Delete over a tile chooses it like a click.
  tool_input_clear();
  key(0, SC_DELETE, tile_x(1), tile_y(0));
  EXPECT_EQ(S(browser_thumbs(T(dir), -1, T("Pick"))), dir + "b.pcx");
}

TEST_F(Browser, ThumbnailChangeDirectory) {
  std::string other = scratch_folder();
  write_file(dir + "here.brn", "; here\r\n");
  write_file(other + "there.brn", "; there\r\n");
  ListLayout L;
  tool_input_clear();
  click(500, 52);                        // "Change Directory"
  click(L.list_x(), L.row_y(0));         // list browser on dir: choose ...
  click(tile_x(0), tile_y(0));
  // The list browser opened on dir: its one file is here.brn.
  EXPECT_EQ(S(browser_thumbs(T(dir + "here.brn"), -5, T("Brains"))), dir + "here.brn");
  // Text files are previewed as their first lines.
  tool_input_clear();
  snapshots_start();
  hover(0, 0);
  browser_thumbs(T(dir), -5, T("Brains"));
  EXPECT_GT(snap_count(0, 40, 80, 199, 170, WHITE_TEXT), 20) << "the text of here.brn";
  tool_input_watch(0);
  // Choosing a file of another folder moves the browser there.
  tool_input_clear();
  click(500, 52);
  click(L.list_x(), L.row_y(0));
  click(tile_x(0), tile_y(0));
  EXPECT_EQ(S(browser_thumbs(T(other), -5, T("Brains"))), other + "there.brn");
}

TEST_F(Browser, PatternsFramesAndErase) {
  struct P { int code; const char* pattern; };
  const P patterns[] = {{-1, "*.pcx"}, {0, "*.03d"}, {1, "*.a3d"}, {3, "*.a3d"}, {4, "*.d3d"},
                        {7, "*.pcx"},  {11, "*.v3d"}, {-2, "*.prj"}, {-3, "*.ele"}, {-4, "*.3ds"},
                        {12, "*.3ds"}, {-5, "*.brn"}, {-6, "*.chn"}, {-7, "*.bmp"}};
  for (const P& p : patterns) EXPECT_STREQ(browser_pattern(p.code), p.pattern) << p.code;
  files({"anim.pcx", "anim.002", "anim.003", "anim.005", "still.pcx"});
  EXPECT_EQ(browser_frame_count(T(dir + "anim.pcx")), 3) << "counting stops at the first gap";
  EXPECT_EQ(browser_frame_count(T(dir + "still.pcx")), 1);

  struct E { const char* name; std::vector<std::string> present; const char* erase;
             std::vector<std::string> gone, kept; };
  const E cases[] = {
      {"a project takes its collision map along", {"lvl.prj", "lvl.col", "lvl.ele"}, "lvl.prj",
       {"lvl.prj", "lvl.col"}, {"lvl.ele"}},
      {"a picture takes its frames along", {"s.pcx", "s.002", "s.003", "s.010", "t.002"}, "s.pcx",
       {"s.pcx", "s.002", "s.003", "s.010"}, {"t.002"}},
      {"a numbered frame erases from its own number on", {"n.pcx", "n.002", "n.003", "n.004"}, "n.003",
       {"n.003", "n.004"}, {"n.pcx", "n.002"}},
      {"a model is erased itself", {"m.3ds", "m.col"}, "m.3ds", {"m.3ds"}, {"m.col"}},
  };
  for (const E& c : cases) {
    std::string d = scratch_folder();
    for (const std::string& n : c.present) write_file(d + n, "x");
    browser_erase(T(d + c.erase));
    for (const std::string& n : c.gone) EXPECT_FALSE(exists(d + n)) << c.name << ": " << n;
    for (const std::string& n : c.kept) EXPECT_TRUE(exists(d + n)) << c.name << ": " << n;
  }
}

}  // namespace
