// debug_run.cpp -- the debugger's side of a debug run: the line stop the
// hooks call, breakpoints and their conditions, watched variables, traced
// elements, the log lines, and the compile-error side file.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "brain/compiler.h"
#include "core/testrun.h"
#include "debugger/debug.h"
#include "platform/window.h"
#include "project/project.h"
#include "project/slot.h"
#include "text/files.h"

// The one state behind the whole debugger. It starts zeroed, the options fill it with element
// names and lines, debug_compile_conditions turns those names into element numbers, and the hooks
// and the overlay then work from the result.
Debug DEBUG;

enum { PAUSE_SCAN = 69, F8_SCAN = 66, VK_CTRL = 17, VK_PAUSE_KEY = 19, VK_F8_KEY = 119 };

static const char CONDITION_CELL[] = "debug_condition_value";

// Works the flag out afresh from breakpoints, watches, line stepping and traces, so it must be
// called after a change to any of them. Tick stepping does not count, as debug_tick_end handles
// that without the line hook.
void debug_flag_update(void) {
  int32_t armed = DEBUG.break_count > 0 || DEBUG.watch_count > 0 || DEBUG.step_line;
  for (int32_t i = 0; i < MAX_ELEMENTS && !armed; ++i) armed = DEBUG.trace[i];
  DEBUG_HOOK_FLAG = (uint8_t)(armed ? 1 : 0);
}

// ---- elements and values ---------------------------------------------------------------

int32_t debug_element_find(const char* given) {
  int32_t count = project_element_count();
  if (count > MAX_ELEMENTS) count = MAX_ELEMENTS;
  char* end = 0;
  long n = strtol(given, &end, 10);
  // Text that is wholly a number is taken as an index and never tried as a name, so "12" is
  // element 12 or, out of range, -1. Names are compared without regard to case.
  if (*given && !*end) return n >= 0 && n < count ? (int32_t)n : -1;
  int32_t found = -1;
  for (int32_t i = 0; i < count; ++i) {
    const text* name = field_get(ELEMENT_RECORDS[i], F_NAME, '|');
    if (strcasecmp(text_cstr(name), given) != 0) continue;
    if (found >= 0) return -1;  // not unique
    found = i;
  }
  return found;
}

// Thousandths as "-1.500".
static void thousandths(text* out, int64_t t) {
  char s[40];
  // The sign is printed separately because integer division would lose it: -500 / 1000 is 0, yet
  // the text must be "-0.500".
  int64_t a = t < 0 ? -t : t;
  snprintf(s, sizeof s, "%s%lld.%03lld", t < 0 ? "-" : "", (long long)(a / 1000), (long long)(a % 1000));
  text_append_c(out, s);
}

text* debug_value_text(const LineMapVar* v, int32_t value) {
  text* r = text_result();
  char s[24];
  snprintf(s, sizeof s, "%d", (int)value);
  text_set(r, s);
  // Widened to 64 bits, since the products below would overflow 32 bits for ordinary values.
  int64_t x = value;
  const char* unit = 0;
  int64_t t = 0;
  // Each case yields thousandths of its unit. For kind 3, 768000 gives 768000 * 1000 / 512000 =
  // 1500, shown as "768000 (1.500 m)"; for kind 6, 512 gives 5000, shown as "512 (5.000 rpm)". A
  // null v or another kind leaves the bare number.
  switch (v ? v->kind : 0) {
    case 3: t = x * 1000 / 512000; unit = " m"; break;      // metres
    case 4: t = x * 1000 / 512; unit = " deg"; break;       // degrees
    case 5: t = x * 30 * 1000 / 512000; unit = " m/s"; break;
    case 6: t = x * 5000 / 512; unit = " rpm"; break;
  }
  if (unit) {
    text_append_c(r, " (");
    thousandths(r, t);
    text_append_c(r, unit);
    text_append_c(r, ")");
  }
  return r;
}

// ---- the log -------------------------------------------------------------------------------

static FILE* debug_log(void) { return DEBUG.log ? DEBUG.log : stderr; }

static void debug_log_vars(FILE* f, int32_t element) {
  const BrainMap* m = linemap_of(element);
  const int32_t* slot = BLOCKS.slots + element * SLOT_WORDS;
  for (int32_t i = 0; m && i < m->var_count; ++i)
    fprintf(f, " %s=%d", m->vars[i].name, (int)slot[m->vars[i].offset / 4]);
}

