// twod_test.cpp -- sprite_picked and counter_picked on loaded pictures: the
// clip rectangle set by sprite_clip_set, the sprite clipping mode, the
// status bits, and which counter the pointer is on.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "project/project.h"
#include "project/slot.h"
#include "render/layer2d.h"
#include "render/pcx.h"
#include "text/text.h"

namespace {

int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }
// Built-ins take an element as its slot's address in 32 bits, so the cast must not cut off any
// part of the address.
int32_t addr(int32_t i) { return (int32_t)(uintptr_t)slot(i); }

// The handler gets slot 0 as the calling element, so the element under test has to come in a1. An
// unknown name fails the test and yields 0 instead of indexing the table with a negative row.
int32_t call(const char* name, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0, int32_t a5 = 0) {
  int32_t row = builtin_find(name, (int32_t)strlen(name));
  EXPECT_GE(row, 0) << name;
  return row < 0 ? 0 : BUILTINS[row].handler(slot(0), a1, a2, a3, a4, a5);
}

// Writes an 8-bit picture (grey palette) and gives its path as a text.
text* picture(const char* name, int w, int h, const std::vector<uint8_t>& pixels) {
  // The first call makes the folder and later calls reuse it, so a repeated name overwrites the
  // earlier picture.
  static std::string folder;
  if (folder.empty()) {
    char tmpl[] = "/tmp/zelko-aspects-XXXXXX";
    folder = std::string(mkdtemp(tmpl)) + "/";
  }
  uint8_t grey[768];
  for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = (uint8_t)i;
  // Room for the worst case: a 128-byte header, two bytes for each pixel with one spare pixel a
  // row, and a 769-byte palette block. A 10 x 10 picture gets 128 + 220 + 769 = 1117 bytes, then
  // the resize cuts the buffer to the encoded length.
  std::vector<uint8_t> out(128 + 2 * (w + 1) * h + 769);
  out.resize(pcx_encode(out.data(), (int)out.size(), pixels.data(), w, h, grey));
  std::string path = folder + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(out.data(), 1, out.size(), f);
  fclose(f);
  // Static so that the returned pointer outlives the call; the next call replaces its contents.
  static text t;
  return text_set(&t, path.c_str());
}

// Clears the whole slot first, so status bits and area words from earlier use are gone. The
// instance must be the number the picture was loaded under.
void show(int32_t e, int32_t instance, int32_t x, int32_t y) {
  memset(slot(e), 0, SLOT_BYTES);
  slot(e)[W_INSTANCE] = slot(e)[W_FIRST_INSTANCE] = (int32_t)(uintptr_t)(BLOCKS.instances + 64 * instance);
  slot(e)[W_POS_X] = x;
  slot(e)[W_POS_Y] = y;
  slot(e)[W_STATUS] = STATUS_ON | STATUS_SHOWN;
}

class TwoD : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_memory_init();
    ENGINE.headless = 1;
    BLOCKS.arena_fill = 0;
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    memset(BLOCKS.instances, 0, BLOCK_INSTANCES);
    uint8_t grey[768];
    for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = (uint8_t)i;
    palette_set(grey);
    LAYER2D.element_count = 4;
    PROJECT.last = 3;
  }
  void TearDown() override {
    LAYER2D.element_count = 0;
    // The setting is global, so a mode chosen by a test would otherwise carry over into the next
    // one.
    SETTINGS.sprite_clipping = 1;
  }
};

