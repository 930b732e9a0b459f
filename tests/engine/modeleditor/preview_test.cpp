// Model preview: the top view fitted to the rectangle, the box words of
// slot 0, the skip of large mesh chunks, missing files, and the six view
// codes with their clipping.
#include <gtest/gtest.h>

#include "modeled_support.h"

namespace {

// Each test gets a fresh folder of models and a panel screen filled with colour 7. The drawing
// uses other colours, so a pixel that still holds 7 was not touched.
struct Preview : ::testing::Test {
  std::string dir;
  void SetUp() override {
    dir = modeled_folder();
    memset(BLOCKS.panel_screen, 7, 640 * 480);
  }
};

TEST_F(Preview, TopViewFitsTheRectangle) {
  for (int visual = 0; visual <= 1; visual++) {
    // Without this refill the visual pass could succeed on pixels left behind by the model pass.
    memset(BLOCKS.panel_screen, 7, 640 * 480);
    std::string path = dir + "tri.3ds";
    if (visual) {
      path = dir + "v.v3d";
      write_file(path, crlf({part_line(1, dir + "tri.3ds")}));
    }
    ASSERT_EQ(model_preview(path.c_str(), visual, 1, 100, 50, 300, 150), PREVIEW_DRAWN) << visual;
    const int box[6] = {2000, 0, 1000, 0, 0, 0};
    // Words 15 to 17 take the largest x, y and z and words 18 to 20 the smallest, times 1000: the
    // triangle's extent of 2 by 1 becomes 2000 and 1000.
    for (int i = 0; i < 6; i++) EXPECT_EQ(BLOCKS.slots[15 + i], box[i]) << "slot word " << 15 + i;
    // Scale 200 * 2^20 / 2000, origin (100, 150): x 0..2 -> 100..299, z 0..1 -> 150..50.
    struct P { int x, y, colour; const char* what; };
    // The scale truncates to 104857, and 2000 * 104857 >> 20 is 199, so the second vertex lands on
    // x = 299, one short of the right edge.
    const P pixels[] = {
        {100, 150, 255, "first vertex"},  {299, 150, 255, "second vertex"}, {100, 50, 255, "third vertex"},
        {200, 150, 255, "edge along x"},  {100, 100, 255, "edge along z"},  {200, 100, 255, "slanted edge"},
        {150, 130, 0, "inside: filled"},  {300, 50, 0, "rectangle corner"}, {99, 100, 7, "left of the rectangle"},
        {200, 151 + 1, 7, "below"},       {301, 150, 7, "right"},
    };
    for (const P& p : pixels) EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.what << " visual " << visual;
    // Both corners belong to the rectangle: 100..300 by 50..150 is 201 * 101 pixels.
    EXPECT_EQ(count_colour(0, 0, 639, 479, 7), 640 * 480 - 201 * 101) << "only the rectangle is touched";
  }
}

// The limit lies between 749 and 750 faces in one list: 749 is still drawn, 750 is skipped.
TEST_F(Preview, LargeChunksAreSkipped) {
  EXPECT_EQ(model_largest_chunk((dir + "big.3ds").c_str()), 750);
  EXPECT_EQ(model_largest_chunk((dir + "near.3ds").c_str()), 749);
  EXPECT_EQ(model_largest_chunk((dir + "none.3ds").c_str()), 0);
  // The small part comes first, so the large chunk has to be found in a later part of the same
  // frame.
  write_file(dir + "big.v3d", crlf({part_line(1, dir + "tri.3ds"), part_line(1, dir + "big.3ds")}));
  write_file(dir + "near.v3d", crlf({part_line(1, dir + "near.3ds")}));
  struct Case { const char* file; int visual, x2, result; bool text; };
  const Case cases[] = {
      {"big.v3d", 1, 300, PREVIEW_SKIPPED, true},    // wide: the note is written
      {"big.v3d", 1, 200, PREVIEW_SKIPPED, false},   // 100 wide: only the black fill
      {"big.3ds", 0, 200, PREVIEW_SKIPPED, true},    // a model shows the note at any width
      {"near.v3d", 1, 300, PREVIEW_DRAWN, false},
      {"near.3ds", 0, 300, PREVIEW_DRAWN, false},
  };
  for (const Case& c : cases) {
    memset(BLOCKS.panel_screen, 7, 640 * 480);
    EXPECT_EQ(model_preview((dir + c.file).c_str(), c.visual, 1, 100, 50, c.x2, 150), c.result) << c.file;
    int area = (c.x2 - 100 + 1) * 101;
    int black = count_colour(100, 50, c.x2, 150, 0);
    if (c.result == PREVIEW_SKIPPED && !c.text) EXPECT_EQ(black, area) << c.file;
    if (c.text) {
      EXPECT_LT(black, area) << "note drawn: " << c.file;
      // No pixel keeps the old colour, so the black fill covers the whole rectangle beneath the
      // note.
      EXPECT_EQ(count_colour(100, 50, c.x2, 150, 7), 0) << c.file;
    }
    EXPECT_EQ(count_colour(0, 0, 639, 479, 7), 640 * 480 - area) << c.file << " " << c.x2;
  }
}

TEST_F(Preview, MissingFilesAndFlatModelsDrawNothing) {
  // A missing file and a flat model return the same code; what tells them apart is the screen,
  // untouched here and filled below.
  EXPECT_EQ(model_preview((dir + "gone.v3d").c_str(), 1, 1, 10, 10, 200, 200), PREVIEW_EMPTY);
  EXPECT_EQ(count_colour(0, 0, 639, 479, 7), 640 * 480) << "not even the fill";
  // A model without extent in z (all in one vertical plane) gets the fill only.
  write_file(dir + "wall.3ds", model_3ds({0, 0, 0, 1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(model_preview((dir + "wall.3ds").c_str(), 0, 1, 10, 10, 200, 200), PREVIEW_EMPTY);
  EXPECT_EQ(count_colour(10, 10, 200, 200, 0), 191 * 191);
  // The browser's hook shows nothing for camera files of the model category.
  memset(BLOCKS.panel_screen, 7, 640 * 480);
  write_file(dir + "cam.03d", "1\r\n");
  browser_preview_model(T(dir + "cam.03d"), 0, 40, 80, 160, 120);
  EXPECT_EQ(count_colour(0, 0, 639, 479, 7), 640 * 480);
  // The last two arguments are a width and a height, so the bottom row of the tile is 80 + 120 - 1
  // = 199.
  browser_preview_model(T(dir + "tri.3ds"), 0, 40, 80, 160, 120);
  EXPECT_EQ(pixel(40, 199), 255) << "tile's lower left: first vertex";
}

TEST_F(Preview, CollisionMapIconOfAVisualElement) {
  write_file(dir + "v.v3d", crlf({part_line(1, dir + "tri.3ds")}));
  set_elements({{{F_ASPECT, dir + "v.v3d"}, {F_TYPE, "11"}}});
  // The 2 x 1 triangle fills the 100 x 50 area exactly: corners at (0, 50) and (0, 0), with (50,
  // 50) halfway along the base edge.
  colmap_preview_visual(0, 0, 0, 100, 50);
  EXPECT_EQ(pixel(0, 50), 255);
  EXPECT_EQ(pixel(0, 0), 255);
  EXPECT_EQ(pixel(50, 50), 255);
  EXPECT_EQ(pixel(101, 25), 7);
}

TEST_F(Preview, ViewCodesPlaceAVertex) {
  // One degenerate triangle at (10, 20, 30) pixels with scale 2^-10.
  const std::vector<int32_t> tri = {10240, 20480, 30720, 10240, 20480, 30720, 10240, 20480, 30720};
  struct Case { int code, x, y; };
  const Case cases[] = {{MVIEW_BACK, 110, 80},  {MVIEW_RIGHT, 130, 80}, {MVIEW_FRONT, 90, 80},
                        {MVIEW_LEFT, 70, 80},   {MVIEW_TOP, 110, 70},   {MVIEW_BOTTOM, 90, 70}};
  const int32_t all[4] = {0, 0, 639, 479};
  for (const Case& c : cases) {
    memset(BLOCKS.panel_screen, 0, 640 * 480);
    // A scale of 1024 is 2^-10 in 20-bit fixed point: 10240 * 1024 >> 20 = 10 pixels. The back
    // view thus puts the vertex at 100 + 10, 100 - 20.
    model_view_draw(tri, c.code, 100, 100, 1024, 255, all);
    EXPECT_EQ(pixel(c.x, c.y), 255) << "code " << c.code;
    EXPECT_EQ(count_colour(0, 0, 639, 479, 255), 1) << "code " << c.code;
  }
  // A triangle much larger than the window is cut at its edges.
  const std::vector<int32_t> big = {-1000000, 0, 0, 1000000, 0, 0, 0, 0, 1000000};
  const int32_t window[4] = {200, 100, 300, 200};
  memset(BLOCKS.panel_screen, 0, 640 * 480);
  model_view_draw(big, MVIEW_TOP, 250, 150, 1 << 20, 255, window);
  // At one pixel per unit the slanted edges cross these columns far above the window, so what
  // remains is the base edge on row 150, x 200 to 300 inclusive.
  EXPECT_EQ(count_colour(0, 0, 639, 479, 255), 101) << "the base edge, cut to the window";
  EXPECT_EQ(count_colour(200, 150, 300, 150, 255), 101);
}

}  // namespace
