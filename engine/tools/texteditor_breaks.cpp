// texteditor_breaks.cpp -- the brain editing run's debugger side: the
// element's breakpoints from the project's side file (Ctrl+B sets or takes
// one away on the cursor's line, breakpoint rows get a coloured
// background), breakpoints that follow lines inserted or deleted above
// them, the start line asked for in temp/brainline.dat, Ctrl+Q's question
// and Alt+H's built-in description from data/builtins.txt.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/engine.h"
#include "debugger/debug.h"
#include "text/files.h"
#include "tools/texteditor.h"
#include "tools/texteditor_internal.h"
#include "ui/panel.h"

enum { CR = 13, CELL_H = 12, BRAIN_EDIT_RUN_MODE = 13, NAME_MAX = 64 };

static struct {
  int32_t active;        // 1 in the brain editing run: breakpoints are shown and kept
  int32_t element;       // the element whose brain is edited
  int32_t changed;       // 1 when the breakpoints differ from the side file
  uint8_t before[TEXTED_CAPACITY + 64];  // the text before the last key
  int32_t before_length;
} TB;

// ---- lines ------------------------------------------------------------------------

static int32_t line_count(const uint8_t* b, int32_t n) {
  int32_t lines = 0;
  for (int32_t i = 0; i < n; ++i) lines += b[i] == CR;
  return lines;
}

// Offset of line `line` (from 1) of a text, and its length.
static int32_t line_at(const uint8_t* b, int32_t n, int32_t line, int32_t* length) {
  int32_t at = 0;
  for (int32_t k = 1; k < line && at < n; ++at)
    if (b[at] == CR) ++k;
  int32_t end = at;
  while (end < n && b[end] != CR) ++end;
  *length = end - at;
  return at;
}

