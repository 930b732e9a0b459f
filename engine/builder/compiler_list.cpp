// compiler_list.cpp -- the Compiler's project list: defaults, loading and
// saving data/multilev.ini and saved lists, switching entries.
#include <string.h>

#include "builder/compiler.h"
#include "core/engine.h"
#include "project/bytes.h"
#include "project/project_internal.h"
#include "text/files.h"

// Keeps the project list in COMPILER.list as texts of "|" separated fields and moves it to and
// from disk. Loading expands the paths of each line and saving folds them again, one line per
// entry in list order. A null or empty path stands for data/multilev.ini, the working copy that
// the list screen loads when it opens.
CompilerState COMPILER;

enum { F_LOADING = 1, F_COMPLETE = 2, F_PROJECT = 3, F_SWITCH = 4, F_EXTRA = 5 };

// The index is ignored: each entry gets the same pictures and project, switched off by the 0 in
// field 4.
void compiler_entry_default(int32_t, text* out) {
  const text* wf = ENGINE.working_folder;
  text_copy(out, wf);
  text_append_c(out, "images/wait_.pcx|");
  text_append(out, wf);
  text_append_c(out, "images/anykey_.pcx|");
  text_append(out, wf);
  text_append_c(out, "projects/myprj/default_.prj|0|");
}

static text* current_list_path(const text* path) {
  text* p = text_new();
  if (path && path->length > 0) {
    text_copy(p, path);
  } else {
    text_copy(p, ENGINE.working_folder);
    text_append_c(p, "data/multilev.ini");
  }
  return p;
}

void compiler_list_reset(void) {
  for (int32_t k = 0; k < COMPILER_ENTRIES; ++k) compiler_entry_default(k, &COMPILER.list[k]);
  // Entry 0 alone is switched on, so a fresh list still has one active project.
  text* on = text_set(text_new(), "1");
  text_copy(&COMPILER.list[0], field_set(&COMPILER.list[0], F_SWITCH, on, '|'));
  text_release(on);
}

int32_t compiler_list_load(const text* path) {
  text* p = current_list_path(path);
  int32_t size = 0;
  uint8_t* bytes = bytes_read_whole(p, &size);
  int32_t ok = bytes != 0;
  if (!bytes) {
    // Without the default file the list is reset; a missing named list leaves the current one
    // untouched. Both cases return 0.
    if (!path || path->length == 0) compiler_list_reset();
  } else {
    LineCursor c = {bytes, size, 0, 0};
    text* line = text_new();
    for (int32_t k = 0; k < COMPILER_ENTRIES; ++k) {
      line->length = 0;
      if (c.pos < c.size) line_next(&c, line);
      // A blank line, or a file that ends early, gives that entry its defaults, so nothing of the
      // previous list remains.
      if (line->length == 0) {
        compiler_entry_default(k, &COMPILER.list[k]);
        continue;
      }
      project_expand_paths(line);
      text_copy(&COMPILER.list[k], line);
    }
    text_release(line);
    bytes_free(bytes);
  }
  text_release(p);
  return ok;
}

int32_t compiler_list_save(const text* path) {
  text* p = current_list_path(path);
  folder_make_for(p);
  // Put back below even when opening fails, so the caller's output goes on where it went before.
  int32_t saved = FILES.output_slot;
  int32_t ok = file_open_write(2, p);
  if (ok) {
    file_select_output(2);
    text* line = text_new();
    for (int32_t k = 0; k < COMPILER_ENTRIES; ++k) {
      text_copy(line, &COMPILER.list[k]);
      project_fold_paths(line);
      file_write_bytes(line->chars, line->length);
      file_write_bytes("\r\n", 2);
    }
    text_release(line);
    file_close(2);
  }
  FILES.output_slot = saved;
  text_release(p);
  return ok;
}

void compiler_list_toggle(int32_t entry) {
  if (entry < 0 || entry >= COMPILER_ENTRIES) return;
  text* entry_text = &COMPILER.list[entry];
  text* value = text_new();
  text_copy(value, text_from_int(text_to_int(field_get(entry_text, F_SWITCH, '|')) ^ 1));
  text_copy(entry_text, field_set(entry_text, F_SWITCH, value, '|'));
  text_release(value);
}

int32_t compiler_list_last_on(void) {
  // Searching from the end makes the first hit the highest: with entries 0 and 4 on, the result is
  // 4.
  for (int32_t k = COMPILER_ENTRIES - 1; k >= 0; --k)
    if (text_to_int(field_get(&COMPILER.list[k], F_SWITCH, '|')) == 1) return k;
  return -1;
}
