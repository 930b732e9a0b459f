// debug_overlay.cpp -- what the debugger shows on the 640 x 480 panel
// screen: the element list, the selected element's brain around its line,
// its variables by name, its slot words 3-14 in written units, the key
// line, and the watch line that stays on frames while the run goes on.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "brain/brainfile.h"
#include "brain/compiler_internal.h"
#include "core/testrun.h"
#include "debugger/debug.h"
#include "platform/surface.h"
#include "project/project.h"
#include "project/slot.h"
#include "ui/panel.h"

// The X2 and Y2 values are the right and bottom edges of boxes, and the neighbouring box starts 4
// pixels further on. WATCH_ROWS counts pixel rows, not lines of text, and is just high enough for
// one line of ROW.
enum {
  ROW = 10,                          // text row height (small font)
  LIST_X2 = 187, TOP_Y2 = 299,       // element list | brain text, above the lower boxes
  VARS_X2 = 387, LOW_Y2 = 463,       // variables | slot words
  BRAIN_ROWS = 25,                   // brain lines shown
  WATCH_ROWS = 10,                   // the watch band at the top of frames
};

// Returns the palette index nearest to r, g, b by squared distance. Entries are 5-6-5 colours
// widened by shifting, so 0xFFFF compares as 248, 252, 248. Index 0 is never returned, and on a
// tie the lowest index wins.
int32_t debug_colour(int32_t r, int32_t g, int32_t b) {
  int32_t best = 1, best_d = 1 << 30;
  for (int32_t i = 1; i < 256; ++i) {
    uint16_t p = PANEL.palette16[i];
    int32_t pr = (p >> 11) << 3, pg = ((p >> 5) & 63) << 2, pb = (p & 31) << 3;
    int32_t d = (pr - r) * (pr - r) + (pg - g) * (pg - g) + (pb - b) * (pb - b);
    if (d < best_d) { best_d = d; best = i; }
  }
  return best;
}

// Drops characters from the end until the text fits max_width pixels. It moves the shared text
// cursor, which the two public draw functions save and restore.
static void overlay_text(int32_t x, int32_t y, const char* s, int32_t max_width) {
  text t;
  text_set(&t, s);
  while (t.length && text_width(&t) > max_width) t.length--;
  set_text_cursor(x, y);
  draw_text(&t);
}

static const char* element_name(int32_t i) { return text_cstr(field_get(ELEMENT_RECORDS[i], F_NAME, '|')); }

// Held within 0..MAX_ELEMENTS, so loops over the result stay inside the per-element arrays.
static int32_t overlay_elements(void) {
  int32_t n = project_element_count();
  return n > MAX_ELEMENTS ? MAX_ELEMENTS : n < 0 ? 0 : n;
}

static void overlay_list(int32_t text_colour, int32_t mark) {
  panel_frame(0, 0, LIST_X2 + 4, TOP_Y2 + 4);
  set_text_colour(text_colour);
  overlay_text(8, 6, "Elements", LIST_X2 - 12);
  int32_t count = overlay_elements();
  // Keeps the selected element near the middle: rows is (299 - 24) / 10 = 27, so selecting 40 of
  // 100 starts the list at 27. Selecting 95 would start at 82, which is pulled back to 73 so the
  // last page stays full. A list shorter than the box gives a negative start, which becomes 0.
  int32_t rows = (TOP_Y2 - 24) / ROW, first = DEBUG.selected - rows / 2;
  if (first > count - rows) first = count - rows;
  if (first < 0) first = 0;
  for (int32_t i = first, y = 20; i < count && y + ROW < TOP_Y2; ++i, y += ROW) {
    const int32_t* slot = BLOCKS.slots + i * SLOT_WORDS;
    if (i == DEBUG.selected) fill_rect(6, y, LIST_X2 - 6, y + ROW - 1, mark);
    char s[160];
    snprintf(s, sizeof s, "%d %s", (int)i, element_name(i));
    overlay_text(8, y, s, 110);
    snprintf(s, sizeof s, "%s %d", (slot[W_STATUS] & STATUS_ON) ? "on" : "off", (int)slot[W_RUN_COUNT]);
    overlay_text(124, y, s, LIST_X2 - 130);
  }
}

// The brain's text, lines cut at CR LF; kept while the element stays.
static char* brain_text;
// -1 matches no element, so the first request reads a file.
static int32_t brain_text_length, brain_text_element = -1;

