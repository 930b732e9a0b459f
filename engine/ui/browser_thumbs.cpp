// browser_thumbs.cpp -- the thumbnail browser: nine previews per page of the
// files of one category, paging, "Change Directory", erasing with the right
// button; and erasing a file together with its companions.
#include <string.h>

#include <vector>

#include "core/engine.h"
#include "render/pcx.h"
#include "render/scene.h"
#include "text/files.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Shows the files of one category nine to a page and lets the user pick one, turn pages, change
// the folder or erase a file. browser_thumbs owns the loop: a restart draws the window and lists
// the folder, show_page draws the tiles, and then it waits for a key or button. The category found
// at the start gives both the file pattern and the kind of preview. The helpers share TB and
// FILES.listing; the list browser fills that same listing, so a restart must follow it. Frame
// counting and erasing build names by putting a number in place of the last three characters.
enum {
  SCAN_ESC = 1, SCAN_PGUP = 73, SCAN_PGDN = 81, SCAN_DELETE = 83,
  BUTTON_PREVIOUS = 0, BUTTON_NEXT = 1, BUTTON_DIRECTORY = 2,
  PREVIEW_LINES = 9,
};

// Upper left corners of the tile insides. Tile t takes column t % 3 and row t / 3, so tile 5 sits
// at 440, 210.
static const int32_t TILE_X[3] = {40, 240, 440};
static const int32_t TILE_Y[3] = {80, 210, 340};

// Preview kinds of the categories.
enum { PREVIEW_NONE, PREVIEW_PICTURE, PREVIEW_MODEL, PREVIEW_VISUAL, PREVIEW_TEXT, PREVIEW_BITMAP };

struct Category { int32_t code; const char* pattern; int32_t preview; };
// The first row doubles as the answer for an unknown code, so it must stay first. The codes are
// unique, so the order of the other rows does not matter.
static const Category CATEGORIES[] = {
    {-1, "*.pcx", PREVIEW_PICTURE}, {0, "*.03d", PREVIEW_MODEL},    {1, "*.a3d", PREVIEW_NONE},
    {3, "*.a3d", PREVIEW_NONE},     {2, "*.pcx", PREVIEW_PICTURE},  {5, "*.pcx", PREVIEW_PICTURE},
    {6, "*.pcx", PREVIEW_PICTURE},  {8, "*.pcx", PREVIEW_PICTURE},  {4, "*.d3d", PREVIEW_NONE},
    {7, "*.pcx", PREVIEW_PICTURE},  {11, "*.v3d", PREVIEW_VISUAL},  {-2, "*.prj", PREVIEW_TEXT},
    {-3, "*.ele", PREVIEW_TEXT},    {-4, "*.3ds", PREVIEW_MODEL},   {-5, "*.brn", PREVIEW_TEXT},
    {-6, "*.chn", PREVIEW_TEXT},    {-7, "*.bmp", PREVIEW_BITMAP},
};

static const Category* category_of(int32_t code) {
  // Code 12 shares the row of -4, so both list *.3ds files with model previews.
  if (code == 12) code = -4;
  for (const Category& c : CATEGORIES)
    if (c.code == code) return &c;
  return &CATEGORIES[0];
}

// The pointer leads to a string constant, so the caller has nothing to release.
const char* browser_pattern(int32_t code) { return category_of(code)->pattern; }

// Model and visual previews belong to the model editor's family; without
// it a tile stays black.
__attribute__((weak)) void browser_preview_model(const text*, int32_t, int32_t, int32_t, int32_t, int32_t) {}

// A gap ends the count: for walk.pcx with walk.002 and walk.004 present the result is 2. Cutting
// three characters leaves the dot in the base, and the three digits limit the number to 999.
int32_t browser_frame_count(const text* path) {
  text* base = text_new();
  text* name = text_new();
  text_copy(base, text_drop_right(path, 3));
  int32_t frames = 1;
  for (int32_t k = 2; k <= 999; ++k) {
    text_copy(name, base);
    text_append(name, text_zero_pad(k, 3));
    if (!file_exists(name)) break;
    frames = k;
  }
  text_release(name);
  text_release(base);
  return frames;
}

