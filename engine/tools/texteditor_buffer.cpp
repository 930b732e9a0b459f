// texteditor_buffer.cpp -- the text editor's buffer: loading and the normal
// form, rows and cells, insertion and removal, indentation, writing back.
#include <stdio.h>
#include <string.h>

#include "core/engine.h"
#include "text/files.h"
#include "tools/texteditor.h"
#include "tools/texteditor_internal.h"

// Holds the text as one flat byte array with CR as the line end, and maps screen rows and columns
// to offsets in it. Loading filters the bytes through normal_copy, pads them to a full screen in
// normal_lines and, outside edit mode, wraps long lines. Rows count from the top offset, so a cell
// is found by walking lines from there. Normalising, indenting and writing share one scratch
// space, so none of them may run inside another.
enum { CR = 13, BLANK = 32 };

// Work space of the buffer operations.
static struct {
  uint8_t text[TEXTED_CAPACITY + 64];       // the text buffer
  // Twice the capacity serves two uses: texted_normalise keeps its source in the second half while
  // normal_copy fills the first, and texted_write may turn each CR into two bytes.
  uint8_t scratch[2 * TEXTED_CAPACITY + 64];  // normalising, indenting, writing
} TEXTBUF;

void texted_buffer_attach(void) { TEXTED.buffer = TEXTBUF.text; }

// An offset equal to the length appends. The result can be less than asked, down to 0 at the
// limit, so callers that move the cursor check it first.
int32_t texted_insert(int32_t offset, const uint8_t* bytes, int32_t count) {
  int32_t room = TEXTED_LIMIT - TEXTED.length;
  if (count > room) count = room;
  if (count <= 0 || offset < 0 || offset > TEXTED.length) return 0;
  uint8_t* b = TEXTED.buffer;
  memmove(b + offset + count, b + offset, (size_t)(TEXTED.length - offset));
  memcpy(b + offset, bytes, (size_t)count);
  TEXTED.length += count;
  return count;
}

// Ends outside the text are clamped. Removing 3..5 from 10 bytes moves the 4 bytes from 6 on down
// to 3 and leaves a length of 7.
void texted_remove(int32_t first, int32_t last) {
  if (first < 0) first = 0;
  if (last >= TEXTED.length) last = TEXTED.length - 1;
  if (last < first) return;
  uint8_t* b = TEXTED.buffer;
  memmove(b + first, b + last + 1, (size_t)(TEXTED.length - last - 1));
  TEXTED.length -= last - first + 1;
}

static int32_t line_start_before(int32_t offset) {
  while (offset > 0 && TEXTED.buffer[offset - 1] != CR) --offset;
  return offset;
}

static int32_t next_line(int32_t offset) {
  while (offset < TEXTED.length && TEXTED.buffer[offset] != CR) ++offset;
  return offset < TEXTED.length ? offset + 1 : TEXTED.length;
}

int32_t texted_line_down(int32_t offset) {
  int32_t next = next_line(offset);
  return next < TEXTED.length ? next : offset;
}

int32_t texted_line_up(int32_t offset) {
  if (offset <= 0) return 0;
  return line_start_before(offset - 1);
}

int32_t texted_row_start(int32_t row) {
  int32_t at = TEXTED.top;
  for (int32_t r = 0; r < row; ++r) at = next_line(at);
  return at;
}

int32_t texted_row_length(int32_t row) {
  int32_t start = texted_row_start(row), at = start;
  while (at < TEXTED.length && TEXTED.buffer[at] != CR) ++at;
  return at - start;
}

// Past the line end this inserts blanks to make the cell exist, so a call can change the text and
// shift later offsets. On a line of 5 characters, column 8 inserts 3 blanks and returns start + 8.
// At the size limit fewer go in and the result is the line end.
int32_t texted_cell_offset(int32_t column, int32_t row) {
  int32_t start = texted_row_start(row);
  int32_t length = texted_row_length(row);
  if (column <= length) return start + column;
  static const uint8_t blanks[TEXTED_COLUMNS] = {
#define B8 BLANK, BLANK, BLANK, BLANK, BLANK, BLANK, BLANK, BLANK
      B8, B8, B8, B8, B8, B8, B8, B8, B8, B8
#undef B8
  };
  int32_t need = column - length;
  if (need > TEXTED_COLUMNS) need = TEXTED_COLUMNS;
  int32_t added = texted_insert(start + length, blanks, need);
  return start + length + added;
}

