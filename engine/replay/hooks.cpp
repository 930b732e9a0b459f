// hooks.cpp -- the replay family's call points in the input pump, the
// built-ins and the test run, handing each to the recorder or the player,
// and the trace line after every step.
#include "core/engine.h"
#include "core/testrun.h"
#include "replay/replay.h"

Replay REPLAY;

void replay_pump_io(void) {
  if (REPLAY.mode == REPLAY_RECORDING) recorder_pump();
  else player_pump();
  REPLAY.pumps++;
}

void replay_typed_io(int32_t character, int32_t scan_code) { recorder_typed(character, scan_code); }

void replay_joystick_io(void) {
  if (REPLAY.mode == REPLAY_RECORDING) recorder_joystick();
  else player_joystick();
  REPLAY.polls++;
}

int32_t replay_value_io(int32_t kind, int32_t value) {
  if (REPLAY.mode == REPLAY_PLAYING) return player_value(kind, value);
  recorder_value(kind, value);
  return value;
}

int32_t replay_ray_io(int32_t hit, float point[3], int32_t* element) {
  if (REPLAY.mode == REPLAY_PLAYING) return player_ray(hit, point, element);
  recorder_ray(hit, point, *element);
  return hit;
}

void replay_net_record_io(int32_t element, int32_t* record) {
  if (REPLAY.mode == REPLAY_RECORDING) recorder_net_record(element, record);
  else player_net_record(element, record);
  REPLAY.net_reads++;
}

static void replay_counters(int32_t step) {
  REPLAY.step = step;
  REPLAY.pumps = 0;
  REPLAY.polls = 0;
  REPLAY.net_reads = 0;
  REPLAY.step_frames = 0;
}

void replay_run_begin(void) {
  replay_counters(0);
  REPLAY.frame_depth = 0;
  if (REPLAY.mode == REPLAY_OFF) replay_lastrun();  // an editor test run records itself
  if (REPLAY.mode == REPLAY_RECORDING) recorder_run_begin();
  else if (REPLAY.mode == REPLAY_PLAYING) player_run_begin();
}

void replay_step_begin(void) {
  if (!REPLAY.mode && !REPLAY.tracing) return;
  replay_counters(REPLAY.step + 1);
  REPLAY.in_step = 1;
  if (REPLAY.mode == REPLAY_RECORDING) recorder_step_begin();
  else if (REPLAY.mode == REPLAY_PLAYING) player_step_begin();
  // The state the preparation left, with what its first frame changed.
  if (REPLAY.tracing && REPLAY.step == 1) trace_step(0);
}

void replay_step_end(void) {
  REPLAY.in_step = 0;
  if (REPLAY.tracing) trace_step(REPLAY.step);
  // Stand-alone play has no step limit: a replayed level ends with its
  // recording, as the player's closing the window ended it then.
  if (REPLAY.mode == REPLAY_PLAYING && ENGINE.standalone && REPLAY.step >= replay_steps() &&
      ENGINE.exit_request == -1)
    ENGINE.exit_request = -3;
}

void replay_loop_end(void) {
  if (!REPLAY.mode) return;
  replay_counters(REPLAY.step + 1);
  if (REPLAY.mode == REPLAY_RECORDING) recorder_loop_end();
  else player_loop_end();
}

void replay_run_end(void) {
  if (REPLAY.mode == REPLAY_RECORDING) recorder_close();
  else if (REPLAY.mode == REPLAY_PLAYING) player_close();
  if (REPLAY.tracing) trace_close();
  REPLAY.mode = REPLAY_OFF;
  REPLAY.tracing = 0;
}

void replay_frame_begin(void) {
  if (!REPLAY.mode || REPLAY.frame_depth++ > 0) return;
  if (REPLAY.mode == REPLAY_RECORDING) recorder_frame_begin();
  else player_frame_begin();
}

void replay_frame_end(void) {
  if (!REPLAY.mode || --REPLAY.frame_depth > 0) return;
  if (REPLAY.mode == REPLAY_RECORDING) recorder_frame_end();
  else player_frame_end();
  if (REPLAY.in_step) REPLAY.step_frames++;
}
