// info_panel_chooser.cpp -- the info panel's helpers: brain descriptions,
// the description panel and the element chooser.
#include "brain/brainfile.h"
#include "core/engine.h"
#include "project/project.h"
#include "text/files.h"
#include "tools/info_panel.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Shows what a brain file says about itself and lets the user pick an element from a paged grid.
// The description is gathered from the leading comment lines of the file, cut to a width and drawn
// in a box; the description panel puts it under the element's title and waits for a click or Esc.
// The chooser draws up to 57 elements a page, down the columns first, and turns a click back into
// an index with the same cell arithmetic, so drawing and hit test have to change together.
enum { SCAN_ESC = 1, CELL_W = 212, CELL_H = 24 };

text* brain_description(const text* path) {
  text* out = text_new();
  text* line = text_new();
  if (file_open_read(3, path)) {
    file_select_input(3);
    for (;;) {
      text_copy(line, read_line());
      int32_t at = 0;
      while (at < line->length && line->chars[at] != ';') ++at;
      // A line counts as a comment if it has a semicolon anywhere: "x ; fast car" gives "fast
      // car". The first line without one ends the description.
      if (at >= line->length) break;
      text_copy(line, text_trim(text_drop_left(line, at + 1)));
      if (out->length > 0 && line->length > 0) text_append_c(out, " ");
      text_append(out, line);
      if (FILES.end_of_file) break;
    }
    file_close(3);
    file_deselect_input();
  }
  text_copy(text_result(), out);
  text_release(line);
  text_release(out);
  return text_result();
}

void brain_description_draw(const text* path, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t fill, int32_t width_limit) {
  text* words = text_new();
  text* built = text_new();
  text* word = text_new();
  text_copy(words, brain_description(path));
  int32_t n = field_count(words, ' ');
  for (int32_t k = 1; k <= n; ++k) {
    text_copy(word, field_get(words, k, ' '));
    if (word->length == 0) continue;
    text_append(built, word);
    text_append_c(built, " ");
    // The word that reaches the limit stays; the blank behind it gives way to the dots, so "fast
    // car " becomes "fast car...".
    if (text_width(built) >= width_limit) {
      built->length--;
      text_append_c(built, "...");
      break;
    }
  }
  // The 48 is the 8 of margin plus 40 kept free at the bottom: a box from y 64 to 136 leaves 72 to
  // 88 for the text.
  x1 += 8; y1 += 8; x2 -= 8; y2 -= 48;
  if (fill == 1) fill_rect(x1, y1, x2, y2, 0);
  draw_text_box(built, x1, y1, x2, y2);
  text_release(word);
  text_release(built);
  text_release(words);
}

// Waits for a click or Esc (headless: until the script is used up).
static void wait_click_or_esc(void) {
  for (;;) {
    if (tool_input_idle()) return;
    tool_input_pump();
    read_typed_char();
    if (TEXTRT.last_scan_code == SCAN_ESC || (TEXTRT.mouse_buttons & 3)) break;
  }
  tool_input_release();
}

void info_description_panel(int32_t element) {
  screen_clear();
  panel_frame(20, 100, 620, 371);
  set_text_colour(WHITE_TEXT);
  draw_text_centred(info_title(element), 360, 113);
  text* path = text_new();
  text_copy(path, brain_path(element));
  brain_description_draw(path, 40, 166, 600, 350, 0, 5000);
  text_release(path);
  wait_click_or_esc();
}

text* element_group_name(int32_t element) {
  text* name = text_new();
  text_copy(name, record_field(element, F_NAME));
  // Without a bracket, at ends up at the full length and the whole name is kept; "Wheel (left)"
  // gives "Wheel".
  int32_t at = 0;
  while (at < name->length && name->chars[at] != '(') ++at;
  text_copy(text_result(), text_trim(text_left(name, at)));
  text_release(name);
  return text_result();
}

static void chooser_draw(int32_t page, int32_t current) {
  screen_clear();
  text* s = text_new();
  text* group = text_new();
  text* previous = text_new();
  text_set(s, "Page ");
  text_append(s, text_from_int(page + 1));
  text_append_c(s, " (RightMouseButton = NextPage)");
  set_text_colour(WHITE_TEXT);
  draw_text_centred(s, 354, 12);
  fill_rect(2, 24, 634, 475, CHOOSER_FILL);
  for (int32_t j = 0; j < CHOOSER_COLUMNS; ++j)
    for (int32_t k = 1; k <= CHOOSER_ROWS; ++k)
      draw_rect(CELL_W * j, CELL_H * k, CELL_W * j + 208, CELL_H * k + 20, 0);
  int32_t shaded = 0;
  int32_t first = page * CHOOSER_PAGE;
  for (int32_t c = 0; c < CHOOSER_PAGE && first + c <= PROJECT.last; ++c) {
    int32_t element = first + c;
    // Cells fill column by column: c = 20 is column 1, row 2, with columns counted from 0 and rows
    // from 1.
    int32_t j = c / CHOOSER_ROWS, k = c % CHOOSER_ROWS + 1;
    text_copy(group, element_group_name(element));
    // The shade flips where the group name changes, so neighbours of one group share a background.
    // It starts afresh on each page.
    if (c > 0 && text_equal(group, previous) != 0) shaded = !shaded;
    text_copy(previous, group);
    int32_t x = CELL_W * j, y = CELL_H * k;
    if (shaded) fill_rect(x + 2, y + 2, x + 209, y + 21, CHOOSER_SHADE);
    if (element == current) fill_rect(x + 2, y + 2, x + 209, y + 21, CHOOSER_CURRENT);
    set_text_colour(0);
    draw_text_centred(record_field(element, F_NAME), x + 104, y + 11);
  }
  text_release(previous);
  text_release(group);
  text_release(s);
}

int32_t element_chooser(int32_t current) {
  int32_t count = PROJECT.last + 1;
  if (count < 1) return 0;
  // Rounded up: 58 elements give (58 + 56) / 57 = 2 pages.
  int32_t pages = (count + CHOOSER_PAGE - 1) / CHOOSER_PAGE;
  int32_t page = clamp_value(current, 0, PROJECT.last) / CHOOSER_PAGE;
  int32_t picked = current;
  chooser_draw(page, current);
  for (;;) {
    if (tool_input_idle()) break;
    tool_input_pump();
    int32_t buttons = TEXTRT.mouse_buttons & 3;
    if (buttons & 2) {
      page = (page + 1) % pages;
      chooser_draw(page, current);
      tool_input_release();
    } else if (buttons & 1) {
      int32_t y = TEXTRT.mouse_y;
      int32_t row = (y - CELL_H) / CELL_H;
      int32_t column = TEXTRT.mouse_x / CELL_W;
      int32_t index = page * CHOOSER_PAGE + row + column * CHOOSER_ROWS;
      tool_input_release();
      // The y test is needed: at y = 10 the division turns -14 / 24 into 0, which would pass for
      // the first row. A click on no element keeps the chooser open.
      if (y >= CELL_H && row < CHOOSER_ROWS && column < CHOOSER_COLUMNS &&
          index <= PROJECT.last) {
        picked = index;
        break;
      }
    }
  }
  tool_input_release();
  return clamp_value(picked, 0, PROJECT.last);
}
