// headless.cpp -- the headless run: command-line options, the key script,
// a test run of the named project for a number of steps (as fast as it can
// without a display, or in real time in the window), and the state dump.
#include "core/headless.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "brain/tick.h"
#include "core/dispatch.h"
#include "core/engine.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/testrun.h"
#include "debugger/debug.h"
#include "media/joystick.h"
#include "net/net.h"
#include "platform/watchdog.h"
#include "platform/window.h"
#include "project/project.h"
#include "project/slot.h"
#include "render/display.h"
#include "replay/replay.h"
#include "text/files.h"
#include "text/text.h"
#include "ui/panel.h"

enum { KEY_EVENTS_MAX = 4096, SCAN_CODES = 256 };

struct KeyEvent {
  int32_t step;       // loop step before which the key changes (1, 2, ...)
  int32_t down;       // 1 press, 0 release; for a stick axis its value
  int32_t scan_code;  // PC scan code; for the virtual stick the axis or button
  int32_t stick;      // 0 a key, 1 an axis of the virtual stick, 2 its button
};

struct Headless {
  const char* project;   // --project PATH
  const char* keys;      // --keys SCRIPT, 0 none
  const char* dump;      // --dump OUT, 0 none
  int32_t steps;         // --steps N, 0 none
  int32_t window;        // 1 with --window: display and real-time loop
  KeyEvent events[KEY_EVENTS_MAX];
  int32_t event_count;
  int32_t next_event;    // first event not yet sent
  uint8_t held[SCAN_CODES];  // keys the script holds down
};
static Headless HL;

static void headless_usage(void) {
  fprintf(stderr,
          "usage: engine.dll --headless --project PATH --steps N [--keys SCRIPT] [--dump OUT]\n"
          "       engine.dll --window --project PATH [--steps N] [--keys SCRIPT] [--dump OUT]\n"
          "key script lines: STEP down|up SCANCODE (blank lines and # comments ignored)\n"
          "debugger: [--debug] [--break ELEMENT:LINE]... [--watch ELEMENT:VARIABLE]...\n"
          "          [--trace-lines ELEMENT]... [--debug-log FILE]\n"
          "replays: [--record FILE] [--trace OUT | --trace-full OUT]; --replay FILE [--replay-force]\n"
          "         instead of --steps and --keys; engine.dll --test-project PATH\n"
          "network: [--net host[:PORT] | --net join:ADDRESS[:PORT]] [--machine N] [--net-sim SETTINGS]\n");
}

// Parses a whole decimal number; 0 when the text is not one.
static int32_t parse_int(const char* s, int32_t* out) {
  if (!s || !*s) return 0;
  char* end = 0;
  long v = strtol(s, &end, 10);
  if (*end || v < -2147483647L || v > 2147483647L) return 0;
  *out = (int32_t)v;
  return 1;
}

// The virtual stick's lines: "STEP joy-x|joy-y|joy-z VALUE" (-1000..1000)
// and "STEP joy-down|joy-up BUTTON" (1..32). 1 when the line is one.
static int32_t stick_event(const char* word, const char* number, KeyEvent* e) {
  static const char* const axes[3] = {"joy-x", "joy-y", "joy-z"};
  int32_t v = 0;
  if (!parse_int(number, &v)) return 0;
  for (int32_t a = 0; a < 3; ++a)
    if (!strcmp(word, axes[a]) && v >= -1000 && v <= 1000) {
      *e = KeyEvent{e->step, v, a, 1};
      return 1;
    }
  if ((!strcmp(word, "joy-down") || !strcmp(word, "joy-up")) && v >= 1 && v <= 32) {
    *e = KeyEvent{e->step, word[4] == 'd', v - 1, 2};
    return 1;
  }
  return 0;
}