void browser_erase(const text* path) {
  text* x = text_new();
  text* base = text_new();
  text* name = text_new();
  text_copy(x, text_right(path, 3));
  // A path with fewer than three characters cannot end in a frame number, so the length is tested
  // along with the digits.
  int32_t numeric = x->length == 3;
  for (int32_t i = 0; i < x->length; ++i)
    if (x->chars[i] < '0' || x->chars[i] > '9') numeric = 0;
  // Numbered companions begin at 002, the same start that browser_frame_count uses.
  int32_t counter = 2;
  if (!numeric || text_equal(text_lower(x), text_set(name, "3ds")) == 0) file_delete(path);
  else counter = text_to_int(x);
  text_copy(base, text_drop_right(path, 3));
  if (text_equal(text_lower(x), text_set(name, "prj")) == 0) {
    text_copy(name, base);
    text_append_c(name, "col");
    file_delete(name);
  } else {
    // Tries each number up to 999 without stopping at a gap, so later frames are reached even when
    // one in between is missing.
    for (; counter <= 999; ++counter) {
      text_copy(name, base);
      text_append(name, text_zero_pad(counter, 3));
      file_delete(name);
    }
  }
  text_release(name);
  text_release(base);
  text_release(x);
}

// A picture stretched into the tile's inside; returns its size.
static void preview_picture(const text* path, int32_t x, int32_t y, int32_t* w, int32_t* h) {
  // The shared extra1 block serves as the decoding buffer, so it must not hold anything still
  // needed while tiles are drawn.
  uint8_t* pixels = BLOCKS.extra1;
  *w = *h = 1;
  pcx_read(path, pixels, BLOCK_EXTRA1, PCX_REMAP_GLOBAL, w, h);
  // Takes the nearest source pixel in integer steps: in a picture 320 wide, tile column 80 reads
  // column 80 * 320 / 160 = 160. Width and height are scaled separately, so the proportions can
  // change.
  for (int32_t ty = 0; ty < THUMB_H; ++ty)
    for (int32_t tx = 0; tx < THUMB_W; ++tx)
      panel_pixel(x + tx, y + ty, pixels[(ty * *h / THUMB_H) * *w + tx * *w / THUMB_W]);
}

static void preview_bitmap(const text* path, int32_t x, int32_t y) {
  std::vector<uint32_t> argb;
  int32_t w = 0, h = 0;
  char os[4096];
  file_os_name(path, os, sizeof os);
  // A file that cannot be decoded leaves the tile black, as tile_blank painted it. The size test
  // keeps empty images out of the sampling below.
  if (!texture_decode_file(os, &argb, &w, &h) || w <= 0 || h <= 0) return;
  for (int32_t ty = 0; ty < THUMB_H; ++ty)
    for (int32_t tx = 0; tx < THUMB_W; ++tx) {
      uint32_t c = argb[(size_t)(ty * h / THUMB_H) * w + tx * w / THUMB_W];
      // The tile is drawn in palette indexes, so the red, green and blue bytes are matched to the
      // nearest palette entry and the top byte is ignored.
      panel_pixel(x + tx, y + ty, palette_nearest((c >> 16) & 255, (c >> 8) & 255, c & 255));
    }
}

// The file's first lines in the small font.
static void preview_text(const text* path, int32_t x, int32_t y) {
  // File number 3 is free here because draw_tile closes its marker file before the preview starts.
  if (!file_open_read(3, path)) return;
  file_select_input(3);
  font_select(1);
  set_text_colour(WHITE_TEXT);
  text* line = text_new();
  int32_t step = line_height();
  // No line starts in the lowest 20 pixel rows of the tile: a line height of 12 allows the full 9
  // lines, while 16 stops after 7.
  for (int32_t n = 0; n < PREVIEW_LINES && n * step < THUMB_H - 20; ++n) {
    text_copy(line, read_line());
    // The end of the file alone does not stop the loop, since the last line may lack a line break
    // and still hold text.
    if (FILES.end_of_file && line->length == 0) break;
    text_copy(line, text_left(line, text_fit(line, THUMB_W - 8)));
    set_text_cursor(x + 4, y + 2 + n * step);
    draw_text(line);
  }
  text_release(line);
  // Font 0 has to be selected again, because the labels and the page title drawn later do not
  // choose a font themselves.
  font_select(0);
  file_close(3);
  file_deselect_input();
}

