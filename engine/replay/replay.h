// replay.h -- record and replay of test runs: one-line hooks at the places
// where a run reads the outside world (input pump, typed characters,
// joysticks, clock, pump counter, sound and video status, hardware ports,
// globals files, pointer pick, visual_ray, drawn frames), the replay file,
// the per-step trace, the address rule of dumps and traces, and the golden
// tests of a project's tests/ folder. Users' documentation: docs/replay.md.
//
// A run is a pure function of its project and of what it read from
// outside. The recorder writes those values per step; the player puts the
// recorded values in place of the live ones at the same hooks. Every hook
// is one test of REPLAY.mode when nothing is recorded or replayed.
#pragma once
#include <stdint.h>
#include <stdio.h>

enum { REPLAY_OFF = 0, REPLAY_RECORDING = 1, REPLAY_PLAYING = 2 };

// Kinds of recorded values; each is its letter in the replay file.
enum {
  RV_PUMPS = 'p',     // pump counter seen by a random draw
  RV_CLOCK = 'T',     // year, month, day, hour, minute, second
  RV_SOUND = 'S',     // sound_status
  RV_VIDEO = 'V',     // play_task_status
  RV_PORT = 'P',      // input_b, input_w, input_d
  RV_GLOBALS = 'G',   // globals_load: file found (1/0), then each value read
  RV_GLOBVARS = 'F',  // global 0 from temp/globvars.dat at the start of a run
  RV_PICK = 'K',      // pointer pick: element index, -1 none
  RV_NET = 'N',       // network play: host, machine_status, network_mismatch, a global's entry
};

struct Replay {
  int32_t mode;         // REPLAY_OFF, REPLAY_RECORDING or REPLAY_PLAYING
  int32_t tracing;      // 1 while a trace is written
  int32_t step;         // 0 preparation, 1.. loop steps, last + 1 the ending
  int32_t pumps;        // message pumps so far in this step
  int32_t polls;        // joystick polls so far in this step
  int32_t net_reads;    // receive records read so far in this step
  int32_t in_step;      // 1 from a loop step's start to its end (frames drawn by brains)
  int32_t step_frames;  // frames brains drew so far in this step (pause)
  int32_t frame_depth;  // nesting of the frame hooks
};
extern Replay REPLAY;

// Command-line choices (options.cpp).
struct ReplayOptions {
  const char* record;   // --record FILE
  const char* replay;   // --replay FILE
  const char* trace;    // --trace OUT
  const char* trace_full;  // --trace-full OUT
  int32_t force;        // --replay-force
  int32_t no_record;    // --no-record
  int32_t record_lastrun;  // 1: an editor test run records temp/lastrun.rep
};
extern ReplayOptions REPLAY_OPTIONS;

// ---- hooks (hooks.cpp) ------------------------------------------------------
void replay_pump_io(void);
void replay_typed_io(int32_t character, int32_t scan_code);
void replay_joystick_io(void);
int32_t replay_value_io(int32_t kind, int32_t value);
int32_t replay_ray_io(int32_t hit, float point[3], int32_t* element);
void replay_net_record_io(int32_t element, int32_t* record);

// After each message pump: records what it delivered, or puts the recorded
// keys, characters and mouse in place of the real ones.
inline void replay_pump(void) { if (REPLAY.mode) replay_pump_io(); }
// Every entry for the typed-character queue.
inline void replay_typed(int32_t character, int32_t scan_code) {
  if (REPLAY.mode == REPLAY_RECORDING) replay_typed_io(character, scan_code);
}
// After the joysticks were polled.
inline void replay_joystick(void) { if (REPLAY.mode) replay_joystick_io(); }
// A value read from outside: recorded, or replaced by the recorded one.
inline int32_t replay_value(int32_t kind, int32_t value) {
  return REPLAY.mode ? replay_value_io(kind, value) : value;
}
// visual_ray's scene answer (hit, point, element index).
inline int32_t replay_ray(int32_t hit, float point[3], int32_t* element) {
  return REPLAY.mode ? replay_ray_io(hit, point, element) : hit;
}

