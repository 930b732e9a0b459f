// modeleditor.cpp -- the 3D model editor: picks a visual, edits a working
// copy part line by part line through the property list, the texture view
// and the copy/paste keys, and saves it under a new name.
#include <stdio.h>
#include <sys/stat.h>

#include "core/engine.h"
#include "platform/keymap.h"
#include "platform/window.h"
#include "render/scene.h"
#include "render/v3d.h"
#include "text/files.h"
#include "tools/colmap_editor.h"
#include "tools/modeleditor.h"
#include "tools/texteditor.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Edits a 3D model as a list of text lines, one per part, held in the shared MODELED state
// together with the current frame, part and wrap view. modeled_edit() loads the visual and runs
// the loop; clicks and keys change a copy of the current line and hand it to modeled_store(),
// which puts it into the list and calls reload(). That writes the working copy, reads it back and
// sets dirty, upon which the loop redraws. When the loop ends, save_as() writes the lines under a
// name the user gives.
ModelEditor MODELED;

enum { SCAN_ESC = 1, SCAN_SPACE = 57 };

static std::string in_working(const char* name) { return std::string(text_cstr(ENGINE.working_folder)) + name; }

// Names passed to fopen(), mkdir(), the texture decoder and modeled_write() go through here first;
// v3d_lines() and model_preview() are given the program path as it is.
static std::string os_name(const std::string& path) {
  char out[1100];
  text* t = text_set(text_new(), path.c_str());
  file_os_name(t, out, (int32_t)sizeof out);
  text_release(t);
  return out;
}

static int32_t frames(void) { return v3d_frame_count(MODELED.lines); }
static int32_t parts(void) { return v3d_part_count(MODELED.lines, MODELED.frame); }

static std::string current_line(void) {
  int32_t i = modeled_line_index(MODELED.lines, MODELED.frame, MODELED.part);
  // A frame without parts gives a default line: the frame number with V3D_DEFAULT_PART behind it.
  // It joins the list when modeled_store() is called, not before.
  return i >= 0 ? MODELED.lines[(size_t)i] : std::to_string(MODELED.frame) + V3D_DEFAULT_PART;
}

static void view_from_line(void) {
  int32_t v = modeled_field_int(current_line(), 29);
  MODELED.view = v >= 1 && v <= 6 ? v : 1;
}

// The working copy written and read back, so the lines are what the loader sees.
static void reload(void) {
  modeled_write(os_name(MODELED.work), MODELED.lines);
  MODELED.lines = v3d_lines(MODELED.work.c_str());
  // The frame is limited before the parts are counted, as parts() counts in the current frame. The
  // lower limits come last, so a count of 0 still leaves 1.
  if (MODELED.frame > frames()) MODELED.frame = frames();
  if (MODELED.frame < 1) MODELED.frame = 1;
  int32_t n = parts();
  if (MODELED.part > n) MODELED.part = n;
  if (MODELED.part < 1) MODELED.part = 1;
  MODELED.dirty = 1;
}

void modeled_store(const std::string& line) {
  int32_t i = modeled_line_index(MODELED.lines, MODELED.frame, MODELED.part);
  // An empty frame has no line to replace, so a part is added first and its index looked up again.
  if (i < 0) {
    MODELED.part = modeled_add_part(&MODELED.lines, MODELED.frame, 0);
    i = modeled_line_index(MODELED.lines, MODELED.frame, MODELED.part);
  }
  // Field 1 is set to the current frame, so a line pasted from another frame lands in this one.
  MODELED.lines[(size_t)i] = modeled_set_field(line, 1, std::to_string(MODELED.frame));
  reload();
}

// ---- drawing -----------------------------------------------------------------

static void print_at(const std::string& s, int32_t x, int32_t y) {
  text* t = text_set(text_new(), s.c_str());
  TEXTRT.text_cursor_x = x;
  TEXTRT.text_cursor_y = y;
  draw_text(t);
  text_release(t);
}

