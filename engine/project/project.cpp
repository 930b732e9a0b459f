// project.cpp -- loading and saving whole projects: header, records,
// settings line, embedded brains into working copies, the collision map.
#include <stdio.h>
#include <string.h>

#include "brain/brainfile.h"
#include "core/engine.h"
#include "project/bytes.h"
#include "project/project.h"
#include "project/project_internal.h"
#include "text/files.h"
#include "ui/panel.h"

// Holds the loaded project and moves it between its file and the record table. Reading takes the
// whole file into memory, appends records with their paths expanded, then gives each new element a
// working copy of its brain. Saving runs the other way through writers that send head, records,
// settings and brains to the selected output, in the order the reader expects. The collision map
// follows as a separate file. PROJECT.last is the shared count: it is raised as records arrive and
// bounds access to the table.
Project PROJECT = {-1, {}, {}, 1, {}, {}, {}, 0, {}};

// Starts in the middle of field 2: project_set_default puts the name and the working folder in
// front of it.
static const char DEFAULT_CAMERA_TAIL[] =
    "cameras/default_.03d|./sounds/null_.wav|-|0|0|0|0|0|0|0.000|0|0.000|0|0|0|0.000|0.000|0.000"
    "|0|0|0|0.000|0.000|0.000|0|0|0|0|0|1|0|1|0|1/1/2/1020|0|160/120/479/359/0/20&40/7|0/1"
    "|4096/2/50/0|14815378";

int32_t project_element_count(void) { return PROJECT.last + 1; }

// The current folder is stored in the engine's text when that is empty, so later calls keep the
// same folder even if the current one changes.
const text* project_working_folder(void) {
  if (ENGINE.working_folder && ENGINE.working_folder->length > 0) return ENGINE.working_folder;
  if (ENGINE.working_folder) {  // not set up yet (tests, tools): the current folder
    text_copy(ENGINE.working_folder, folder_current());
    return ENGINE.working_folder;
  }
  return folder_current();
}

// Path and folder are kept, because project_load sets them before it calls this. Old record texts
// also stay, but last = -1 puts them out of reach of record_field.
void project_clear(void) {
  PROJECT.last = -1;
  PROJECT.header.length = 0;
  PROJECT.background.length = 0;
  PROJECT.repetitions = 1;
  PROJECT.synced_globals.length = 0;
  PROJECT.dropped = 0;
  stored_clear();
  memset(BLOCKS.collision_map, 0, COLLISION_MAP_BYTES);
  visibility_default();
}

void project_set_default(void) {
  project_clear();
  text* r = ELEMENT_RECORDS[0];
  text_set(r, "Camera|");
  text_append(r, project_working_folder());
  text_append_c(r, DEFAULT_CAMERA_TAIL);
  PROJECT.last = 0;
  ENGINE.selected_element = 0;
}

// With the working folder "/zel/", "Car|.\cars\a.03d" becomes "Car|/zel/cars/a.03d". The result is
// built in a separate buffer because the line can grow while it is still being read.
int32_t project_expand_paths(text* line) {
  // '\' -> '/', then "./" at the start of a field -> the working folder.
  const text* wf = project_working_folder();
  char out[TEXT_CAPACITY];
  int32_t n = 0;
  int32_t i = 0, cut = 0;
  for (; i < line->length && n < TEXT_CAPACITY; ++i) {
    char c = line->chars[i] == '\\' ? '/' : line->chars[i];
    char next = i + 1 < line->length ? (line->chars[i + 1] == '\\' ? '/' : line->chars[i + 1]) : 0;
    int field_start = i == 0 || line->chars[i - 1] == '|';
    if (c == '.' && next == '/' && field_start) {
      // Copies only as much of the folder as still fits; a shortened folder counts as a cut, just
      // like input left over after the loop.
      int32_t k = wf->length < TEXT_CAPACITY - n ? wf->length : TEXT_CAPACITY - n;
      if (k < wf->length) cut = 1;
      memcpy(out + n, wf->chars, (size_t)k);
      n += k;
      ++i;
      continue;
    }
    out[n++] = c;
  }
  if (i < line->length) cut = 1;
  memcpy(line->chars, out, (size_t)n);
  line->length = n;
  return cut;
}

void project_fold_paths(text* line) {
  // The working folder at the start of a field becomes "./".
  const text* wf = project_working_folder();
  // Each replacement puts two characters in place of at least two, so out cannot overflow.
  if (wf->length < 2) return;  // "./" never makes a line longer
  char out[TEXT_CAPACITY];
  int32_t n = 0;
  for (int32_t i = 0; i < line->length; ++i) {
    int field_start = i == 0 || line->chars[i - 1] == '|';
    if (field_start && line->length - i >= wf->length &&
        memcmp(line->chars + i, wf->chars, (size_t)wf->length) == 0) {
      out[n++] = '.';
      out[n++] = '/';
      // The loop's own increment adds the last step: a folder of 5 characters skips 4 here and 1
      // there.
      i += wf->length - 1;
      continue;
    }
    out[n++] = line->chars[i];
  }
  memcpy(line->chars, out, (size_t)n);
  line->length = n;
}

