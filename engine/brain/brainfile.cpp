// brainfile.cpp -- brain files as lines: normalisation, loading a source for
// the compiler, private working copies and the content checksum.
#include <stdlib.h>
#include <string.h>

#include "brain/brainfile.h"
#include "core/engine.h"
#include "project/bytes.h"
#include "project/project.h"
#include "project/project_internal.h"
#include "text/files.h"

// State shared by the functions below: brain_source_load fills source, line_start and line_end,
// brain_source_line reads them, and copy_counter numbers the working copies. The offsets index
// source, so they hold only until the next load frees it.
BrainFiles BRAINFILES;

// Works on its own text t, so the cut at ';' leaves the caller's line as it was. "  VAR A=1 ;
// Speed" comes back as "var a=1".
text* brain_line_normalise(const text* line) {
  text* t = text_new();
  text_copy(t, text_lower(line));
  for (int32_t i = 0; i < t->length; ++i)
    if (t->chars[i] == ';') {
      t->length = i;
      break;
    }
  text_copy(text_result(), text_trim(t));
  text_release(t);
  return text_result();
}

text* brain_path(int32_t element) { return record_field(element, F_BRAIN); }

int32_t brain_source_load(const text* path) {
  // The old source goes first, so a failed read leaves an empty source with line_count 0 and no
  // stale offsets.
  free(BRAINFILES.source);
  BRAINFILES.source = 0;
  BRAINFILES.source_bytes = 0;
  BRAINFILES.line_count = 0;
  int32_t size = 0;
  uint8_t* b = bytes_read_whole(path, &size);
  if (!b) return -1;
  BRAINFILES.source = b;
  BRAINFILES.source_bytes = size;
  int32_t start = 0, n = 0;
  // Lines past BRAIN_LINES_MAX are dropped without an error; the count returned then equals the
  // limit.
  for (int32_t i = 0; i < size && n < BRAIN_LINES_MAX; ++i) {
    if (b[i] == '\n') {  // LF or CR LF ends a line
      BRAINFILES.line_start[n] = start;
      BRAINFILES.line_end[n++] = i > start && b[i - 1] == '\r' ? i - 1 : i;
      start = i + 1;
    }
  }
  if (start < size && n < BRAIN_LINES_MAX) {  // a last line without a line end
    BRAINFILES.line_start[n] = start;
    BRAINFILES.line_end[n++] = size;
  }
  BRAINFILES.line_count = n;
  return n;
}

text* brain_source_line(int32_t n) {
  text* r = text_result();
  r->length = 0;
  if (n < 1 || n > BRAINFILES.line_count) return r;
  int32_t a = BRAINFILES.line_start[n - 1], count = BRAINFILES.line_end[n - 1] - a;
  // The offsets keep the full length; the cut happens here so that the copy cannot overrun chars.
  if (count > TEXT_CAPACITY) count = TEXT_CAPACITY;
  memcpy(r->chars, BRAINFILES.source + a, (size_t)count);
  r->length = count;
  return r;
}

text* brain_working_copy_new(void) {
  text* t = text_new();
  text_copy(t, &PROJECT.folder);
  if (t->length == 0) text_copy(t, project_working_folder());
  if (!ENGINE.standalone) text_append_c(t, "brains/");
  text_append(t, text_hex(++BRAINFILES.copy_counter));
  text_append_c(t, ".bra");
  text_copy(text_result(), t);
  text_release(t);
  return text_result();
}

int32_t brain_working_copy_write(int32_t element, const uint8_t* bytes, int32_t count) {
  text* path = text_new();
  text_copy(path, brain_working_copy_new());
  folder_make_for(path);
  // The caller may be in the middle of writing to another slot, so its selection is put back after
  // the copy is written.
  int32_t saved = FILES.output_slot;
  int32_t ok = file_open_write(1, path);
  if (ok) {
    file_select_output(1);
    file_write_bytes(bytes, count);
    file_close(1);
  }
  FILES.output_slot = saved;
  record_set_field(element, F_BRAIN, path);
  text_release(path);
  return ok;
}

int32_t brain_working_copy_from(int32_t element, const text* source) {
  int32_t size = 0;
  uint8_t* b = bytes_read_whole(source, &size);
  // A missing brain file gets no working copy: the record keeps naming it,
  // so the compiler reports "Brain not found" with that name and the
  // element's brain fails, instead of running an empty copy unnoticed.
  if (!b) return 0;
  int32_t ok = brain_working_copy_write(element, b, size);
  bytes_free(b);
  return ok;
}

