// texteditor_keys.cpp -- the text editor's keys and mouse: editing,
// selection, the search block, the undo ring and the clipboard transfer.
#include <stdlib.h>
#include <string.h>

#include "platform/clipboard.h"
#include "tools/texteditor.h"
#include "tools/texteditor_internal.h"

// Turns keys and mouse positions into changes of the shared TEXTED state. texted_key handles one
// key per call: it edits through texted_insert and texted_remove, moves the cursor or the
// selection end, and returns a code for what the caller has to do. The selection runs from the
// cursor to the end cell, both included. Undo snapshots, the search text and copied text live in
// fixed blocks, which texted_blocks_attach must connect before they are used.
enum {
  CR = 13, BLANK = 32, SHIFT = 3, CTRL = 4, ALT = 8,
  SC_ESC = 1, SC_BACKSPACE = 14, SC_TAB = 15, SC_R = 19, SC_U = 22, SC_ENTER = 28,
  SC_Q = 16, SC_A = 30, SC_D = 32, SC_H = 35, SC_X = 45, SC_C = 46, SC_V = 47, SC_B = 48,
  SC_F1 = 59, SC_F2 = 60, SC_F3 = 61, SC_F4 = 62, SC_HOME = 71, SC_UP = 72, SC_PGUP = 73,
  SC_LEFT = 75, SC_RIGHT = 77, SC_END = 79, SC_DOWN = 80, SC_PGDN = 81, SC_DELETE = 83,
  LAST_COLUMN = TEXTED_COLUMNS - 1, LAST_ROW = TEXTED_ROWS - 1, PAGE = 39,
};

// The undo ring, the search block and the clipboard block.
static struct {
  uint8_t undo[TEXTED_UNDO_SLOTS][TEXTED_SLOT_BYTES];  // snapshots
  uint8_t search[512];          // kept for the whole run
  uint8_t clip[8 + 65536 + 8];  // kept for the whole run
} EDITBLOCKS;

void texted_blocks_attach(void) {
  TEXTED.undo = &EDITBLOCKS.undo[0][0];
  TEXTED.search = EDITBLOCKS.search;
  TEXTED.clip = EDITBLOCKS.clip;
}

// Copying by memcpy lets these numbers sit at any byte address in a block, without alignment.
static int32_t get32(const uint8_t* p) { int32_t v; memcpy(&v, p, 4); return v; }
static void put32(uint8_t* p, int32_t v) { memcpy(p, &v, 4); }

// ---- undo ring --------------------------------------------------------------------
void texted_undo_reset(void) {
  texted_blocks_attach();
  TEXTED.undo_next = TEXTED.undo_position = TEXTED.undo_highest = 0;
}

// A slot holds top, length, column and row in 16 bytes, then the text. undo_next is the slot to
// write next, undo_position the current depth and undo_highest the greatest depth, which bounds
// redo. In a full ring the position stays at its cap while the oldest snapshot is overwritten.
void texted_undo_save(void) {
  uint8_t* slot = TEXTED.undo + (size_t)TEXTED.undo_next * TEXTED_SLOT_BYTES;
  int32_t n = TEXTED.length > TEXTED_CAPACITY ? TEXTED_CAPACITY : TEXTED.length;
  put32(slot, TEXTED.top);
  put32(slot + 4, n);
  put32(slot + 8, TEXTED.column);
  put32(slot + 12, TEXTED.row);
  memcpy(slot + 16, TEXTED.buffer, (size_t)n);
  TEXTED.undo_next = (TEXTED.undo_next + 1) % TEXTED_UNDO_SLOTS;
  if (TEXTED.undo_position < TEXTED_UNDO_SLOTS - 1) ++TEXTED.undo_position;
  if (TEXTED.undo_position > TEXTED.undo_highest) TEXTED.undo_highest = TEXTED.undo_position;
}

