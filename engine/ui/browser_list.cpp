// browser_list.cpp -- the list browser: a folder's entries in a 20-row list
// with a scroll bar, folder entries to walk into, ".." and drive buttons.
#include <dirent.h>
#include <string.h>

#include "core/engine.h"
#include "text/files.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Runs a file chooser on top of folder_list, whose entries are read from FILES.listing starting at
// index 1. browser_list sets up the folder, layout and frame, then loops: pump the input, take a
// key or click, redraw, and wait for the button to be let go. click turns the pointer position
// into a folder change, a scroll or a choice, and enter_folder switches the listing. The helpers
// share the one static LB, so two list browsers cannot run at once. A folder that is not empty
// ends with its separator, so that folder plus name forms a full name.
enum { DRIVE_BUTTONS = 11, ROW_STEP = 2, PAGE_STEP = 19, THUMB_SIDE = 6, SCAN_ESC = 1, SCAN_BACKSPACE = 14 };

// The index is also the control number of the button: draw_frame adds the buttons in this order
// after clearing the controls, and click uses the hit number to find the label. Entry 0 goes up a
// folder; the others become a path such as "C:/".
static const char* const DRIVE_LABELS[DRIVE_BUTTONS] = {"..", "A", "B", "C", "D", "E", "F", "G", "H", "I", "L"};

// The list browser's layout and state.
static struct {
  int32_t a, v;          // average character width, half a line
  int32_t x0, y0;        // box origin
  int32_t p, q;          // list top and bottom
  int32_t bar_x1, bar_x2;// scroll bar columns
  int32_t count;         // entries listed
  int32_t first;         // first entry shown (1-based)
  text* folder;          // the folder shown, ending with its separator
} LB;

// Remembers the place just after the last separator seen, so "C:/maps/a.prj" gives "C:/maps/" and
// a path without a separator gives an empty text.
text* browser_folder_part(const text* path) {
  int32_t cut = 0;
  for (int32_t i = 0; i < path->length; ++i) {
    char c = path->chars[i];
    if (c == '/' || c == '\\' || c == ':') cut = i + 1;
  }
  return text_left(path, cut);
}

// 1 when the folder can be opened for listing.
static int32_t folder_readable(const text* folder) {
  char os[4096];
  file_os_name(folder, os, sizeof os);
  // An empty folder name stands for the current folder, which opendir knows as ".".
  DIR* d = opendir(os[0] ? os : ".");
  if (!d) return 0;
  closedir(d);
  return 1;
}

// The largest first entry that still fills the list: 50 entries give 50 - 19 = 31, which shows 31
// to 50. Lists of up to 20 entries stay at 1.
static int32_t most_first(void) { return LB.count > BROWSER_ROWS ? LB.count - (BROWSER_ROWS - 1) : 1; }

// Needed after a scroll or jump, since draw_list uses LB.first as an index into the listing and a
// value below 1 would read the wrong entry.
static void keep_first(void) {
  if (LB.first > most_first()) LB.first = most_first();
  if (LB.first < 1) LB.first = 1;
}

// Needs a list longer than BROWSER_ROWS, as exactly 20 entries would divide by zero. The thumb
// moves from p down to q - THUMB_SIDE: with 40 entries the last first entry is 21, and the factor
// is then 20 / 20.
static int32_t thumb_top(void) {
  return LB.p + (LB.q - LB.p - THUMB_SIDE) * (LB.first - 1) / (LB.count - BROWSER_ROWS);
}

// Title line and folder path.
static void draw_heading(void) {
  int32_t cx = LB.x0 + 25 * LB.a + 10;
  int32_t top = LB.y0 + 3 * LB.v - 24 - line_height();
  // Below the window's title band and its boxes.
  int32_t band_bottom = ((LB.y0 - 12) & ~3) + 24;
  if (top < band_bottom) top = band_bottom;
  // The old heading is wiped first, because a shorter folder path would leave the ends of a longer
  // one on the screen.
  fill_rect(LB.x0 - 8, top, LB.x0 + 50 * LB.a + 8, LB.p - 4,
            panel_colour(PANEL_COLOUR_BACKGROUND));
  text* s = text_new();
  text_set(s, "Click any file name to confirm");
  // On the title band (small fonts put it there) the line is white.
  set_text_colour(LB.y0 + 3 * LB.v - 24 < band_bottom ? WHITE_TEXT : panel_colour(PANEL_COLOUR_MESSAGE));
  draw_text_centred(s, cx, LB.y0 + 3 * LB.v - 24);
  set_text_colour(panel_colour(PANEL_COLOUR_MESSAGE));
  draw_text_centred(LB.folder, cx, LB.y0 + 3 * LB.v + 2);
  text_release(s);
}

