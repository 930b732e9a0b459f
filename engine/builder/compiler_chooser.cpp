// compiler_chooser.cpp -- the project chooser of the Compiler: the projects
// of one resource kit (a sub-folder of projects/) at a time, 30 a page,
// sorted by description; erase with the right button.
#include <string.h>

#include "builder/compiler.h"
#include "core/engine.h"
#include "project/bytes.h"
#include "text/files.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Lets the user pick or erase a project file, one kit folder and one page at a time.
// compiler_choose_project loops: kits_list turns COMPILER.kit into a folder name, kit_projects
// fills the shared ENTRIES table from that folder, page_draw shows thirty rows, and input then
// turns the page, moves COMPILER.kit or ends the loop. ENTRIES and entry_count describe the
// current kit alone, so a change of kit or an erase goes back through kit_projects. The result is
// the full path of the choice, or an empty text.
enum {
  PAGE_ROWS = 30, ROW_Y = 32, ROW_STEP = 14, MAX_PROJECTS = 511,
  SCAN_ESC = 1, SCAN_BACKSPACE = 14, SCAN_UP = 72, SCAN_LEFT = 75, SCAN_RIGHT = 77, SCAN_DOWN = 80,
};

// The kit's projects: "description|file name|short name", sorted.
static text ENTRY_STORE[MAX_PROJECTS + 1];
// Projects sit in slots 1 to entry_count, so row n of the kit, counted from 0, is ENTRIES[n + 1].
// Slot 0 holds no project; its pointer being null tells compiler_choose_project that the table is
// not set up yet.
static text* ENTRIES[MAX_PROJECTS + 1];
static int32_t entry_count;

static void panel_text(const text* s, int32_t x, int32_t y) {
  set_text_cursor(x, y);
  draw_text(s);
}

// The description text of a project: field 2 (';') of each line, trimmed,
// until the first empty one; the pieces joined, each followed by a blank.
static void project_description(const text* path, text* out) {
  // Cleared first: kit_projects reuses one text for all projects, and an unreadable file must not
  // keep the previous description.
  out->length = 0;
  int32_t size = 0;
  uint8_t* bytes = bytes_read_whole(path, &size);
  if (!bytes) return;
  LineCursor c = {bytes, size, 0, 0};
  text* line = text_new();
  text* piece = text_new();
  while (c.pos < c.size) {
    line_next(&c, line);
    text_copy(piece, text_trim(field_get(line, 2, ';')));
    // The lines "1;Small", "2; demo ;" and "3;;" give "Small demo ", the third one ending the
    // loop.
    if (piece->length == 0) break;
    text_append(out, piece);
    text_append_c(out, " ");
  }
  text_release(piece);
  text_release(line);
  bytes_free(bytes);
}

// The kits (folder entries of projects/): their count; names into kit_name
// for index `want` (empty when there is none).
static int32_t kits_list(int32_t want, text* kit_name) {
  text* folder = text_new();
  text_copy(folder, ENGINE.working_folder);
  text_append_c(folder, "projects/");
  text* pattern = text_set(text_new(), "*.prj");
  int32_t n = folder_list(folder, pattern), kits = 0;
  kit_name->length = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const text* e = FILES.listing[i];
    if (e->length < 6 || memcmp(e->chars, "(dir) ", 6) != 0) continue;
    text* name = text_new();
    text_copy(name, text_drop_left(field_get(e, 1, '|'), 6));
    int32_t usable = name->length > 0 && !(name->length == 1 && name->chars[0] == '.') &&
                     !(name->length == 2 && name->chars[0] == '.' && name->chars[1] == '.');
    // kits goes up for usable folders alone, so want counts from 0 without "." and "..". With
    // folders a and b and want 1, a raises kits to 1, b matches, and 2 is returned.
    if (usable && kits++ == want) text_copy(kit_name, name);
    text_release(name);
  }
  text_release(pattern);
  text_release(folder);
  return kits;
}

