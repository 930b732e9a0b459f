// compiler_screen.cpp -- the Compiler's list screen ("SELF-EXECUTABLE
// EDITOR"): pages of 20 entries, choosing pictures and projects, switching
// entries, loading, saving and resetting lists, the window name, the build.
#include <string.h>

#include "builder/compiler.h"
#include "core/engine.h"
#include "text/files.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Runs the list editor as a loop that redraws the page, pumps input and acts on keys and clicks.
// Keys and the button column meet in button_press, while clicks on a row go through column_at to
// the picture browser, the project chooser or the switch. They share COMPILER.list and
// COMPILER.page, and a changed entry is written to data/multilev.ini at once. COMPILER.page must
// be within 0 to PAGES - 1 before drawing, because rows index the list without a check.
enum {
  PAGES = 25, ROW_TOP = 40, ROW_STEP = 20,
  COL_NUMBER = 16, COL_LOADING = 64, COL_COMPLETE = 176, COL_PROJECT = 288, COL_SWITCH = 400,
  COL_END = 448, BUTTON_X1 = 452, BUTTON_X2 = 628, BUTTON_TOP = 40, BUTTON_STEP = 28,
  SCAN_ESC = 1, SCAN_S = 31, SCAN_L = 38, SCAN_X = 45, SCAN_PGUP = 73, SCAN_PGDN = 81,
  BUTTON_COUNT = 7,
};

// The order is shared with the cases of button_press and with the numbers compiler_screen sends
// for keys; a new label also needs BUTTON_COUNT raised.
static const char BUTTONS[] =
    "Previous Page (PagUp)|Next Page (PagDn)|Load List (L)|Save List (S)|Create Executable (X)"
    "|Reset List|Executable Name";

static void draw_at(const text* s, int32_t x, int32_t y) {
  set_text_cursor(x, y);
  draw_text(s);
}

// The first eight characters of a field's file name, without its extension.
static void short_name(const text* entry, int32_t field, text* out) {
  text_copy(out, name_of(field_get(entry, field, '|')));
  // The search runs from the end, so "a.b.pcx" becomes "a.b"; without a dot the whole name counts,
  // up to eight characters.
  int32_t dot = out->length;
  for (int32_t i = out->length - 1; i >= 0; --i)
    if (out->chars[i] == '.') {
      dot = i;
      break;
    }
  out->length = dot < 8 ? dot : 8;
}

static void screen_draw(const char* help) {
  text* t = text_new();
  screen_clear();
  panel_window(0, 0, 639, 479, 1);
  set_text_colour(WHITE_TEXT);  // on the title band
  draw_text_centred(text_set(t, "SELF-EXECUTABLE EDITOR"), 320, 12);
  set_text_colour(panel_colour(PANEL_COLOUR_MESSAGE));
  text_set(t, "Page ");
  text_append(t, text_from_int(COMPILER.page + 1));
  // The 25 repeats PAGES and must change with it.
  text_append_c(t, " of 25");
  draw_at(t, COL_NUMBER, 24);
  for (int32_t r = 0; r < COMPILER_PAGE_ROWS; ++r) {
    // k counts from 0 over the whole list, while the screen shows k + 1: with 20 rows a page, row
    // 3 of page index 2 is 2 * 20 + 3 = 43, shown as 044.
    int32_t k = COMPILER.page * COMPILER_PAGE_ROWS + r, y = ROW_TOP + r * ROW_STEP;
    const text* e = &COMPILER.list[k];
    frame_sunken(COL_NUMBER - 4, y - 2, COL_END, y + ROW_STEP - 4);
    draw_at(text_zero_pad(k + 1, 3), COL_NUMBER, y);
    short_name(e, 1, t);
    draw_at(t, COL_LOADING, y);
    short_name(e, 2, t);
    draw_at(t, COL_COMPLETE, y);
    short_name(e, 3, t);
    draw_at(t, COL_PROJECT, y);
    if (text_to_int(field_get(e, 4, '|')) == 1) draw_at(text_set(t, "X"), COL_SWITCH + 16, y);
  }
  // t holds all the labels until the loop ends, hence a separate text for the single label.
  text_set(t, BUTTONS);
  text* label = text_new();
  // The labels in the small font, centred, fit their frames.
  font_select(1);
  for (int32_t b = 0; b < BUTTON_COUNT; ++b) {
    int32_t y = BUTTON_TOP + b * BUTTON_STEP;
    frame_raised(BUTTON_X1, y, BUTTON_X2, y + BUTTON_STEP - 6);
    text_copy(label, field_get(t, b + 1, '|'));
    draw_text_centred(label, (BUTTON_X1 + BUTTON_X2) / 2, y + 10);
  }
  font_select(0);
  text_release(label);
  if (help) draw_at(text_set(t, help), COL_NUMBER, 456);
  text_release(t);
  screen_show();
}

