// font.cpp -- the panel fonts: loading font.fnt / font8.fnt, text widths,
// drawing text at the cursor, centred and word-wrapped, and message wrapping.
#include <stdio.h>
#include <string.h>

#include "core/engine.h"
#include "text/files.h"
#include "ui/panel.h"

// Reads a bitmap font into PANEL.font and measures, draws and wraps text with it. font_select
// builds the path and panel_font_load replaces the active font only after the file has passed its
// checks. Drawing starts at the cursor in TEXTRT and leaves it behind the last glyph, so
// successive draw_text calls continue a line. Centring and both wrapping routines rest on
// text_width, so a change there moves line breaks as well as positions.
static int32_t u16_at(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is made unsigned before the shift, since a value of 128 or more would not fit a
// signed int.
static int32_t s32_at(const uint8_t* p) { return (int32_t)(p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24)); }

int32_t panel_font_load(const text* path) {
  // The extra byte exposes files that are too long: they read as one byte over the largest valid
  // size and fail the exact size test.
  static uint8_t file[FONT_FILE_HEAD + FONT_BITMAP_MAX + 1];
  char name[1100];
  file_os_name(path, name, sizeof name);
  FILE* f = fopen(name, "rb");
  if (!f) return 0;
  int32_t size = (int32_t)fread(file, 1, sizeof file, f);
  fclose(f);
  if (size < FONT_FILE_HEAD) return 0;
  int32_t height = u16_at(file + 809), row_bytes = u16_at(file + 811);
  if (height < 1 || row_bytes < 1 || height * row_bytes > FONT_BITMAP_MAX) return 0;
  if (size != FONT_FILE_HEAD + height * row_bytes) return 0;  // wrong size: keep the active font
  // Nothing below can fail, so the font is replaced whole or not at all.
  Font* font = &PANEL.font;
  font->width_mode = file[37];
  font->height = height;
  font->row_bytes = row_bytes;
  font->blank_width = (int16_t)u16_at(file + 817);
  for (int i = 0; i < 256; ++i) {
    // Widths are capped at FONT_MAX_GLYPH. The tables follow one another by size: 256 width bytes
    // from 39 end where the 16-bit positions start at 295, and 256 32-bit values from 819 end at
    // 1843.
    font->width[i] = (uint8_t)(file[39 + i] > (int)FONT_MAX_GLYPH ? (int)FONT_MAX_GLYPH : file[39 + i]);
    font->position[i] = (uint16_t)u16_at(file + 295 + 2 * i);
    font->advance_a[i] = s32_at(file + 819 + 4 * i);
    font->advance_b[i] = s32_at(file + 1843 + 4 * i);
  }
  memcpy(font->bitmap, file + FONT_FILE_HEAD, height * row_bytes);
  // Gap and spacing belong to the font's name, not to the file.
  text* base = text_new();
  // The name is lowered first, so the test ignores case.
  text_copy(base, text_lower(name_of(path)));
  int32_t small = base->length == 9 && memcmp(base->chars, "font8.fnt", 9) == 0;
  text_release(base);
  font->line_gap = small ? 2 : 1;
  font->letter_spacing = small ? 0 : 2;
  font->loaded = 1;
  return 1;
}

// Only 1 picks the small font. The load result is not used: if loading fails, the earlier font
// stays active.
void font_select(int32_t small) {
  text* path = text_new();
  text_copy(path, ENGINE.data_folder);
  text_append_c(path, small == 1 ? "font8.fnt" : "font.fnt");
  panel_font_load(path);
  text_release(path);
}

void set_text_colour(int32_t colour) { PANEL.text_colour = colour; }

int32_t line_height(void) { return PANEL.font.line_gap + PANEL.font.height; }

// Mode 255 counts a flat 8 per character, blanks included. Otherwise a blank adds blank_width
// without spacing, and other characters add spacing even after the last one: in mode 0 with
// spacing 2, widths 5 and 6 give 7 + 8 = 15.
int32_t text_width(const text* s) {
  const Font* font = &PANEL.font;
  if (s->length <= 0) return 0;
  if (font->width_mode == 255) return 8 * s->length;
  int32_t w = 0;
  for (int32_t i = 0; i < s->length; ++i) {
    uint8_t c = (uint8_t)s->chars[i];
    if (c == ' ') w += font->blank_width;
    else if (font->width_mode == 0) w += font->width[c] + font->letter_spacing;
    else w += font->advance_a[c] + font->advance_b[c] + font->letter_spacing;
  }
  return w;
}

// The glyphs lie side by side in one wide bitmap, and position gives a glyph's first bit column.
// Only set bits are written, so the background shows through. There is no clipping here; draw_text
// checks the bounds first.
static void glyph_draw(uint8_t c, int32_t x, int32_t y) {
  const Font* font = &PANEL.font;
  int32_t bits = font->row_bytes * 8;
  for (int32_t r = 0; r < font->height; ++r) {
    const uint8_t* row = font->bitmap + r * font->row_bytes;
    uint8_t* out = BLOCKS.panel_screen + (y + r) * PANEL_W + x;
    for (int32_t k = 0; k < font->width[c]; ++k) {
      int32_t bit = font->position[c] + k;
      // Stops at the end of the row, where further bits would belong to the next row of the
      // bitmap.
      if (bit >= bits) break;
      // The leftmost pixel is the highest bit: bit 10 is in byte 1 under mask 0x20.
      if (row[bit >> 3] & (0x80 >> (bit & 7))) out[k] = (uint8_t)PANEL.text_colour;
    }
  }
}