static void debug_log_event(int32_t element, int32_t line, const char* what, int32_t vars) {
  FILE* f = debug_log();
  fprintf(f, "step %d element %d line %d %s", (int)TESTRUN.steps, (int)element, (int)line, what);
  if (vars) debug_log_vars(f, element);
  fprintf(f, "\n");
  // Flushed per event, so the line is already written when the run is held or ends abruptly.
  fflush(f);
}

// ---- breakpoints ----------------------------------------------------------------------

int32_t debug_break_find(int32_t element, int32_t line) {
  for (int32_t i = 0; i < DEBUG.break_count; ++i)
    if (DEBUG.breaks[i].element == element && DEBUG.breaks[i].line == line) return i;
  return -1;
}

// Returns 1 when a breakpoint was set, and 0 when one was removed or the table is full.
int32_t debug_break_toggle(int32_t element, int32_t line) {
  int32_t at = debug_break_find(element, line);
  if (at >= 0) {
    // Closes the gap, so later breakpoints move down one index: removing index 1 of 5 moves three
    // entries. An index from debug_break_find is stale after this.
    memmove(&DEBUG.breaks[at], &DEBUG.breaks[at + 1], (DEBUG.break_count - at - 1) * sizeof(DebugBreak));
    DEBUG.break_count--;
    debug_flag_update();
    return 0;
  }
  if (DEBUG.break_count >= DEBUG_BREAK_MAX) return 0;
  DebugBreak* b = &DEBUG.breaks[DEBUG.break_count++];
  memset(b, 0, sizeof *b);
  b->element = element;
  b->line = line;
  snprintf(b->element_given, sizeof b->element_given, "%d", (int)element);
  debug_flag_update();
  return 1;
}

// A condition holds when its value is not 0; its result cell is put back.
static int32_t debug_condition_holds(const DebugBreak* b, int32_t* slot) {
  if (!b->condition[0]) return 1;
  // A condition that did not compile has no entry, so its breakpoint never stops the run.
  if (!b->condition_entry) return 0;
  int32_t w = b->condition_offset / 4;
  // The condition runs on the element's own slot to see its live variables. Its result lands in a
  // cell the element may be using, so that word is saved before and restored after; no other word
  // is put back.
  int32_t saved = slot[w];
  uint32_t frame;  // the watchdog keeps the outer brain call's frame
  brain_enter(slot, b->condition_entry, &frame);
  int32_t value = slot[w];
  slot[w] = saved;
  return value != 0;
}

// The condition as a small brain of its own: the element's variables
// declared in their order (same offsets), one more cell for the result.
static void debug_condition_compile(DebugBreak* b) {
  const BrainMap* m = linemap_of(b->element);
  // Marked as failed first, so that each way out except success leaves the breakpoint without an
  // entry.
  b->condition_entry = 0;
  b->condition_failed = 1;
  text message;
  message.length = 0;
  if (!m || m->var_count >= 127) {
    text_set(&message, "no room for a condition cell");
  } else {
    static char source[127 * (LINEMAP_NAME_BYTES + 16) + DEBUG_SPEC_BYTES + 64];
    int32_t n = 0;
    // Declaring the variables in map order gives them the offsets they have in the element's
    // brain, which is what lets the condition read the element's slot.
    for (int32_t i = 0; i < m->var_count; ++i)
      n += snprintf(source + n, sizeof source - n, "var %s=0\r\n", m->vars[i].name);
    // In brackets: "cell=a=b" would assign a and drop "=b".
    n += snprintf(source + n, sizeof source - n, "var %s=0\r\n%s=[%s]\r\n", CONDITION_CELL,
                  CONDITION_CELL, b->condition);
    // Noted before compiling, because the condition's code begins at the current write position.
    uint32_t entry = BRAINC.write;
    if (brain_compile_source(source, n, &message)) {
      b->condition_entry = (uint32_t)(uintptr_t)(BRAINC.area + entry);
      // Cells are handed out downwards from byte 1020. With three variables at 1020, 1016 and
      // 1012, the result cell is at 1008, which is slot word 252.
      b->condition_offset = 1020 - 4 * m->var_count;
      b->condition_failed = 0;
      BRAINC.start = BRAINC.write;
      return;
    }
  }
  // The message without the condition brain's line context.
  const char* bar = (const char*)memchr(message.chars, '|', message.length);
  if (bar) {
    // The cut includes the bar itself, so "x (5)|Bad name" becomes "Bad name".
    int32_t cut = (int32_t)(bar + 1 - message.chars);
    memmove(message.chars, message.chars + cut, message.length - cut);
    message.length -= cut;
  }
  fprintf(debug_log(), "DEBUG: the condition of breakpoint %d %d does not compile: %s\n",
          (int)b->element, (int)b->line, text_cstr(&message));
  text_set(&DEBUG.message, "Condition error: ");
  text_append(&DEBUG.message, &message);
}