static void draw_texture_picture(const std::string& line) {
  std::vector<uint32_t> argb;
  int32_t w = 0, h = 0;
  std::string path = modeled_field(line, 2);
  if (path.empty() || !texture_decode_file(os_name(path).c_str(), &argb, &w, &h)) return;
  // Centres the picture on the view point: a texture 256 wide starts 128 to the left of it.
  int32_t x0 = MODELED_VIEW_X - w / 2, y0 = MODELED_VIEW_Y - h / 2;
  for (int32_t y = 0; y < h; y++) {
    int32_t sy = y0 + y;
    if (sy < 0 || sy >= MODELED_TEXTURE_ROWS) continue;
    for (int32_t x = 0; x < w; x++) {
      uint32_t c = argb[(size_t)y * w + x];
      panel_pixel(x0 + x, sy, colmap_palette_index((c >> 16) & 255, (c >> 8) & 255, c & 255));
    }
  }
}

static void draw_texture_view(const std::string& line) {
  int32_t mode = modeled_field_int(line, 4);
  if (mode == 0) return;
  draw_texture_picture(line);
  // The current part alone, as frame 1 of a one-line model, so the triangles fetched next are
  // those of this part.
  std::vector<std::string> one(1, modeled_set_field(line, 1, "1"));
  v3d_face_records(one, 0, 0, 1);
  std::vector<int32_t> tris = model_instance_triangles();
  // scale_drag overrides field 12 during a drag; 0 means that no drag is going on.
  int32_t scale = MODELED.scale_drag ? MODELED.scale_drag : modeled_field_int(line, 12);
  int32_t clip[4] = {0, 0, PANEL_W - 1, MODELED_TEXTURE_ROWS - 1};
  for (int32_t v = 1; v <= 6; v++) {
    if (mode != 1 && v != modeled_field_int(line, 29)) continue;  // one wrap view outside six-view mode
    // Fields 13 and 14 hold the offset of view 1, fields 23 and 24 that of view 6.
    int32_t ox = MODELED_VIEW_X + modeled_field_int(line, 2 * v + 11);
    int32_t oy = MODELED_VIEW_Y + modeled_field_int(line, 2 * v + 12);
    model_view_draw(tris, (v - 1) * 2, ox, oy, scale, MODELED_WIRE, clip);
  }
}

void modeled_redraw(void) {
  screen_clear();
  std::string line = current_line();
  draw_texture_view(line);
  font_select(1);
  set_text_colour(WHITE_TEXT);
  for (int32_t n = 0; n < MODELED_LINES; n++) {
    std::string s = modeled_property(line, n, MODELED.frame, frames(), MODELED.part, parts(), MODELED.name);
    if (!s.empty()) print_at(s, MODELED_LIST_X, MODELED_LIST_Y + n * MODELED_LIST_STEP);
  }
  // The preview reads the working copy on disk, not the lines in memory, which is why edits have
  // to pass through reload() before a redraw.
  model_preview(MODELED.work.c_str(), 1, MODELED.frame, MODELED_PREVIEW_X1, MODELED_PREVIEW_Y1,
                MODELED_PREVIEW_X2, MODELED_PREVIEW_Y2);
  draw_rect(MODELED_PREVIEW_X1, MODELED_PREVIEW_Y1, MODELED_PREVIEW_X2, MODELED_PREVIEW_Y2, MODELED_WIRE);
  MODELED.dirty = 0;
}

// ---- actions -----------------------------------------------------------------

static void release_first(void);

// A chosen file in the "./" form the visual files keep; "" when cancelled.
static std::string choose(const std::string& current, int32_t code, const char* title, const char* folder) {
  release_first();
  text* start = text_new();
  text* t = text_set(text_new(), title);
  text* chosen = text_new();
  std::string from = current.empty() ? in_working(folder) : current;
  // The browser is started from a full path, so a leading ./ is replaced by the working folder;
  // the end of the function does the opposite.
  if (from.compare(0, 2, "./") == 0) from = in_working(from.c_str() + 2);
  text_set(start, from.c_str());
  text_copy(chosen, browser_thumbs(start, code, t));
  std::string s = text_cstr(chosen);
  text_release(chosen);
  text_release(t);
  text_release(start);
  std::string root = text_cstr(ENGINE.working_folder);
  // With /e/ as working folder, /e/images/a.bmp becomes ./images/a.bmp. A file outside the folder
  // keeps its full path.
  if (!s.empty() && !root.empty() && s.compare(0, root.size(), root) == 0) s = "./" + s.substr(root.size());
  return s;
}

