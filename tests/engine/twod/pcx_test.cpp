// PCX decoding, malformed-file fallbacks, palette modes and 16-bit colours.
#include <gtest/gtest.h>

#include "render/pcx.h"
#include "twod_support.h"

namespace {

// stride is the line length stored in the header, which may exceed w; expected holds the rows
// without their padding, w * h bytes.
struct DecodeCase {
  const char* name;
  int w, h, stride;
  Bytes data;
  Bytes expected;
};

TEST(PcxDecode, RunLengthRulesAndRowPadding) {
  // 0xC5, 7 gives five sevens: three fill row 0 and two start row 1. 0xC0, 9 still uses up its
  // value byte. In the padding case 0xC2, 5 fills a line of 2 bytes, of which one is a pixel. 0xFF
  // is a count of 63, enough for 21 by 3.
  const DecodeCase cases[] = {
      {"odd width, rows padded to even", 3, 2, 4, {1, 2, 3, 0, 4, 5, 6, 0}, {1, 2, 3, 4, 5, 6}},
      {"run crosses the row end", 3, 2, 3, {0xC5, 7, 8}, {7, 7, 7, 7, 7, 8}},
      {"pixel values of 192 and up come as runs of one", 2, 1, 2, {0xC1, 200, 0xC1, 255}, {200, 255}},
      {"a run of zero copies yields nothing", 2, 1, 2, {0xC0, 9, 1, 2}, {1, 2}},
      {"line length 0 means packed rows", 2, 2, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"padding run covers the pad byte", 1, 2, 2, {0xC2, 5, 0xC2, 6}, {5, 6}},
      {"run of 63 across three rows", 21, 3, 21, {0xFF, 42}, Bytes(63, 42)},
  };
  for (const DecodeCase& c : cases) {
    Bytes file = pcx_head(c.w, c.h, c.stride);
    if (c.stride == 0) { file[66] = 0; file[67] = 0; }
    file.insert(file.end(), c.data.begin(), c.data.end());
    pcx_tail(file);
    uint8_t pixels[256];
    int32_t w = 0, h = 0;
    const uint8_t* rgb = 0;
    int32_t n = pcx_decode(file.data(), (int32_t)file.size(), pixels, sizeof pixels, &w, &h, &rgb);
    ASSERT_EQ(n, c.w * c.h) << c.name;
    EXPECT_EQ(w, c.w) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
    EXPECT_EQ(Bytes(pixels, pixels + n), c.expected) << c.name;
    ASSERT_TRUE(rgb) << c.name;
    EXPECT_EQ(rgb[3 * 10 + 1], 245) << c.name;  // the last 768 bytes are the palette
  }
}

TEST(PcxDecode, SizeFromHeaderCorners) {
  // The corners are inclusive: xmin 10 and xmax 13 give 13 - 10 + 1 = 4 columns, ymin 20 and ymax
  // 22 give 3 rows.
  Bytes file = pcx_head(4, 3, 4, 10, 20);
  Bytes data(12, 1);
  file.insert(file.end(), data.begin(), data.end());
  pcx_tail(file);
  uint8_t pixels[64];
  int32_t w, h;
  const uint8_t* rgb;
  EXPECT_EQ(pcx_decode(file.data(), (int32_t)file.size(), pixels, sizeof pixels, &w, &h, &rgb), 12);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
}

TEST(PcxDecode, MalformedFilesAreRefused) {
  Bytes good = pcx_file(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  struct Case { const char* name; Bytes file; int capacity; };
  std::vector<Case> cases;
  auto with = [&](const char* name, auto change, int capacity = 256) {
    Bytes b = good;
    change(b);
    cases.push_back({name, b, capacity});
  };
  with("wrong first byte", [](Bytes& b) { b[0] = 0x0B; });
  with("four bits per pixel", [](Bytes& b) { b[3] = 4; });
  with("three colour planes", [](Bytes& b) { b[65] = 3; });
  // The marker sits 769 bytes before the end, in front of the 768 palette bytes.
  with("no palette marker", [](Bytes& b) { b[b.size() - 769] = 0; });
  with("palette cut off", [](Bytes& b) { b.resize(b.size() - 300); });
  with("pixel rows missing", [](Bytes& b) { b.erase(b.begin() + 128 + 4, b.begin() + 128 + 8); });
  with("run byte without its value", [](Bytes& b) {
    // 0xC7, 1 yields seven of the eight pixels. The byte after 0xC1 is already the palette marker,
    // which must not serve as the value of the last pixel.
    b.erase(b.begin() + 128, b.begin() + 136);
    b.insert(b.begin() + 128, {0xC7, 1, 0xC1});
  });
  with("xmax below xmin", [](Bytes& b) { b[8] = 0; b[4] = 5; });
  with("larger than the destination", [](Bytes&) {}, 7);
  // With xmin 0 the width becomes 32768. The huge capacity rules out lack of room as the reason
  // for the refusal.
  with("wider than any picture", [](Bytes& b) { b[8] = 0xFF; b[9] = 0x7F; }, 1 << 30);
  with("shorter than a header", [](Bytes& b) { b.resize(100); });
  for (const Case& c : cases) {
    // A small capacity gets 16 guard bytes behind it. In the 1 << 30 case the real buffer has 4096
    // bytes, so the decoder has to refuse before it writes beyond them.
    std::vector<uint8_t> pixels(c.capacity < 4096 ? c.capacity + 16 : 4096, 0xEE);
    int32_t w = -1, h = -1;
    const uint8_t* rgb = 0;
    EXPECT_EQ(pcx_decode(c.file.data(), (int32_t)c.file.size(), pixels.data(), c.capacity, &w, &h, &rgb), 0)
        << c.name;
    if (c.capacity < 4096)
      for (int i = c.capacity; i < c.capacity + 16; ++i) ASSERT_EQ(pixels[i], 0xEE) << c.name;
  }
}

TEST(PcxRead, FallsBackToOneTransparentPixel) {
  twod_setup();
  const std::string missing = scratch_folder() + "missing.pcx";
  Bytes truncated = pcx_file(4, 2, {1, 2, 3});
  const std::string cut = write_file("cut.pcx", truncated);
  for (const std::string& path : {missing, cut}) {
    uint8_t out[1 + 512 + 8];
    memset(out, 0xEE, sizeof out);
    int32_t w = 0, h = 0;
    EXPECT_EQ(pcx_read(as_text(path), out, 1 + 512, PCX_PALETTE_16, &w, &h), 1) << path;
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(PCX.fallback, 1);
    uint16_t c;
    // The colour sits at the odd offset 401, so it is copied out and not read through a uint16_t
    // pointer.
    memcpy(&c, out + 1 + 2 * 200, 2);
    EXPECT_EQ(c, PALETTE.c16[200]);  // the global palette goes with it
    for (int i = 513; i < 521; ++i) EXPECT_EQ(out[i], 0xEE);
  }
}

TEST(PcxRead, PaletteModes) {
  twod_setup();
  const std::string path = write_file("modes.pcx", pcx_file(2, 2, {0, 10, 20, 30}));
  // pcx_read puts the palette right behind the 4 pixels, as 768 raw bytes or 512 bytes of 16-bit
  // colours, and the room passed in has to cover both.
  uint8_t out[4 + 768];
  int32_t w, h;
  ASSERT_EQ(pcx_read(as_text(path), out, sizeof out, PCX_PALETTE_RAW, &w, &h), 4);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0, 10, 20, 30}));
  EXPECT_EQ(out[4 + 3 * 30], 30);
  EXPECT_EQ(out[4 + 3 * 30 + 1], 225);
  EXPECT_EQ(out[4 + 3 * 30 + 2], 15);
  ASSERT_EQ(pcx_read(as_text(path), out, 4 + 512, PCX_PALETTE_16, &w, &h), 4);
  uint16_t c;
  memcpy(&c, out + 4 + 2 * 30, 2);
  EXPECT_EQ(c, (30 / 8) << 11 | (225 / 4) << 5 | (15 / 8));
  // Mode 0: indices of the global palette (a grey ramp) nearest to the file's
  // colours; index 0 stays transparent.
  ASSERT_EQ(pcx_read(as_text(path), out, 4, PCX_REMAP_GLOBAL, &w, &h), 4);
  EXPECT_EQ(out[0], 0);
  for (int k = 1; k < 4; ++k) {
    // For index 10 the colour is 10, 245, 5 and the nearest grey is 87, next to the mean of 86.7.
    // The search starts at 1, as 0 is the transparent index, and a tie goes to the lower index.
    int i = 10 * k, r = i, g = 255 - i, b = i / 2;
    int best = 1, bd = 1 << 30;
    for (int j = 1; j < 256; ++j) {
      int d = (j - r) * (j - r) + (j - g) * (j - g) + (j - b) * (j - b);
      if (d < bd) { bd = d; best = j; }
    }
    EXPECT_EQ(out[k], best) << k;
  }
  // Room for the pixels but not for the palette: the fallback, nothing written past the room.
  uint8_t small[8];
  memset(small, 0xEE, sizeof small);
  EXPECT_EQ(pcx_read(as_text(path), small, 4, PCX_PALETTE_16, &w, &h), 1);
  EXPECT_EQ(PCX.fallback, 1);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(small[i], 0xEE);
}

