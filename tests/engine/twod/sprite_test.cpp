// Sprites: span lists, drawing with clipping and translucency, picking.
#include <gtest/gtest.h>

#include "platform/surface.h"
#include "render/layer2d.h"
#include "twod_support.h"

namespace {

// A 5 x 4 picture with transparent holes; index v has the test palette's
// colour (v, 255 - v, v / 2).
const int SW = 5, SH = 4;
// Index 0 is the transparent one. Row 0 has a hole between two runs, row 1 has only its end
// pixels, row 2 is empty and row 3 is full, so gaps inside a row and a row without spans both
// occur.
const Bytes PICTURE = {
    0, 10, 11, 0, 12,   //
    13, 0, 0, 0, 14,    //
    0, 0, 0, 0, 0,      //
    15, 16, 17, 18, 19,
};

// Must stay in step with the palette that write_picture stores in the file. Index 10, for example,
// is expected as palette_colour16(10, 245, 5).
uint16_t colour_of(int v) { return palette_colour16(v, 255 - v, v / 2); }

// Loads PICTURE into instance 3 for each test. The address and pitch from surface_lock are kept
// after the unlock, so the tests rely on the surface staying where it was.
struct SpriteFixture : ::testing::Test {
  uint16_t* back = 0;
  int32_t pitch = 0;
  void SetUp() override {
    // Has to come before sprite_load, because it rewinds the arena and zeroes the instances that
    // the load then fills.
    twod_setup();
    SETTINGS.sprite_clipping = 1;
    LAYER2D.element_count = 0;
    LAYER2D.editor_mode = 0;
    ASSERT_EQ(sprite_load(as_text(write_picture("s.pcx", SW, SH, PICTURE)), 3), 1);
    back = surface_lock(&pitch);
    surface_unlock();
  }
  void clear(uint16_t c) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) at(x, y) = c;
  }
  // pitch counts bytes, so the row step is made on a byte pointer before the cast to 16-bit
  // pixels. Nothing checks the range: x must be 0..639 and y 0..479.
  uint16_t& at(int x, int y) { return ((uint16_t*)((uint8_t*)back + y * pitch))[x]; }
};

// Walks the list as a reader would: four 32-bit words (offset, length, column, row), then the
// index bytes without padding, then the next span. Five spans with 10 pixels and the end marker
// make 5 * 16 + 10 + 4 = 94 bytes, the value expected in e[2].
TEST_F(SpriteFixture, SpanListLayout) {
  const int32_t* e = (const int32_t*)instance_of(3);
  EXPECT_EQ(memcmp(e, "d3e.", 4), 0);
  EXPECT_EQ(e[3], SW);
  EXPECT_EQ(e[4], SH);
  // The instance holds addresses in 32-bit words, so the arena has to lie low enough for an
  // address to survive that.
  const uint8_t* list = (const uint8_t*)(uintptr_t)e[1];
  // Spans: row 0 (1..2), row 0 (4), row 1 (0), row 1 (4), row 3 (0..4).
  struct Span { int column, row; Bytes index; };
  const Span expected[] = {{1, 0, {10, 11}}, {4, 0, {12}}, {0, 1, {13}}, {4, 1, {14}}, {0, 3, {15, 16, 17, 18, 19}}};
  int at = 0;
  for (const Span& s : expected) {
    int32_t head[4];
    // Copied rather than cast, since the unpadded index bytes leave later heads unaligned: the
    // second one starts at byte 16 + 2 = 18.
    memcpy(head, list + at, 16);
    // The offset is in bytes for a row of 640 16-bit pixels, whatever the surface's pitch is. Row
    // 1, column 4 gives 1280 + 8 = 1288.
    EXPECT_EQ(head[0], s.row * 1280 + 2 * s.column);
    EXPECT_EQ(head[1], (int)s.index.size());
    EXPECT_EQ(head[2], s.column);
    EXPECT_EQ(head[3], s.row);
    EXPECT_EQ(Bytes(list + at + 16, list + at + 16 + s.index.size()), s.index);
    at += 16 + (int)s.index.size();
  }
  int32_t end;
  memcpy(&end, list + at, 4);
  // The marker stands where the next span's offset would be and is larger than any offset on the
  // screen.
  EXPECT_EQ(end, 0x7FFFFFFF);
  EXPECT_EQ(e[2], at + 4);
  uint16_t c;
  memcpy(&c, (const uint8_t*)(uintptr_t)e[5] + 2 * 17, 2);
  EXPECT_EQ(c, colour_of(17));  // the sprite's own palette
}

