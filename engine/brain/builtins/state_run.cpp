// state_run.cpp -- run control built-ins: engine value, run mode bits,
// pause, saving and resuming game states, video settings and playback,
// hardware ports, and the program start of run( and run_task(.
#include <stdio.h>

#include "brain/brainfile.h"
#include "brain/builtins/builtins.h"
#include "brain/builtins/globals.h"
#include "brain/builtins/state.h"
#include "core/engine.h"
#include "core/testrun.h"
#include "media/joystick.h"
#include "media/movie.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/watchdog.h"
#include "platform/window.h"
#include "render/frame.h"
#include "replay/replay.h"
#include "text/files.h"
#include "text/text.h"

#include <time.h>

RunControl RUNCTL;
VideoSettings VIDEO;

__attribute__((weak)) int32_t sound_volume_get(void) { return 0; }
__attribute__((weak)) void sound_volume_set(int32_t) {}
__attribute__((weak)) int32_t sound_hearer_index(void) { return 0; }

void video_settings_reset(void) {
  VIDEO.x = 0;
  VIDEO.y = 0;
  VIDEO.width = 640;
  VIDEO.height = 480;
  VIDEO.times = 1;
}

void video_close(void) { movie_task_stop(); }

int32_t state_engine_get(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return TESTRUN.engine_value;
}

int32_t state_engine_set(int32_t*, int32_t v, int32_t, int32_t, int32_t, int32_t) {
  TESTRUN.engine_value = v;
  return v;
}

int32_t state_exemode(int32_t*, int32_t mask, int32_t, int32_t, int32_t, int32_t) {
  int32_t bits = (ENGINE.standalone ? 1 : 0) | (SETTINGS.exemode == 1 ? 2 : 0);
  return bits & mask;
}

// ---- pause and saving: the picture stands still, the sound is muted --------------

int32_t state_any_input_held(void) {
  window_pump_events();
  for (int32_t vk = 1; vk < 256; ++vk)
    if (window_key_down(vk)) return 1;
  int32_t x, y, buttons = 0;
  window_mouse(&x, &y, &buttons);
  if (buttons) return 1;
  joystick_poll();
  return joystick_any_button();
}

static void nap(void) {
  struct timespec t = {0, 10000000};
  nanosleep(&t, 0);
}

// The picture held still while the run waits for the user or the disk: the
// watchdog does not count the time.
static int32_t hold_begin(void) {
  watchdog_suspend();
  replay_frame_begin();  // what this frame changes in the slots is recorded too
  frame_draw();
  replay_frame_end();
  int32_t volume = sound_volume_get();
  sound_volume_set(PAUSE_MUTED_VOLUME);
  return volume;
}

static void hold_end(int32_t volume) {
  sound_volume_set(volume);
  RUNCTL.frame_timer = timer_ticks() + FRAME_TIMER_AHEAD;
  RUNCTL.frame_timer_reset = 1;
  watchdog_resume();
}

int32_t state_pause(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  int32_t volume = hold_begin();
  // A headless run has nobody to press a key: it goes straight on; so does
  // a replay, whose keys come with the next pump.
  if (!TESTRUN.options.fast && !ENGINE.headless && REPLAY.mode != REPLAY_PLAYING) {
    while (state_any_input_held()) nap();
    while (!state_any_input_held()) nap();
  }
  hold_end(volume);
  return 0;
}

static int32_t save_to(int32_t n) {
  if (!ENGINE.standalone) return 0;
  RUNCTL.save_slot = n;
  int32_t volume = hold_begin();
  text* name = text_new();
  text_copy(name, state_file_name(n));
  int32_t ok = state_write(name, RUNCTL.current_level, sound_hearer_index());
  if (!ok) fprintf(stderr, "STATE: [%s] could not be written\n", text_cstr(name));
  text_release(name);
  hold_end(volume);
  return ok ? -1 : 0;
}

static int32_t resume_from(int32_t n) {
  if (!ENGINE.standalone) return 0;
  RUNCTL.save_slot = n;
  int32_t found = file_exists(state_file_name(n));
  if (found) ENGINE.exit_request = -4;
  return found ? -1 : 0;
}

int32_t state_save(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) { return save_to(0); }
int32_t state_save_x(int32_t*, int32_t n, int32_t, int32_t, int32_t, int32_t) { return save_to(n); }
int32_t state_resume(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) { return resume_from(0); }
int32_t state_resume_x(int32_t*, int32_t n, int32_t, int32_t, int32_t, int32_t) {
  return resume_from(n);
}

// ---- video ----------------------------------------------------------------------

int32_t state_play_set(int32_t*, int32_t x, int32_t y, int32_t w, int32_t h, int32_t times) {
  VIDEO.x = x;
  VIDEO.y = y;
  VIDEO.width = w;
  VIDEO.height = h;
  VIDEO.times = times;
  return 0;
}

int32_t state_stop_task(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  video_close();
  return 0;
}

int32_t state_play_task_status(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  VIDEO.task_playing = movie_task_playing();
  return replay_value(RV_VIDEO, VIDEO.task_playing ? -1 : 0);
}

// play( waits for the video (wait flag 0); play_task( starts it in the
// background (1). A file that cannot be played gives a message.
int32_t state_routine_play(int32_t*, int32_t name, int32_t background, int32_t, int32_t, int32_t) {
  text* path = globals_literal_text(name);
  int32_t ok = background ? movie_task_start(path) : movie_play(path);
  VIDEO.task_playing = background && ok;
  text_release(path);
  return ok ? -1 : 0;
}

// ---- programs -------------------------------------------------------------------

int32_t state_routine_run(int32_t*, int32_t line, int32_t no_wait, int32_t, int32_t, int32_t) {
  text* command = globals_literal_text(line);
  if (no_wait == 0) watchdog_suspend();  // waits for the program to end
  int32_t ok = process_start(command, no_wait == 0);
  if (no_wait == 0) watchdog_resume();
  if (!ok) fprintf(stderr, "PROCESS: [%s] could not be started\n", text_cstr(command));
  text_release(command);
  return ok ? -1 : 0;
}

// ---- hardware ports -------------------------------------------------------------

int32_t state_input_b(int32_t*, int32_t p, int32_t, int32_t, int32_t, int32_t) {
  return replay_value(RV_PORT, (int8_t)ports_read(p, 1));
}

int32_t state_input_w(int32_t*, int32_t p, int32_t, int32_t, int32_t, int32_t) {
  return replay_value(RV_PORT, (int32_t)(ports_read(p, 2) & 0xFFFF));
}

int32_t state_input_d(int32_t*, int32_t p, int32_t, int32_t, int32_t, int32_t) {
  return replay_value(RV_PORT, (int32_t)ports_read(p, 4));
}

int32_t state_output_b(int32_t*, int32_t p, int32_t v, int32_t, int32_t, int32_t) {
  ports_write(p, 1, (uint32_t)v);
  return 0;
}

int32_t state_output_w(int32_t*, int32_t p, int32_t v, int32_t, int32_t, int32_t) {
  ports_write(p, 2, (uint32_t)v);
  return 0;
}

int32_t state_output_d(int32_t*, int32_t p, int32_t v, int32_t, int32_t, int32_t) {
  ports_write(p, 4, (uint32_t)v);
  return 0;
}