static void undo_step_back(void) {
  if (TEXTED.undo_position < 2) return;
  // Adding the slot count less one steps back without a negative remainder, so slot 0 leads to the
  // last slot.
  TEXTED.undo_next = (TEXTED.undo_next + TEXTED_UNDO_SLOTS - 1) % TEXTED_UNDO_SLOTS;
  --TEXTED.undo_position;
  int32_t index = (TEXTED.undo_next + TEXTED_UNDO_SLOTS - 1) % TEXTED_UNDO_SLOTS;
  const uint8_t* slot = TEXTED.undo + (size_t)index * TEXTED_SLOT_BYTES;
  TEXTED.top = get32(slot);
  TEXTED.length = get32(slot + 4);
  TEXTED.column = get32(slot + 8);
  TEXTED.row = get32(slot + 12);
  memcpy(TEXTED.buffer, slot + 16, (size_t)TEXTED.length);
}

// The first undo saves the present text too, so that redo can return to it. After one snapshot the
// position is 1; undo saves a second, making it 2, then steps back to 1 and restores the first.
void texted_undo(void) {
  if (TEXTED.undo_position == TEXTED.undo_highest) texted_undo_save();
  undo_step_back();
}

// undo_step_back restores the slot before the one it steps to, so going forward by one takes two
// steps ahead and one back: from position 1 to 3, then to 2.
void texted_redo(void) {
  if (TEXTED.undo_position >= TEXTED.undo_highest) return;
  for (int32_t k = 0; k < 2; ++k) {
    if (TEXTED.undo_position >= TEXTED_UNDO_SLOTS) break;
    TEXTED.undo_next = (TEXTED.undo_next + 1) % TEXTED_UNDO_SLOTS;
    ++TEXTED.undo_position;
  }
  undo_step_back();
}

// ---- selection ---------------------------------------------------------------------
static int32_t selection_empty(void) {
  int32_t c, r;
  texted_selection(&c, &r);
  return c == TEXTED.column && r == TEXTED.row;
}

// Offsets of the selection's first and last byte (lines padded as needed).
static void selection_range(int32_t* first, int32_t* last) {
  int32_t c, r;
  texted_selection(&c, &r);
  *first = texted_cell_offset(TEXTED.column, TEXTED.row);
  *last = texted_cell_offset(c, r);
  if (*last >= TEXTED.length) *last = TEXTED.length - 1;
}

// 1 when a non-empty selection was removed (after an undo snapshot).
static int32_t delete_selection(void) {
  if (selection_empty()) return 0;
  // The snapshot comes before selection_range, which may pad lines with blanks that undo should
  // not bring back.
  texted_undo_save();
  int32_t first, last;
  selection_range(&first, &last);
  texted_remove(first, last);
  return 1;
}

// The block starts with the column and row distance from cursor to selection end, so a match can
// be selected in the same shape. The text follows from byte 8, cut to TEXTED_SEARCH_MAX and closed
// with a zero.
static void store_search(void) {
  if (selection_empty()) return;
  int32_t c, r, first, last;
  texted_selection(&c, &r);
  selection_range(&first, &last);
  int32_t n = last - first + 1;
  if (n > TEXTED_SEARCH_MAX) n = TEXTED_SEARCH_MAX;
  put32(TEXTED.search, c - TEXTED.column);
  put32(TEXTED.search + 4, r - TEXTED.row);
  memcpy(TEXTED.search + 8, TEXTED.buffer + first, (size_t)n);
  TEXTED.search[8 + n] = 0;
}

static uint8_t fold(uint8_t c) { return c >= 'a' && c <= 'z' ? (uint8_t)(c - 32) : c; }

