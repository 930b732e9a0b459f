// Frames (compressed full-screen pictures, refresh counting) and filled
// backgrounds (PCX and .g3d aspects, inclusive clipped fills).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/surface.h"
#include "render/layer2d.h"
#include "twod_support.h"

namespace {

// Frames are drawn with their file's own palette, here red v, green 255 - v and blue v / 2, not
// with the grey global one. Index 0 is therefore the green 0x07E0 and not transparent.
uint16_t colour_of(int v) { return palette_colour16(v, 255 - v, v / 2); }

struct Screen {
  uint16_t* back;
  int32_t pitch;
  Screen() { back = surface_lock(&pitch); surface_unlock(); }
  uint16_t& at(int x, int y) { return ((uint16_t*)((uint8_t*)back + y * pitch))[x]; }
  void fill(uint16_t c) { for (int y = 0; y < 480; ++y) for (int x = 0; x < 640; ++x) at(x, y) = c; }
};

// A 640 x 480 picture with runs longer than 63, single pixels and zeros.
Bytes frame_picture() {
  Bytes p(640 * 480);
  // Columns 0 to 199 need at least four run codes (63 + 63 + 63 + 11). Beyond them, values of 192
  // and up also occur as single pixels, which a literal byte could not express.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) p[y * 640 + x] = (uint8_t)(x < 200 ? 7 : x % 3 == 0 ? 0 : (x + y) % 256);
  return p;
}

TEST(Frame2d, CompressedFormAndFullScreenDraw) {
  twod_setup();
  Bytes pic = frame_picture();
  ASSERT_EQ(frame2d_load(as_text(write_picture("f.pcx", 640, 480, pic)), 2), 1);
  const int32_t* e = (const int32_t*)instance_of(2);
  EXPECT_EQ(memcmp(e, "d3f.", 4), 0);
  // The stream: literal bytes only for index 0, runs of at most 63.
  const uint8_t* in = (const uint8_t*)(uintptr_t)e[1];
  int pixels = 0;
  // e[1] holds the address of the stream and e[3] its length in bytes. A byte of 192 or more
  // carries a count in its low 6 bits and is followed by the index: 0xC5, 7 stands for five pixels
  // of index 7.
  for (int i = 0; i < e[3];) {
    if (in[i] >= 192) {
      ASSERT_LE(in[i] & 0x3F, 63);
      ASSERT_GE(in[i] & 0x3F, 1);
      pixels += in[i] & 0x3F;
      i += 2;
    } else {
      ASSERT_EQ(in[i], 0) << "a literal byte other than 0 at " << i;
      pixels += 1;
      i += 1;
    }
  }
  EXPECT_EQ(pixels, 640 * 480);
  Screen s;
  // No picture index maps to 0x5555, so a pixel that the draw skips fails the comparison.
  s.fill(0x5555);
  element_show(0, 2, 0, 0);
  frame2d_draw(0, s.back, s.pitch);
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(s.at(x, y), colour_of(pic[y * 640 + x])) << x << "," << y;
}

TEST(Frame2d, OtherSizesArePaddedOrCut) {
  twod_setup();
  // The small picture lands in the upper left corner, and the rest is painted in the file's colour
  // 0 instead of keeping 0x5555. The big one replaces it in entry 2, which element 0 still shows,
  // so no second element_show is needed.
  Bytes small(3 * 2, 9);
  frame2d_load(as_text(write_picture("small.pcx", 3, 2, small)), 2);
  Screen s;
  s.fill(0x5555);
  element_show(0, 2, 0, 0);
  frame2d_draw(0, s.back, s.pitch);
  EXPECT_EQ(s.at(2, 1), colour_of(9));
  EXPECT_EQ(s.at(3, 1), colour_of(0));
  EXPECT_EQ(s.at(0, 479), colour_of(0));
  Bytes big(700 * 500, 4);
  frame2d_load(as_text(write_picture("big.pcx", 700, 500, big)), 2);
  frame2d_draw(0, s.back, s.pitch);
  EXPECT_EQ(s.at(639, 479), colour_of(4));
}

TEST(Frame2d, RefreshDrawsOnTheNextFourFrames) {
  twod_setup();
  Bytes pic(640 * 480, 5);
  frame2d_load(as_text(write_picture("r.pcx", 640, 480, pic)), 2);
  element_show(1, 2, 0, 0);
  Screen s;
  int32_t slot_address = (int32_t)(uintptr_t)slot_of(1);
  frame_refresh(0, slot_address, 0, 0, 0, 0);
  EXPECT_EQ(slot_of(1)[W_AREA_LEFT], 4);
  int drawn = 0;
  for (int frame = 0; frame < 6; ++frame) {
    // Refilling before each pass keeps an earlier draw from being counted again. W_AREA_LEFT
    // counts down from 4 to 0, so two of the six passes leave 0x1111.
    s.fill(0x1111);
    layer2d_pre_pass();
    drawn += s.at(320, 240) == colour_of(5);
  }
  EXPECT_EQ(drawn, 4);
  EXPECT_EQ(slot_of(1)[W_AREA_LEFT], 0);
  frame_refresh_all(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(slot_of(1)[W_AREA_LEFT], 4);
  EXPECT_EQ(slot_of(0)[W_AREA_LEFT], 0);  // not a frame
  frame_refresh(0, 12345, 0, 0, 0, 0);    // not a slot: nothing happens
}

TEST(Background, PictureAndG3dAspects) {
  twod_setup();
  Bytes pic = {77, 1, 2, 3, 4, 5};
  EXPECT_EQ(background_load(as_text(write_picture("bg.pcx", 3, 2, pic)), 1), 1);
  const int32_t* e = (const int32_t*)instance_of(1);
  EXPECT_EQ(memcmp(e, "d3g.", 4), 0);
  EXPECT_EQ(e[1], 3);
  EXPECT_EQ(e[2], 2);
  // The first pixel names the fill colour. Its index is stored as it is, without a search for the
  // nearest global colour.
  EXPECT_EQ(e[3], 77);
  // A .g3d file is the entry itself (its kind is forced to a filled background).
  Bytes g3d(64, 0);
  memcpy(g3d.data(), "d3e.", 4);
  // Little-endian 32-bit words at offsets 4, 8 and 12 hold width, height and colour; one byte each
  // is enough below 256.
  g3d[4] = 100; g3d[8] = 50; g3d[12] = 99;
  EXPECT_EQ(background_load(as_text(write_file("bg.G3D", g3d)), 2), 1);
  e = (const int32_t*)instance_of(2);
  EXPECT_EQ(memcmp(e, "d3g.", 4), 0);
  EXPECT_EQ(e[1], 100);
  EXPECT_EQ(e[3], 99);
  // Missing: the default of the working folder.
  const std::string folder = scratch_folder() + "bgroot/";
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "bckgrnds").c_str(), 0755);
  g3d[12] = 42;
  write_file("bgroot/bckgrnds/default_.g3d", g3d);
  text_set(ENGINE.working_folder, folder.c_str());
  EXPECT_EQ(background_load(as_text(scratch_folder() + "none.g3d"), 3), 0);
  EXPECT_EQ(((const int32_t*)instance_of(3))[3], 42);
}

