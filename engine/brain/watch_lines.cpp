// watch_lines.cpp -- the watchdog's map from code area offsets to brain
// lines, kept by every compilation (one entry per line that writes code),
// and the message that names the stopped element and its line.
#include "brain/watch_lines.h"

#include <stdlib.h>
#include <string.h>

#include "brain/brainfile.h"
#include "brain/compiler_internal.h"
#include "core/engine.h"
#include "project/project.h"
#include "project/slot.h"
#include "platform/watchdog.h"

struct WatchLine {
  uint32_t offset;  // first code byte of the line
  int32_t line;     // line number in the brain file, from 1
};
struct WatchBrain {
  uint32_t start;   // entry offset
  int32_t element;  // element whose brain it is, -1 unknown
};

static struct {
  WatchLine* lines;
  int32_t line_count, line_room;
  WatchBrain* brains;
  int32_t brain_count, brain_room;
  int32_t element;  // element of the brain being compiled
} WL = {0, 0, 0, 0, 0, 0, -1};

// Grows an array to hold one more entry; 0 when memory ran out.
static int32_t room_for(void** items, int32_t* room, int32_t count, size_t size) {
  if (count < *room) return 1;
  int32_t more = *room ? *room * 2 : 1024;
  void* grown = realloc(*items, (size_t)more * size);
  if (!grown) return 0;
  *items = grown;
  *room = more;
  return 1;
}

void watch_lines_clear(void) {
  WL.line_count = 0;
  WL.brain_count = 0;
  WL.element = -1;
}

void watch_lines_element(int32_t element) { WL.element = element; }

void watch_lines_brain(uint32_t start) {
  while (WL.brain_count > 0 && WL.brains[WL.brain_count - 1].start >= start) WL.brain_count--;
  if (!room_for((void**)&WL.brains, &WL.brain_room, WL.brain_count, sizeof(WatchBrain))) return;
  WL.brains[WL.brain_count++] = WatchBrain{start, WL.element};
}

void watch_lines_mark(uint32_t offset, int32_t line) {
  // A line that wrote nothing shares its offset with the next one, which wins.
  while (WL.line_count > 0 && WL.lines[WL.line_count - 1].offset >= offset) WL.line_count--;
  if (!room_for((void**)&WL.lines, &WL.line_room, WL.line_count, sizeof(WatchLine))) return;
  WL.lines[WL.line_count++] = WatchLine{offset, line};
}

void watch_lines_cut(uint32_t start) {
  while (WL.line_count > 0 && WL.lines[WL.line_count - 1].offset >= start) WL.line_count--;
}

int32_t watch_lines_line(uint32_t offset) {
  int32_t lo = 0, hi = WL.line_count - 1, found = -1;
  while (lo <= hi) {  // the last line that starts at or before offset
    int32_t mid = (lo + hi) / 2;
    if (WL.lines[mid].offset <= offset) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found < 0 ? 0 : WL.lines[found].line;
}

// Index of the brain whose code holds offset, -1 none.
static int32_t brain_at(uint32_t offset) {
  int32_t found = -1;
  for (int32_t b = 0; b < WL.brain_count && WL.brains[b].start <= offset; ++b) found = b;
  return found;
}

// The text of line n of element's brain file without its comment, blanks
// trimmed; empty when the file is gone.
static void brain_line_text(int32_t element, int32_t n, text* out) {
  out->length = 0;
  if (element < 0 || element >= project_element_count() || n <= 0) return;
  text path;
  text_copy(&path, brain_path(element));
  int32_t size = 0;
  char* source = brain_file_read(&path, &size);
  if (!source) return;
  int32_t at = 0;
  for (int32_t line = 1; line < n && at < size; ++at)
    if (source[at] == '\n') ++line;
  int32_t end = at;
  while (end < size && source[end] != '\n' && source[end] != '\r' && source[end] != ';') ++end;
  while (at < end && (source[at] == ' ' || source[at] == '\t')) ++at;
  while (end > at && (source[end - 1] == ' ' || source[end - 1] == '\t')) --end;
  int32_t length = end - at < 200 ? end - at : 200;
  memcpy(out->chars, source + at, length);
  out->length = length;
  free(source);
}

text* watch_message(void) {
  uint32_t offset = watchdog_offset();
  int32_t element = watchdog_element();
  // The code may be another element's brain (run by execute): name that one.
  int32_t code = brain_at(offset);
  if (element >= 0 && element < MAX_ELEMENTS && BLOCKS.slots && BRAINC.area) {
    uint32_t entry = (uint32_t)BLOCKS.slots[element * SLOT_WORDS + W_BRAIN] -
                     (uint32_t)(uintptr_t)BRAINC.area;
    if (code >= 0 && brain_at(entry) != code && WL.brains[code].element >= 0)
      element = WL.brains[code].element;
  }
  text name, line;
  name.length = 0;
  if (element >= 0 && element < project_element_count())
    text_copy(&name, field_get(ELEMENT_RECORDS[element], F_NAME, '|'));
  // Past the brains (a debug build's line stub at the area's end): no line.
  int32_t n = offset < BRAINC.write ? watch_lines_line(offset) : 0;
  brain_line_text(element, n, &line);
  text message;
  text* m = &message;
  text_set(m, "Brain of '");
  text_append(m, &name);
  text_append_c(m, "' did not finish");
  if (n > 0) {
    text_append_c(m, " (line ");
    text_append(m, text_from_int(n));
    if (line.length) {
      text_append_c(m, ": ");
      text_append(m, &line);
    }
    text_append_c(m, ")");
  }
  text_append_c(m, ". The run was stopped.");
  text* result = text_result();
  text_copy(result, m);
  return result;
}