static int32_t ask(const char* question, const char* yes, const char* no) {
  text* q = text_set(text_new(), question);
  text* a = text_set(text_new(), yes);
  text* b = text_set(text_new(), no);
  // The answer counts the labels from 1, so 1 means yes here.
  int32_t answer = panel_message(q, a, b);
  text_release(b);
  text_release(a);
  text_release(q);
  return answer;
}

static void entry_set(int32_t k, int32_t field, const text* value) {
  if (value->length == 0) return;  // chooser cancelled
  text_copy(&COMPILER.list[k], field_set(&COMPILER.list[k], field, value, '|'));
  compiler_list_save(0);
}

static void choose_picture(int32_t k, int32_t field) {
  text* start = text_new();
  text_copy(start, field_get(&COMPILER.list[k], field, '|'));
  // Gives the browser a starting place when the field is empty.
  if (start->length == 0) {
    text_copy(start, ENGINE.working_folder);
    text_append_c(start, "images/default_.pcx");
  }
  text* title = text_set(text_new(), "Choose a .pcx cutscene");
  text* chosen = text_new();
  text_copy(chosen, browser_thumbs(start, -1, title));
  entry_set(k, field, chosen);
  text_release(chosen);
  text_release(title);
  text_release(start);
}

static void list_load_saved(void) {
  text* start = text_new();
  text_copy(start, ENGINE.working_folder);
  text_append_c(start, "multilev/");
  text* pattern = text_set(text_new(), "*.mlv");
  text* chosen = text_new();
  text_copy(chosen, browser_list(start, pattern));
  // A loaded list is also saved as data/multilev.ini, so the next compiler_screen starts with it.
  // A cancelled or failed load saves nothing and leaves the current list.
  if (chosen->length > 0 && compiler_list_load(chosen)) compiler_list_save(0);
  text_release(chosen);
  text_release(pattern);
  text_release(start);
}

// Letters and digits of the name before its first '.', at most eight.
static void list_save_named(void) {
  static text last_name;  // the name offered next time
  text* prompt = text_set(text_new(), "Save the current projects list as..");
  text* name = text_new();
  text_copy(name, panel_input(200, &last_name, prompt));
  int32_t dot = -1;
  // Cuts at the first dot, unlike short_name: "my.old.mlv" gives "my".
  for (int32_t i = 0; i < name->length && dot < 0; ++i)
    if (name->chars[i] == '.') dot = i;
  if (dot >= 0) name->length = dot;
  text_copy(name, short_key(name));
  if (name->length > 8) name->length = 8;
  // If nothing is left of the name, no file is written and the name offered next time stays as it
  // was.
  if (name->length > 0) {
    text_copy(&last_name, name);
    text* path = text_new();
    text_copy(path, ENGINE.working_folder);
    text_append_c(path, "multilev/");
    text_append(path, name);
    text_append_c(path, ".mlv");
    // A new name needs no question; an existing file is replaced only on answer 1.
    int32_t go = 1;
    if (file_exists(path)) {
      text* q = text_set(text_new(), "Using the name '");
      text_append(q, name);
      text_append_c(q, "' you overwrite an existing list, continue?");
      text* a = text_set(text_new(), " YES ");
      text* b = text_set(text_new(), " NO! ");
      go = panel_message(q, a, b) == 1;
      text_release(b);
      text_release(a);
      text_release(q);
    }
    if (go) compiler_list_save(path);
    text_release(path);
  }
  text_release(name);
  text_release(prompt);
}

static void window_name_edit(void) {
  text* prompt = text_set(text_new(), "Self-executable minimized window name (32 chrs max.)");
  text* name = text_new();
  // paths[16] is both the text offered and the place the result goes, so the input is cut to
  // COMPILER_WINDOW_NAME in a text of its own first.
  text_copy(name, panel_input(300, SETTINGS.paths[16], prompt));
  if (name->length > COMPILER_WINDOW_NAME) name->length = COMPILER_WINDOW_NAME;
  text_copy(SETTINGS.paths[16], name);  // used by the builds of this session
  text_release(name);
  text_release(prompt);
}

static void button_press(int32_t b) {
  switch (b) {
    // Both page cases stop at the ends instead of wrapping, which keeps the page valid for
    // screen_draw.
    case 0: COMPILER.page = COMPILER.page > 0 ? COMPILER.page - 1 : 0; break;
    case 1: COMPILER.page = COMPILER.page < PAGES - 1 ? COMPILER.page + 1 : PAGES - 1; break;
    case 2: list_load_saved(); break;
    case 3: list_save_named(); break;
    case 4: compiler_build(); break;
    case 5:
      if (ask("Are you sure you want to reset the current list?", " YES ", " NO ") == 1) {
        compiler_list_reset();
        compiler_list_save(0);
      }
      break;
    case 6: window_name_edit(); break;
  }
}