uint32_t brain_checksum(const text* path) {
  int32_t size = 0;
  uint8_t* b = bytes_read_whole(path, &size);
  if (!b) return 0;
  uint32_t sum = 0;
  if (size < 4) {
    sum = (uint32_t)size;
  } else {
    // Words are added modulo 2^32. Nine bytes 01 00 00 00 02 00 00 00 05 give 1 + 2 = 3; the ninth
    // fills no word and is skipped.
    for (int32_t i = 0; i + 3 < size; i += 4)
      sum += (uint32_t)b[i] | (uint32_t)b[i + 1] << 8 | (uint32_t)b[i + 2] << 16 | (uint32_t)b[i + 3] << 24;
  }
  bytes_free(b);
  return sum;
}

void brain_copy_lines(const text* path) {
  int32_t size = 0;
  uint8_t* b = bytes_read_whole(path, &size);
  if (!b) return;
  lines_write(b, size);
  bytes_free(b);
}

// ---- var lines with a decimal value ------------------------------------------------

// 1 when v (trimmed, lower case) is a decimal number with a '.' and no unit
// suffix: "1.5", "-0.25", ".5".
static int32_t plain_decimal(const char* v, int32_t n) {
  // A sign counts only in first place and any other character ends the test: "-.5" passes, "3" has
  // no dot, "1.2.3" has two, and "1.5mt" stops at the 'm'.
  int32_t i = 0, digits = 0, dots = 0;
  if (i < n && v[i] == '-') ++i;
  for (; i < n; ++i) {
    if (v[i] >= '0' && v[i] <= '9') ++digits;
    else if (v[i] == '.') ++dots;
    else return 0;
  }
  return digits > 0 && dots == 1;
}

// Walks the raw bytes itself instead of calling brain_source_load, so the source loaded in
// BRAINFILES stays untouched.
int32_t brain_var_warnings(const text* path, text* out, const char* dots) {
  out->length = 0;
  int32_t size = 0, count = 0;
  uint8_t* b = bytes_read_whole(path, &size);
  if (!b) return 0;
  text* line = text_new();
  text* value = text_new();
  int32_t number = 0;
  for (int32_t start = 0; start < size;) {
    int32_t end = start;
    while (end < size && b[end] != '\n') ++end;
    int32_t n = end - start;
    // Only the copy is cut; start still moves past the whole line, so the next line begins in the
    // right place.
    if (n > TEXT_CAPACITY) n = TEXT_CAPACITY;
    memcpy(line->chars, b + start, (size_t)n);
    line->length = n;
    start = end + 1;
    // Counted before the tests that skip a line, so blank and other lines count too and the number
    // matches the file.
    ++number;
    // Lines are split at LF alone, so the CR of a CR LF end is still here; as a blank it is
    // trimmed away.
    for (int32_t i = 0; i < line->length; ++i)
      if (line->chars[i] == '\t' || line->chars[i] == '\r') line->chars[i] = ' ';
    text_copy(line, brain_line_normalise(line));
    if (line->length < 5 || memcmp(line->chars, "var ", 4) != 0) continue;
    int32_t eq = 4;
    while (eq < line->length && line->chars[eq] != '=') ++eq;
    // A declaration without '=' has no value to warn about.
    if (eq >= line->length) continue;
    // In "var a=1.5" the length is 9 and eq is 5, which leaves 3 characters, "1.5".
    value->length = line->length - eq - 1;
    memcpy(value->chars, line->chars + eq + 1, (size_t)value->length);
    text_copy(value, text_trim(value));
    if (!plain_decimal(value->chars, value->length)) continue;
    if (count++) text_append_c(out, "|");
    text_append_c(out, "line ");
    text_append(out, text_from_int(number));
    text_append_c(out, ": ");
    text_append(out, line);
    text_append_c(out, ": a whole number is used (");
    text_append(out, text_from_int(text_to_int(value)));
    text_append_c(out, "); write ");
    text_append(out, value);
    text_append_c(out, "mt, ");
    text_append(out, value);
    text_append_c(out, "dg ");
    text_append_c(out, dots);
    text_append_c(out, " for units");
  }
  text_release(value);
  text_release(line);
  bytes_free(b);
  return count;
}