// With wait set the tile says "Wait..." until its preview is drawn; without it the tile stays
// black, as for places past the last file.
static void tile_blank(int32_t t, int32_t wait) {
  int32_t x = TILE_X[t % 3], y = TILE_Y[t / 3];
  frame_sunken(x - 4, y - 4, x + THUMB_W + 3, y + THUMB_H + 3);
  fill_rect(x, y, x + THUMB_W - 1, y + THUMB_H - 1, 0);
  if (wait) {
    text* s = text_new();
    text_set(s, "Wait...");
    set_text_colour(WHITE_TEXT);
    draw_text_centred(s, x + THUMB_W / 2, y + THUMB_H / 2);
    text_release(s);
  }
}

// Two black copies, one up and left and one down and right, lie under the white one so that the
// name stays readable on light pictures. The white copy has to come last.
static void label_draw(const text* label, int32_t x, int32_t y) {
  set_text_colour(0);
  draw_text_centred(label, x + 79, y + 100);
  draw_text_centred(label, x + 81, y + 102);
  set_text_colour(WHITE_TEXT);
  draw_text_centred(label, x + 80, y + 101);
}

// Thumbnail browser state.
static struct {
  text* folder;         // current folder
  text* name;           // current file name
  int32_t count;        // entries (files only)
  // Both count from 0; the page label adds 1.
  int32_t page, last_page;
  const Category* category;
} TB;

// Removes the folder entries in place: kept cannot pass i, so an entry is read before its position
// is overwritten. With 9 files the last page is (9 - 1) / 9 = 0, with 10 it is 1, and an empty
// folder still has page 0.
static void list_files(void) {
  int32_t n = folder_list(TB.folder, text_set(text_result(), TB.category->pattern));
  int32_t kept = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const text* e = FILES.listing[i];
    if (e->length >= 6 && memcmp(e->chars, "(dir) ", 6) == 0) continue;
    text_copy(FILES.listing[++kept], e);
  }
  // Entries that were moved forward would otherwise remain a second time at the end of the
  // listing.
  for (int32_t i = kept + 1; i <= n; ++i) FILES.listing[i]->length = 0;
  sort_texts(FILES.listing, 1, kept);
  TB.count = kept;
  TB.last_page = kept > 0 ? (kept - 1) / THUMB_TILES : 0;
}

static void tile_name(int32_t index, text* out) {
  text_copy(out, TB.folder);
  text_append(out, field_get(FILES.listing[index], 1, '|'));
}

// The path is written to crashed.txt before the preview and the marker is deleted afterwards, so
// if a damaged file brings the program down, the marker left behind names it. A marker that cannot
// be opened does not stop the drawing.
static void draw_tile(int32_t t, int32_t index) {
  int32_t x = TILE_X[t % 3], y = TILE_Y[t / 3];
  text* path = text_new();
  text* label = text_new();
  text* marker = text_new();
  tile_name(index, path);
  text_copy(marker, ENGINE.data_folder);
  text_append_c(marker, "crashed.txt");
  if (file_open_write(3, marker)) {
    file_select_output(3);
    text_print(path);
    file_close(3);
    file_deselect_output();
  }
  tile_blank(t, 0);
  text_copy(label, field_get(FILES.listing[index], 1, '|'));
  // Four characters are the dot and the extension; the patterns in the table have extensions of
  // three characters.
  text_copy(label, text_drop_right(label, 4));
  switch (TB.category->preview) {
    case PREVIEW_PICTURE: {
      int32_t w = 1, h = 1;
      preview_picture(path, x, y, &w, &h);
      text_append_c(label, " ");
      text_append(label, text_from_int(w));
      text_append_c(label, "x");
      text_append(label, text_from_int(h));
      // A sequence gets its frame count at the end of the label, as in "walk 320x200 3"; a single
      // picture has no count.
      int32_t frames = browser_frame_count(path);
      if (frames > 1) {
        text_append_c(label, " ");
        text_append(label, text_from_int(frames));
      }
      break;
    }
    case PREVIEW_MODEL:
    case PREVIEW_VISUAL:
      browser_preview_model(path, TB.category->preview == PREVIEW_VISUAL, x, y, THUMB_W, THUMB_H);
      break;
    case PREVIEW_TEXT: preview_text(path, x, y); break;
    case PREVIEW_BITMAP: preview_bitmap(path, x, y); break;
    default: break;
  }
  label_draw(label, x, y);
  // Showing the screen after each tile lets the page fill step by step while slow previews load.
  screen_show_plain();
  file_delete(marker);
  text_release(marker);
  text_release(label);
  text_release(path);
}