static void draw_list(void) {
  fill_rect(LB.x0 + 12, LB.p, LB.x0 + 50 * LB.a - 12, LB.q, panel_colour(PANEL_COLOUR_INPUT_FIELD));
  frame_sunken(LB.x0 + 12, LB.p, LB.x0 + 50 * LB.a - 12, LB.q);
  set_text_colour(panel_colour(PANEL_COLOUR_INPUT_TEXT));
  text* s = text_new();
  if (LB.count == 0) {
    text_set(s, "(No files found)");
    set_text_cursor(LB.x0 + 16, LB.p + 1);
    draw_text(s);
  }
  for (int32_t row = 0; row < BROWSER_ROWS && LB.first + row <= LB.count; ++row) {
    const text* entry = FILES.listing[LB.first + row];
    int32_t y = LB.p + ROW_STEP * LB.v * row + 1;
    text_copy(s, field_get(entry, 1, '|'));
    set_text_cursor(LB.x0 + 16, y);
    draw_text(s);
    text_copy(s, field_get(entry, 2, '|'));
    // A second field of "0" is left blank; other values end at a common right edge, as their width
    // is taken off the cursor position.
    if (!(s->length == 1 && s->chars[0] == '0')) {
      set_text_cursor(LB.x0 + 40 * LB.a - 2 - text_width(s), y);
      draw_text(s);
    }
  }
  text_release(s);
}

static void draw_bar(void) {
  int32_t fill = panel_colour(PANEL_COLOUR_INPUT_FIELD);
  int32_t thumb = panel_colour(PANEL_COLOUR_LABEL);
  fill_rect(LB.bar_x1, LB.p, LB.bar_x2, LB.q, fill);
  frame_sunken(LB.bar_x1, LB.p, LB.bar_x2, LB.q);
  // A list that fits on one page gets a thumb as long as the bar, which also keeps thumb_top away
  // from a zero divisor.
  if (LB.count > BROWSER_ROWS) {
    int32_t t = thumb_top();
    fill_rect(LB.bar_x1 + 1, t, LB.bar_x2 - 1, t + THUMB_SIDE - 1, thumb);
  } else {
    fill_rect(LB.bar_x1 + 1, LB.p, LB.bar_x2 - 1, LB.q, thumb);
  }
}

static void redraw(void) {
  draw_heading();
  draw_list();
  draw_bar();
}

static void draw_frame(void);

// Lists a folder; an unreadable one keeps the previous folder and listing.
static void enter_folder(const text* folder, const text* pattern) {
  if (!folder_readable(folder)) {
    text* msg = text_new();
    text* none = text_new();
    text* ok = text_set(text_new(), " OK ");
    text_set(msg, "Device not ready!");
    panel_message_over(msg, ok, none);
    text_release(ok);
    text_release(none);
    text_release(msg);
    LB.count = folder_list(LB.folder, pattern);
    // The folder may hold fewer entries than when it was last listed, so the scroll position is
    // brought back into range.
    keep_first();
    draw_frame();  // the box covered the browser: the caller redraws the rest
    return;
  }
  text_copy(LB.folder, folder);
  LB.count = folder_list(LB.folder, pattern);
  LB.first = 1;
}

static void layout(void) {
  text* s = text_new();
  text_set(s, "Mm0wW");
  // The mean of five sample characters serves as the character width. With a and v both 8, x0 is
  // (640 - 400) / 2 = 120, y0 is (480 - 368) / 2 = 56, and the list runs from p 96 to q 416, which
  // is 16 pixels a row.
  LB.a = text_width(s) / 5;
  text_release(s);
  LB.v = line_height() / 2;
  LB.x0 = (640 - 50 * LB.a) / 2;
  LB.y0 = (480 - 46 * LB.v) / 2;
  LB.p = LB.y0 + 5 * LB.v;
  LB.q = LB.p + 40 * LB.v;
  LB.bar_x1 = LB.x0 + 50 * LB.a - 2;
  LB.bar_x2 = LB.x0 + 50 * LB.a + 8;
}

static void draw_frame(void) {
  screen_clear();
  panel_window(LB.x0 - 20, LB.y0 - 12, LB.x0 + 50 * LB.a + 20, LB.y0 + 46 * LB.v, 1);
  // The flag is read before controls_clear and put back after it, so clearing the controls does
  // not change the state of the window's close box.
  int32_t close_active = CONTROLS.close_active;
  controls_clear();
  CONTROLS.close_active = close_active;
  set_text_colour(panel_colour(PANEL_COLOUR_LABEL));
  text* label = text_new();
  for (int32_t i = 0; i < DRIVE_BUTTONS; ++i) {
    int32_t top = LB.p + (2 * LB.v + 4) * i;
    int32_t c = control_add(LB.x0 - 15, top, LB.x0 + 2 * LB.a - 15, top + 2 * LB.v + 2, 0);
    text_set(label, DRIVE_LABELS[i]);
    control_label(label, c);
  }
  text_release(label);
}

