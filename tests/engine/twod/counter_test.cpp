// Counters: glyph markers, digits with divisor, separator and sign, the
// drawing limits, the default counter, translucency and picking.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/surface.h"
#include "render/layer2d.h"
#include "twod_support.h"

namespace {

const int GH = 3;
// Widths cycle through 2, 3 and 4 pixels, so a wrong glyph or a wrong advance shifts what follows.
// The 13 glyphs take 38 columns and their markers 13 more: 51 in all.
int glyph_width(int k) { return 2 + k % 3; }

// Glyph k is filled with index 16 + 8k (row 0 holds only the markers); the
// grey test palette makes colour 20 + k easy to recognise on screen.
Bytes counter_picture(int markers, int* width) {
  int w = 0;
  for (int k = 0; k < 13; ++k) w += 1 + glyph_width(k);
  Bytes p(w * GH, 0);
  int x = 0;
  for (int k = 0; k < 13; ++k) {
    // The marker stands one column before its glyph: glyph 0 has its marker at column 0 and its
    // pixels at 1 and 2. With fewer markers the glyphs are still painted and the width stays the
    // same.
    if (k < markers) p[x] = 255;
    for (int r = 1; r < GH; ++r)
      for (int c = 0; c < glyph_width(k); ++c) p[r * w + x + 1 + c] = (uint8_t)(16 + 8 * k);
    x += 1 + glyph_width(k);
  }
  *width = w;
  return p;
}

struct CounterFixture : ::testing::Test {
  uint16_t* back = 0;
  int32_t pitch = 0;
  int width = 0;
  void SetUp() override {
    twod_setup();
    // Grey files on the grey global palette: the remap keeps every index.
    uint8_t grey[768];
    for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = (uint8_t)i;
    Bytes pic = counter_picture(13, &width);
    // Worst case for the encoder: a 128-byte header, two bytes per pixel on lines padded to an
    // even width, then the palette marker and 768 palette bytes.
    Bytes out(128 + 2 * (width + 1) * GH + 769);
    out.resize(pcx_encode(out.data(), (int)out.size(), pic.data(), width, GH, grey));
    ASSERT_EQ(counter_load(as_text(write_file("c.pcx", out)), 4), 1);
    back = surface_lock(&pitch);
    surface_unlock();
    LAYER2D.element_count = 0;
  }
  uint16_t& at(int x, int y) { return ((uint16_t*)((uint8_t*)back + y * pitch))[x]; }
  void clear() { for (int y = 0; y < 480; ++y) for (int x = 0; x < 640; ++x) at(x, y) = 0; }
  // The glyphs found on screen row y from x on, by their colours.
  std::vector<int> glyphs_at(int x, int y) {
    // Reads one pixel per glyph and steps by that glyph's width, since marker columns are not
    // drawn. For 1234 without a separator at x 100 it finds glyph 1 at 100, 2 at 103, 3 at 107 and
    // 4 at 109, then stops on the cleared pixel at 112.
    std::vector<int> g;
    while (x < 640) {
      uint16_t c = at(x, y);
      int k = -1;
      for (int j = 0; j < 13; ++j)
        if (c == PALETTE.c16[16 + 8 * j]) k = j;
      if (k < 0) break;
      g.push_back(k);
      x += glyph_width(k);
    }
    return g;
  }
};

TEST_F(CounterFixture, DigitsSignAndSeparator) {
  struct Case { const char* name; int value, divisor, separator, sign; std::vector<int> glyphs; };
  // Glyphs 0 to 9 are digits, 10 is plus, 11 minus and 12 the separator. The value is divided by
  // the divisor, the remainder by a tenth of it, and so on; the separator follows the digit whose
  // divisor equals it. 1234 with 100 first gives 12, which is glyph 12 itself. Quotients above 12
  // or below 0 turn into 9, so -5 without a sign gives 0, then 9.
  const Case cases[] = {
      {"thousands with separator after tens", 1234, 1000, 10, 0, {1, 2, 3, 12, 4}},
      {"first quotient 12 draws the separator glyph", 1234, 100, 0, 0, {12, 3, 4}},
      {"quotient of 13 or more draws a nine", 1300, 100, 0, 0, {9, 0, 0}},
      {"leading zeros", 7, 100, 0, 0, {0, 0, 7}},
      {"zero with sign is plus", 0, 10, 0, 1, {10, 0, 0}},
      {"negative with sign", -42, 10, 0, 1, {11, 4, 2}},
      {"negative digits without sign show nines", -5, 10, 0, 0, {0, 9}},
      {"negative leading digit without sign", -25, 10, 0, 0, {9, 9}},
      {"separator after the first digit", 56, 10, 10, 0, {5, 12, 6}},
      {"divisor 1", 8, 1, 1, 0, {8, 12}},
      {"no divisor counts as 1", 3, 0, 0, 0, {3}},
      {"smallest value with sign", INT32_MIN, 1, 0, 1, {11, 9}},
  };
  for (const Case& c : cases) {
    clear();
    element_show(0, 4, 100, 50);
    int32_t* s = slot_of(0);
    // A counter reuses the area words of its slot: left is the divisor, top the divisor after
    // which the separator comes, right the sign switch.
    s[W_CREDITS] = c.value;
    s[W_AREA_LEFT] = c.divisor;
    s[W_AREA_TOP] = c.separator;
    s[W_AREA_RIGHT] = c.sign;
    counter_draw(0, back, pitch);
    EXPECT_EQ(glyphs_at(100, 51), c.glyphs) << c.name;
    EXPECT_EQ(at(100, 50), 0) << c.name << ": marker row is transparent";
  }
}

TEST_F(CounterFixture, DrawingLimits) {
  struct Case { const char* name; int x, y; int drawn_glyphs; };
  // At y 477 the picture would cover rows 477 to 479 and is dropped; at 476 it is drawn whole. At
  // x 635 the first glyph covers 635 to 637, and the second would need column 640.
  const Case cases[] = {
      {"bottom row at 479 is not drawn", 10, 480 - GH, 0},
      {"one row higher is drawn", 10, 479 - GH, 3},
      {"x at 640 draws nothing", 640, 10, 0},
      {"a glyph reaching column 640 ends the counter", 640 - 5, 10, 1},
  };
  for (const Case& c : cases) {
    clear();
    element_show(0, 4, c.x, c.y);
    int32_t* s = slot_of(0);
    s[W_CREDITS] = 111;  // glyph 1 is 3 pixels wide
    s[W_AREA_LEFT] = 100;
    counter_draw(0, back, pitch);
    int found = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) found += at(x, y) != 0;
    EXPECT_EQ(found, c.drawn_glyphs * 3 * (GH - 1)) << c.name;
  }
  // Left of the screen: the pixels that fall off are skipped.
  clear();
  // Glyph 1 covers columns -2 to 0, so its last column alone is visible and column 1 stays empty.
  element_show(0, 4, -2, 10);
  slot_of(0)[W_CREDITS] = 1;
  slot_of(0)[W_AREA_LEFT] = 1;
  counter_draw(0, back, pitch);
  EXPECT_EQ(at(0, 11), PALETTE.c16[24]);
  EXPECT_EQ(at(1, 11), 0);
}