void project_fold_field(text* value) {
  // A value with '|' in it would be folded after each of them too, as the
  // record it becomes part of.
  project_fold_paths(value);
}

// Start of the first line at or after from that is "@0" itself (the line
// that opens the brain section); -1 when there is none.
static int32_t brain_section_start(const uint8_t* b, int32_t size, int32_t from) {
  // from has to be the start of a line, since the first test is made right there. "@0" must fill
  // its line, so "@01" or "@0 x" does not match.
  for (int32_t i = from < 0 ? 0 : from; i + 1 < size;) {
    if (b[i] == '@' && b[i + 1] == '0') {
      int32_t j = i + 2;
      if (j < size && b[j] == '\r') ++j;
      if (j >= size || b[j] == '\n') return i;
    }
    while (i < size && b[i] != '\n') ++i;  // on to the next line
    ++i;
  }
  return -1;
}

int32_t project_read(const text* path, int32_t whole_project) {
  int32_t size = 0;
  uint8_t* bytes = bytes_read_whole(path, &size);
  if (!bytes) return -1;
  // Records are appended, so first marks where this file's elements begin; the brain loop and the
  // returned count rely on it.
  int32_t first = PROJECT.last + 1, dropped = 0;
  LineCursor c = {bytes, size, 0, 0};
  text* line = text_new();
  text* header = text_new();
  int32_t has_header = 0;
  // Header lines, then the count line (read and discarded).
  for (;;) {
    int32_t ended = line_next(&c, line);
    if (line->length > 0 && line->chars[0] == ';') {
      text_copy(header, text_drop_left(line, 1));
      has_header = 1;
      // A header line that runs to the end of the file has no count line after it, so the loop
      // stops.
      if (ended) continue;
    }
    break;
  }
  // Records until a line without field 36.
  text* stored = text_new();
  for (;;) {
    line_next(&c, line);
    if (field_get(line, F_TYPE, '|')->length == 0) break;
    // Surplus records are counted and skipped instead of ending the loop, so that the settings
    // line and the brains after them are still found.
    if (PROJECT.last >= MAX_ELEMENTS - 1) {
      ++dropped;
      continue;
    }
    // PROJECT.last has not been raised yet, so this record's index is last + 1.
    if (c.cut) stored_note_cut(PROJECT.last + 1);
    // The copy is taken before the paths are expanded, because stored_set needs the line in the
    // file's form.
    text_copy(stored, line);
    for (int32_t i = 0; i < stored->length; ++i)
      if (stored->chars[i] == '\\') stored->chars[i] = '/';
    int32_t expanded_cut = project_expand_paths(line);
    text_copy(ELEMENT_RECORDS[++PROJECT.last], line);
    stored_set(PROJECT.last, stored, expanded_cut);
  }
  text_release(stored);
  // The line that ended the records may itself be "@0", so the brain search starts at its
  // beginning and not after it.
  int32_t stop_line = c.line_start;
  if (whole_project) {
    if (has_header) text_copy(&PROJECT.header, header);
    // A line starting with '@' already opens the brains, which means the file has no settings
    // line.
    if (line->length > 0 && line->chars[0] != '@') {
      project_expand_paths(line);
      text_copy(&PROJECT.background, field_get(line, 1, '|'));
      PROJECT.repetitions = text_to_int(field_get(line, 2, '|'));
      if (PROJECT.repetitions == 0) PROJECT.repetitions = 1;
      text_copy(&PROJECT.synced_globals, field_get(line, 3, '|'));
    }
  }
  text_release(header);
  text_release(line);
  // Embedded brains: block k runs from the line after its "@" line to the
  // next '@' (or the end of the file).
  int32_t at = brain_section_start(bytes, size, stop_line);
  text* source = text_new();
  for (int32_t e = first; e <= PROJECT.last; ++e) {
    text_copy(source, record_field(e, F_BRAIN));
    // Only elements with "-" take an embedded block. One that names a brain file leaves the next
    // block for the next "-" element.
    if (!(source->length == 1 && source->chars[0] == '-')) {
      brain_working_copy_from(e, source);
      continue;
    }
    // When no block is left, start and end both stay at size and the working copy is written from
    // zero bytes.
    int32_t start = size, end = size;
    if (at >= 0) {
      start = at;
      while (start < size && bytes[start] != '\n') ++start;  // past the "@" line
      start = start < size ? start + 1 : size;
      // Blocks are matched by order; the number after '@' is not checked. In "@0\r\nab\r\n@1" the
      // block runs from byte 4 to 8, and at moves to 8 for the next element.
      end = start;
      while (end < size && bytes[end] != '@') ++end;
      at = end < size ? end : -1;
    }
    brain_working_copy_write(e, bytes + start, end - start);
  }
  text_release(source);
  bytes_free(bytes);
  stored_loaded(first);
  PROJECT.dropped = dropped;
  return PROJECT.last + 1 - first;
}