// A null result is remembered like a text, so an unreadable brain is not tried again on each draw,
// only after another element has been shown.
static void overlay_brain_load(int32_t element) {
  if (element == brain_text_element) return;
  free(brain_text);
  brain_text = brain_file_read(brain_path(element), &brain_text_length);
  brain_text_element = element;
}

static void overlay_brain(int32_t text_colour, int32_t mark, int32_t stop_colour) {
  panel_frame(LIST_X2 + 4, 0, 640, TOP_Y2 + 4);
  set_text_colour(text_colour);
  int32_t e = DEBUG.selected, count = overlay_elements();
  if (e < 0 || e >= count) return;
  char s[200];
  snprintf(s, sizeof s, "Element %d '%s'  step %d  line %d", (int)e, element_name(e), (int)TESTRUN.steps,
           (int)DEBUG.line[e]);
  overlay_text(LIST_X2 + 12, 6, s, 640 - LIST_X2 - 24);
  overlay_brain_load(e);
  if (!brain_text) return;
  int32_t first = DEBUG.shown_line - BRAIN_ROWS / 2;
  if (first < 1) first = 1;
  int32_t number = 1, at = 0, y = 20;
  while (at < brain_text_length && y + ROW < TOP_Y2) {
    int32_t end = at;
    while (end < brain_text_length && brain_text[end] != '\n') ++end;
    // Lines above the view are walked without being drawn, because number has to count from the
    // start of the text to agree with breakpoint and stop lines.
    if (number >= first) {
      int32_t n = end - at;
      // The n test keeps an empty line from looking at the byte before it.
      if (n && brain_text[at + n - 1] == '\r') --n;
      if (number == DEBUG.shown_line) fill_rect(LIST_X2 + 10, y, 630, y + ROW - 1, mark);
      if (debug_break_find(e, number) >= 0) fill_rect(LIST_X2 + 10, y, LIST_X2 + 14, y + ROW - 1, stop_colour);
      char line[160];
      // The precision limits the copy to this line, as no NUL follows it in the text, and 120
      // characters plus the prefix fit in the buffer. The '>' marks the line the element last
      // reached, which can differ from the highlighted shown line; a value of 0 marks none.
      snprintf(line, sizeof line, "%c%4d  %.*s", number == DEBUG.line[e] ? '>' : ' ', (int)number,
               n > 120 ? 120 : (int)n, brain_text + at);
      for (char* c = line; *c; ++c)
        if (*c == '\t') *c = ' ';
      overlay_text(LIST_X2 + 18, y, line, 640 - LIST_X2 - 32);
      y += ROW;
    }
    at = end + 1;
    ++number;
  }
}

static void overlay_variables(int32_t text_colour, int32_t mark) {
  panel_frame(0, TOP_Y2 + 4, VARS_X2 + 4, LOW_Y2 + 4);
  set_text_colour(text_colour);
  overlay_text(8, TOP_Y2 + 10, "Variables", VARS_X2 - 12);
  const BrainMap* m = linemap_of(DEBUG.selected);
  // Without a line map the box keeps just its heading.
  if (!m) return;
  const int32_t* slot = BLOCKS.slots + DEBUG.selected * SLOT_WORDS;
  int32_t rows = (LOW_Y2 - TOP_Y2 - 24) / ROW;
  int32_t first = DEBUG.variable_cursor - rows + 1;
  if (first < 0) first = 0;
  for (int32_t i = first, y = TOP_Y2 + 24; i < m->var_count && y + ROW < LOW_Y2; ++i, y += ROW) {
    const LineMapVar* v = &m->vars[i];
    if (i == DEBUG.variable_cursor) fill_rect(6, y, VARS_X2 - 6, y + ROW - 1, mark);
    char s[200];
    int32_t watched = 0;
    // A watch matches by element and offset, not by name. Offsets are in bytes, hence the division
    // by 4 when the slot word is read below.
    for (int32_t w = 0; w < DEBUG.watch_count; ++w)
      watched |= DEBUG.watches[w].element == DEBUG.selected && DEBUG.watches[w].offset == v->offset;
    snprintf(s, sizeof s, "%s%s = %s", watched ? "W " : "", v->name,
             text_cstr(debug_value_text(v, slot[v->offset / 4])));
    overlay_text(8, y, s, VARS_X2 - 16);
  }
}