// ---- after compilation ------------------------------------------------------------------

static int32_t ERRORS_WRITTEN;  // lines in temp/brainerr.dat from this compilation

void debug_file_name(const text* folder, const char* name, char* out, int32_t size) {
  text* path = text_new();
  text_copy(path, folder);
  text_append_c(path, name);
  file_os_name(path, out, size);
  text_release(path);
}

static void brainerr_path(char* out, int32_t n) {
  debug_file_name(ENGINE.working_folder, "temp/brainerr.dat", out, n);
}

void debug_compile_error(int32_t element, const text* message) {
  // "line text (N)|message": the line number and the message apart.
  int32_t line = 0;
  const char* m = text_cstr(message);
  const char* bar = strchr(m, '|');
  if (bar && bar - m >= 3 && bar[-1] == ')') {
    const char* open = bar - 2;
    while (open > m && *open >= '0' && *open <= '9') --open;
    if (*open == '(') {
      line = atoi(open + 1);
      m = bar + 1;
    }
  }
  char path[4096];
  brainerr_path(path, sizeof path);
  // The first error of a compilation replaces the old file and later ones are appended.
  FILE* f = fopen(path, ERRORS_WRITTEN ? "ab" : "wb");
  if (!f) return;
  fprintf(f, "%d %d ", (int)element, (int)line);
  for (; *m; ++m) fputc(*m == '|' ? ' ' : *m, f);
  fputs("\r\n", f);
  fclose(f);
  ERRORS_WRITTEN++;
}

// Runs after the brains are compiled, since it needs their line maps. It settles the error file
// first, then resolves breakpoints, watches and traces, and refreshes the hook flag last, when the
// tables are final.
void debug_compile_conditions(void) {
  // No error this time means that a file left by an earlier compilation is out of date.
  if (!ERRORS_WRITTEN) {
    char path[4096];
    brainerr_path(path, sizeof path);
    remove(path);
  }
  ERRORS_WRITTEN = 0;
  if (DEBUG.use_brk && !DEBUG.brk_path.length) {  // the project's breakpoints, once per run
    brk_path_of(ENGINE.project_path, &DEBUG.brk_path);
    brk_read(&DEBUG.brk_path);
  }
  int32_t debug_build = LINEMAP.debug_build, recording = LINEMAP.recording;
  LINEMAP.debug_build = LINEMAP.recording = 0;  // conditions run without hooks
  int32_t kept = 0;
  // The table is compacted in place: kept never passes i, so a write only hits entries already
  // dealt with. Breakpoints whose element is not found are dropped, while those on a line without
  // a statement are merely reported and stay.
  for (int32_t i = 0; i < DEBUG.break_count; ++i) {
    DebugBreak* b = &DEBUG.breaks[i];
    if (b->element < 0) b->element = debug_element_find(b->element_given);
    if (b->element < 0) {
      fprintf(debug_log(), "DEBUG: no element '%s' for a breakpoint\n", b->element_given);
      continue;
    }
    if (!linemap_has_line(linemap_of(b->element), b->line))
      fprintf(debug_log(), "DEBUG: element %d line %d holds no statement\n", (int)b->element,
              (int)b->line);
    if (b->condition[0]) debug_condition_compile(b);
    DEBUG.breaks[kept++] = *b;
  }
  DEBUG.break_count = kept;
  LINEMAP.debug_build = debug_build;
  LINEMAP.recording = recording;

  kept = 0;
  for (int32_t i = 0; i < DEBUG.watch_count; ++i) {
    DebugWatch* w = &DEBUG.watches[i];
    if (w->element < 0) w->element = debug_element_find(w->element_given);
    const LineMapVar* v = w->element >= 0 ? linemap_var(linemap_of(w->element), w->name) : 0;
    if (!v) {
      fprintf(debug_log(), "DEBUG: no variable '%s' in element '%s'\n", w->name, w->element_given);
      continue;
    }
    w->offset = v->offset;
    // Starting from the present value keeps the first check from reporting a change that never
    // happened.
    w->last = BLOCKS.slots[w->element * SLOT_WORDS + v->offset / 4];  // changes are logged
    DEBUG.watches[kept++] = *w;
  }
  DEBUG.watch_count = kept;
  for (int32_t i = 0; i < DEBUG.trace_given_count; ++i) {
    int32_t e = debug_element_find(DEBUG.trace_given[i]);
    if (e >= 0) DEBUG.trace[e] = 1;
    else fprintf(debug_log(), "DEBUG: no element '%s' to trace\n", DEBUG.trace_given[i]);
  }
  // The names now live on as flags in DEBUG.trace, so a later compilation has nothing left to
  // resolve.
  DEBUG.trace_given_count = 0;
  memset(DEBUG.line, 0, sizeof DEBUG.line);
  debug_flag_update();
}