void texted_selection(int32_t* end_column, int32_t* end_row) {
  int32_t c = TEXTED.end_column, r = TEXTED.end_row;
  if (r < TEXTED.row) r = TEXTED.row;
  if (r == TEXTED.row && c < TEXTED.column) c = TEXTED.column;
  *end_column = c;
  *end_row = r;
}

int32_t texted_line_number(void) {
  int32_t lines = 0;
  for (int32_t i = 0; i < TEXTED.top && i < TEXTED.length; ++i) lines += TEXTED.buffer[i] == CR;
  return lines + TEXTED.row + 1;
}

// Steps 1-2 of the normal form from src into the buffer: tabs become three
// blanks, only CR and 32..122 stay, blanks before a CR go, a final CR is
// added. The top-line offset counts in the text as it is now (edits never
// change the bytes before it). Sets TEXTED.cut when src does not fit.
static void normal_copy(const uint8_t* src, int32_t count) {
  uint8_t* out = TEXTBUF.scratch;
  // pending holds blanks back until a visible byte follows: a, tab, b gives a, three blanks, b,
  // while a, tab, CR gives a, CR.
  int32_t n = 0, pending = 0;
  const int32_t room = TEXTED_CAPACITY - 1;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t c = src[i];
    if (c == 9 || c == BLANK) {
      pending += c == 9 ? 3 : 1;
      continue;
    }
    if (c != CR && (c < 32 || c > 122)) continue;
    if (c == CR) pending = 0;
    // room is one below the capacity, so the closing CR added after the loop fits even when the
    // text is cut.
    if (n + pending + 1 > room) {
      TEXTED.cut = 1;
      break;
    }
    while (pending > 0) out[n++] = BLANK, --pending;
    out[n++] = c;
  }
  if (n == 0 || out[n - 1] != CR) out[n++] = CR;
  memcpy(TEXTED.buffer, out, (size_t)n);
  TEXTED.length = n;
}

// Steps 3-5: at least 40 lines, 40 lines from the top on, top within the text.
static void normal_lines(void) {
  int32_t lines = 0;
  for (int32_t i = 0; i < TEXTED.length; ++i) lines += TEXTED.buffer[i] == CR;
  while (lines < TEXTED_ROWS && TEXTED.length < TEXTED_CAPACITY) {
    TEXTED.buffer[TEXTED.length++] = CR;
    ++lines;
  }
  TEXTED.top = clamp_value(TEXTED.top, 0, TEXTED.length - 1);
  int32_t shown = 0;
  for (int32_t i = TEXTED.top; i < TEXTED.length; ++i) shown += TEXTED.buffer[i] == CR;
  // Each step up shows one more line and moves the cursor and selection rows down with it, so they
  // stay on their text. With 50 lines and the top on the 46th, 5 are shown; 35 steps put the top
  // on the 11th, and row 0 becomes row 35.
  while (shown < TEXTED_ROWS && TEXTED.top > 0) {
    TEXTED.top = texted_line_up(TEXTED.top);
    ++shown;
    if (TEXTED.row < TEXTED_ROWS - 1) ++TEXTED.row;
    if (TEXTED.end_row < TEXTED_ROWS - 1) ++TEXTED.end_row;
  }
  TEXTED.top = clamp_value(TEXTED.top, 0, TEXTED.length - 1);
}

void texted_normalise(void) {
  memcpy(TEXTBUF.scratch + TEXTED_CAPACITY, TEXTED.buffer, (size_t)TEXTED.length);
  normal_copy(TEXTBUF.scratch + TEXTED_CAPACITY, TEXTED.length);
  normal_lines();
}