// A click (or Backspace) at the pointer. Returns 1 with the chosen name in
// *chosen, 0 to go on.
static int32_t click(const text* pattern, text* chosen) {
  int32_t x = TEXTRT.mouse_x, y = TEXTRT.mouse_y;
  int32_t hit = control_hit();
  text* folder = text_new();
  int32_t done = 0;
  if (hit >= 0 && hit < DRIVE_BUTTONS) {
    if (hit == 0) {
      // With the final separator dropped, the folder part ends one level up: "C:/maps/old/"
      // becomes "C:/maps/". A path of three characters such as "C:/" is left as it is, and the
      // button does nothing.
      if (LB.folder->length >= 4) text_copy(folder, browser_folder_part(text_drop_right(LB.folder, 1)));
      else text_copy(folder, LB.folder);
    } else {
      text_set(folder, DRIVE_LABELS[hit]);
      text_append_c(folder, ":/");
    }
    if (hit != 0 || LB.folder->length >= 4) enter_folder(folder, pattern);
  } else if (x >= LB.bar_x1 && x <= LB.bar_x2 && y >= LB.p && y <= LB.q) {
    if (LB.count > BROWSER_ROWS) {
      int32_t t = thumb_top();
      if (y >= t && y < t + THUMB_SIDE) {
        // Drag the thumb while the button is held.
        while (TEXTRT.mouse_buttons & 1) {
          // Maps the pointer height to the scroll range: with 60 entries, p 96 and q 416, a
          // pointer at 254 gives 40 * 158 / 316 + 1 = 21. Dragging beyond the bar gives values out
          // of range, which keep_first corrects.
          LB.first = (LB.count - BROWSER_ROWS) * (TEXTRT.mouse_y - LB.p) / (LB.q - LB.p - 4) + 1;
          keep_first();
          draw_list();
          draw_bar();
          // A headless run whose script is used up ends the drag here, even if the last entry
          // still holds the button.
          if (tool_input_idle()) break;
          tool_input_pump();
        }
      } else if (y < t) {
        // A step of 19 keeps one of the 20 rows in view across the jump.
        LB.first -= PAGE_STEP;
      } else {
        LB.first += PAGE_STEP;
      }
      keep_first();
    }
  } else if (x >= LB.x0 + 12 && x <= LB.x0 + 50 * LB.a - 12 && y >= LB.p && y < LB.q && LB.count > 0) {
    // Scales the height to a row from 0 to 19; y is below q, so 20 cannot come out. With p 96, q
    // 416 and y 130 the row is 34 * 20 / 320 = 2, the third one shown.
    int32_t i = (y - LB.p) * BROWSER_ROWS / (LB.q - LB.p) + LB.first;
    // A click in the blank space under the last entry goes back to the top instead of reading past
    // the listing.
    if (i > LB.count) {
      LB.first = 1;
    } else {
      text* name = text_new();
      text_copy(name, field_get(FILES.listing[i], 1, '|'));
      if (name->length >= 6 && memcmp(name->chars, "(dir) ", 6) == 0) {
        text_copy(folder, LB.folder);
        text_append(folder, text_drop_left(name, 6));
        // The added separator lets a file name be appended directly to LB.folder later on.
        text_append_c(folder, "/");
        enter_folder(folder, pattern);
      } else {
        text_copy(chosen, LB.folder);
        text_append(chosen, name);
        done = 1;
      }
      text_release(name);
    }
  }
  text_release(folder);
  return done;
}

text* browser_list(const text* start_path, const text* pattern_in) {
  text* pattern = text_new();
  text* chosen = text_new();
  // Copied before other calls make result texts, since the caller may pass one as the pattern, as
  // the thumbnail browser does.
  text_copy(pattern, pattern_in);
  LB.folder = text_new();
  text_copy(LB.folder, browser_folder_part(start_path));
  layout();
  draw_frame();
  LB.count = folder_list(LB.folder, pattern);
  LB.first = 1;
  redraw();
  for (;;) {
    if (tool_input_idle()) break;
    tool_input_pump();
    text* typed = read_typed_char();
    int32_t scan = TEXTRT.last_scan_code;
    char ch = typed->length ? typed->chars[0] : 0;
    int32_t left = TEXTRT.mouse_buttons & 1;
    if (scan == SCAN_ESC) break;
    if (left && control_hit() == CONTROL_CLOSE) break;
    int32_t changed = 0;
    // A lowercase letter jumps to the first entry that begins with it, provided the list is long
    // enough to scroll. Folder entries begin with "(" and are not found this way. Near the end of
    // the list keep_first may leave the entry below the top row.
    if (ch >= 'a' && ch <= 'z' && LB.count > BROWSER_ROWS) {
      for (int32_t i = 1; i <= LB.count; ++i)
        if (FILES.listing[i]->length > 0 && FILES.listing[i]->chars[0] == ch) {
          LB.first = i;
          keep_first();
          break;
        }
      changed = 1;
    } else if (left || scan == SCAN_BACKSPACE) {
      if (click(pattern, chosen)) break;
      changed = 1;
    }
    if (changed) {
      redraw();
      // Waiting for the release keeps one press from being taken as several clicks.
      tool_input_release();
    }
  }
  screen_clear();
  display_clear();
  tool_input_release();  // the choosing click does not reach the next screen
  text* result = text_result();
  text_copy(result, chosen);
  text_release(LB.folder);
  // Leaves no pointer to the released text in the shared state.
  LB.folder = 0;
  text_copy(text_result(), chosen);
  text_release(chosen);
  text_release(pattern);
  return text_result();
}