int32_t texted_search(void) {
  const uint8_t* needle = TEXTED.search + 8;
  int32_t n = (int32_t)strnlen((const char*)needle, TEXTED_SEARCH_MAX);
  if (n == 0) return 0;
  int32_t length = texted_row_length(TEXTED.row);
  // Starting one byte after the cursor makes a repeated search move on from the present match. A
  // cursor past the line end starts at the next line.
  int32_t at = texted_row_start(TEXTED.row) + (TEXTED.column < length ? TEXTED.column : length) + 1;
  const uint8_t* b = TEXTED.buffer;
  for (int32_t i = at; i + n <= TEXTED.length; ++i) {
    int32_t k = 0;
    while (k < n && fold(b[i + k]) == fold(needle[k])) ++k;
    if (k < n) continue;
    int32_t start = i;
    while (start > 0 && b[start - 1] != CR) --start;
    TEXTED.top = start;
    TEXTED.row = 0;
    TEXTED.column = i - start > LAST_COLUMN ? LAST_COLUMN : i - start;
    // A stored distance of 5 and a match at column 12 put the end at column 17; the clamps keep it
    // on the screen.
    int32_t ec = TEXTED.column + get32(TEXTED.search);
    int32_t er = get32(TEXTED.search + 4);
    TEXTED.end_column = ec < 0 ? 0 : ec > LAST_COLUMN ? LAST_COLUMN : ec;
    TEXTED.end_row = er < 0 ? 0 : er > LAST_ROW ? LAST_ROW : er;
    return 1;
  }
  return 0;
}

// ---- clipboard ---------------------------------------------------------------------
static void copy_selection(void) {
  if (selection_empty()) return;
  int32_t first, last;
  selection_range(&first, &last);
  int32_t n = last - first + 1;
  put32(TEXTED.clip, TEXTED_CLIP_MARK);
  put32(TEXTED.clip + 4, n);
  memcpy(TEXTED.clip + 8, TEXTED.buffer + first, (size_t)n);
}

static void clip_put(void) {
  if (get32(TEXTED.clip) != TEXTED_CLIP_MARK) return;
  int32_t n = get32(TEXTED.clip + 4);
  if (n < 0 || n > TEXTED_CLIP_MAX) return;
  // Room for a text made of CRs alone, each sent as CR and LF, plus the closing zero.
  char* shared = (char*)malloc((size_t)n * 2 + 2);
  if (!shared) return;
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    shared[k++] = (char)TEXTED.clip[8 + i];
    if (TEXTED.clip[8 + i] == CR) shared[k++] = 10;
  }
  shared[k] = 0;
  clipboard_put(shared);
  free(shared);
}

// Dropping LF turns CR LF into the buffer's plain CR. When the clipboard gives nothing, the block
// stays as it was, so paste uses the text copied last in the editor.
static void clip_get(void) {
  char* s = clipboard_get();
  if (!s) return;
  int32_t n = 0;
  for (const char* p = s;; ++p) {
    if (*p == 10 || *p == '|') continue;
    if (n >= TEXTED_CLIP_MAX) break;
    TEXTED.clip[8 + n++] = (uint8_t)*p;
    if (*p == 0) break;
  }
  clipboard_free(s);
  put32(TEXTED.clip, TEXTED_CLIP_MARK);
  put32(TEXTED.clip + 4, n);
}

// ---- keys --------------------------------------------------------------------------
static void scroll_down(void) { TEXTED.top = texted_line_down(TEXTED.top); }

// Past the line end only the cursor moves: on a line of 5 characters, column 8 becomes 7 and
// nothing is removed. At column 0 the row is joined to the one above by removing the CR between
// them.
static void backspace(void) {
  if (TEXTED.column > 0) {
    --TEXTED.column;
    if (TEXTED.column < texted_row_length(TEXTED.row))
      texted_remove(texted_row_start(TEXTED.row) + TEXTED.column, texted_row_start(TEXTED.row) + TEXTED.column);
    return;
  }
  if (TEXTED.row == 0) return;
  --TEXTED.row;
  int32_t length = texted_row_length(TEXTED.row);
  TEXTED.column = length > LAST_COLUMN ? LAST_COLUMN : length;
  int32_t cr = texted_row_start(TEXTED.row) + length;
  // The final CR of the text is never removed here.
  if (cr < TEXTED.length - 1) texted_remove(cr, cr);
}