// Viewer wrap: a line reaching 80 characters breaks at its last blank, or
// after the 80th character when it has none.
static void wrap_lines(void) {
  int32_t count = 0, blank = -1;
  for (int32_t i = 0; i < TEXTED.length; ++i) {
    uint8_t c = TEXTED.buffer[i];
    if (c == CR) {
      count = 0;
      blank = -1;
      continue;
    }
    if (c == BLANK) blank = i;
    if (++count < TEXTED_COLUMNS) continue;
    if (blank >= 0) {
      TEXTED.buffer[blank] = CR;
      // The characters after the replaced blank already belong to the new line: a blank at 75 with
      // i at 79 gives 4.
      count = i - blank;
      blank = -1;
    } else if (i + 1 < TEXTED.length && TEXTED.buffer[i + 1] != CR) {
      if (TEXTED.length >= TEXTED_CAPACITY) break;
      memmove(TEXTED.buffer + i + 2, TEXTED.buffer + i + 1, (size_t)(TEXTED.length - i - 1));
      TEXTED.buffer[i + 1] = CR;
      ++TEXTED.length;
      // The inserted CR shifts the bytes behind it, so a top beyond i moves along with its text.
      if (TEXTED.top > i) ++TEXTED.top;
      count = 0;
    }
  }
}

void texted_load(const uint8_t* bytes, int32_t count, int32_t mode) {
  texted_buffer_attach();
  TEXTED.cut = 0;
  normal_copy(bytes, count < 0 ? 0 : count);
  normal_lines();
  if (mode != TEXTED_EDIT) {
    wrap_lines();
    normal_lines();
  }
  // Clamping can leave top inside a line, but rows are counted from it, so it goes back to a line
  // start.
  if (TEXTED.top > 0) TEXTED.top = line_start_before(TEXTED.top);
}

// Kind of a line for the indentation: 1 "if ", 2 "else", 3 "endif", 0 other.
static int32_t indent_kind(const uint8_t* s, int32_t n) {
  char low[6] = {0};
  for (int32_t i = 0; i < 5 && i < n; ++i) {
    uint8_t c = s[i];
    low[i] = (char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  if (n >= 3 && !memcmp(low, "if ", 3)) return 1;
  if (n >= 4 && !memcmp(low, "else", 4)) return 2;
  if (n >= 5 && !memcmp(low, "endif", 5)) return 3;
  return 0;
}

// Lines after an "if " stand 2 blanks deeper, "else" stands level with its "if " and "endif" ends
// the step. The top is remembered as a number of lines, because new indentation changes the
// offsets.
void texted_reindent(void) {
  uint8_t* out = TEXTBUF.scratch;
  const uint8_t* b = TEXTED.buffer;
  int32_t n = 0, level = 0, top_line = 0;
  for (int32_t i = 0; i < TEXTED.top && i < TEXTED.length; ++i) top_line += b[i] == CR;
  int32_t at = 0;
  while (at < TEXTED.length) {
    while (at < TEXTED.length && b[at] == BLANK) ++at;
    int32_t end = at;
    while (end < TEXTED.length && b[end] != CR) ++end;
    int32_t kind = indent_kind(b + at, end - at), own = level;
    if (kind == 1) level += 2;
    else if (kind == 2) own = level - 2;
    else if (kind == 3) own = level = level - 2;
    // An "endif" without its "if " takes the level below zero; such lines count and get no blanks.
    int32_t size = (own > 0 ? own : 0) + (end - at) + 1;
    if (n + size > TEXTED_CAPACITY - 1) return;   // would not fit: text unchanged
    for (int32_t k = 0; k < own; ++k) out[n++] = BLANK;
    memcpy(out + n, b + at, (size_t)(end - at));
    n += end - at;
    out[n++] = CR;
    at = end + 1;
  }
  memcpy(TEXTED.buffer, out, (size_t)n);
  TEXTED.length = n;
  int32_t top = 0;
  // next_line reads the buffer and the length, so both must hold the new text before this walk.
  for (int32_t l = 0; l < top_line && top < n; ++l) top = next_line(top);
  TEXTED.top = top >= n ? n - 1 : top;
}

int32_t texted_write(const text* path) {
  uint8_t* out = TEXTBUF.scratch;
  int32_t n = 0;
  for (int32_t i = 0; i < TEXTED.length; ++i) {
    out[n++] = TEXTED.buffer[i];
    if (TEXTED.buffer[i] == CR) out[n++] = 10;
  }
  char name[4096];
  file_os_name(path, name, (int32_t)sizeof name);
  if (!name[0]) return 0;
  FILE* f = fopen(name, "wb");
  if (!f) return 0;
  int32_t ok = fwrite(out, 1, (size_t)n, f) == (size_t)n;
  // The file is closed even after a short write, and a failing close counts too, since buffered
  // bytes may reach the disk only then.
  ok = (fclose(f) == 0) && ok;
  return ok;
}