// Compares the whole screen after each draw, so a stray pixel anywhere fails, not just a wrong one
// inside the sprite.
TEST_F(SpriteFixture, ClippingAtEveryEdgeAndArea) {
  struct Case { const char* name; int x, y, l, t, r, b; };
  const Case cases[] = {
      {"inside", 100, 100, 0, 0, 639, 479},
      {"left screen edge", -2, 50, -100, -100, 900, 900},
      {"top screen edge", 50, -3, -100, -100, 900, 900},
      {"right screen edge", 637, 50, -100, -100, 900, 900},
      {"bottom screen edge", 50, 477, -100, -100, 900, 900},
      {"area cuts rows and columns", 100, 100, 102, 101, 103, 103},
      {"area left of the sprite", 100, 100, 0, 0, 99, 479},
      {"empty area", 100, 100, 50, 50, 40, 40},
      {"x from the low 16 bits", 0x10000 + 20, 20, 0, 0, 639, 479},
      {"negative 16-bit x", 0xFFFF, 20, 0, 0, 639, 479},
  };
  for (const Case& c : cases) {
    clear(0x1234);
    element_show(0, 3, c.x, c.y);
    int32_t* s = slot_of(0);
    // Set after element_show, which zeroes the whole slot. Right and bottom belong to the area:
    // 102..103 by 101..103 with the sprite at 100,100 leaves only indices 17 and 18 of row 3, as
    // rows 1 and 2 are transparent there.
    s[W_AREA_LEFT] = c.l; s[W_AREA_TOP] = c.t; s[W_AREA_RIGHT] = c.r; s[W_AREA_BOTTOM] = c.b;
    sprite_draw(0, back, pitch);
    // Only the low 16 bits of x count, read as signed: 0x10000 + 20 becomes 20, and 0xFFFF becomes
    // -1, which puts the first column off the screen.
    int ox = (int16_t)(c.x & 0xFFFF);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        int px = x - ox, py = y - c.y;
        // Zero stands both for a hole and for a point outside the picture; either way the ground
        // must show.
        int v = px >= 0 && py >= 0 && px < SW && py < SH ? PICTURE[py * SW + px] : 0;
        bool in_area = x >= c.l && x <= c.r && y >= c.t && y <= c.b;
        uint16_t want = v && in_area ? colour_of(v) : 0x1234;
        ASSERT_EQ(at(x, y), want) << c.name << " at " << x << "," << y;
      }
  }
}

TEST_F(SpriteFixture, UnclippedModeUsesTheWholeScreen) {
  SETTINGS.sprite_clipping = 0;
  clear(0);
  element_show(0, 3, 10, 10);
  int32_t* s = slot_of(0);
  // This area excludes the sprite at 10,10 altogether, so a pixel can appear only if the area is
  // ignored.
  s[W_AREA_LEFT] = 500; s[W_AREA_TOP] = 500; s[W_AREA_RIGHT] = 501; s[W_AREA_BOTTOM] = 501;
  sprite_draw(0, back, pitch);
  EXPECT_EQ(at(11, 10), colour_of(10));
  EXPECT_EQ(at(10, 10), 0);
}

TEST_F(SpriteFixture, TranslucentAveragesAndSkipsTransparent) {
  const uint16_t ground = (10 << 11) | (20 << 5) | 30;
  clear(ground);
  element_show(0, 3, 200, 200);
  int32_t* s = slot_of(0);
  s[W_AREA_RIGHT] = 639; s[W_AREA_BOTTOM] = 479;
  // Added to the flags rather than assigned, because the element must stay on and shown. The
  // option bit selects translucent drawing.
  s[W_STATUS] |= STATUS_OPTION;
  sprite_draw(0, back, pitch);
  for (int py = 0; py < SH; ++py)
    for (int px = 0; px < SW; ++px) {
      int v = PICTURE[py * SW + px];
      uint16_t c = colour_of(v);
      // Red, green and blue are averaged apart and rounded down, so no carry runs into the next
      // channel. A red of 5 over the ground's 10 gives 15 >> 1 = 7.
      uint16_t want = v ? (uint16_t)((((c >> 11) + 10) >> 1) << 11 | ((((c >> 5) & 63) + 20) >> 1) << 5 |
                                     (((c & 31) + 30) >> 1))
                        : ground;
      EXPECT_EQ(at(200 + px, 200 + py), want) << px << "," << py;
    }
}

TEST_F(SpriteFixture, OverlayPassDrawsOnlyShownElements) {
  clear(0);
  element_show(0, 3, 10, 10);
  element_show(1, 3, 30, 10);
  element_show(2, 3, 50, 10);
  for (int e = 0; e < 3; ++e) { slot_of(e)[W_AREA_RIGHT] = 639; slot_of(e)[W_AREA_BOTTOM] = 479; }
  // A plain assignment drops the other flag, so elements 1 and 2 each have one of the two flags
  // that drawing needs.
  slot_of(1)[W_STATUS] = STATUS_ON;      // not shown
  slot_of(2)[W_STATUS] = STATUS_SHOWN;   // switched off
  layer2d_overlay_pass();
  EXPECT_EQ(at(11, 10), colour_of(10));
  EXPECT_EQ(at(31, 10), 0);
  EXPECT_EQ(at(51, 10), 0);
}