TEST(PcxRead, HeaderSize) {
  twod_setup();
  EXPECT_EQ(pcx_header_size(as_text(write_file("h.pcx", pcx_file(5, 3, Bytes(15, 1))))), 15);
  // A missing or refused file gives 1, the pixel count of the fallback that pcx_read delivers in
  // that case.
  EXPECT_EQ(pcx_header_size(as_text(scratch_folder() + "none.pcx")), 1);
  Bytes bad = pcx_file(5, 3, Bytes(15, 1));
  bad[0] = 0;
  EXPECT_EQ(pcx_header_size(as_text(write_file("bad.pcx", bad))), 1);
}

TEST(PcxEncode, RoundTripsOddWidthsAndLongRuns) {
  uint32_t seed = 12345;
  auto next = [&]() { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
  const int sizes[][2] = {{1, 1}, {3, 5}, {127, 3}, {130, 2}, {64, 64}};
  uint8_t rgb[768] = {0};
  for (auto& s : sizes) {
    int w = s[0], h = s[1];
    Bytes pixels(w * h);
    // About a third of the pixels are pseudo-random bytes, the others 0 or 255 by stretches of 70.
    // 255 lies above 191, so even a single one needs a run byte.
    for (int i = 0; i < w * h; ++i) pixels[i] = (next() % 3 == 0) ? (uint8_t)(next() & 255) : (i / 70 % 2 ? 255 : 0);
    Bytes file(128 + 2 * (w + 1) * h + 769);
    int n = pcx_encode(file.data(), (int)file.size(), pixels.data(), w, h, rgb);
    ASSERT_GT(n, 0);
    EXPECT_EQ(file[66] | file[67] << 8, (w + 1) & ~1) << "even line length";
    Bytes back(w * h);
    int32_t bw, bh;
    const uint8_t* pal;
    // n is passed and not the buffer size, because the palette is found from the end of the file.
    ASSERT_EQ(pcx_decode(file.data(), n, back.data(), w * h, &bw, &bh, &pal), w * h);
    EXPECT_EQ(back, pixels) << w << "x" << h;
  }
}

TEST(Palette, SixteenBitForms) {
  twod_setup();
  struct Case { int r, g, b; uint16_t c565, c555; };
  // Division cuts each channel to its bits, so 7, 3, 7 becomes 0. Of a value outside 0 to 255 the
  // low byte counts: 300 is taken as 44, -1 and 511 as 255.
  const Case cases[] = {
      {255, 255, 255, 0xFFFF, 0x7FFF}, {0, 0, 0, 0, 0},      {255, 0, 0, 0xF800, 0x7C00},
      {0, 255, 0, 0x07E0, 0x03E0},     {0, 0, 255, 0x001F, 0x001F}, {8, 4, 8, 0x0821, 0x0401},
      {7, 3, 7, 0, 0},                 {300, -1, 511, (uint16_t)((44 / 8) << 11 | (255 / 4) << 5 | 31), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(palette_colour16(c.r, c.g, c.b), c.c565) << c.r << "," << c.g << "," << c.b;
  Palette saved = PALETTE;
  // Five bits per channel, with red from bit 10. The saved palette has to come back afterwards,
  // since the blend cases below expect 5-6-5.
  PALETTE.red_pos = 10; PALETTE.green_pos = 5; PALETTE.blue_pos = 0; PALETTE.green_div = 8;
  for (const Case& c : cases)
    if (c.r <= 255 && c.r >= 0 && c.g >= 0) EXPECT_EQ(palette_colour16(c.r, c.g, c.b), c.c555) << c.r;
  EXPECT_EQ(palette_blend(0x7FFF, 0), (15 << 10) | (15 << 5) | 15);
  PALETTE = saved;
  // 5-6-5 averages each channel on its own (no carry between channels).
  struct Blend { uint16_t a, b, out; };
  // Halves round down: red 31 with 0 becomes 15, green 63 becomes 31, and blue 1 with 0 gives 0,
  // while 1 with 1 stays 1.
  const Blend blends[] = {
      {0xFFFF, 0x0000, (15 << 11) | (31 << 5) | 15},
      {0xF800, 0x07E0, (15 << 11) | (31 << 5)},
      {0x0001, 0x0001, 0x0001},
      {0x0001, 0x0000, 0x0000},
      {(3 << 11) | (5 << 5) | 7, (1 << 11) | (1 << 5) | 1, (2 << 11) | (3 << 5) | 4},
  };
  for (const Blend& b : blends) EXPECT_EQ(palette_blend(b.a, b.b), b.out) << std::hex << b.a << " " << b.b;
  uint8_t rgb[768];
  for (int i = 0; i < 256; ++i) { rgb[3 * i] = (uint8_t)i; rgb[3 * i + 1] = 0; rgb[3 * i + 2] = (uint8_t)(255 - i); }
  palette_set(rgb);
  EXPECT_EQ(PALETTE.c16[255], 0xF800);
  // Entry 1 is red 1, green 0, blue 254, so red lies in bits 16 to 23 and blue in the low byte.
  EXPECT_EQ(PALETTE.c24[1], 0x0100FEu);
  EXPECT_EQ(palette_nearest(250, 0, 5), 250);
}

}  // namespace
