// debug_brk.cpp -- the breakpoint side file PROJECT.brk beside a project
// file: one CR LF line per breakpoint, "ELEMENT_INDEX LINE" or
// "ELEMENT_INDEX LINE if EXPRESSION" (the expression in brain syntax over
// that element's variables). The project file itself never changes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "debugger/debug.h"
#include "text/files.h"

void brk_path_of(const text* project, text* out) {
  text_copy(out, project);
  int32_t n = out->length;
  if (n >= 4 && out->chars[n - 4] == '.') out->length = n - 4;
  text_append_c(out, ".brk");
}

// One line into a breakpoint; 0 when it is not one.
static int32_t brk_parse(char* line, DebugBreak* b) {
  int32_t n = (int32_t)strlen(line);
  while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n' || line[n - 1] == ' ')) line[--n] = 0;
  char* end = 0;
  long element = strtol(line, &end, 10);
  if (end == line || *end != ' ' || element < 0 || element >= MAX_ELEMENTS) return 0;
  char* at = end;
  long number = strtol(at, &end, 10);
  if (end == at || number < 1 || number > 1000000) return 0;
  memset(b, 0, sizeof *b);
  b->element = (int32_t)element;
  b->line = (int32_t)number;
  snprintf(b->element_given, sizeof b->element_given, "%d", (int)element);
  while (*end == ' ') ++end;
  if (!*end) return 1;
  if (strncmp(end, "if ", 3) != 0) return 0;
  end += 3;
  while (*end == ' ') ++end;
  if (!*end || strlen(end) >= sizeof b->condition) return 0;
  strcpy(b->condition, end);
  return 1;
}

int32_t brk_read(const text* path) {
  char name[4096];
  file_os_name(path, name, sizeof name);
  FILE* f = fopen(name, "rb");
  if (!f) return 0;
  char line[512];
  int32_t count = 0;
  while (fgets(line, sizeof line, f) && DEBUG.break_count < DEBUG_BREAK_MAX) {
    DebugBreak b;
    if (!brk_parse(line, &b) || debug_break_find(b.element, b.line) >= 0) continue;
    DEBUG.breaks[DEBUG.break_count++] = b;
    ++count;
  }
  fclose(f);
  return count;
}

int32_t brk_write(const text* path) {
  char name[4096];
  file_os_name(path, name, sizeof name);
  if (!DEBUG.break_count) {
    remove(name);
    return 1;
  }
  // Written beside, then moved over the old file: a failed write loses nothing.
  char part[4100];
  snprintf(part, sizeof part, "%s~", name);
  FILE* f = fopen(part, "wb");
  if (!f) return 0;
  for (int32_t i = 0; i < DEBUG.break_count; ++i) {
    const DebugBreak* b = &DEBUG.breaks[i];
    if (b->condition[0]) fprintf(f, "%d %d if %s\r\n", (int)b->element, (int)b->line, b->condition);
    else fprintf(f, "%d %d\r\n", (int)b->element, (int)b->line);
  }
  int32_t ok = fclose(f) == 0;
  if (ok) ok = rename(part, name) == 0;
  if (!ok) remove(part);
  return ok;
}