TEST_F(SpriteFixture, BrokenInstanceWordsAreIgnored) {
  clear(0);
  element_show(0, 3, 10, 10);
  slot_of(0)[W_AREA_RIGHT] = 639; slot_of(0)[W_AREA_BOTTOM] = 479;
  // In turn: null, an arbitrary number, an address 4 bytes into a real instance, and an address in
  // the slot block instead of the instance block.
  const int32_t bad_words[] = {0, 12345, (int32_t)(uintptr_t)instance_of(3) + 4, (int32_t)(uintptr_t)BLOCKS.slots};
  for (int32_t w : bad_words) {
    slot_of(0)[W_INSTANCE] = w;
    sprite_draw(0, back, pitch);
    EXPECT_EQ(sprite_pick(0), 0);
  }
  // A sprite entry whose span list does not lie in the arena draws nothing.
  int32_t* e = (int32_t*)instance_of(5);
  // The tag is right, so the entry can be refused only for its span list address, 16.
  memcpy(e, "d3e.", 4);
  e[1] = 16; e[2] = 1000; e[5] = 0;
  slot_of(0)[W_INSTANCE] = (int32_t)(uintptr_t)e;
  sprite_draw(0, back, pitch);
  // The screen was cleared only once, so this also covers the bad words above. Index 10 would have
  // shown here.
  EXPECT_EQ(at(11, 10), 0);
}

TEST_F(SpriteFixture, PickingHitsOnlyOpaquePixelsInsideTheArea) {
  element_show(0, 3, 300, 200);
  int32_t* s = slot_of(0);
  s[W_AREA_LEFT] = 0; s[W_AREA_TOP] = 0; s[W_AREA_RIGHT] = 302; s[W_AREA_BOTTOM] = 479;
  struct Case { int mx, my, picked; };
  // 303,203 and 304,200 lie on opaque pixels (18 and 12) and miss only because the area ends at
  // column 302. 299,203 and 301,199 are one pixel outside the picture.
  const Case cases[] = {
      {301, 200, 1}, {300, 200, 0} /* transparent */, {300, 201, 1}, {302, 202, 0} /* empty row */,
      {302, 203, 1}, {303, 203, 0} /* outside the area */, {304, 200, 0}, {299, 203, 0}, {301, 199, 0},
  };
  for (const Case& c : cases) {
    TEXTRT.mouse_x = c.mx;
    TEXTRT.mouse_y = c.my;
    EXPECT_EQ(sprite_pick(0), c.picked) << c.mx << "," << c.my;
  }
  TEXTRT.mouse_x = 301;
  TEXTRT.mouse_y = 200;
  // Back at a point that was picked in the table, so only the missing shown flag can make the
  // difference.
  s[W_STATUS] = STATUS_ON;  // hidden sprites are never picked
  EXPECT_EQ(sprite_pick(0), 0);
}

TEST_F(SpriteFixture, UnreadablePictureIsOneTransparentPixel) {
  // A failed load returns 0 but still fills the instance, so whoever uses it finds a well-formed
  // sprite with no spans.
  EXPECT_EQ(sprite_load(as_text(scratch_folder() + "nothing.pcx"), 7), 0);
  const int32_t* e = (const int32_t*)instance_of(7);
  EXPECT_EQ(memcmp(e, "d3e.", 4), 0);
  EXPECT_EQ(e[3], 1);
  EXPECT_EQ(e[4], 1);
  EXPECT_EQ(e[2], 4);  // only the end marker
}

TEST(SpriteFrames, NumberedPictureNames) {
  twod_setup();
  EXPECT_STREQ(text_cstr(layer2d_frame_path(as_text("sprites/ball.pcx"), 2)), "sprites/ball.002");
  EXPECT_STREQ(text_cstr(layer2d_frame_path(as_text("b.pcx"), 123)), "b.123");
  write_picture("anim.pcx", 1, 1, {1});
  write_picture("anim.002", 1, 1, {1});
  write_picture("anim.003", 1, 1, {1});
  write_picture("anim.005", 1, 1, {1});
  // The base picture counts as the first frame and numbering goes on from 002. The count stops at
  // the first gap: 004 is missing, so 005 is not reached.
  EXPECT_EQ(layer2d_frame_count(as_text(scratch_folder() + "anim.pcx")), 3);
}

}  // namespace