// Fills ENTRIES with the kit folder's projects; returns their count.
static int32_t kit_projects(const text* kit_folder) {
  text* pattern = text_set(text_new(), "*.prj");
  int32_t n = folder_list(kit_folder, pattern), count = 0;
  text_release(pattern);
  text* names[MAX_PROJECTS];
  int32_t name_count = 0;
  // Keep the file entries (folder entries dropped) before the listing is reused.
  for (int32_t i = 1; i <= n && name_count < MAX_PROJECTS; ++i) {
    const text* e = FILES.listing[i];
    if (e->length >= 6 && memcmp(e->chars, "(dir) ", 6) == 0) continue;
    text_copy(ENTRIES[++name_count], field_get(e, 1, '|'));
    names[name_count - 1] = ENTRIES[name_count];
  }
  text* path = text_new();
  text* description = text_new();
  text* file = text_new();
  for (int32_t i = 0; i < name_count; ++i) {
    // names[i] and ENTRIES[i + 1] are the same text, so the name must be copied out before the
    // entry is built over it.
    text_copy(file, names[i]);
    text_copy(path, kit_folder);
    text_append(path, file);
    project_description(path, description);
    text* e = ENTRIES[++count];
    // The description leads the entry, which makes the sort below go by it.
    text_copy(e, text_left(description, 67));
    text_append_c(e, "|");
    text_append(e, file);
    text_append_c(e, "|");
    // Dropping ".prj" and keeping eight characters turns "longproject.prj" into "longproj".
    text_append(e, text_left(text_drop_right(file, 4), 8));
  }
  text_release(file);
  text_release(description);
  text_release(path);
  if (count > 1) sort_texts(ENTRIES, 1, count);
  return count;
}

static void page_draw(const text* kit, int32_t page) {
  text* t = text_new();
  font_select(1);
  screen_clear();
  panel_window(0, 0, 639, 479, 1);
  text_set(t, "Current resource-kit: ");
  text_append(t, text_upper(kit));
  text_append_c(t, " (page ");
  text_append(t, text_from_int(page + 1));
  text_append_c(t, " of ");
  // Rounds up: 30 entries give 29 / 30 + 1 = 1 page, 31 give 30 / 30 + 1 = 2.
  text_append(t, text_from_int((entry_count - 1) / PAGE_ROWS + 1));
  text_append_c(t, ")");
  set_text_colour(254);
  draw_text_centred(t, 354, 12);
  fill_rect(8, 32, 624, 448, 210);
  set_text_colour(1);
  for (int32_t r = 0; r < PAGE_ROWS; ++r) {
    int32_t y = ROW_Y + ROW_STEP * r, n = page * PAGE_ROWS + r;
    frame_sunken(8, y, 624, y + 10);
    if (n >= entry_count) continue;
    panel_text(field_get(ENTRIES[n + 1], 1, '|'), 16, y + 2);
    panel_text(field_get(ENTRIES[n + 1], 3, '|'), 560, y + 2);
  }
  // The button bar: frames tall enough for their labels (a frame's edge
  // tiles take four rows each side).
  fill_rect(8, 451, 624, 469, 210);
  // Left and right edges of the five buttons. compiler_choose_project repeats these numbers when
  // it tests clicks, so both places must change together, along with the blanks that space the
  // labels.
  static const int32_t BAR[5][2] = {{8, 144}, {148, 286}, {290, 428}, {432, 570}, {574, 624}};
  for (const auto& b : BAR) frame_raised(b[0], 451, b[1] + 4, 473);
  panel_text(text_set(t, "   PREVIOUS PAGE       NEXT PAGE     PREVIOUS RES.KIT    NEXT RES.KIT    INFO"),
             0, 456);
  text_release(t);
  screen_show();
}

static void ok_message(const text* body) {
  text* b = text_new();
  text_copy(b, body);
  text* ok = text_set(text_new(), " OK ");
  panel_message(b, ok, ok);
  text_release(ok);
  text_release(b);
}

