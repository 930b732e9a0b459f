// debug_options.cpp -- the debugger's command-line options and the log file.
#include <stdlib.h>
#include <string.h>

#include "debugger/debug.h"

// Copies at most n - 1 bytes of s (NUL-terminated).
static void name_copy(char* out, int32_t n, const char* s, int32_t length) {
  // One byte is kept back for the NUL, so with n = 64 at most 63 characters are copied.
  if (length > n - 1) length = n - 1;
  memcpy(out, s, length);
  out[length] = 0;
}

// "ELEMENT:REST": element text into given, the rest returned; 0 when malformed.
static const char* debug_split(const char* value, char given[64]) {
  // Splitting at the last colon lets an element name contain colons itself: "a:b:12" gives "a:b"
  // and "12".
  const char* colon = strrchr(value, ':');
  // Both sides must be non-empty, and the element text must leave room for its NUL in the 64
  // bytes.
  if (!colon || colon == value || !colon[1] || colon - value >= 64) return 0;
  name_copy(given, 64, value, (int32_t)(colon - value));
  return colon + 1;
}

// Returns 1 when the option was taken, 0 when it is not a debugger option and -1 when its value is
// missing or bad. For an option with a value, *i is left on that value, so the caller's own
// increment steps past it.
int32_t debug_option(int argc, char** argv, int* i) {
  const char* a = argv[*i];
  const char* value = *i + 1 < argc ? argv[*i + 1] : 0;
  if (!strcmp(a, "--debug")) {
    DEBUG.requested = 1;
    DEBUG.use_brk = 1;
    return 1;
  }
  int32_t known = !strcmp(a, "--break") || !strcmp(a, "--watch") || !strcmp(a, "--trace-lines") ||
                  !strcmp(a, "--debug-log");
  if (!known) return 0;
  if (!value) return -1;
  ++*i;
  DEBUG.requested = 1;
  if (!strcmp(a, "--debug-log")) {
    if (!*value || strlen(value) >= TEXT_CAPACITY) return -1;
    text_set(&DEBUG.log_path, value);
    return 1;
  }
  if (!strcmp(a, "--trace-lines")) {
    if (!*value || strlen(value) >= 64 || DEBUG.trace_given_count >= MAX_ELEMENTS) return -1;
    name_copy(DEBUG.trace_given[DEBUG.trace_given_count++], 64, value, (int32_t)strlen(value));
    return 1;
  }
  char given[64];
  const char* rest = debug_split(value, given);
  if (!rest) return -1;
  if (!strcmp(a, "--break")) {
    char* end = 0;
    long line = strtol(rest, &end, 10);
    // A non-zero *end means text after the digits, so "12x" is refused.
    if (*end || line < 1 || line > 1000000 || DEBUG.break_count >= DEBUG_BREAK_MAX) return -1;
    DebugBreak* b = &DEBUG.breaks[DEBUG.break_count++];
    memset(b, 0, sizeof *b);
    // -1 marks the element as not looked up yet; debug_compile_conditions resolves element_given
    // later, when the elements can be searched.
    b->element = -1;
    b->line = (int32_t)line;
    memcpy(b->element_given, given, sizeof given);
    return 1;
  }
  if (strlen(rest) >= LINEMAP_NAME_BYTES || DEBUG.watch_count >= DEBUG_WATCH_MAX) return -1;
  DebugWatch* w = &DEBUG.watches[DEBUG.watch_count++];
  memset(w, 0, sizeof *w);
  w->element = -1;
  memcpy(w->element_given, given, sizeof given);
  name_copy(w->name, LINEMAP_NAME_BYTES, rest, (int32_t)strlen(rest));
  return 1;
}

int32_t debug_options_done(int32_t window) {
  DEBUG.window = window && DEBUG.requested;  // only a debug run pauses
  DEBUG.log = stderr;
  if (DEBUG.log_path.length) {
    FILE* f = fopen(text_cstr(&DEBUG.log_path), "wb");
    if (!f) {
      fprintf(stderr, "DEBUG: cannot write the log %s\n", text_cstr(&DEBUG.log_path));
      return 0;
    }
    setvbuf(f, 0, _IOLBF, 0);
    DEBUG.log = f;
  }
  if (DEBUG.requested) LINEMAP.wanted = 1;
  return 1;
}

// Accepts the command line only when each argument belongs to the debugger. Otherwise the settings
// gathered so far are wiped and 0 is returned. A log that cannot be opened ends the program with
// status 2.
int32_t debug_command_line(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (debug_option(argc, argv, &i) != 1) {
      memset(&DEBUG, 0, sizeof DEBUG);
      return 0;
    }
  if (!debug_options_done(1)) exit(2);
  return 1;
}