static void show_page(const text* title) {
  // The main loop steps the page without checking it, and an erase can shorten the list, so the
  // range is enforced here.
  TB.page = clamp_value(TB.page, 0, TB.last_page);
  text* s = text_new();
  fill_rect(132, 4, 594, 22, panel_colour(PANEL_COLOUR_BROWSER));
  set_text_colour(WHITE_TEXT);
  draw_text_centred(title, 360, 12);
  fill_rect(244, 42, 396, 64, panel_colour(PANEL_COLOUR_BACKGROUND));
  set_text_colour(WHITE_TEXT);
  text_set(s, "Page ");
  text_append(s, text_from_int(TB.page + 1));
  text_append_c(s, " of ");
  text_append(s, text_from_int(TB.last_page + 1));
  draw_text_centred(s, 320, 52);
  text_release(s);
  for (int32_t t = 0; t < THUMB_TILES; ++t) {
    // Listing entries count from 1: tile 4 of page 2 is entry 2 * 9 + 4 + 1 = 23.
    int32_t index = TB.page * THUMB_TILES + t + 1;
    if (index > TB.count) {
      tile_blank(t, 0);
      continue;
    }
    draw_tile(t, index);
    // Pumping here lets a click be noticed between two tiles. Headless runs skip it, as their
    // mouse state comes from the script.
    if (!ENGINE.headless) pump_messages();
    if (TEXTRT.mouse_buttons & 3) {  // a click stops the drawing
      for (int32_t r = t + 1; r < THUMB_TILES; ++r) tile_blank(r, 0);
      break;
    }
  }
}

// Clears the screen and draws the window, the tiles and the buttons.
static void draw_window(void) {
  screen_clear();
  panel_window(0, 0, 639, 479, 1);
  int32_t close_active = CONTROLS.close_active;
  for (int32_t t = 0; t < THUMB_TILES; ++t) tile_blank(t, 1);
  controls_clear();
  CONTROLS.close_active = close_active;
  text* s = text_new();
  set_text_colour(panel_colour(PANEL_COLOUR_LABEL));
  // The order of these three calls gives the controls their numbers, which must match
  // BUTTON_PREVIOUS, BUTTON_NEXT and BUTTON_DIRECTORY.
  control_label(text_set(s, "Page <<"), control_add(42, 40, 120, 64, 0));
  control_label(text_set(s, "Page >>"), control_add(128, 40, 206, 64, 0));
  control_label(text_set(s, "Change Directory"), control_add(434, 40, 598, 64, 0));
  text_release(s);
}

// The tile under the pointer holding an entry (entry index), or 0.
static int32_t entry_under_pointer(void) {
  // The gaps and frames between tiles belong to no tile and give 0, as does a tile past the last
  // file.
  for (int32_t t = 0; t < THUMB_TILES; ++t) {
    int32_t x = TILE_X[t % 3], y = TILE_Y[t / 3];
    if (TEXTRT.mouse_x >= x && TEXTRT.mouse_x < x + THUMB_W && TEXTRT.mouse_y >= y &&
        TEXTRT.mouse_y < y + THUMB_H) {
      int32_t index = TB.page * THUMB_TILES + t + 1;
      return index <= TB.count ? index : 0;
    }
  }
  return 0;
}