text* compiler_choose_project(void) {
  if (!ENTRIES[0])
    for (int32_t i = 0; i <= MAX_PROJECTS; ++i) ENTRIES[i] = &ENTRY_STORE[i];
  text* kit = text_new();
  text* folder = text_new();
  text* description = text_new();
  text* chosen = text_new();
  int32_t page = 0, done = 0, tries = 0;
  while (!done) {
    // Step 1 and 2: a kit with at least one project; give up after every kit was tried.
    int32_t kits = kits_list(COMPILER.kit, kit);
    if (kits == 0) break;
    // The kit keys and buttons step COMPILER.kit unchecked and rely on this correction, so
    // stepping past an end stays on the first or last kit. With 3 kits, 3 becomes 2, and the loop
    // restarts to fetch that kit's name.
    if (COMPILER.kit < 0 || COMPILER.kit >= kits) {
      COMPILER.kit = clamp_value(COMPILER.kit, 0, kits - 1);
      continue;
    }
    text_copy(folder, ENGINE.working_folder);
    text_append_c(folder, "projects/");
    text_append(folder, kit);
    text_append_c(folder, "/");
    text* d = text_new();
    text_copy(d, folder);
    text_append_c(d, "descrptn.txt");
    description->length = 0;
    if (file_open_read(2, d)) {
      file_select_input(2);
      text_copy(description, read_line());
      file_close(2);
      file_deselect_input();
    } else {
      text_set(description, "Resource description not found!");
    }
    text_release(d);
    entry_count = kit_projects(folder);
    if (entry_count == 0) {
      // Empty kits are skipped forward, wrapping from the last to the first. With 3 kits, the
      // fourth empty result in a row ends the search.
      if (++tries > kits) break;  // no kit holds a project
      COMPILER.kit = COMPILER.kit + 1 >= kits ? 0 : COMPILER.kit + 1;
      continue;
    }
    tries = 0;
    // Steps 4 and 5: pages until a choice, a kit change or leaving.
    int32_t next_kit = 0;
    while (!done && !next_kit) {
      int32_t last_page = (entry_count - 1) / PAGE_ROWS;
      // page outlives a change of kit or an erase and may lie beyond the new list; the clamp also
      // stops paging at both ends.
      page = clamp_value(page, 0, last_page);
      page_draw(kit, page);
      int32_t scan = 0;
      for (;;) {
        tool_input_pump();
        scan = 0;
        if (read_typed_char()->length > 0 || TEXTRT.last_scan_code) scan = TEXTRT.last_scan_code;
        int32_t x = TEXTRT.mouse_x, y = TEXTRT.mouse_y;
        int32_t on_close = (TEXTRT.mouse_buttons & 1) && x >= CONTROLS.close_box[0] &&
                           x <= CONTROLS.close_box[2] && y >= CONTROLS.close_box[1] && y <= CONTROLS.close_box[3];
        if (on_close) scan = SCAN_ESC;
        if (TEXTRT.mouse_buttons & 3 || scan == SCAN_ESC || scan == SCAN_BACKSPACE ||
            (scan >= SCAN_UP && scan <= SCAN_DOWN))
          break;
        if (tool_input_idle()) {
          scan = SCAN_ESC;
          break;
        }
      }
      if (scan == SCAN_ESC) {
        done = 1;
        break;
      }
      // Copied before tool_input_release, so the branches below use the position and buttons that
      // ended the wait.
      int32_t x = TEXTRT.mouse_x, y = TEXTRT.mouse_y, buttons = TEXTRT.mouse_buttons & 3;
      tool_input_release();
      // A key wins over a mouse button held at the same time.
      if (scan == SCAN_LEFT) --page;
      else if (scan == SCAN_RIGHT) ++page;
      else if (scan == SCAN_UP || scan == SCAN_BACKSPACE) { --COMPILER.kit; next_kit = 1; }
      else if (scan == SCAN_DOWN) { ++COMPILER.kit; next_kit = 1; }
      else if (buttons && y > 448) {
        if (x < 144) --page;
        else if (x >= 148 && x <= 286) ++page;
        else if (x >= 290 && x <= 428) { --COMPILER.kit; next_kit = 1; }
        else if (x >= 432 && x <= 570) { ++COMPILER.kit; next_kit = 1; }
        else if (x >= 574) {
          font_select(0);
          ok_message(description);
          next_kit = 1;
        }
      } else if (buttons && y >= 34) {
        // Rows are measured from 34, where their text starts: y = 62 gives 28 / 14 = row 2. The
        // largest y here, 448, gives 414 / 14 = row 29, so a click cannot spill onto the next
        // page.
        int32_t n = page * PAGE_ROWS + (y - 34) / ROW_STEP;
        if (n < entry_count) {
          text* file = text_new();
          text_copy(file, field_get(ENTRIES[n + 1], 2, '|'));
          if (buttons & 1) {
            text_copy(chosen, folder);
            text_append(chosen, file);
            done = 1;
          } else {
            text* q = text_set(text_new(), "Do you really want to PERMANENTLY ERASE ");
            text_append(q, file);
            text_append_c(q, "?");
            text* no = text_set(text_new(), " NO! ");
            text* yes = text_set(text_new(), " YES ");
            // The harmless label comes first, so 2 is the answer that means yes.
            if (panel_message(q, no, yes) == 2) {
              text* p = text_new();
              text_copy(p, folder);
              text_append(p, file);
              browser_erase(p);
              text_release(p);
            }
            text_release(yes);
            text_release(no);
            text_release(q);
            // ENTRIES may still list an erased file, so the kit is read again. If that was its
            // last project, the search moves on to the next kit.
            next_kit = 1;
          }
          text_release(file);
        }
      }
    }
  }
  // page_draw leaves font 1 selected, while the list screen starts its drawing without selecting a
  // font.
  font_select(0);
  tool_input_release();
  typed_queue_clear();
  // Copied before chosen is released. After Esc it is empty, and entry_set then leaves the list as
  // it is.
  text_copy(text_result(), chosen);
  text_release(chosen);
  text_release(description);
  text_release(folder);
  text_release(kit);
  return text_result();
}
