// renamer.cpp -- the picture-sequence renamer: renames an animation
// (name.pcx, name.002, name.003, ...) or turns a numbered list of pictures
// (name001.pcx, name002.pcx, ...) into an animation of the name.
#include "tools/renamer.h"

#include <string.h>

#include "core/engine.h"
#include "text/files.h"
#include "tools/settings_screens.h"
#include "ui/browser.h"
#include "ui/panel.h"

// Renames picture sequences on disk, where the first frame is name.pcx and the later ones are
// name.002 up to name.999. The menu loop leads to two dialogs; each lets the user choose a
// picture, works out folder and base name, asks before an existing first picture is overwritten,
// and passes the names to a move function. The move functions go up from frame 1 and stop at the
// first missing file or failed copy, so files after a gap keep their old names. Their result is
// the number of files moved, which is then reported.
enum { CURPATHS_PICTURES = 3, MAX_FRAME = 999, OS_NAME_BYTES = 4096 };

// Copies source to destination, then deletes the source; 1 when moved. A
// failed copy keeps the source.
static int32_t move_file(const text* source, const text* destination) {
  // file_copy returns 0 on success; the source may be deleted only after that.
  if (file_copy(source, destination) != 0) return 0;
  file_delete(source);
  return 1;
}

// 1 when the two names reach the same file on disk (the file layer matches
// names case-insensitively when the exact one is missing).
static int32_t same_file(const text* a, const text* b) {
  static char os_a[OS_NAME_BYTES], os_b[OS_NAME_BYTES];
  file_os_name(a, os_a, OS_NAME_BYTES);
  file_os_name(b, os_b, OS_NAME_BYTES);
  return strcmp(os_a, os_b) == 0;
}

// "." + the last three digits of k (frame extension).
static text* frame_suffix(int32_t k) {
  // The zeros in front make the last three digits a padded number: 2 gives "0002" and then ".002",
  // 12 gives ".012".
  text* d = text_set(text_new(), "000");
  text_append(d, text_from_int(k));
  text_copy(d, text_right(d, 3));
  text* r = text_set(text_result(), ".");
  text_append(r, d);
  text_copy(d, r);
  text_copy(text_result(), d);
  text_release(d);
  return text_result();
}

int32_t renamer_move_animation(const text* folder, const text* old_name, const text* new_name) {
  text* from = text_new();
  text* to = text_new();
  text_copy(from, folder);
  text_append(from, old_name);
  text_copy(to, folder);
  text_append(to, new_name);
  // These lengths mark the end of folder plus name, so the loop can cut both texts back and append
  // the next extension.
  int32_t base = from->length, to_base = to->length, moved = 0;
  text_append_c(from, ".pcx");
  text_append_c(to, ".pcx");
  // Without the same_file test, a new name that reaches the old file would copy it onto itself and
  // then delete it.
  if (file_exists(from) && !same_file(from, to) && move_file(from, to)) {
    moved = 1;
    for (int32_t k = 2; k <= MAX_FRAME; ++k) {
      from->length = base;
      to->length = to_base;
      text_append(from, frame_suffix(k));
      text_append(to, frame_suffix(k));
      // With walk.pcx, walk.002 and walk.004 on disk, the missing .003 ends the loop and the
      // result is 2.
      if (!file_exists(from) || !move_file(from, to)) break;
      ++moved;
    }
  }
  text_release(to);
  text_release(from);
  return moved;
}

int32_t renamer_digits(const text* name) {
  int32_t n = 0;
  // At most three digits count as the frame number, so "walk0012" gives 3 and the first 0 stays in
  // the name.
  while (n < 3 && n < name->length) {
    char c = name->chars[name->length - 1 - n];
    if (c < '0' || c > '9') break;
    ++n;
  }
  return n;
}

int32_t renamer_move_list(const text* base, int32_t n) {
  text* from = text_new();
  text* to = text_new();
  text* d = text_new();
  // The limit is the highest number n digits can hold. The callers must rule out n = 0, which
  // would fall through to 999.
  int32_t limit = n == 1 ? 9 : n == 2 ? 99 : MAX_FRAME, moved = 0;
  for (int32_t k = 1; k <= limit; ++k) {
    text_set(d, "000");
    // The number is cut to the list's own width: k = 7 with n = 2 reads walk07.pcx and writes
    // walk.007. Number 0 is not looked for, and a list without number 1 moves nothing.
    text_append(d, text_from_int(k));
    text_copy(from, base);
    text_append(from, text_right(d, n));
    text_append_c(from, ".pcx");
    text_copy(to, base);
    if (k == 1) text_append_c(to, ".pcx");
    else text_append(to, frame_suffix(k));
    if (!file_exists(from) || !move_file(from, to)) break;
    ++moved;
  }
  text_release(d);
  text_release(to);
  text_release(from);
  return moved;
}

