// Collision map editor: colours and the palette conversion, the table's
// layout, stepping a pair's code with the mouse, symmetry, unsupported
// pairs, the pair description under the pointer, and the real engine's run
// mode 2 saving the map with its visibility settings.
#include <gtest/gtest.h>

#include "testenv.h"
#include "tools/colmap_editor.h"
#include "uitools_support.h"

namespace {

// The row stride is 256 however few elements exist, so the pair 0 / 1 sits at byte 1 and its
// mirror at byte 256. The reference lets tests seed a value as well as read it.
uint8_t& cell(int column, int row) { return BLOCKS.collision_map[column + 256 * row]; }

// Makes one element per entry of types, named e0, e1 and so on; an element beyond the end of
// status gets status 0.
void typed_elements(const std::vector<int>& types, const std::vector<int>& status = {}) {
  std::vector<std::vector<Field>> e;
  for (size_t i = 0; i < types.size(); ++i)
    e.push_back({{F_NAME, "e" + std::to_string(i)}, {F_TYPE, std::to_string(types[i])},
                 {F_STATUS, i < status.size() ? std::to_string(status[i]) : "0"}});
  set_elements(e);
}

struct Colmap : ::testing::Test {
  void SetUp() override {
    tools_setup();
    // The map is a global of 256 x 256 bytes that the tests write to directly, so each test starts
    // from a zeroed one.
    memset(BLOCKS.collision_map, 0, 65536);
  }
  void TearDown() override { tool_input_watch(0); }
};

TEST(ColmapColours, PaletteConversionAndCodes) {
  struct C { int r, g, b, index; };
  // The rows close to white, such as (250,240,250), give 254; of these rows only full white gives
  // 255. Rows (5,5,5) and (10,10,10) lie on either side of the step from 0 to 1.
  const C conversions[] = {
      {0, 0, 0, 0},         {5, 5, 5, 0},          {10, 10, 10, 1},        {15, 16, 16, 1},
      {16, 0, 0, 2},        {255, 0, 0, 218},      {0, 0, 255, 32},        {0, 255, 0, 7},
      {191, 0, 64, 188},    {255, 255, 255, 255},  {250, 240, 250, 254},   {241, 255, 240, 254},
      {128, 128, 128, 131}, {255, 240, 226, 254},
  };
  for (const C& c : conversions)
    EXPECT_EQ(colmap_palette_index(c.r, c.g, c.b), c.index) << c.r << "," << c.g << "," << c.b;
  // The row number is the code. The colours run from near red through blue at 4 and green at 8
  // back towards red; row 0 only fills the place of code 0, which the loop passes over.
  const int rgb[12][3] = {{0, 0, 0},     {191, 0, 64},  {127, 0, 128}, {63, 0, 192},
                          {0, 0, 255},   {0, 64, 191},  {0, 128, 127}, {0, 192, 63},
                          {0, 255, 0},   {64, 191, 0},  {128, 127, 0}, {192, 63, 0}};
  for (int k = 1; k <= 11; ++k)
    EXPECT_EQ(colmap_code_colour(k), colmap_palette_index(rgb[k][0], rgb[k][1], rgb[k][2])) << k;
  // Codes outside 1 to 11 share the ignored colour; 12 is the first value past the upper end.
  for (int v : {0, 12, 200}) EXPECT_EQ(colmap_code_colour(v), COLMAP_IGNORED) << v;
}

TEST_F(Colmap, TwoElementLayoutAndFrames) {
  // Two elements split the 640 x 480 screen into cells of 320 x 240. Status 1 on the first and 0
  // on the second produces both frame colours.
  typed_elements({TYPE_CAMERA, TYPE_OLD_SHAPE}, {1, 0});
  snapshots_start();
  hover(639, 479);
  colmap_edit();
  struct P { int x, y, colour; const char* what; };
  // The last column and row of a cell stay empty as a gap: the pair cell starts at x = 320 and
  // ends at 638, leaving 639 black.
  const P pixels[] = {
      {400, 100, COLMAP_IGNORED, "pair cell"},      {638, 0, COLMAP_IGNORED, "pair cell corner"},
      {639, 100, 0, "gap after the pair cell"},     {319, 100, 0, "gap between icon and pair"},
      {0, 0, COLMAP_SWITCHED_ON, "switched-on icon frame"}, {318, 238, COLMAP_SWITCHED_ON, "its corner"},
      {320, 240, COLMAP_IGNORED, "switched-off icon frame"}, {638, 478, COLMAP_IGNORED, "its corner"},
      {100, 400, 0, "below the diagonal stays empty"},
  };
  for (const P& p : pixels)
    EXPECT_EQ(snapshots()[0][p.y * 640 + p.x], p.colour) << p.what << " (" << p.x << "," << p.y << ")";
  ColmapGrid g = colmap_grid();
  EXPECT_EQ(g.g, 320);
  EXPECT_EQ(g.f, 240);
}

// No script here ends with Esc: the editor returns once the queued clicks are used up, and the map
// is inspected after that.
TEST_F(Colmap, ClicksStepTheCodeAndKeepTheMapSymmetric) {
  struct Case { const char* name; int lefts, rights; int start; int expect; };
  // Codes 0 to 11 form a ring of twelve states, so twelve left clicks come back to 0 and a right
  // click on 0 goes to 11. A stored 40 is taken as 0 first, so one left click makes it 1, not 41.
  const Case cases[] = {
      {"eleven left clicks give code 11", 11, 0, 0, 11},
      {"the twelfth makes it ignored", 12, 0, 0, 0},
      {"one left click", 1, 0, 0, 1},
      {"a right click on an ignored pair gives 11", 0, 1, 0, 11},
      {"a right click steps down", 0, 1, 5, 4},
      {"a value above 11 counts as 0", 1, 0, 40, 1},
  };
  for (const Case& c : cases) {
    typed_elements({1, 1, 1});
    memset(BLOCKS.collision_map, 0, 65536);
    cell(1, 0) = (uint8_t)c.start;
    tool_input_clear();
    // Three elements give cells of 213 x 160, so (318, 80) is column 318 / 213 = 1 and row 0.
    for (int i = 0; i < c.lefts; ++i) click(318, 80);
    for (int i = 0; i < c.rights; ++i) click(318, 80, RIGHT);
    colmap_edit();
    EXPECT_EQ(cell(1, 0), c.expect) << c.name;
    EXPECT_EQ(cell(0, 1), c.expect) << c.name << " (mirror)";
  }
  // Six elements: the pair of 2 and 5; old values below the diagonal and on
  // it give way to the upper side.
  typed_elements({1, 1, 1, 1, 1, 1});
  memset(BLOCKS.collision_map, 0, 65536);
  // In cell(column, row) the upper side has the larger column. The 2 at (4, 1) must therefore
  // replace the 9 at (1, 4), and the 7 on the diagonal must become 0, although none of these cells
  // is clicked.
  cell(3, 3) = 7;
  cell(4, 1) = 2;
  cell(1, 4) = 9;
  tool_input_clear();
  // Cells are now 106 x 80, so the click falls in column 5, row 2.
  click(580, 200);
  colmap_edit();
  EXPECT_EQ(cell(5, 2), 1);
  EXPECT_EQ(cell(2, 5), 1);
  EXPECT_EQ(cell(3, 3), 0);
  EXPECT_EQ(cell(1, 4), 2);
  // 200 elements: cells of 3 x 2 pixels from (20, 40); the pair 10 / 150.
  typed_elements(std::vector<int>(200, 1));
  memset(BLOCKS.collision_map, 0, 65536);
  tool_input_clear();
  // This is the top left pixel of the cell, (470, 60). With cells this small, an error of a few
  // pixels in the grid's origin would change a neighbouring pair instead.
  click(20 + 150 * 3, 40 + 10 * 2);
  colmap_edit();
  EXPECT_EQ(cell(150, 10), 1);
  EXPECT_EQ(cell(10, 150), 1);
}

TEST_F(Colmap, UnsupportedPairsIconsAndOutsideChangeNothing) {
  typed_elements({TYPE_CAMERA, TYPE_SPRITE, TYPE_VISUAL});
  snapshots_start();
  // The hover comes first so that snapshot 0 shows the table before any click has been handled.
  hover(0, 0);
  // With cells of 213 x 160 these are, in order: camera / sprite, the camera's icon, the sprite's
  // icon, the empty place below the diagonal, and sprite / visual.
  for (auto xy : std::vector<std::pair<int, int>>{{318, 80}, {50, 50}, {318, 240}, {100, 400}, {531, 240}})
    click(xy.first, xy.second);
  click(531, 80);  // camera and visual: supported
  colmap_edit();
  EXPECT_EQ(snapshots()[0][80 * 640 + 318], COLMAP_UNSUPPORTED) << "camera / sprite";
  EXPECT_EQ(snapshots()[0][240 * 640 + 531], COLMAP_UNSUPPORTED) << "sprite / visual";
  int changed = 0;
  // Counting over the whole map also catches a stray write outside the three elements' rows and
  // columns.
  for (int i = 0; i < 65536; ++i) changed += BLOCKS.collision_map[i] != 0;
  EXPECT_EQ(changed, 2) << "only the camera / visual pair and its mirror";
  EXPECT_EQ(cell(2, 0), 1);
}

TEST_F(Colmap, HoverDescribesThePair) {
  typed_elements({1, 1, TYPE_SPRITE});
  cell(1, 0) = 4;
  snapshots_start();
  hover(318, 80);   // code 4
  hover(531, 80);   // shape / sprite: not supported
  // A snapshot shows the screen before its own input takes effect, so snapshot 1 holds the result
  // of the first hover. This repeated hover exists to capture the result of the second.
  hover(531, 80);
  colmap_edit();
  // Swatch at (l + g + 4, y0)-(l + g + 19, ...): l = 0, g = 213, y0 = 280.
  EXPECT_EQ(snapshots()[1][285 * 640 + 220], colmap_code_colour(4)) << "code 4's swatch";
  EXPECT_GT(snap_count(1, 237, 280, 413, 296, WHITE_TEXT), 30) << "the code text";
  EXPECT_EQ(snapshots()[2][285 * 640 + 220], COLMAP_UNSUPPORTED);
  EXPECT_EQ(cell(1, 0), 4) << "hovering changes nothing";
}

// A project of three shapes with a collision map holding one pair and the
// visibility settings.
std::string element_record(const std::string& name) {
  // A record has 50 fields, counted from 1: four written here, then zeros except for field 36,
  // which is 1. The info panel test below asserts that total.
  std::string r = name + "|./visuals/box.v3d|./sounds/null_.wav|-";
  for (int f = 5; f <= 35; ++f) r += "|0";
  r += "|1";
  for (int f = 37; f <= 50; ++f) r += "|0";
  return r;
}

TEST(ColmapEngine, RunModeTwoSavesTheEditedMapAndKeepsVisibility) {
  const std::string tree = testenv_fresh_tree();
  const std::string prj = tree + "projects/cm.prj", col = tree + "projects/cm.col";
  std::string p = ";v1.0\r\n3\r\n";
  for (const char* n : {"alpha", "beta", "gamma"}) p += element_record(n) + "\r\n";
  // The line || ends the records, and each @ line opens the brain text of the element with that
  // number; here these are all empty.
  p += "||\r\n@0\r\n@1\r\n@2\r\n";
  testenv_write(prj, p);
  std::string map(65536, '\0');
  // Only the upper byte of the pair is written. Byte 256 stays 0 in the file, so finding 5 there
  // afterwards proves that the editor filled in the mirror.
  map[1] = 5;  // pair 0 / 1, code 5
  // Nine 32-bit values take 36 bytes from 65024 = 254 * 256, the start of row 254. They share the
  // map's storage, so mirroring or clearing that ran beyond the project's three elements would
  // damage them.
  const int32_t visibility[9] = {10, 200, 0x203040, 300, 5, 400, 0, 0, 50};
  memcpy(&map[65024], visibility, sizeof visibility);
  testenv_write(col, map);
  // Two left clicks on the pair 0 / 2, then Esc.
  testenv_write(tree + "script.txt", "# pair 0 / 2\n531 80 1\n531 80 0\n531 80 1\n531 80 0\n0 0 0 27 1\n");
  // The first line names the project and the second selects the run mode.
  testenv_write(tree + "runmode.ini", prj + "\r\n2\r\n0\r\n0\r\n0\r\n");
  int status = testenv_run(tree, testenv_engine(tree), {},
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                            "ZELKO_HEADLESS=1", "ZELKO_TOOL_INPUT=" + tree + "script.txt"}, 60);
  EXPECT_EQ(status, 0);
  std::string saved = testenv_read(col);
  // This must stop the test on failure, because the lines below index into the saved bytes.
  ASSERT_EQ(saved.size(), 65536u);
  EXPECT_EQ(saved[2], 2) << "pair 0 / 2 after two clicks";
  EXPECT_EQ(saved[2 * 256], 2) << "its mirror";
  EXPECT_EQ(saved[1], 5) << "pair 0 / 1 kept";
  EXPECT_EQ(saved[256], 5) << "mirrored when drawn";
  EXPECT_EQ(saved.substr(65024, 36), map.substr(65024, 36)) << "visibility settings kept";
  std::string project = testenv_read(prj);
  for (const char* n : {"alpha|", "beta|", "gamma|"}) EXPECT_NE(project.find(n), std::string::npos) << n;
  testenv_remove_tree(tree);
}