static void overlay_slot(int32_t text_colour) {
  panel_frame(VARS_X2 + 4, TOP_Y2 + 4, 640, LOW_Y2 + 4);
  set_text_colour(text_colour);
  overlay_text(VARS_X2 + 12, TOP_Y2 + 10, "Slot words 3-14", 640 - VARS_X2 - 24);
  static const char* const NAMES[4] = {"position", "rotation", "velocity", "spin"};
  // These kinds choose the unit in debug_value_text.
  static const int32_t KINDS[4] = {3, 4, 5, 6};  // metres, degrees, m/s, rpm
  const int32_t* slot = BLOCKS.slots + DEBUG.selected * SLOT_WORDS;
  int32_t y = TOP_Y2 + 24;
  for (int32_t g = 0; g < 4; ++g)
    for (int32_t k = 0; k < 3; ++k, y += ROW) {
      LineMapVar v;
      // Only kind is set, because debug_value_text reads no other field of v.
      v.kind = KINDS[g];
      char s[120];
      // Group g and axis k give the word number: velocity z is g = 2, k = 2, so word 3 + 6 + 2 =
      // 11.
      snprintf(s, sizeof s, "%d %s %c %s", (int)(3 + g * 3 + k), NAMES[g], "xyz"[k],
               text_cstr(debug_value_text(&v, slot[3 + g * 3 + k])));
      overlay_text(VARS_X2 + 12, y, s, 640 - VARS_X2 - 24);
    }
}

void debug_overlay_draw(void) {
  if (!BLOCKS.slots) return;
  // The text cursor and colour are shared with the running program, so they are saved here and put
  // back at the end; otherwise its next text would land in the wrong place or colour.
  int32_t x = TEXTRT.text_cursor_x, y = TEXTRT.text_cursor_y, colour = PANEL.text_colour;
  int32_t text_colour = panel_colour(PANEL_COLOUR_MESSAGE);
  int32_t mark = debug_colour(40, 80, 160), stop = debug_colour(220, 30, 30);
  overlay_list(text_colour, mark);
  overlay_brain(text_colour, mark, stop);
  overlay_variables(text_colour, mark);
  overlay_slot(text_colour);
  fill_rect(0, LOW_Y2 + 5, 639, 479, debug_colour(16, 16, 16));
  set_text_colour(WHITE_TEXT);
  overlay_text(4, LOW_Y2 + 6,
               DEBUG.message.length ? text_cstr(&DEBUG.message)
                                    : "F8 go F10 line F11 tick Tab elem PgUp/Dn B:break Home/End "
                                      "W:watch H:hide",
               632);
  set_text_cursor(x, y);
  set_text_colour(colour);
}

// Borrows the top rows of the panel screen as a scratch area: saves them, draws the text there,
// converts the pixels into the back buffer and puts the rows back. The panel screen therefore ends
// unchanged, even when the surface cannot be locked.
void debug_watch_draw(void) {
  if (!DEBUG.watch_count || !SURFACE.back || !BLOCKS.panel_screen || !BLOCKS.slots) return;
  static uint8_t saved[WATCH_ROWS * PANEL_W];
  memcpy(saved, BLOCKS.panel_screen, sizeof saved);
  memset(BLOCKS.panel_screen, 0, sizeof saved);
  char s[640];
  int32_t n = 0;
  // No further watch is added once 560 of the 640 bytes are used.
  for (int32_t i = 0; i < DEBUG.watch_count && n < (int32_t)sizeof s - 80; ++i) {
    const DebugWatch* w = &DEBUG.watches[i];
    // Element and offset must already be resolved by debug_compile_conditions, since both index
    // the slots here.
    n += snprintf(s + n, sizeof s - n, "%s%d.%s=%d", i ? "  " : "", (int)w->element, w->name,
                  (int)BLOCKS.slots[w->element * SLOT_WORDS + w->offset / 4]);
  }
  int32_t x = TEXTRT.text_cursor_x, y = TEXTRT.text_cursor_y, colour = PANEL.text_colour;
  set_text_colour(WHITE_TEXT);
  overlay_text(0, 0, s, 639);
  set_text_colour(colour);
  set_text_cursor(x, y);
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (back) {
    for (int32_t row = 0; row < WATCH_ROWS; ++row) {
      // The pitch is in bytes, so it is added to a byte pointer before the cast to 16-bit pixels.
      uint16_t* out = (uint16_t*)((uint8_t*)back + row * pitch);
      const uint8_t* in = BLOCKS.panel_screen + row * PANEL_W;
      // Index 0 is written as black rather than skipped, which makes the band opaque over the
      // frame.
      for (int32_t col = 0; col < PANEL_W; ++col) out[col] = in[col] ? PANEL.palette16[in[col]] : 0;
    }
    surface_unlock();
  }
  memcpy(BLOCKS.panel_screen, saved, sizeof saved);
}
