// texteditor_draw.cpp -- the text editor's screen: 40 rows of 80 cells with
// comment colouring, the overflow marker, the inverted selection and the
// cycling help strip.
#include "text/text.h"
#include "tools/texteditor.h"
#include "ui/panel.h"

// Paints the visible part of the text cell by cell, starting at the top offset, then inverts the
// selected cells and adds the title bar if one is set. The help strip is drawn by a separate call,
// which also shows the line number and moves on to the next help cell each time.
enum { CR = 13, CELL_W = 8, CELL_H = 12, TEXT_Y = 3, MARK_COLUMN = 78, XOR_ALL = -255 };

// Eight cells of 16 characters, separated by "|".
static const char HELP_STRIP[] =
    " Shft+Crs=range |    F1=load     |    F2=save     |F4/F3=store/find|"
    "^+U/R=undo/redo |Ctrl+A=indentall|Alt+D=deleteline|^+C/V=copy/paste";

static void draw_cell(int32_t column, int32_t row, uint8_t c, int32_t colour) {
  text* one = text_new();
  one->chars[0] = (char)c;
  one->length = 1;
  set_text_colour(colour);
  set_text_cursor(CELL_W * column, TEXT_Y + CELL_H * row);
  draw_text(one);
  text_release(one);
}

static void invert_cells(int32_t x1, int32_t row1, int32_t x2, int32_t row2) {
  fill_rect(x1, CELL_H * row1, x2, CELL_H * row2 + CELL_H - 1, XOR_ALL);
}

// A title for the screen (the frame-list editor's), 0 none.
static const char* TITLE;
// Only the pointer is kept, so the string must stay valid until another title or 0 is set.
void texted_title(const char* title) { TITLE = title; }

void texted_redraw(void) {
  screen_clear();
  texted_breaks_draw();
  const uint8_t* b = TEXTED.buffer;
  int32_t at = TEXTED.top;
  for (int32_t row = 0; row < TEXTED_ROWS && at < TEXTED.length; ++row) {
    int32_t colour = TEXTED.text_colour, overflow = 0;
    for (int32_t column = 0; at < TEXTED.length && b[at] != CR; ++column, ++at) {
      uint8_t c = b[at];
      if (c == ';') colour = TEXTED.comment_colour;
      // In edit mode the text stops before column 78, which is kept for the marker; other modes
      // draw all 80 columns.
      if (TEXTED.mode == TEXTED_EDIT && column >= MARK_COLUMN) overflow = 1;
      else if (column < TEXTED_COLUMNS && c != ' ') draw_cell(column, row, c, colour);
    }
    if (overflow) draw_cell(MARK_COLUMN, row, '>', TEXTED_MARKER);
    ++at;
  }
  int32_t end_column, end_row;
  texted_selection(&end_column, &end_row);
  // x2 is the last pixel of the end cell: columns 10 to 12 cover x 80 to 103.
  int32_t x1 = CELL_W * TEXTED.column, x2 = CELL_W * end_column + CELL_W - 1;
  if (end_row == TEXTED.row) {
    invert_cells(x1, TEXTED.row, x2, TEXTED.row);
  } else {
    invert_cells(x1, TEXTED.row, PANEL_W - 1, TEXTED.row);
    // Full rows between the first and the last exist only from three rows on. The bands must not
    // overlap, as inverting a cell twice would restore it.
    if (end_row > TEXTED.row + 1) invert_cells(0, TEXTED.row + 1, PANEL_W - 1, end_row - 1);
    invert_cells(0, end_row, x2, end_row);
  }
  if (TITLE) {  // on the bottom row, left of the line number and the help strip
    text* t = text_set(text_new(), TITLE);
    fill_rect(0, 470, 478, 479, TEXTED_MARKER);
    set_text_colour(WHITE_TEXT);
    set_text_cursor(0, 470);
    draw_text(t);
    text_release(t);
  }
}

void texted_help_strip(void) {
  text* s = text_new();
  fill_rect(479, 470, 511, 479, TEXTED_LINE_FIELD);
  set_text_colour(TEXTED.text_colour);
  set_text_cursor(479, 470);
  text_copy(s, text_from_int(texted_line_number()));
  draw_text(s);
  fill_rect(511, 470, 639, 479, TEXTED_MARKER);
  s->length = 16;
  // A cell takes 17 bytes with its separator, so cell 1 starts at byte 17 and cell 7 at 119.
  for (int32_t i = 0; i < 16; ++i) s->chars[i] = HELP_STRIP[17 * TEXTED.help_cell + i];
  set_text_cursor(511, 470);
  draw_text(s);
  TEXTED.help_cell = (TEXTED.help_cell + 1) % 8;
  text_release(s);
}