// Finds the record whose line starts with the name and splits it at the bars, keeping empty
// fields. The search includes the line break before the name, so a record at the very start of the
// text is not found; an unknown name gives an empty list.
std::vector<std::string> record_of(const std::string& project, const std::string& name) {
  size_t at = project.find("\r\n" + name + "|");
  std::vector<std::string> fields;
  if (at == std::string::npos) return fields;
  std::string line = project.substr(at + 2, project.find("\r\n", at + 2) - at - 2);
  size_t start = 0;
  for (;;) {
    size_t bar = line.find('|', start);
    fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return fields;
}

TEST(InfoPanelEngine, RunModeFiveSavesTheEditedParameter) {
  const std::string tree = testenv_fresh_tree();
  const std::string prj = tree + "projects/ip.prj";
  std::string r = element_record("alpha");
  // The added line breaks let record_of find a record that stands alone.
  std::vector<std::string> f = record_of("\r\n" + r + "\r\n", "alpha");
  ASSERT_EQ(f.size(), 50u);
  // Index 34 is field 35. After the leading 2 come two groups of three, 2/5/1020 and 3/1.5/1016,
  // whose middle items are the values of speed and d.
  f[34] = "2/2/5/1020/3/1.5/1016";
  std::string rec;
  for (size_t i = 0; i < f.size(); ++i) rec += (i ? "|" : "") + f[i];
  testenv_write(prj, ";v1.0\r\n1\r\n" + rec + "\r\n||\r\n@0\r\n; Test.\r\nuserint speed=5\r\nusermet d=1.5\r\n");
  // "7" into the first value, PgDn, Backspace into the second, Esc.
  testenv_write(tree + "script.txt", "0 0 0 55 8\n0 0 0 0 81\n0 0 0 8 14\n0 0 0 27 1\n");
  testenv_write(tree + "runmode.ini", prj + "\r\n5\r\n0\r\n0\r\n0\r\n");
  int status = testenv_run(tree, testenv_engine(tree), {},
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                            "ZELKO_HEADLESS=1", "ZELKO_TOOL_INPUT=" + tree + "script.txt"}, 60);
  EXPECT_EQ(status, 0);
  std::vector<std::string> saved = record_of(testenv_read(prj), "alpha");
  ASSERT_EQ(saved.size(), 50u);
  // Typing appends, so 5 becomes 57, and Backspace removes only the last character, so 1.5 becomes
  // "1." and is saved in that unfinished form.
  EXPECT_EQ(saved[34], "2/2/57/1020/3/1./1016");
  EXPECT_EQ(saved[44], "1") << "field 45: the parameter shown last";
  EXPECT_EQ(saved[45], "1") << "field 46: its page minus one";
  testenv_remove_tree(tree);
}

}  // namespace