text* browser_thumbs(const text* start_path, int32_t code, const text* title_in) {
  text* title = text_new();
  text_copy(title, title_in);  // the title may be the result text, which the page label reuses
  TB.folder = text_new();
  TB.name = text_new();
  text* s = text_new();
  text* chosen = text_new();
  text_copy(TB.folder, browser_folder_part(start_path));
  text_copy(TB.name, text_drop_left(start_path, TB.folder->length));
  TB.category = category_of(code);
  TB.page = 0;
  int32_t restart = 1, done = 0;
  while (!done) {
    // TB.page is not reset here, so after an erase the user comes back to the same page.
    if (restart) {
      draw_window();
      list_files();
      restart = 0;
    }
    show_page(title);
    // Wait for a button, PgUp, PgDn, Esc or Delete.
    int32_t scan = 0, buttons = 0;
    for (;;) {
      if (tool_input_idle()) { scan = SCAN_ESC; break; }
      tool_input_pump();
      read_typed_char();
      scan = TEXTRT.last_scan_code;
      buttons = TEXTRT.mouse_buttons & 3;
      if (buttons || scan == SCAN_ESC || scan == SCAN_PGUP || scan == SCAN_PGDN || scan == SCAN_DELETE) break;
    }
    int32_t hit = buttons ? control_hit() : -1;
    int32_t entry = entry_under_pointer();
    if (scan == SCAN_ESC || hit == CONTROL_CLOSE) break;
    if (scan == SCAN_PGUP || hit == BUTTON_PREVIOUS || scan == SCAN_PGDN || hit == BUTTON_NEXT) {
      TB.page += (scan == SCAN_PGUP || hit == BUTTON_PREVIOUS) ? -1 : 1;
      for (int32_t t = 0; t < THUMB_TILES; ++t) tile_blank(t, 1);
    } else if (hit == BUTTON_DIRECTORY) {
      text_copy(s, TB.folder);
      text_append(s, TB.name);
      tool_input_release();
      // The list browser clears the screen and refills the listing, so a restart follows even when
      // it was cancelled. An empty answer keeps the old folder and page.
      text_copy(s, browser_list(s, text_set(text_result(), "*.*")));
      if (s->length > 0) {
        text_copy(TB.folder, browser_folder_part(s));
        text_copy(TB.name, text_drop_left(s, TB.folder->length));
        TB.page = 0;
      }
      restart = 1;
    } else if (entry > 0 && (buttons || scan == SCAN_DELETE)) {
      text_copy(TB.name, field_get(FILES.listing[entry], 1, '|'));
      tile_name(entry, chosen);
      if (buttons & 2) {
        text_set(s, "Do you really want to PERMANENTLY ERASE ");
        text_append(s, TB.name);
        text_append_c(s, "?");
        text* no = text_new();
        text* yes = text_new();
        text_set(no, " NO! ");
        text_set(yes, " YES ");
        // The right button has to be let go before the question appears, so that the same press
        // does not answer it.
        tool_input_release();
        // NO is the first label and YES the second, so 2 is the answer that erases.
        if (panel_message(s, no, yes) == 2) browser_erase(chosen);
        text_release(yes);
        text_release(no);
        chosen->length = 0;
        restart = 1;
      } else {
        done = 1;
      }
    }
    // One press is handled once: without this wait a held button would turn page after page.
    if (!done) tool_input_release();
  }
  if (!done) chosen->length = 0;
  screen_clear();
  tool_input_release();
  // The name moves to the result text before its own text is released.
  text_copy(text_result(), chosen);
  text_release(chosen);
  text_release(s);
  text_release(TB.name);
  text_release(TB.folder);
  text_release(title);
  return text_result();
}

// The brain chooser of the brain family: brains in the thumbnail browser.
// Weak so that the brain family's tests can put a scripted chooser in.
__attribute__((weak)) text* brain_browse(const text* title, const text* start_path) {
  // Code -5 selects the *.brn row with text previews. The title comes first in this function but
  // last in browser_thumbs, so the two texts change places.
  return browser_thumbs(start_path, -5, title);
}