void draw_text(const text* s) {
  const Font* font = &PANEL.font;
  int32_t x = TEXTRT.text_cursor_x, y = TEXTRT.text_cursor_y;
  int32_t half_gap = font->line_gap / 2;
  y += half_gap;
  for (int32_t i = 0; i < s->length; ++i) {
    uint8_t c = (uint8_t)s->chars[i];
    if (c == ' ') x += font->blank_width;
    else if (c == '\r') x = 0;
    else if (c == '\n') y += line_height();
    else if (x >= 0 && x + font->width[c] < PANEL_W && y >= 0 && y + font->height < PANEL_H) {
      // Reached only when the whole glyph fits on the screen; a glyph that does not is skipped and
      // x stays put.
      glyph_draw(c, x, y);
      x += font->width[c] + font->letter_spacing;
    }
  }
  // The half gap places the glyphs; the cursor keeps its own line.
  TEXTRT.text_cursor_x = x;
  TEXTRT.text_cursor_y = y - half_gap;
}

void draw_text_centred(const text* s, int32_t x, int32_t y) {
  int32_t w = text_width(s);
  TEXTRT.text_cursor_x = x - w / 2;
  // y is the middle of the line, so half the glyph height comes off, a fixed 4 in mode 255.
  TEXTRT.text_cursor_y = PANEL.font.width_mode == 255 ? y - 4 : y - PANEL.font.height / 2;
  draw_text(s);
}

// Calls line(start, length) for each line of the greedy layout of s in w
// pixels; returns the number of lines. Lines keep their last blank.
template <class Line>
static int32_t box_lines(const text* s, int32_t w, Line line) {
  text* current = text_new();
  text* trial = text_new();
  int32_t n = 0, start = 0;
  current->length = 0;
  // Running to s->length inclusive treats the end as a blank, which closes the last word.
  for (int32_t i = 0; i <= s->length; ++i) {
    if (i < s->length && s->chars[i] != ' ') continue;
    // word = s[start, i)
    text_copy(trial, current);
    for (int32_t k = start; k < i && trial->length < TEXT_CAPACITY; ++k) trial->chars[trial->length++] = s->chars[k];
    // An empty line is never broken, so a word wider than w gets a line to itself. At 10 pixels
    // per character, blanks too, and w = 50, "ab cd ef" gives "ab cd " and "ef ".
    if (current->length > 0 && text_width(trial) > w) {
      line(current);
      ++n;
      current->length = 0;
      for (int32_t k = start; k < i && current->length < TEXT_CAPACITY; ++k) current->chars[current->length++] = s->chars[k];
    } else {
      text_copy(current, trial);
    }
    if (current->length < TEXT_CAPACITY) current->chars[current->length++] = ' ';
    start = i + 1;
  }
  if (current->length > 0) {
    line(current);
    ++n;
  }
  text_release(trial);
  text_release(current);
  return n;
}

// Lays the text out twice, first to count the lines and then to draw them. y is the middle of the
// first line: in a box from 0 to 100 with three lines of 20 it is 20 + 10 = 30, then 50 and 70.
void draw_text_box(const text* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (s->length <= 0) return;
  int32_t h = line_height(), w = x2 - x1;
  int32_t n = box_lines(s, w, [](text*) {});
  int32_t y = y1 + (y2 - h * n - y1) / 2 + h / 2;
  box_lines(s, w, [&](text* line) {
    text* shown = text_new();
    text_copy(shown, line);
    // The blank kept by box_lines would push the centred line to the left.
    if (shown->length > 0 && shown->chars[shown->length - 1] == ' ') shown->length--;
    draw_text_centred(shown, x1 + w / 2, y);
    text_release(shown);
    y += h;
  });
}

// Bytes beyond TEXT_CAPACITY are dropped silently.
static void append_bytes(text* t, const char* p, int32_t n) {
  for (int32_t k = 0; k < n && t->length < TEXT_CAPACITY; ++k) t->chars[t->length++] = p[k];
}

// Returns the text with a bar wherever a line would pass 560 pixels; input_box_open then reads the
// lines as bar-separated fields.
text* text_wrap(const text* s) {
  text* result = text_new();
  text* running = text_new();
  text* trial = text_new();
  result->length = running->length = 0;
  int32_t start = 0;
  for (int32_t i = 0; i <= s->length; ++i) {
    if (i < s->length && s->chars[i] != ' ') continue;
    const char* word = s->chars + start;
    int32_t n = i - start;
    int32_t has_bar = memchr(word, '|', n) != 0;
    text_copy(trial, running);
    append_bytes(trial, word, n);
    append_bytes(trial, " ", 1);
    int32_t broke = 0;
    // A word with its own bar already breaks the line. It is copied unmeasured, and counting
    // starts afresh with the next word.
    if (has_bar) {
      running->length = 0;
      broke = 1;
    } else if (text_width(trial) > 560 && running->length > 0) {
      // A word that would not fit starts a new line (a lone long word stays whole).
      append_bytes(result, "|", 1);
      running->length = 0;
      append_bytes(running, word, n);
      append_bytes(running, " ", 1);
      broke = 1;
    }
    append_bytes(result, word, n);
    append_bytes(result, " ", 1);
    if (!broke) text_copy(running, trial);
    start = i + 1;
  }
  text* r = text_result();
  text_copy(r, result);
  text_release(trial);
  text_release(running);
  text_release(result);
  return r;
}