// ---- during the run -------------------------------------------------------------------------

// Watched variables of the element that changed since they were last
// logged; line is the line that ran last.
static void debug_watch_check(int32_t element, int32_t line) {
  const int32_t* slot = BLOCKS.slots + element * SLOT_WORDS;
  for (int32_t i = 0; i < DEBUG.watch_count; ++i) {
    DebugWatch* w = &DEBUG.watches[i];
    if (w->element != element) continue;
    int32_t value = slot[w->offset / 4];
    // Compares only at the moment of the check, so a value that changed and changed back in
    // between is not logged.
    if (value == w->last) continue;
    w->last = value;
    char what[LINEMAP_NAME_BYTES + 40];
    snprintf(what, sizeof what, "watch %s=%d", w->name, (int)value);
    debug_log_event(element, line, what, 0);
  }
}

// The hook called as an element reaches a line. It reports watch changes, notes the line, logs a
// trace and then decides whether a breakpoint or a step stops the run.
extern "C" void debug_line_stop(int32_t line, int32_t* slot) {
  // Element numbers come from the slot's distance to the table, so a slot outside it is ignored.
  if (!BLOCKS.slots || slot < BLOCKS.slots || slot >= BLOCKS.slots + MAX_ELEMENTS * SLOT_WORDS) return;
  int32_t element = (int32_t)((slot - BLOCKS.slots) / SLOT_WORDS);
  if (DEBUG.watch_count) debug_watch_check(element, DEBUG.line[element]);
  DEBUG.line[element] = line;
  if (DEBUG.trace[element]) debug_log_event(element, line, "trace", 0);
  const char* why = 0;
  // The search ends at the first breakpoint that holds, so conditions of later ones are not run.
  for (int32_t i = 0; i < DEBUG.break_count && !why; ++i) {
    const DebugBreak* b = &DEBUG.breaks[i];
    if (b->element == element && b->line == line && debug_condition_holds(b, slot)) why = "break";
  }
  if (!why && DEBUG.step_line) why = "step";
  if (!why) return;
  // Any stop ends the line step, even a breakpoint met first. Clearing it before debug_hold keeps
  // a new step requested during the hold.
  DEBUG.step_line = 0;
  debug_flag_update();
  debug_log_event(element, line, why, 1);
  // Without a window the stop is only logged and the run goes on.
  if (DEBUG.window) debug_hold(element, line);
}

// No line stop follows the last line of a brain, so its changes to watched variables are picked up
// here.
void debug_after_brain(int32_t element) {
  if (DEBUG.watch_count) debug_watch_check(element, DEBUG.line[element]);
}

void debug_tick_end(void) {
  if (!DEBUG.window) return;
  int32_t scan = TEXTRT.last_scan_code;
  // Pauses on a requested tick step, on Pause, or on Ctrl with F8. Both the last scan code and the
  // held key state are consulted.
  int32_t pause = DEBUG.step_tick || scan == PAUSE_SCAN || window_key_down(VK_PAUSE_KEY) ||
                  (window_key_down(VK_CTRL) && (scan == F8_SCAN || window_key_down(VK_F8_KEY)));
  if (!pause) return;
  DEBUG.step_tick = 0;
  fprintf(debug_log(), "step %d pause\n", (int)TESTRUN.steps);
  fflush(debug_log());
  debug_hold(DEBUG.selected, 0);
}
