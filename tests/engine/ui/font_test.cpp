// Fonts: file layout and validation, text widths, drawing at the cursor,
// centred and boxed text, and message wrapping.
#include <gtest/gtest.h>

#include "ui_support.h"

namespace {

// Glyph c, row r: column r set (a diagonal), so drawn pixels show where.
uint32_t diagonal(int, int r) { return 1u << r; }

void load_spec(const FontSpec& f, const std::string& name, uint32_t (*pattern)(int, int) = diagonal) {
  ASSERT_EQ(panel_font_load(T(write_bytes(name, font_bytes(f, pattern)))), 1) << name;
}

FontSpec widths(int w) {
  FontSpec f;
  for (int c = 0; c < 256; ++c) f.width[c] = w;
  return f;
}

TEST(Font, TextWidthByMode) {
  engine_memory_init();
  FontSpec six = widths(6);
  load_spec(six, "test.fnt");
  struct Case { const char* s; int w; };
  const Case proportional[] = {{"a b", 20}, {"", 0}, {" ", 4}, {"ab", 16}, {"a  b", 24}};
  for (const Case& c : proportional) EXPECT_EQ(text_width(T(c.s)), c.w) << c.s;
  EXPECT_EQ(PANEL.font.line_gap, 1);
  EXPECT_EQ(line_height(), 4);
  // font8.fnt: gap 2, no letter spacing, whatever the file holds.
  load_spec(six, "font8.fnt");
  EXPECT_EQ(text_width(T("a b")), 16);
  EXPECT_EQ(line_height(), 5);
  FontSpec fixed = widths(5);
  fixed.width_mode = 255;
  load_spec(fixed, "test.fnt");
  EXPECT_EQ(text_width(T("ab c")), 32);
  FontSpec advances = widths(1);
  advances.width_mode = 7;
  advances.a['a'] = 3;
  advances.b['a'] = 4;
  load_spec(advances, "test.fnt");
  EXPECT_EQ(text_width(T("aa a")), 3 * (3 + 4 + 2) + 4);
}

TEST(Font, WrongSizeOrMissingFileKeepsTheActiveFont) {
  engine_memory_init();
  load_spec(widths(6), "test.fnt");
  std::vector<uint8_t> b = font_bytes(widths(9), diagonal);
  std::vector<uint8_t> longer = b;
  longer.push_back(0);
  std::vector<uint8_t> shorter(b.begin(), b.end() - 1);
  std::vector<uint8_t> head(b.begin(), b.begin() + 100);
  std::vector<uint8_t> no_rows = b;
  no_rows[809] = no_rows[810] = 0;
  for (auto* bad : {&longer, &shorter, &head, &no_rows}) {
    EXPECT_EQ(panel_font_load(T(write_bytes("bad.fnt", *bad))), 0);
    EXPECT_EQ(text_width(T("a")), 8);
  }
  EXPECT_EQ(panel_font_load(T(ui_scratch() + "none.fnt")), 0);
  EXPECT_EQ(text_width(T("a")), 8);
}

TEST(Font, DrawTextAtTheCursor) {
  engine_memory_init();
  FontSpec f = widths(3);
  f.width['w'] = 25;
  load_spec(f, "font8.fnt");  // gap 2: glyphs one row below the cursor
  memset(BLOCKS.panel_screen, 0, 640 * 480);
  set_text_colour(9);
  set_text_cursor(10, 20);
  draw_text(T("ab c"));
  // a at 10, b at 13, blank 4, c at 20; row r has column r set.
  for (int x : {10, 13, 20})
    for (int r = 0; r < 3; ++r) EXPECT_EQ(pixel(x + r, 21 + r), 9) << x << " row " << r;
  EXPECT_EQ(pixel(10, 20), 0);
  EXPECT_EQ(TEXTRT.text_cursor_x, 23);
  EXPECT_EQ(TEXTRT.text_cursor_y, 20);
  // CR returns to column 0, LF goes one line (gap + height) down.
  draw_text(T("\r\nx"));
  EXPECT_EQ(pixel(0, 26), 9);
  EXPECT_EQ(TEXTRT.text_cursor_y, 25);
  // A glyph that would reach column 640 or row 480 is skipped and does not advance.
  set_text_cursor(630, 100);
  draw_text(T("waa"));
  EXPECT_EQ(TEXTRT.text_cursor_x, 636);
  EXPECT_EQ(pixel(630, 101), 9);
  set_text_cursor(0, 476);
  draw_text(T("a"));
  EXPECT_EQ(TEXTRT.text_cursor_x, 0);
  set_text_cursor(-1, 50);
  draw_text(T("a"));
  EXPECT_EQ(TEXTRT.text_cursor_x, -1);
  EXPECT_EQ(count_colour(0, 470, 639, 479, 9), 0);
}

TEST(Font, CentredTextAndTextBox) {
  engine_memory_init();
  load_spec(widths(6), "test.fnt", full_pattern);
  memset(BLOCKS.panel_screen, 0, 640 * 480);
  set_text_colour(5);
  draw_text_centred(T("ab"), 100, 50);  // width 16, height 3
  EXPECT_EQ(count_colour(0, 0, 639, 479, 5), 2 * 6 * 3);
  EXPECT_EQ(pixel(92, 49), 5);
  EXPECT_EQ(pixel(91, 49), 0);
  EXPECT_EQ(pixel(92, 48), 0);
  // Box 30 wide: "aa bb" is 36 pixels, so every word gets its own line.
  memset(BLOCKS.panel_screen, 0, 640 * 480);
  draw_text_box(T("aa bb cc"), 200, 100, 230, 200);
  EXPECT_EQ(colour_bands(200, 0, 240, 479, 5), 3);
  EXPECT_EQ(count_colour(200, 148, 240, 148, 5), 0);
  // The block is centred: lines 4 apart, middle line around y 150.
  EXPECT_GT(count_colour(200, 148, 240, 152, 5), 0);
  draw_text_box(T(""), 0, 0, 639, 479);
}

TEST(Font, WrapForMessages) {
  engine_memory_init();
  load_spec(widths(6), "test.fnt");  // every letter 8 pixels, a blank 4
  auto lines_of = [](const std::string& s) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
      size_t bar = s.find('|', start);
      lines.push_back(s.substr(start, bar == std::string::npos ? bar : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    return lines;
  };
  std::string words;
  for (int i = 0; i < 20; ++i) words += "abcde ";  // 20 x 44 = 880 pixels
  words.pop_back();
  std::vector<std::string> lines = lines_of(S(text_wrap(T(words))));
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& l : lines) EXPECT_LE(text_width(T(l)), 560) << l;
  EXPECT_EQ(lines[0], std::string(words.begin(), words.begin() + 12 * 6));
  // A "|" of the caller still breaks; two short lines stay two lines.
  EXPECT_EQ(lines_of(S(text_wrap(T("one|two"))) ).size(), 2u);
  // A lone word longer than a line stays whole, with no empty line before it.
  std::string word(100, 'x');
  lines = lines_of(S(text_wrap(T(word + " y"))));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], word + " ");
}

}  // namespace
