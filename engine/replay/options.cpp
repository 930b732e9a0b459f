// options.cpp -- the replay family's command-line options and the opening
// of the recording, the replay and the trace before a run.
#include <stdio.h>
#include <string.h>

#include "core/dispatch.h"
#include "core/engine.h"
#include "core/testrun.h"
#include "replay/replay.h"

ReplayOptions REPLAY_OPTIONS;

static const char LASTRUN[] = "temp/lastrun.rep";

int32_t replay_option(int argc, char** argv, int* i) {
  const char* a = argv[*i];
  if (!strcmp(a, "--replay-force")) return REPLAY_OPTIONS.force = 1;
  if (!strcmp(a, "--no-record")) return REPLAY_OPTIONS.no_record = 1;
  const char** slot = !strcmp(a, "--record") ? &REPLAY_OPTIONS.record
                    : !strcmp(a, "--replay") ? &REPLAY_OPTIONS.replay
                    : !strcmp(a, "--trace") ? &REPLAY_OPTIONS.trace
                    : !strcmp(a, "--trace-full") ? &REPLAY_OPTIONS.trace_full : 0;
  if (!slot) return 0;
  if (*i + 1 >= argc) return -1;
  *slot = argv[++*i];
  return 1;
}

// Takes the replay options out of a command line (they may come with a
// plain engine start: the editor's, stand-alone play's); returns the
// arguments left.
int replay_plain_options(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    int at = i;
    if (replay_option(argc, argv, &i) == 1) continue;
    i = at;
    argv[kept++] = argv[i];
  }
  argv[kept] = 0;
  return kept;
}

static int32_t replay_trace_open(void) {
  const char* path = REPLAY_OPTIONS.trace_full ? REPLAY_OPTIONS.trace_full : REPLAY_OPTIONS.trace;
  if (!path) return 1;
  if (!trace_open(path, REPLAY_OPTIONS.trace_full != 0)) {
    fprintf(stderr, "REPLAY: cannot write the trace %s\n", path);
    return 0;
  }
  REPLAY.tracing = 1;
  return 1;
}

int32_t replay_prepare(void) {
  REPLAY.mode = REPLAY_OFF;
  if (REPLAY_OPTIONS.replay) {
    if (!player_load(REPLAY_OPTIONS.replay, REPLAY_OPTIONS.force)) return 6;
    REPLAY.mode = REPLAY_PLAYING;
    TESTRUN.options.step_limit = replay_steps() > 0 ? replay_steps() : 1;
  } else if (REPLAY_OPTIONS.record && !REPLAY_OPTIONS.no_record) {
    if (!recorder_open(REPLAY_OPTIONS.record)) return 4;
    REPLAY.mode = REPLAY_RECORDING;
  }
  if (!replay_trace_open()) {
    if (REPLAY.mode == REPLAY_RECORDING) recorder_close();
    if (REPLAY.mode == REPLAY_PLAYING) player_close();
    REPLAY.mode = REPLAY_OFF;
    return 4;
  }
  return 0;
}

void replay_lastrun(void) {
  if (!REPLAY_OPTIONS.record_lastrun || REPLAY_OPTIONS.no_record || REPLAY_OPTIONS.replay) return;
  if (ENGINE.run_mode != MODE_TEST || ENGINE.standalone) return;
  if (recorder_open(REPLAY_OPTIONS.record ? REPLAY_OPTIONS.record : LASTRUN))
    REPLAY.mode = REPLAY_RECORDING;
}

void replay_level_begin(int32_t level) {
  REPLAY.mode = REPLAY_OFF;
  const char* base = REPLAY_OPTIONS.replay ? REPLAY_OPTIONS.replay : REPLAY_OPTIONS.record;
  if (!ENGINE.standalone || !base || (!REPLAY_OPTIONS.replay && REPLAY_OPTIONS.no_record)) return;
  char name[4200];
  if (level > 1) snprintf(name, sizeof name, "%s.%d", base, (int)level);
  else snprintf(name, sizeof name, "%s", base);
  // A level's project is loaded later in its preparation: its sums are
  // written when the recording closes, and not checked when it replays.
  if (REPLAY_OPTIONS.replay) {
    if (player_load(name, 1)) REPLAY.mode = REPLAY_PLAYING;
  } else if (recorder_open(name)) {
    REPLAY.mode = REPLAY_RECORDING;
  }
  replay_run_begin();
}