// 1 when the line gives code: not empty once the comment is cut, no
// declaration, no label, no else or endif.
static int32_t line_is_statement(const uint8_t* b, int32_t n, int32_t line) {
  int32_t length;
  int32_t at = line_at(b, n, line, &length);
  char s[96];
  int32_t k = 0;
  for (int32_t i = 0; i < length && b[at + i] != ';' && k < 95; ++i) {
    char c = (char)b[at + i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    s[k++] = c == '\t' ? ' ' : c;
  }
  while (k > 0 && s[k - 1] == ' ') --k;
  int32_t a = 0;
  while (a < k && s[a] == ' ') ++a;
  s[k] = 0;
  const char* t = s + a;
  int32_t len = k - a;
  if (!len) return 0;
  if (memchr(t, '"', len)) return 1;
  static const char* const UNITS[6] = {"ele ", "int ", "met ", "deg ", "vel ", "spi "};
  if (!strncmp(t, "var ", 4)) return 0;
  for (int32_t u = 0; u < 6 && len >= 8; ++u)
    if (!memcmp(t + 4, UNITS[u], 4)) return 0;
  if (!strncmp(t, "goto ", 5)) return 1;
  if (t[len - 1] == ':') return 0;
  char bare[96];
  int32_t m = 0;
  for (int32_t i = 0; i < len; ++i)
    if (t[i] != ' ') bare[m++] = t[i];
  bare[m] = 0;
  return strcmp(bare, "else") != 0 && strcmp(bare, "endif") != 0;
}

// ---- open and leave ---------------------------------------------------------------------

// temp/brainline.dat: one line, the line to start at; read once and deleted.
static int32_t start_line_take(void) {
  char name[4096];
  debug_file_name(ENGINE.working_folder, "temp/brainline.dat", name, sizeof name);
  FILE* f = fopen(name, "rb");
  if (!f) return 0;
  char line[32] = {0};
  if (!fgets(line, sizeof line, f)) line[0] = 0;
  fclose(f);
  remove(name);
  long n = strtol(line, 0, 10);
  return n > 0 && n < 1000000 ? (int32_t)n : 0;
}

// The editor's view with that line on the cursor row, a few lines below the top.
static void start_line_show(int32_t line) {
  int32_t lines = line_count(TEXTED.buffer, TEXTED.length);
  if (line > lines) line = lines;
  if (line < 1) return;
  int32_t top_line = line > 10 ? line - 10 : 1, length;
  TEXTED.top = line_at(TEXTED.buffer, TEXTED.length, top_line, &length);
  TEXTED.row = line - top_line;
  TEXTED.column = 0;
  TEXTED.end_row = TEXTED.row;
  TEXTED.end_column = 0;
}

void texted_breaks_open(void) {
  TB.active = ENGINE.run_mode == BRAIN_EDIT_RUN_MODE && TEXTED.mode == TEXTED_EDIT;
  if (!TB.active) return;
  TB.element = ENGINE.selected_element;
  TB.changed = 0;
  DEBUG.break_count = 0;
  brk_path_of(ENGINE.project_path, &DEBUG.brk_path);
  brk_read(&DEBUG.brk_path);
  // Breakpoints of lines that hold no statement (the file changed elsewhere) go.
  int32_t kept = 0;
  for (int32_t i = 0; i < DEBUG.break_count; ++i) {
    const DebugBreak* b = &DEBUG.breaks[i];
    if (b->element == TB.element && !line_is_statement(TEXTED.buffer, TEXTED.length, b->line)) {
      TB.changed = 1;
      continue;
    }
    DEBUG.breaks[kept++] = *b;
  }
  DEBUG.break_count = kept;
  int32_t line = start_line_take();
  if (line) start_line_show(line);
}

void texted_breaks_leave(int32_t keep) {
  if (!TB.active) return;
  if (keep && TB.changed) brk_write(&DEBUG.brk_path);
  TB.active = 0;
}

// ---- keys ----------------------------------------------------------------------------------

void texted_breaks_toggle(void) {
  if (!TB.active) return;
  int32_t line = texted_line_number();
  if (!line_is_statement(TEXTED.buffer, TEXTED.length, line) && debug_break_find(TB.element, line) < 0) return;
  debug_break_toggle(TB.element, line);
  TB.changed = 1;
}

void texted_breaks_before_key(void) {
  if (!TB.active) return;
  memcpy(TB.before, TEXTED.buffer, TEXTED.length);
  TB.before_length = TEXTED.length;
}

// Lines alike at the start and the end of the texts keep their breakpoints
// (those after the change move by the lines added or taken away); a
// breakpoint whose line no longer holds a statement goes.
void texted_breaks_after_key(void) {
  if (!TB.active || !DEBUG.break_count) return;
  const uint8_t *a = TB.before, *b = TEXTED.buffer;
  int32_t na = TB.before_length, nb = TEXTED.length;
  if (na == nb && !memcmp(a, b, na)) return;
  int32_t lines_a = line_count(a, na), lines_b = line_count(b, nb);
  int32_t same_start = 0, same_end = 0, la, lb;
  while (same_start < lines_a && same_start < lines_b) {
    int32_t pa = line_at(a, na, same_start + 1, &la), pb = line_at(b, nb, same_start + 1, &lb);
    if (la != lb || memcmp(a + pa, b + pb, la)) break;
    ++same_start;
  }
  while (same_end < lines_a - same_start && same_end < lines_b - same_start) {
    int32_t pa = line_at(a, na, lines_a - same_end, &la), pb = line_at(b, nb, lines_b - same_end, &lb);
    if (la != lb || memcmp(a + pa, b + pb, la)) break;
    ++same_end;
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < DEBUG.break_count; ++i) {
    DebugBreak br = DEBUG.breaks[i];
    if (br.element == TB.element) {
      int32_t old = br.line;
      if (br.line > lines_a - same_end) br.line += lines_b - lines_a;
      else if (br.line > same_start && br.line > lines_b - same_end) br.line = lines_b - same_end;
      if (br.line != old) TB.changed = 1;
      int32_t twice = 0;  // two breakpoints moved onto one line: one stays
      for (int32_t k = 0; k < kept; ++k) twice |= DEBUG.breaks[k].element == br.element && DEBUG.breaks[k].line == br.line;
      if (br.line < 1 || twice || !line_is_statement(b, nb, br.line)) {
        TB.changed = 1;
        continue;
      }
    }
    DEBUG.breaks[kept++] = br;
  }
  DEBUG.break_count = kept;
}

// Coloured background of the shown rows that hold a breakpoint.
void texted_breaks_draw(void) {
  if (!TB.active) return;
  int32_t first = 1;
  for (int32_t i = 0; i < TEXTED.top && i < TEXTED.length; ++i) first += TEXTED.buffer[i] == CR;
  for (int32_t row = 0; row < TEXTED_ROWS; ++row)
    if (debug_break_find(TB.element, first + row) >= 0)
      fill_rect(0, CELL_H * row, PANEL_W - 1, CELL_H * row + CELL_H - 1, debug_colour(110, 0, 0));
}

int32_t texted_breaks_quit_asked(void) {
  if (!TB.active) return 0;  // other texts than brains have no Ctrl+Q
  text body, yes, no;
  text_set(&body, "Leave without saving your changes?");
  text_set(&yes, " LEAVE ");
  text_set(&no, " CANCEL ");
  return panel_message(&body, &yes, &no) == 1;
}

// ---- Alt+H ------------------------------------------------------------------------------

// The built-in name under the cursor (letters, digits, "_"), lower case.
static int32_t name_at_cursor(char* out) {
  int32_t start = texted_row_start(TEXTED.row), length = texted_row_length(TEXTED.row);
  int32_t c = TEXTED.column < length ? TEXTED.column : length - 1;
  auto word = [](uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
  };
  const uint8_t* row = TEXTED.buffer + start;
  if (c < 0 || !word(row[c])) {
    if (c > 0 && word(row[c - 1])) --c;  // just after the name
    else return 0;
  }
  int32_t a = c, b = c;
  while (a > 0 && word(row[a - 1])) --a;
  while (b + 1 < length && word(row[b + 1])) ++b;
  int32_t n = b - a + 1 < NAME_MAX - 1 ? b - a + 1 : NAME_MAX - 1;
  for (int32_t i = 0; i < n; ++i) {
    char ch = (char)row[a + i];
    out[i] = ch >= 'A' && ch <= 'Z' ? (char)(ch - 'A' + 'a') : ch;
  }
  out[n] = 0;
  return n;
}

void texted_builtin_help(void) {
  char name[NAME_MAX];
  if (!name_at_cursor(name)) return;
  char os[4096];
  debug_file_name(ENGINE.data_folder, "builtins.txt", os, sizeof os);
  FILE* f = fopen(os, "rb");
  text body, ok, none;
  none.length = 0;
  text_set(&ok, " OK ");
  text_set(&body, "'");
  text_append_c(&body, name);
  text_append_c(&body, "' is no built-in function");
  char line[1024];
  size_t n = strlen(name);
  while (f && fgets(line, sizeof line, f)) {
    if (strncmp(line, name, n) != 0 || line[n] != '|') continue;
    // name|parameters|result|description
    char* fields[4] = {line, 0, 0, 0};
    for (int32_t k = 1; k < 4; ++k) {
      char* bar = fields[k - 1] ? strchr(fields[k - 1], '|') : 0;
      if (bar) *bar = 0, fields[k] = bar + 1;
    }
    for (char* c = line; *c; ++c)
      if (*c == '\r' || *c == '\n') *c = 0;
    text_set(&body, name);
    text_append_c(&body, "(");
    text_append_c(&body, fields[1] ? fields[1] : "");
    text_append_c(&body, ")");
    if (fields[2] && *fields[2] && strcmp(fields[2], "none") != 0) {
      text_append_c(&body, " gives ");
      text_append_c(&body, fields[2]);
    }
    text_append_c(&body, "|");
    text_append_c(&body, fields[3] ? fields[3] : "");
    break;
  }
  if (f) fclose(f);
  else text_set(&body, "No built-in descriptions (data/builtins.txt)");
  panel_message(&body, &ok, &none);
}