TEST(Background, FillIsInclusiveAndClipped) {
  twod_setup();
  uint8_t* e = instance_of(1);
  memcpy(e, "d3g.", 4);
  ((int32_t*)e)[3] = 300;  // only the low byte names the colour
  struct Case { int l, t, r, b; };
  // Right and bottom belong to the area, so the first case fills 3 by 2 pixels. The second keeps
  // columns 0 to 2 and rows 0 to 1, the third the last 3 by 3 pixels of the screen, and the
  // fourth, with right below left, fills nothing.
  const Case cases[] = {{10, 20, 12, 21}, {-5, -5, 2, 1}, {637, 477, 900, 900}, {5, 5, 4, 4}};
  Screen s;
  for (const Case& c : cases) {
    s.fill(0);
    element_show(0, 1, 0, 0);
    int32_t* slot = slot_of(0);
    slot[W_AREA_LEFT] = c.l; slot[W_AREA_TOP] = c.t; slot[W_AREA_RIGHT] = c.r; slot[W_AREA_BOTTOM] = c.b;
    layer2d_pre_pass();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        bool in = x >= c.l && x <= c.r && y >= c.t && y <= c.b;
        ASSERT_EQ(s.at(x, y), in ? PALETTE.c16[300 & 255] : 0) << x << "," << y;
      }
  }
}

}  // namespace