static void report_count(int32_t moved) {
  text* body = text_new();
  text_copy(body, text_from_int(moved));
  text_append_c(body, " files renamed.");
  panel_report(body);
  text_release(body);
}

// The overwrite question about an existing first picture; 1 for " YES ".
static int32_t may_overwrite(const text* first_picture) {
  text* body = text_set(text_new(), "WARNING! An animation named '");
  text_append(body, name_of(first_picture));
  text_append_c(body, "' already exists!|Do you want to overwrite it?");
  text* no = text_set(text_new(), " NO ");
  text* yes = text_set(text_new(), " YES ");
  // The buttons count from 1, so 2 is " YES "; any other answer leaves the files alone.
  int32_t answer = panel_message(body, no, yes);
  text_release(yes);
  text_release(no);
  text_release(body);
  return answer == 2;
}

// The chosen picture from the list browser at the remembered path, kept
// there for the rest of the run; "" when cancelled (result text).
static text* choose_picture(void) {
  text* pattern = text_set(text_new(), "*.pcx");
  text* chosen = text_new();
  text_copy(chosen, browser_list(SETTINGS.paths[CURPATHS_PICTURES], pattern));
  // Cancelling leaves the remembered path as it was.
  if (chosen->length > 0) text_copy(SETTINGS.paths[CURPATHS_PICTURES], chosen);
  text_copy(pattern, chosen);
  text_copy(text_result(), pattern);
  text_release(chosen);
  text_release(pattern);
  return text_result();
}

void renamer_animation(void) {
  text* path = text_new();
  text_copy(path, choose_picture());
  // The other texts are created only after this test, so a cancelled choice has just path to
  // release.
  if (path->length == 0) { text_release(path); return; }
  text* folder = text_new();
  text* old_name = text_new();
  text* new_name = text_new();
  text* first = text_new();
  text_copy(folder, folder_of(path));
  text_copy(old_name, text_drop_right(name_of(path), 4));
  text_copy(new_name, smalltools_ask(old_name, "Please, type the new name"));
  if (text_trim(new_name)->length > 0) {
    text_copy(first, folder);
    text_append(first, new_name);
    text_append_c(first, ".pcx");
    // Only the first picture is checked; later frames of an existing animation are not asked
    // about. Keeping the old name also brings up the question, but then nothing is moved and the
    // report says 0.
    if (!file_exists(first) || may_overwrite(first))
      report_count(renamer_move_animation(folder, old_name, new_name));
  }
  text_release(first);
  text_release(new_name);
  text_release(old_name);
  text_release(folder);
  text_release(path);
}

void renamer_list(void) {
  text* path = text_new();
  text_copy(path, choose_picture());
  if (path->length == 0) { text_release(path); return; }
  text* name = text_new();
  text* base = text_new();
  text_copy(name, text_drop_right(name_of(path), 4));
  int32_t n = renamer_digits(name);
  text_copy(base, folder_of(path));
  if (n == 0) {
    panel_report(text_set(base, "The .pcx list must be in the form|nameXXX.pcx (or nameXX.pcx or nameX.pcx)|where "
                          "'name' is any custom name and 'XXX' is the frame number.|Also, the list must "
                          "start with '001' and not '000'"));
  } else {
    text_append(base, name);
    // A .002 file beside the chosen picture shows that it already starts an animation: shot1.pcx
    // with shot1.002 is refused, although its name ends in a digit.
    text_append_c(base, ".002");
    if (file_exists(base)) {
      text_set(base, "Error, '");
      text_append(base, name);
      text_append_c(base, ".pcx' is the first frame of an animation, |not an image of a list!");
      panel_report(base);
    } else {
      text_copy(base, folder_of(path));
      // Any picture of the list will do: walk012 loses its three digits and gives walk, and the
      // move starts from 001 all the same.
      text_append(base, text_drop_right(name, n));
      text_append_c(base, ".pcx");
      int32_t go = !file_exists(base) || may_overwrite(base);
      // The extension was needed only for the overwrite test; renamer_move_list adds its own to
      // the bare folder and name.
      text_copy(base, text_drop_right(base, 4));
      if (go) report_count(renamer_move_list(base, n));
    }
  }
  text_release(base);
  text_release(name);
  text_release(path);
}

void renamer_run(void) {
  text* menu = text_set(text_new(), "Rename Animation|Rename .PCX List To Animation");
  for (;;) {
    smalltools_feed();
    int32_t choice = panel_choice(menu);
    // Each dialog returns to the menu; any choice other than 1 or 2 leaves the loop and releases
    // it.
    if (choice == 1) renamer_animation();
    else if (choice == 2) renamer_list();
    else break;
  }
  text_release(menu);
}

void renamer_run_mode(void) {
  tool_input_load_env();
  renamer_run();
}