static int32_t headless_options(int argc, char** argv) {
  memset(&HL, 0, sizeof HL);
  int32_t mode = 0;  // 1 headless, 2 window
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : 0;
    if (!strcmp(a, "--headless")) mode = mode == 2 ? -1 : 1;
    else if (!strcmp(a, "--window")) mode = mode == 1 ? -1 : 2;
    else if (!strcmp(a, "--project") && value) HL.project = argv[++i];
    else if (!strcmp(a, "--keys") && value) HL.keys = argv[++i];
    else if (!strcmp(a, "--dump") && value) HL.dump = argv[++i];
    else if (!strcmp(a, "--steps") && value) {
      if (!parse_int(argv[++i], &HL.steps) || HL.steps < 1) return 0;
    } else if (int32_t taken = debug_option(argc, argv, &i)) {
      if (taken < 0) return 0;
    } else if (int32_t taken = netrun_option(a, value)) {
      if (taken < 0) return 0;
      ++i;
    } else if (replay_option(argc, argv, &i) != 1) return 0;
  }
  if (mode <= 0 || !HL.project) return 0;
  HL.window = mode == 2;
  int32_t replaying = REPLAY_OPTIONS.replay != 0;
  if (replaying && (HL.keys || REPLAY_OPTIONS.record)) return 0;  // the replay is the input
  // Without a window only the step limit (or the replay's own) ends a run.
  if (!HL.window && HL.steps < 1 && !replaying) return 0;
  return 1;
}

// Reads the key script: "STEP down|up SCANCODE" per line, sorted by step
// (stable, so lines of one step keep their order). 0 on a bad line.
int32_t headless_read_keys(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "HEADLESS: cannot read the key script %s\n", path);
    return 0;
  }
  char* line = 0;  // whole lines of any length (long comments)
  size_t room = 0;
  int32_t number = 0;
  while (getline(&line, &room, f) >= 0) {
    ++number;
    char* hash = strchr(line, '#');
    if (hash) *hash = 0;
    char word[16] = {0};
    char step_text[32] = {0}, scan_text[32] = {0}, extra[8] = {0};
    int n = sscanf(line, "%31s %15s %31s %7s", step_text, word, scan_text, extra);
    if (n <= 0) continue;
    KeyEvent e = {0, 0, 0, 0};
    int32_t ok = n == 3 && parse_int(step_text, &e.step) && e.step >= 1;
    if (ok && stick_event(word, scan_text, &e)) {
      // a line of the virtual stick
    } else {
      ok = ok && parse_int(scan_text, &e.scan_code) && e.scan_code >= 1 && e.scan_code < SCAN_CODES;
      if (ok && !strcmp(word, "down")) e.down = 1;
      else if (ok && !strcmp(word, "up")) e.down = 0;
      else ok = 0;
    }
    if (!ok || HL.event_count >= KEY_EVENTS_MAX) {
      fprintf(stderr, "HEADLESS: key script %s line %d: expected \"STEP down|up SCANCODE\"\n",
              path, (int)number);
      free(line);
      fclose(f);
      return 0;
    }
    int32_t at = HL.event_count++;
    while (at > 0 && HL.events[at - 1].step > e.step) {
      HL.events[at] = HL.events[at - 1];
      --at;
    }
    HL.events[at] = e;
  }
  free(line);
  fclose(f);
  return 1;
}

// A key goes through the window layer like a typed key; a stick line moves
// the virtual stick.
static void send_event(const KeyEvent& e) {
  if (e.stick) {
    joystick_virtual_set(e.stick == 2, e.scan_code, e.down);
    return;
  }
  window_key_inject(e.scan_code, e.down);
  HL.held[e.scan_code] = (uint8_t)e.down;
}

// Before loop step `step`: the script's keys of that step (and any earlier
// ones not sent yet) go through the window layer like typed keys.
void headless_before_step(int32_t step) {
  netrun_pace(step);
  while (HL.next_event < HL.event_count && HL.events[HL.next_event].step <= step) {
    send_event(HL.events[HL.next_event++]);
  }
}

// While the debugger holds a window run the step does not advance: the
// script's keys of the next step are sent, one per pass of the hold; 0
// when there is none left for it.
static int32_t headless_held_keys(void) {
  if (HL.next_event >= HL.event_count || HL.events[HL.next_event].step > TESTRUN.steps + 1) return 0;
  send_event(HL.events[HL.next_event++]);
  return 1;
}

// After the loop: keys the script left down are released, so the run's
// ending (which waits for the keyboard to be free) goes on.
void headless_after_loop(void) {
  int32_t any = 0;
  for (int32_t k = 0; k < SCAN_CODES; ++k)
    if (HL.held[k]) {
      window_key_inject(k, 0);
      HL.held[k] = 0;
      any = 1;
    }
  if (any) pump_messages();
}

// One word after a blank, by the address rule (element slots as E<index>,
// instance and code addresses as offsets of their block).
static void dump_word(FILE* f, int32_t word) {
  char t[16];
  rword_text(word, t);
  fprintf(f, " %s", t);
}