static std::string ask(const std::string& start, const char* prompt) {
  release_first();
  text* s = text_set(text_new(), start.c_str());
  text* p = text_set(text_new(), prompt);
  text* r = text_new();
  text_copy(r, panel_input(300, s, p));
  std::string out = text_cstr(r);
  text_release(r);
  text_release(p);
  text_release(s);
  MODELED.dirty = 1;
  return out;
}

static int32_t clamp_int(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

static void edit_frame_list(void) {
  release_first();
  std::string list;
  for (int32_t f = 1; f <= frames(); f++) list += std::to_string(f) + "\r\n";
  std::string path = std::string(text_cstr(ENGINE.data_folder)) + "temp2.tmp";
  FILE* out = fopen(os_name(path).c_str(), "wb");
  if (!out) return;
  fputs(list.c_str(), out);
  fclose(out);
  // The text editor shows the list under its title.
  text* t = text_set(text_new(), path.c_str());
  // The title is set for this one edit and taken back right after, since brain_text_edit() serves
  // other texts too.
  texted_title("Re-arrange animation frames list:");
  brain_text_edit(t);
  texted_title(0);
  text_release(t);
  std::string edited;
  if (FILE* in = fopen(os_name(path).c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0) edited.append(buf, n);
    fclose(in);
  }
  std::vector<int32_t> order = modeled_parse_order(edited);
  // An empty order leaves the frames as they were. The part goes back to 1 below, because a frame
  // number may now stand for other content.
  if (!order.empty()) MODELED.lines = modeled_rearrange(MODELED.lines, order);
  MODELED.part = 1;
  reload();
  view_from_line();
}

static void part_menu(void) {
  release_first();
  text* entries = text_set(text_new(), "ADD NEW PART|DELETE CURRENT PART|CANCEL");
  int32_t choice = panel_choice(entries);
  text_release(entries);
  // The new part becomes the current one. After a delete, reload() limits the part: removing part
  // 3 of 3 makes part 2 current.
  if (choice == 1) MODELED.part = modeled_add_part(&MODELED.lines, MODELED.frame, MODELED.part);
  else if (choice == 2) modeled_delete_part(&MODELED.lines, MODELED.frame, MODELED.part);
  reload();
  view_from_line();
}

static void set_colour(std::string line) {
  std::string now = std::to_string(modeled_field_int(line, 25)) + "-" + std::to_string(modeled_field_int(line, 26)) +
                    "-" + std::to_string(modeled_field_int(line, 27));
  std::string s = ask(now.empty() ? "255-255-255" : now, "RGB color");
  int r, g, b, used = 0;
  // %n records where the third number ended; behind it blanks alone are accepted. So 10-20-30x
  // changes nothing, while 300-0-0 is taken and stored as 255-0-0.
  if (sscanf(s.c_str(), "%d-%d-%d%n", &r, &g, &b, &used) != 3 || s.find_first_not_of(' ', (size_t)used) != std::string::npos)
    return;  // three numbers or nothing
  line = modeled_set_field(line, 25, std::to_string(clamp_int(r, 0, 255)));
  line = modeled_set_field(line, 26, std::to_string(clamp_int(g, 0, 255)));
  line = modeled_set_field(line, 27, std::to_string(clamp_int(b, 0, 255)));
  modeled_store(line);
}

// The press that opened a box or a browser must not act in it.
// Before a box, a browser or the text editor: the click is over and the
// normal font is back (the property list uses the small one).
static void release_first(void) {
  tool_input_release();
  font_select(0);
}

void modeled_click(int32_t x, int32_t y, int32_t dir) {
  // Holding Space triples the step.
  int32_t mult = window_key_down(keymap_scan_to_vk(SCAN_SPACE)) ? 3 : 1;
  std::string line = current_line();
  if (y < MODELED_TEXTURE_ROWS) {
    if (dir > 0) {
      // A left click moves the selected view there, stored relative to the view point; for view 2
      // these are fields 15 and 16, the same ones draw_texture_view() adds back.
      line = modeled_set_field(line, 2 * MODELED.view + 11, std::to_string(x - MODELED_VIEW_X));
      line = modeled_set_field(line, 2 * MODELED.view + 12, std::to_string(y - MODELED_VIEW_Y));
      modeled_store(line);
    }
    return;
  }
  int32_t n = modeled_list_hit(x, y);
  if (n < 0) return;
  // The frame and part rows respond even where modeled_applies() would refuse them.
  if (n != 2 && n != 3 && !modeled_applies(line, n)) return;
  switch (n) {
    case 2: {
      if (x > MODELED_LIST_END) { edit_frame_list(); return; }
      // The remainder of a negative number is not positive in C++, hence the correction: from
      // frame 1 of 5, back by 3 gives -3, then 2, then frame 3.
      int32_t count = frames(), f = (MODELED.frame - 1 + dir * mult) % count;
      MODELED.frame = (f < 0 ? f + count : f) + 1;
      MODELED.part = 1;
      view_from_line();
      MODELED.dirty = 1;
      return;
    }
    case 3: {
      if (x > MODELED_LIST_END) { part_menu(); return; }
      int32_t count = parts();
      if (count < 1) return;
      int32_t p = (MODELED.part - 1 + dir * mult) % count;
      MODELED.part = (p < 0 ? p + count : p) + 1;
      view_from_line();
      MODELED.dirty = 1;
      return;
    }
    case 4: case 5: {
      int32_t field = n == 4 ? 3 : 30;
      std::string s = choose(modeled_field(line, field), -4, "Select a .3ds model", "3dsfiles/");
      // Set before the test, because a cancelled choice also needs the editor drawn again over the
      // browser.
      MODELED.dirty = 1;
      if (!s.empty()) modeled_store(modeled_set_field(line, field, s));
      return;
    }
    case 6: {
      std::string s = ask(std::to_string(modeled_field_int(line, 31)), "Morphing percentage");
      text* t = text_set(text_new(), s.c_str());
      int32_t v = clamp_int(text_to_int(t), 0, 100);
      text_release(t);
      modeled_store(modeled_set_field(line, 31, std::to_string(v)));
      return;
    }
    case 8: {
      std::string s = choose(modeled_field(line, 2), -7, "Select a .bmp texture", "images/");
      MODELED.dirty = 1;
      if (!s.empty()) modeled_store(modeled_set_field(line, 2, s));
      return;
    }
    case 16: set_colour(line); return;
    default:
      if (modeled_step(&line, n, dir, mult)) {
        modeled_store(line);
        if (n == 12) view_from_line();
      }
      return;
  }
}

void modeled_key(int32_t character, int32_t x, int32_t y) {
  if (character == '.') MODELED.copy = current_line();
  else if (character == '/') {
    std::string line = current_line();
    // The row under the pointer goes along, so the paste can depend on where the mouse is.
    modeled_paste(&line, MODELED.copy, modeled_list_hit(x, y));
    modeled_store(line);
  } else if (character >= '1' && character <= '6') {
    // Field 29 of the line stays as it is; moving to another part or frame takes the view from
    // that part's line again.
    MODELED.view = character - '0';
    MODELED.dirty = 1;
  }
}

// Right button held in the texture view: the scale follows the pointer.
static void scale_drag(void) {
  std::string line = current_line();
  int32_t start = modeled_field_int(line, 12), sx = TEXTRT.mouse_x;
  MODELED.scale_drag = start ? start : 1;
  while (TEXTRT.mouse_buttons & 2) {
    // One pixel is a thousandth of the starting scale: from 500, a move of 200 pixels to the right
    // gives 600. The product is formed in 64 bits, so a large scale does not overflow it.
    int64_t v = start + (int64_t)start * (TEXTRT.mouse_x - sx) / 1000;
    MODELED.scale_drag = (int32_t)(v == 0 ? 1 : v);
    modeled_redraw();
    if (tool_input_idle()) break;
    tool_input_pump();
  }
  int64_t v = start + (int64_t)start * (TEXTRT.mouse_x - sx) / 1000;
  MODELED.scale_drag = 0;
  modeled_store(modeled_set_field(line, 12, std::to_string((int32_t)v)));
}

// Asks for the name and saves the working copy; 1 saved.
static int32_t save_as(void) {
  const char* prompt =
      "Save visual as (blank to exit without saving)|The visual (.v3d) file will be saved to the|"
      "visuals/myvisual/ folder.";
  for (;;) {
    std::string name = ask("", prompt);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name[0] == ' ') name.erase(0, 1);
    if (name.empty()) return 0;
    // The name stays inside the folder.
    for (char& c : name)
      if (c == '/' || c == '\\' || c == ':') c = '_';
    if (name == "." || name == "..") name = "_";
    std::string target = in_working("visuals/myvisual/") + name + ".v3d";
    text* t = text_set(text_new(), target.c_str());
    int32_t exists = file_exists(t);
    text_release(t);
    if (exists) {
      std::string body = "Using the name '" + name + "' you will overwrite an existing file";
      text* b = text_set(text_new(), body.c_str());
      text* l1 = text_set(text_new(), " RENAME ");
      text* l2 = text_set(text_new(), " CONTINUE ");
      int32_t answer = panel_message(b, l1, l2);
      text_release(l2);
      text_release(l1);
      text_release(b);
      if (answer != 2) continue;
    }
    // The outer folder has to exist before the inner one. mkdir() fails on a folder that is
    // already there and leaves it alone, so its result is not looked at.
    mkdir(os_name(in_working("visuals/")).c_str(), 0777);
    mkdir(os_name(in_working("visuals/myvisual/")).c_str(), 0777);
    return modeled_write(os_name(target), MODELED.lines);
  }
}