// At or past the line end nothing happens, so this key does not join lines.
static void delete_key(void) {
  if (TEXTED.column < texted_row_length(TEXTED.row)) {
    int32_t at = texted_row_start(TEXTED.row) + TEXTED.column;
    texted_remove(at, at);
  }
}

static void tab_key(void) {
  if (TEXTED.column >= TEXTED_COLUMNS - 2) return;
  static const uint8_t blanks[2] = {BLANK, BLANK};
  // Goes to the next even column: 4 and 5 both lead to 6.
  int32_t n = (TEXTED.column & 1) ? 1 : 2;
  int32_t at = texted_cell_offset(TEXTED.column, TEXTED.row);
  if (texted_insert(at, blanks, n) == n) TEXTED.column += n;
}

// Selects columns 0 to 79 of the row and deletes them. A line shorter than 79 is first padded, so
// the last cell falls on its CR and the whole line goes. The cursor column is put back afterwards.
static void alt_d(void) {
  if (!selection_empty()) return;
  int32_t column = TEXTED.column;
  TEXTED.column = 0;
  TEXTED.end_column = LAST_COLUMN;
  TEXTED.end_row = TEXTED.row;
  delete_selection();
  TEXTED.column = column;
}

static void paste(void) {
  clip_get();
  // Checked before delete_selection, so a paste with nothing to insert leaves the selection alone.
  if (get32(TEXTED.clip) != TEXTED_CLIP_MARK) return;
  delete_selection();
  int32_t n = get32(TEXTED.clip + 4);
  if (n < 0 || n > TEXTED_CLIP_MAX) return;
  int32_t at = texted_cell_offset(TEXTED.column, TEXTED.row);
  texted_insert(at, TEXTED.clip + 8, n);
}