static void dump_words(FILE* f, const char* name, const int32_t* slot, int32_t first) {
  fprintf(f, "%s", name);
  for (int32_t k = 0; k < 3; ++k) dump_word(f, slot[first + k]);
  fprintf(f, "\n");
}

// The state after the run: per element words 3-14, 22, 43 and the brain
// variables (words 255 downward, trailing zeros left out), then the globals.
int32_t headless_dump(const char* path) {
  FILE* f = fopen(path, "wb");
  if (!f) {
    fprintf(stderr, "HEADLESS: cannot write the dump %s\n", path);
    return 0;
  }
  int32_t count = project_element_count();
  if (count > MAX_ELEMENTS) count = MAX_ELEMENTS;
  fprintf(f, "zelko-dump 1\nsteps %d\nticks %u\nexit %d\nelements %d\n", (int)TESTRUN.steps,
          (unsigned)TICK.count, (int)ENGINE.exit_request, (int)count);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t* slot = BLOCKS.slots + i * SLOT_WORDS;
    fprintf(f, "element %d\n", (int)i);
    dump_words(f, "position", slot, W_POS_X);
    dump_words(f, "rotation", slot, W_ROT_X);
    dump_words(f, "velocity", slot, W_VEL_X);
    dump_words(f, "spin", slot, W_SPIN_X);
    fprintf(f, "status %d\nruns %d\nvariables", (int)slot[W_STATUS], (int)slot[W_RUN_COUNT]);
    int32_t last = W_LAST_VARIABLE;
    while (last <= W_FIRST_VARIABLE && slot[last] == 0) ++last;
    for (int32_t w = W_FIRST_VARIABLE; w >= last; --w) dump_word(f, slot[w]);
    fprintf(f, "\n");
  }
  for (int32_t g = 0; g < GLOBALS_COUNT; g += 16) {
    fprintf(f, "globals %d", (int)g);
    for (int32_t k = 0; k < 16; ++k) dump_word(f, BLOCKS.globals[g + k]);
    fprintf(f, "\n");
  }
  fprintf(f, "end\n");
  fclose(f);
  return 1;
}

int32_t headless_main(int argc, char** argv) {
  if (golden_requested(argc, argv)) return golden_main(argc, argv);
  if (!headless_options(argc, argv)) {
    headless_usage();
    return 2;
  }
  if (HL.keys && !headless_read_keys(HL.keys)) return 2;
  if (!debug_options_done(HL.window)) return 2;
  DEBUG.idle = headless_held_keys;
  if (!window_lock_instance()) {
    fprintf(stderr, "Zelko 3.2: another engine is running in this folder\n");
    return 1;
  }
  startup_prepare();
  // The run works in an installation folder: tables, fonts and panels come
  // from its data folder whether or not a runmode.ini lies there.
  startup_installation_folders();

  text* path = text_set(text_new(), HL.project);
  if (!file_exists(path)) {
    fprintf(stderr, "HEADLESS: project not found: %s\n", HL.project);
    text_release(path);
    engine_memory_free();
    return 3;
  }
  quality_load();
  int32_t shown = 0;
  if (HL.window) {
    if (window_create()) shown = display_start();
  } else {
    ENGINE.headless = 1;
  }
  ENGINE.window_active = 1;

  ENGINE.run_mode = 1;
  ENGINE.standalone = 0;
  ENGINE.selected_element = 0;
  text_copy(ENGINE.project_path, path);
  text_release(path);
  dispatch_prepare_project();
  if (!netrun_open()) {
    if (shown) display_stop();
    if (HL.window) window_destroy();
    engine_memory_free();
    return 8;  // the network session could not be opened
  }

  TESTRUN.options.fast = HL.window ? 0 : 1;
  TESTRUN.options.step_limit = HL.steps;
  TESTRUN.options.before_step = headless_before_step;
  TESTRUN.options.after_loop = headless_after_loop;
  int32_t status = replay_prepare();  // opens --record, --replay, --trace
  if (status == 0) dispatch_test_run();
  if (status == 0 && HL.dump && !headless_dump(HL.dump)) status = 4;
  if (watchdog_stopped()) status = 5;  // a brain did not finish: the run was stopped
  TESTRUN.options = TestRunOptions{};
  quality_save();
  netrun_close();
  if (shown) display_stop();
  if (HL.window) window_destroy();
  engine_memory_free();
  return status;
}