int32_t modeled_edit(const text* path) {
  // Starts from a fresh state, so a line copied with the . key in an earlier session is gone.
  MODELED = ModelEditor();
  MODELED.work = in_working("temp.tmp");
  MODELED.name = text_cstr(name_of(path));
  MODELED.lines = v3d_lines(text_cstr(path));
  MODELED.frame = MODELED.part = 1;
  reload();
  view_from_line();
  int32_t held = 0;
  for (;;) {
    if (MODELED.dirty) modeled_redraw();
    if (tool_input_idle()) break;
    tool_input_pump();
    int32_t buttons = TEXTRT.mouse_buttons & 3;
    text* typed = read_typed_char();
    int32_t character = typed->length ? (uint8_t)typed->chars[0] : 0;
    if (TEXTRT.last_scan_code == SCAN_ESC) break;
    int32_t x = TEXTRT.mouse_x, y = TEXTRT.mouse_y;
    if (character) modeled_key(character, x, y);
    if (buttons && !held) {
      // In the texture strip the right button scales the view; elsewhere the left button counts as
      // a step forward and the right one as a step back.
      if ((buttons & 2) && y < MODELED_TEXTURE_ROWS) scale_drag();
      else modeled_click(x, y, (buttons & 1) ? 1 : -1);
      if (MODELED.dirty) modeled_redraw();
      tool_input_release();
      buttons = 0;
    }
    held = buttons;
  }
  // Reached by Esc and by the end of input alike, so leaving the editor leads to the name
  // question; a blank name saves nothing.
  int32_t saved = save_as();
  screen_clear();
  display_clear();
  return saved;
}

void model_editor_run_mode(void) {
  tool_input_load_env();
  text* start = text_new();
  text* title = text_set(text_new(), "Select a visual to edit");
  text* chosen = text_new();
  if (SETTINGS.paths[10]) text_copy(start, SETTINGS.paths[10]);
  if (start->length == 0) text_set(start, in_working("visuals/").c_str());
  text_copy(chosen, browser_thumbs(start, 11, title));
  if (chosen->length > 0) modeled_edit(chosen);
  text_release(chosen);
  text_release(title);
  text_release(start);
}
