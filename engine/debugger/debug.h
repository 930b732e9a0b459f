// debug.h -- the brain debugger of debug runs: breakpoints (with conditions),
// watched variables, traced elements, line and tick steps, the pause of a
// window run with its overlay, the log of a headless run, and the
// breakpoint side file PROJECT.brk beside the project file.
//
// A debug run compiles the debug build (brain/linemap.h). Every statement
// line then passes the line stub, which goes on to debug_line_stop only
// while DEBUG_HOOK_FLAG is set: when some breakpoint, watch, trace or step
// is armed. In a window run a stop holds the brain call and shows the
// overlay until a key lets it go on; without a window a stop writes one log
// line and the run goes on at once.
//
// Log lines (the log is standard error or --debug-log FILE), one per event:
//   step S element E line L break NAME=VALUE ...   a breakpoint (all variables)
//   step S element E line L step NAME=VALUE ...    a line step stopped here
//   step S element E line L watch NAME=VALUE       a watched variable changed
//   step S element E line L trace                  a traced element ran line L
//   step S pause                                   the run paused after its tick
// S is the loop step (0 for the four ticks before the first one).
#pragma once
#include <stdint.h>
#include <stdio.h>

#include "brain/linemap.h"
#include "core/engine.h"
#include "text/text.h"

enum {
  DEBUG_BREAK_MAX = 256,
  DEBUG_WATCH_MAX = 32,
  DEBUG_SPEC_BYTES = 200,   // element names and condition texts kept
};

struct DebugBreak {
  int32_t element;                  // -1 until the element text is resolved
  int32_t line;                     // brain line, from 1
  char element_given[64];            // index or unique name as given
  char condition[DEBUG_SPEC_BYTES]; // "" none, else an expression in brain syntax
  uint32_t condition_entry;         // compiled condition, 0 none
  int32_t condition_offset;         // slot byte offset of its result cell
  int32_t condition_failed;         // 1: the condition did not compile
};

struct DebugWatch {
  int32_t element;                  // -1 until resolved
  char element_given[64];
  char name[LINEMAP_NAME_BYTES];    // variable name
  int32_t offset;                   // its slot byte offset, 0 unknown
  int32_t last;                     // value last logged
};

struct Debug {
  int32_t requested;          // 1: this run is a debug run
  int32_t window;             // 1: stops hold the run (a window); 0: log and go on
  int32_t use_brk;            // 1: breakpoints come from and go back to PROJECT.brk
  FILE* log;                  // event log, stderr unless --debug-log
  text log_path;              // --debug-log FILE, empty for stderr
  DebugBreak breaks[DEBUG_BREAK_MAX];
  int32_t break_count;
  DebugWatch watches[DEBUG_WATCH_MAX];
  int32_t watch_count;
  char trace_given[MAX_ELEMENTS][64];  // --trace-lines texts until resolved
  int32_t trace_given_count;
  uint8_t trace[MAX_ELEMENTS];        // 1: log every line of the element
  int32_t line[MAX_ELEMENTS];         // last line hook passed, 0 none
  int32_t step_line;          // 1: stop at the next line that runs
  int32_t step_tick;          // 1: pause at the end of this tick
  int32_t holding;            // 1 while the overlay holds the run
  int32_t selected;           // element the overlay shows
  int32_t shown_line;         // line the overlay marks (B toggles it)
  int32_t variable_cursor;    // variable row W adds to the watch line
  // Called on every pass of a hold (the key script); 0 when it has no key
  // for this hold, which lets a run without a real display go on.
  int32_t (*idle)(void);
  text brk_path;              // PROJECT.brk of the run's project
  text message;               // a line the overlay shows (condition errors)
};
extern Debug DEBUG;

// ---- debug_options.cpp: the command line ----------------------------------------
// Takes --debug, --break E:L, --watch E:V, --trace-lines E and
// --debug-log FILE at argv[*i] (with its value); 1 taken, 0 not a debugger
// option, -1 a bad value. Any of them makes the run a debug run.
int32_t debug_option(int argc, char** argv, int* i);
// After the options: opens the log; 0 when the log file cannot be written.
int32_t debug_options_done(int32_t window);
// The engine's own start with debugger options only (the editor's Debug
// command: "engine.dll --debug"): 1 when every argument was one of them.
int32_t debug_command_line(int argc, char** argv);

// ---- debug_run.cpp: stops, watches, traces, the log --------------------------------
// The line hook's C side (called by debug_hook.S).
extern "C" void debug_line_stop(int32_t line, int32_t* slot);
// After an element's brain ran (watched changes of its last line).
void debug_after_brain(int32_t element);
// At the end of a loop step: the pause key, a tick step.
void debug_tick_end(void);
// Sets DEBUG_HOOK_FLAG from what is armed.
void debug_flag_update(void);
// brains_compile_all in a debug build: a brain that failed (temp/brainerr.dat).
void debug_compile_error(int32_t element, const text* message);
// brains_compile_all in a debug build, after the brains: resolves the
// element texts and compiles the breakpoint conditions.
void debug_compile_conditions(void);
// The system's name of folder + name (a data or working folder file).
void debug_file_name(const text* folder, const char* name, char* out, int32_t size);
// Element index from an index text or a unique element name; -1 none.
int32_t debug_element_find(const char* given);
// The value of a variable in its written units: "768000 (1.5 m)".
text* debug_value_text(const LineMapVar* v, int32_t value);
// Index of the breakpoint at (element, line), -1 none.
int32_t debug_break_find(int32_t element, int32_t line);
// Adds or removes the breakpoint at (element, line); 1 when it is now set.
int32_t debug_break_toggle(int32_t element, int32_t line);

// ---- debug_brk.cpp: PROJECT.brk -----------------------------------------------------
// The side file's path for a project file path: "x/y.prj" -> "x/y.brk".
void brk_path_of(const text* project, text* out);
// Reads the side file into DEBUG.breaks (lines "ELEMENT LINE [if EXPRESSION]");
// a missing file is no breakpoint. Returns the breakpoints read.
int32_t brk_read(const text* path);
// Writes DEBUG.breaks back (CR LF lines); an empty list removes the file.
int32_t brk_write(const text* path);

// ---- debug_hold.cpp: the held run in the window ---------------------------------------
// Holds the run with the overlay until F8, F10 or F11. element/line: where
// it stopped (line 0 at the end of a tick).
void debug_hold(int32_t element, int32_t line);

// ---- debug_overlay.cpp: drawing ----------------------------------------------------
// Draws the overlay on the panel screen (element list, brain, variables,
// slot words, key line).
void debug_overlay_draw(void);
// Palette index nearest to an RGB colour.
int32_t debug_colour(int32_t r, int32_t g, int32_t b);
// The watch line over the top band of a frame while the run goes on.
void debug_watch_draw(void);