TEST_F(TwoD, SpritePickedFollowsTheClipRectangleAndTheClippingMode) {
  // A 10 x 10 sprite, opaque but for its top-left pixel.
  std::vector<uint8_t> px(100, 9);
  px[0] = 0;
  ASSERT_EQ(sprite_load(picture("s.pcx", 10, 10, px), 2), 1);
  show(1, 2, 100, 50);
  EXPECT_EQ(call("sprite_dim_x", addr(1)), 10);
  EXPECT_EQ(call("sprite_dim_y", addr(1)), 10);
  // The edges stand in the argument order of sprite_clip_set, both x before both y.
  struct Case { int32_t clipping, x1, x2, y1, y2, mx, my, status, picked; };
  const int32_t SHOWN = STATUS_ON | STATUS_SHOWN;
  // At 100,50 the sprite covers x 100 to 109 and y 50 to 59, so 110 is the first column outside.
  // The right clip edge is inclusive: pointer x 105 hits with x2 = 105 and misses with 104.
  const Case cases[] = {
      {1, 0, 639, 0, 479, 105, 55, SHOWN, -1},
      {1, 0, 639, 0, 479, 100, 50, SHOWN, 0},        // the transparent pixel
      {1, 0, 639, 0, 479, 110, 55, SHOWN, 0},        // right of the picture
      {1, 0, 104, 0, 479, 105, 55, SHOWN, 0},        // right of the clip rectangle
      {1, 0, 105, 0, 479, 105, 55, SHOWN, -1},       // on its edge
      {1, 0, 639, 56, 479, 105, 55, SHOWN, 0},       // above its top
      {0, 0, 104, 56, 479, 105, 55, SHOWN, -1},      // unclipped: the whole screen
      {1, 0, 639, 0, 479, 105, 55, STATUS_ON, 0},    // hidden
      {1, 0, 639, 0, 479, 105, 55, STATUS_SHOWN, 0}, // switched off
  };
  for (const Case& c : cases) {
    SETTINGS.sprite_clipping = c.clipping;
    call("sprite_clip_set", addr(1), c.x1, c.x2, c.y1, c.y2);
    slot(1)[W_STATUS] = c.status;
    TEXTRT.mouse_x = c.mx;
    TEXTRT.mouse_y = c.my;
    EXPECT_EQ(call("sprite_picked", addr(1)), c.picked)
        << c.clipping << " " << c.x1 << "-" << c.x2 << "/" << c.y1 << "-" << c.y2 << " at " << c.mx << "," << c.my;
  }
}

TEST_F(TwoD, CounterPickedNamesTheCounterUnderThePointer) {
  // 13 glyphs of width 2, markers (255) on the first row, glyph pixels below.
  const int w = 13 * 3, h = 3;
  // Each glyph takes three columns, a marker and two pixels: glyph 12 has its marker in column 36
  // and its pixels in 37 and 38.
  std::vector<uint8_t> px(w * h, 0);
  for (int k = 0; k < 13; ++k) {
    px[k * 3] = 255;
    for (int r = 1; r < h; ++r) px[r * w + k * 3 + 1] = px[r * w + k * 3 + 2] = (uint8_t)(20 + k);
  }
  ASSERT_EQ(counter_load(picture("c.pcx", w, h, px), 5), 1);
  show(1, 5, 100, 100);
  show(2, 5, 200, 100);
  // This word is the left clip edge for a sprite, but for a counter it selects what is shown.
  for (int e = 1; e <= 2; ++e) slot(e)[W_AREA_LEFT] = 1;  // counters show credits 0
  struct Case { int mx, my; int32_t one, two; };
  const Case cases[] = {{100, 101, -1, 0}, {201, 102, 0, -1}, {100, 100, 0, 0} /* marker row */, {150, 101, 0, 0}};
  for (const Case& c : cases) {
    TEXTRT.mouse_x = c.mx;
    TEXTRT.mouse_y = c.my;
    EXPECT_EQ(call("counter_picked", addr(1)), c.one) << c.mx << "," << c.my;
    EXPECT_EQ(call("counter_picked", addr(2)), c.two) << c.mx << "," << c.my;
  }
  // Without the shown bit, the point that hit in the first case must miss.
  slot(1)[W_STATUS] = STATUS_ON;
  TEXTRT.mouse_x = 100;
  TEXTRT.mouse_y = 101;
  EXPECT_EQ(call("counter_picked", addr(1)), 0);
}

}  // namespace