void project_report_dropped(void) {
  if (PROJECT.dropped <= 0) return;
  text* body = text_new();
  text_set(body, "The file holds more than 256 elements:|");
  text_append(body, text_from_int(PROJECT.dropped));
  text_append_c(body, " element(s) after the 256th were not loaded");
  panel_report(body);
  text_release(body);
}

static void status_panel(const char* s) {
  if (!ENGINE.standalone) panel_status(s);
}

int32_t project_load(const text* path) {
  text* p = text_new();
  // The path is copied first because the caller may pass a text that later calls overwrite.
  text_copy(p, path);
  text_copy(&PROJECT.path, p);
  text_copy(&PROJECT.folder, folder_of(p));
  int32_t ok = 0;
  if (p->length > 0 && file_exists(p)) {
    project_clear();
    status_panel("Loading data, please wait...");
    // A readable file without any elements still counts as loaded; only -1 leads to the default
    // project.
    ok = project_read(p, 1) >= 0;
    status_panel("");
  }
  if (!ok) {
    project_set_default();
  } else {
    if (SETTINGS.extra_text) text_copy(SETTINGS.extra_text, &PROJECT.header);
    project_report_dropped();
    stored_report_cuts();
    // The result is ignored: without a map file, the cleared map and default settings from
    // project_clear remain.
    colfile_load(colfile_path(p));
  }
  text_release(p);
  return ok;
}

void project_write_records(int32_t first, int32_t count) {
  text* r = text_new();
  text* dash = text_new();
  text_set(dash, "-");
  for (int32_t e = first; e < first + count; ++e) {
    // A record kept in its stored form is written from that. Others are folded and get "-" as
    // brain field, because the brain text itself follows in the brain section.
    if (!stored_record_for_save(e, r)) {
      text_copy(r, ELEMENT_RECORDS[e]);
      project_fold_paths(r);
      text_copy(r, field_set(r, F_BRAIN, dash, '|'));
    }
    file_write_bytes(r->chars, r->length);
    file_write_bytes("\r\n", 2);
  }
  text_release(dash);
  text_release(r);
}

void project_write_brains(int32_t first, int32_t count) {
  text* mark = text_new();
  for (int32_t e = first; e < first + count; ++e) {
    text_set(mark, "@");
    // Numbering restarts at 0 for any first, as brain_section_start looks for "@0": with first =
    // 5, element 5 is written under "@0".
    text_append(mark, text_from_int(e - first));
    text_append_c(mark, "\r\n");
    file_write_bytes(mark->chars, mark->length);
    brain_copy_lines(record_field(e, F_BRAIN));
  }
  text_release(mark);
}

void project_write_head(int32_t count) {
  file_write_bytes(";", 1);
  file_write_bytes(PROJECT.header.chars, PROJECT.header.length);
  file_write_bytes("\r\n", 2);
  text* t = text_new();
  text_copy(t, text_from_int(count));
  file_write_bytes(t->chars, t->length);
  file_write_bytes("\r\n", 2);
  text_release(t);
}

int32_t project_save(const text* path) {
  text* p = text_new();
  text_copy(p, path);
  int32_t count = PROJECT.last + 1;
  int32_t ok = savefile_open(0, p);
  if (ok) {
    file_select_output(0);
    project_write_head(count);
    project_write_records(0, count);
    text* s = text_new();
    text_copy(s, &PROJECT.background);
    text_append_c(s, "|");
    text_append(s, text_from_int(PROJECT.repetitions));
    text_append_c(s, "|");
    text_append(s, &PROJECT.synced_globals);
    project_fold_paths(s);  // a line past the capacity is cut, as the reader would cut it
    file_write_bytes(s->chars, s->length);
    file_write_bytes("\r\n", 2);
    text_release(s);
    project_write_brains(0, count);
    file_deselect_output();
    ok = savefile_commit(0);
  }
  if (ok) {
    // Path and folder change only after the commit, so a failed save leaves the project tied to
    // its earlier file. The map is saved last because it reuses slot 0; if only the map fails, the
    // result is 0 although the project file has been replaced.
    text_copy(&PROJECT.path, p);
    text_copy(&PROJECT.folder, folder_of(p));
    ok = colfile_save(colfile_path(p));
  }
  text_release(p);
  return ok;
}

void project_save_at_mode_end(int32_t changes_nothing) {
  text* p = text_new();
  text_copy(p, ENGINE.project_path);
  // With changes_nothing at 0, a read-only project goes on to project_save, whose failure is then
  // shown in a panel.
  if (changes_nothing && savefile_read_only(p)) {
    fprintf(stderr, "zelko: the project %s is read-only; it was not saved\n", text_cstr(p));
  } else if (!project_save(p)) {
    text* body = text_new();
    text_set(body, "Unable to save the project!|");
    text_append(body, name_of(p));
    text_append_c(body, savefile_status() == SAVE_READ_ONLY ? "|The file is read-only."
                                                            : "|The disk is full or cannot be written.");
    panel_report(body);
    text_release(body);
  }
  text_release(p);
}