// A receive record of network play as the brain tick reads it
// (NET_RECORD_WORDS words).
inline void replay_net_record(int32_t element, int32_t* record) {
  if (REPLAY.mode) replay_net_record_io(element, record);
}

// The test run's call points.
void replay_run_begin(void);   // start of the preparation
void replay_step_begin(void);  // start of a loop step
void replay_step_end(void);    // after the step's brain tick
void replay_loop_end(void);    // the loop is left; the ending follows
void replay_run_end(void);     // after the ending
void replay_frame_begin(void); // around drawing: what a frame changes in the
void replay_frame_end(void);   // slots is recorded, and replayed per step

// ---- options.cpp --------------------------------------------------------------
// Takes argv[*i] (and its value) when it is a replay option; 1 when taken,
// -1 when its value is missing, 0 when it is not one of ours.
int32_t replay_option(int argc, char** argv, int* i);
// Takes the replay options out of the command line (argv is compacted; the
// options are kept in REPLAY_OPTIONS); returns the number of arguments left.
int replay_plain_options(int argc, char** argv);
// After the project is loaded, before the test run: opens the replay and
// the trace, checks that the project is the recorded one. Returns 0, or the
// exit status of a failure (its message written).
int32_t replay_prepare(void);
// At the start of a test run started by the editor: records it to
// temp/lastrun.rep (or the --record file) unless --no-record was given.
void replay_lastrun(void);
// Stand-alone play: every level is a run of its own. Level n (1, 2, ... in
// the order played) records to, or replays from, the --record / --replay
// file, with "." and n after its name from the second level on.
void replay_level_begin(int32_t level);
// Steps in the replay being played (0 when none).
int32_t replay_steps(void);
// 1 when the player met a record that did not fit the run.
int32_t replay_diverged(void);

// ---- words.cpp: the address rule ------------------------------------------------
// A word pointing at the first byte of a slot is "E<index>", one into the
// visual instance table "I<offset>", one into the code area "C<offset>";
// any other word its signed decimal value.
void rword_text(int32_t word, char out[16]);
// The same rule as a number for hashing: kind in the high half.
uint64_t rword_key(int32_t word);

// ---- trace.cpp --------------------------------------------------------------------
int32_t trace_open(const char* path, int32_t full);  // 0 when it cannot be written
void trace_step(int32_t step);                        // one step's line(s)
void trace_close(void);

// ---- sums.cpp: what a replay must match -------------------------------------------
uint32_t sums_project(void);  // element records (brain paths left out) and collision map
uint32_t sums_brains(void);   // every element's brain file content

// ---- recorder.cpp ------------------------------------------------------------------
int32_t recorder_open(const char* path);  // 0 when it cannot be written
void recorder_run_begin(void);
void recorder_step_begin(void);
void recorder_pump(void);
void recorder_typed(int32_t character, int32_t scan_code);
void recorder_joystick(void);
void recorder_value(int32_t kind, int32_t value);
void recorder_ray(int32_t hit, const float point[3], int32_t element);
void recorder_net_record(int32_t element, const int32_t* record);
void recorder_frame_begin(void);
void recorder_frame_end(void);
void recorder_loop_end(void);
void recorder_close(void);

// ---- player.cpp ---------------------------------------------------------------------
// Loads a replay file; 0 with a message when it is not one or changed.
int32_t player_load(const char* path, int32_t force);
void player_run_begin(void);
void player_step_begin(void);
void player_loop_end(void);
void player_pump(void);
void player_joystick(void);
int32_t player_value(int32_t kind, int32_t live);
int32_t player_ray(int32_t live, float point[3], int32_t* element);
void player_net_record(int32_t element, int32_t* record);
void player_frame_begin(void);
void player_frame_end(void);
void player_overlay_draw(void);  // the step counter of a window replay
void replay_overlay(void);       // frame drawing's call point
void player_close(void);

// ---- golden.cpp ----------------------------------------------------------------------
// engine.dll --test-project P: replays every tests/NAME.rep of the project's
// folder in its own engine and compares the final dump with tests/NAME.dump.
int32_t golden_requested(int argc, char** argv);
int32_t golden_main(int argc, char** argv);