// Column under the pointer: 1, 2 pictures, 3 project, 4 switch; 0 none.
static int32_t column_at(int32_t x) {
  // Each range leaves its right edge to the next, so x = 176 is column 2. The results 1 to 4 equal
  // the field numbers of an entry, which lets click pass them straight to choose_picture.
  if (x >= COL_LOADING && x < COL_COMPLETE) return 1;
  if (x >= COL_COMPLETE && x < COL_PROJECT) return 2;
  if (x >= COL_PROJECT && x < COL_SWITCH) return 3;
  if (x >= COL_SWITCH && x < COL_END) return 4;
  return 0;
}

// Returns a literal or a pointer into out, so out must stay alive and unchanged while the result
// is in use. 0 means no help line.
static const char* column_help(int32_t column, int32_t k, text* out) {
  switch (column) {
    case 1: return "Select image to use as 'loading' message";
    case 2: return "Select image to use as 'load complete' message (default_ = skip)";
    case 3:
      if (k == 0) return "Select the project to compile as entry point";
      text_set(out, "Select the project to compile as sub-project ");
      text_append(out, text_from_int(k + 1));
      return text_cstr(out);
    case 4: return "Switch project compilation On/Off";
  }
  return 0;
}

static void click(int32_t x, int32_t y) {
  if (x >= BUTTON_X1 && x <= BUTTON_X2 && y >= BUTTON_TOP) {
    // Buttons repeat every 28 pixels: y = 100 gives 60 / 28 = 2, Load List. The gap under a frame
    // counts with the button above it, and anything below the last button is dropped by the
    // BUTTON_COUNT test.
    int32_t b = (y - BUTTON_TOP) / BUTTON_STEP;
    if (b < BUTTON_COUNT) button_press(b);
    return;
  }
  // Keeps k on the current page, since the functions called below index the list with it.
  if (y < ROW_TOP || y >= ROW_TOP + COMPILER_PAGE_ROWS * ROW_STEP) return;
  int32_t k = COMPILER.page * COMPILER_PAGE_ROWS + (y - ROW_TOP) / ROW_STEP;
  int32_t column = column_at(x);
  if (column == 1 || column == 2) choose_picture(k, column);
  if (column == 3) {
    text* chosen = text_new();
    // The chooser hands back its result text, which is not released here; entry_set gets a copy,
    // and an empty one changes nothing.
    text_copy(chosen, compiler_choose_project());
    entry_set(k, 3, chosen);
    text_release(chosen);
  }
  if (column == 4) {
    compiler_list_toggle(k);
    compiler_list_save(0);
  }
}

void compiler_screen(void) {
  // Comes before the idle test, so a headless build also uses the saved list.
  compiler_list_load(0);
  if (COMPILER.page < 0 || COMPILER.page >= PAGES) COMPILER.page = 0;
  if (tool_input_idle()) {  // headless without scripted input: build and leave
    compiler_build();
    return;
  }
  text* help_text = text_new();
  for (;;) {
    int32_t y = TEXTRT.mouse_y, x = TEXTRT.mouse_x, row = (y - ROW_TOP) / ROW_STEP;
    const char* help = 0;
    // The y test is needed besides the row test, because division rounds toward zero: y = 30 gives
    // -10 / 20 = 0, which would pass as the first row.
    if (y >= ROW_TOP && row < COMPILER_PAGE_ROWS)
      help = column_help(column_at(x), COMPILER.page * COMPILER_PAGE_ROWS + row, help_text);
    screen_draw(help);
    tool_input_pump();
    int32_t scan = 0;
    if (read_typed_char()->length > 0 || TEXTRT.last_scan_code) scan = TEXTRT.last_scan_code;
    if (scan == SCAN_ESC) break;
    if (scan == SCAN_PGUP) button_press(0);
    else if (scan == SCAN_PGDN) button_press(1);
    else if (scan == SCAN_L) button_press(2);
    else if (scan == SCAN_S) button_press(3);
    else if (scan == SCAN_X) button_press(4);
    if (TEXTRT.mouse_buttons & 1) {
      // Read again, since x and y were taken before the pump. The close box is tested first, so a
      // press on it does not reach click.
      int32_t cx = TEXTRT.mouse_x, cy = TEXTRT.mouse_y;
      if (cx >= CONTROLS.close_box[0] && cx <= CONTROLS.close_box[2] && cy >= CONTROLS.close_box[1] &&
          cy <= CONTROLS.close_box[3])
        break;
      click(cx, cy);
      tool_input_release();
    }
    if (tool_input_idle()) break;
  }
  text_release(help_text);
  // Esc, the close box and idle input all break out of the loop instead of returning, so each of
  // them ends with this save.
  compiler_list_save(0);
}