TEST_F(CounterFixture, TranslucentCounterAverages) {
  for (int y = 0; y < 480; ++y) for (int x = 0; x < 640; ++x) at(x, y) = 0xFFFF;
  element_show(0, 4, 10, 10);
  slot_of(0)[W_CREDITS] = 0;
  slot_of(0)[W_AREA_LEFT] = 1;
  slot_of(0)[W_STATUS] |= STATUS_OPTION;
  counter_draw(0, back, pitch);
  EXPECT_EQ(at(10, 11), palette_blend(PALETTE.c16[16], 0xFFFF));
  EXPECT_EQ(at(10, 10), 0xFFFF);  // transparent row stays
}

TEST_F(CounterFixture, WrongMarkerCountLoadsTheDefault) {
  const std::string folder = scratch_folder() + "root/";
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "counters").c_str(), 0755);
  uint8_t grey[768];
  for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = (uint8_t)i;
  int w;
  Bytes good = counter_picture(13, &w);
  Bytes out(128 + 2 * (w + 1) * GH + 769);
  out.resize(pcx_encode(out.data(), (int)out.size(), good.data(), w, GH, grey));
  write_file("root/counters/default_.pcx", out);
  text_set(ENGINE.working_folder, folder.c_str());
  Bytes twelve = counter_picture(12, &w);
  Bytes bad(128 + 2 * (w + 1) * GH + 769);
  bad.resize(pcx_encode(bad.data(), (int)bad.size(), twelve.data(), w, GH, grey));
  // The result 0 says that the named file was refused, yet entry 6 is filled from the default
  // picture, as the checks below show.
  EXPECT_EQ(counter_load(as_text(write_file("twelve.pcx", bad)), 6), 0);
  const int32_t* e = (const int32_t*)instance_of(6);
  EXPECT_EQ(memcmp(e, "d3h.", 4), 0);
  EXPECT_EQ(e[2], w);
  const CounterHeader* h = (const CounterHeader*)(uintptr_t)e[1];
  EXPECT_EQ(h->glyph_width[12], glyph_width(12));
  // Glyph 1 starts at column 4: the first marker, two columns of glyph 0, then its own marker.
  EXPECT_EQ(h->start[1] - h->pixels, 1 + glyph_width(0) + 1);
  // Without a default either, the counter draws nothing but stays a counter.
  text_set(ENGINE.working_folder, "/nonexistent/");
  EXPECT_EQ(counter_load(as_text(write_file("twelve.pcx", bad)), 6), 0);
  EXPECT_EQ(memcmp(e, "d3h.", 4), 0);
  clear();
  element_show(0, 6, 10, 10);
  counter_draw(0, back, pitch);
  EXPECT_EQ(at(10, 11), 0);
}

TEST_F(CounterFixture, PickFindsTheTopmostCounterOnAnOpaquePixel) {
  // Glyph 0 is 2 wide, so the counters lie side by side on columns 100 to 101 and 102 to 103, with
  // opaque rows 101 and 102. Picking needs no counter_draw beforehand.
  element_show(0, 4, 100, 100);
  element_show(1, 4, 102, 100);
  for (int e = 0; e < 2; ++e) { slot_of(e)[W_CREDITS] = 0; slot_of(e)[W_AREA_LEFT] = 1; }
  LAYER2D.element_count = 2;
  struct Case { int mx, my, picked; };
  const Case cases[] = {{100, 101, 0}, {102, 101, 1}, {103, 102, 1}, {100, 100, -1} /* marker row */,
                        {104, 101, -1}, {101, 103, -1}};
  for (const Case& c : cases) {
    TEXTRT.mouse_x = c.mx;
    TEXTRT.mouse_y = c.my;
    EXPECT_EQ(counter_pick(), c.picked) << c.mx << "," << c.my;
  }
  slot_of(1)[W_STATUS] = 0;  // hidden counters are not picked
  TEXTRT.mouse_x = 102;
  TEXTRT.mouse_y = 101;
  EXPECT_EQ(counter_pick(), -1);
}

}  // namespace