// Branches are tried in order, and a character from 32 to 122 is typed before any shortcut is
// looked at. Shortcuts therefore need a character outside that range. Commands under full work
// only in edit mode; typing, moving and the clipboard work in the others too.
int32_t texted_key(int32_t character, int32_t scan, int32_t modifiers) {
  int32_t shift = (modifiers & SHIFT) != 0, ctrl = (modifiers & CTRL) != 0, alt = (modifiers & ALT) != 0;
  int32_t full = TEXTED.mode == TEXTED_EDIT;
  int32_t result = TEXTED_GO_ON;
  if (scan == SC_F3) {
    // Returns at once, because the code at the end would collapse the selection that marks the
    // match.
    texted_search();
    return result;
  }
  if (scan == SC_F4) {
    store_search();
  } else if (character >= 32 && character <= 122) {
    if (TEXTED.column < LAST_COLUMN) {
      delete_selection();
      uint8_t c = (uint8_t)character;
      int32_t at = texted_cell_offset(TEXTED.column, TEXTED.row);
      if (texted_insert(at, &c, 1) == 1) ++TEXTED.column;
    }
  } else if (scan == SC_ENTER) {
    delete_selection();
    static const uint8_t cr = CR;
    int32_t at = texted_cell_offset(TEXTED.column, TEXTED.row);
    if (texted_insert(at, &cr, 1) == 1) {
      TEXTED.column = 0;
      if (TEXTED.row < LAST_ROW) ++TEXTED.row;
      else scroll_down();
    }
  } else if (scan == SC_BACKSPACE) {
    if (!delete_selection()) backspace();
  } else if (scan == SC_DELETE) {
    if (!delete_selection()) delete_key();
  } else if (scan == SC_HOME) {
    TEXTED.column = 0;
  } else if (scan == SC_END) {
    int32_t length = texted_row_length(TEXTED.row);
    TEXTED.column = length > LAST_COLUMN ? LAST_COLUMN : length;
  } else if (scan == SC_TAB) {
    delete_selection();
    tab_key();
  } else if (scan == SC_LEFT) {
    if (shift) {
      if (TEXTED.end_column > TEXTED.column) --TEXTED.end_column;
    } else if (TEXTED.column > 0) {
      --TEXTED.column;
    }
  } else if (scan == SC_RIGHT) {
    if (shift) {
      if (TEXTED.end_column < LAST_COLUMN) ++TEXTED.end_column;
    } else if (TEXTED.column < LAST_COLUMN) {
      ++TEXTED.column;
    }
  } else if (scan == SC_PGUP) {
    TEXTED.row = 0;
    // 39 steps on a screen of 40 rows keep one line in view across the page change.
    for (int32_t k = 0; k < PAGE; ++k) TEXTED.top = texted_line_up(TEXTED.top);
  } else if (scan == SC_PGDN) {
    for (int32_t k = 0; k < PAGE; ++k) scroll_down();
    TEXTED.row = LAST_ROW;
  } else if (scan == SC_UP) {
    if (shift) {
      if (TEXTED.end_row > TEXTED.row) --TEXTED.end_row;
    } else if (TEXTED.row > 0) {
      --TEXTED.row;
    } else {
      TEXTED.top = texted_line_up(TEXTED.top);
    }
  } else if (scan == SC_DOWN) {
    if (shift) {
      if (TEXTED.end_row < LAST_ROW) {
        // From column 0 the first press selects the rest of the row, and later presses add rows:
        // the end goes from (0, 5) to (79, 5), then (79, 6).
        if (TEXTED.end_column == 0) TEXTED.end_column = LAST_COLUMN;
        else ++TEXTED.end_row;
      }
    } else if (TEXTED.row < LAST_ROW) {
      ++TEXTED.row;
    } else {
      scroll_down();
    }
  } else if (ctrl && scan == SC_X) {
    // The copy must come first, since the deletion removes the selected bytes.
    copy_selection();
    delete_selection();
    clip_put();
  } else if (ctrl && scan == SC_C) {
    copy_selection();
    clip_put();
  } else if (ctrl && scan == SC_V) {
    paste();
  } else if (alt && scan == SC_D) {
    alt_d();
  } else if (full && ctrl && scan == SC_H) {
    result = TEXTED_CTRL_H;
  } else if (full && ctrl && scan == SC_Q) {
    result = TEXTED_QUIT;
  } else if (full && ctrl && scan == SC_B) {
    texted_breaks_toggle();
  } else if (alt && !ctrl && scan == SC_H) {
    texted_builtin_help();
  } else if (full && scan == SC_F2) {
    result = TEXTED_F2;
  } else if (full && scan == SC_F1) {
    result = TEXTED_F1;
  } else if (full && ctrl && scan == SC_A) {
    texted_reindent();
  } else if (full && ctrl && scan == SC_U) {
    texted_undo();
  } else if (full && ctrl && scan == SC_R) {
    texted_redo();
  } else if (scan == SC_ESC) {
    result = TEXTED_ESC;
  }
  // Without shift the selection collapses onto the cursor after each key that gets here.
  if (!shift) {
    TEXTED.end_column = TEXTED.column;
    TEXTED.end_row = TEXTED.row;
  }
  return result;
}

// The first call with the button down sets the cursor; further calls move only the selection end.
// Releasing the button ends the drag and keeps the selection.
void texted_mouse(int32_t x, int32_t y, int32_t left_down) {
  if (!left_down) {
    TEXTED.dragging = 0;
    return;
  }
  int32_t column = x / 8, row = y / 12;
  if (column > LAST_COLUMN) column = LAST_COLUMN;
  if (row > LAST_ROW) row = LAST_ROW;
  if (!TEXTED.dragging) {
    TEXTED.column = column;
    TEXTED.row = row;
    TEXTED.end_column = column;
    TEXTED.end_row = row;
    TEXTED.dragging = 1;
    return;
  }
  // Dragging to the left edge ends the selection on the row above, so whole lines can be taken: x
  // 0 and y 36 give column 79 of row 2.
  if (x == 0 && y >= 12) {
    column = LAST_COLUMN;
    row = row - 1;
  }
  TEXTED.end_column = column;
  TEXTED.end_row = row;
}
