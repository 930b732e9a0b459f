// state.h -- finding and addressing elements (first, last, n-th, by
// identifier bits, by owner machine, at random), the kind of an element's
// aspect, running another element's brain now; and run control: the engine
// value, the run mode bits, pause, saving and resuming game states, video
// settings and playback, hardware ports, and the engine routine that starts
// a program for the run( and run_task( instructions.
//
// Element arguments are slot addresses (1,024 bytes apart); searches go by
// element order from 0 to the last element of the project.
#pragma once
#include <stdint.h>

#ifndef BUILTIN_ARGS
#define BUILTIN_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5
#endif

enum {
  EXECUTE_DEPTH_MAX = 16,     // execute() inside execute() this deep, then it gives 0
  PAUSE_MUTED_VOLUME = -10000,  // hundredths of a decibel while paused or saving
  FRAME_TIMER_AHEAD = 675,    // 150 ms in timer ticks
};

// Run control values kept by this family.
struct RunControl {
  int32_t save_slot;          // N of the state file "curr" N ".dat" last named by a brain
  int32_t current_level;      // level being played in stand-alone play (the runner sets it)
  int32_t frame_timer_reset;  // 1 after pause or save: the frame loop takes frame_timer
  uint32_t frame_timer;       // as its next deadline and clears frame_timer_reset
  int32_t execute_depth;      // execute() calls under way
};
extern RunControl RUNCTL;

// Video window settings (play_set) and the background video.
struct VideoSettings {
  int32_t x, y, width, height;  // video window on the engine's picture
  int32_t times;                // repetitions of a waited-for video
  int32_t task_playing;         // 1 while a background video plays
};
extern VideoSettings VIDEO;

// 640 x 480 at (0, 0), one repetition (the element set-up, every run).
void video_settings_reset(void);
// Closes the background video window, if any (end of a run, stop_task).
void video_close(void);
// 1 while any key, mouse button or joystick button is held (events pumped).
int32_t state_any_input_held(void);

// Call points of the sound family (empty defaults): the listener volume in
// hundredths of a decibel, and the hearer element index.
int32_t sound_volume_get(void);
void sound_volume_set(int32_t volume);
int32_t sound_hearer_index(void);

// ---- state_elements.cpp ----------------------------------------------------------
int32_t state_element_index(BUILTIN_ARGS);   // element_index(e, n): n slots after e
int32_t state_first_element(BUILTIN_ARGS);
int32_t state_last_element(BUILTIN_ARGS);
int32_t state_element_id(BUILTIN_ARGS);      // word 24
int32_t state_element_id_set(BUILTIN_ARGS);
int32_t state_element_find(BUILTIN_ARGS);    // element_find(start, mask, n, mode)
int32_t state_machine_element_find(BUILTIN_ARGS);  // (start, mask, machine, mode)
int32_t state_random_element(BUILTIN_ARGS);  // random_element(e, mask)
int32_t state_type(BUILTIN_ARGS);            // kind of the current visual instance
int32_t state_execute(BUILTIN_ARGS);         // runs e's brain now, returns its EAX

// ---- state_run.cpp ----------------------------------------------------------------
int32_t state_engine_get(BUILTIN_ARGS);
int32_t state_engine_set(BUILTIN_ARGS);
int32_t state_exemode(BUILTIN_ARGS);         // (1 stand-alone | 2 settings flag) AND mask
int32_t state_pause(BUILTIN_ARGS);
int32_t state_save(BUILTIN_ARGS);            // save(): slot 0
int32_t state_save_x(BUILTIN_ARGS);          // save_x(n)
int32_t state_resume(BUILTIN_ARGS);          // resume(): slot 0
int32_t state_resume_x(BUILTIN_ARGS);        // resume_x(n)
int32_t state_play_set(BUILTIN_ARGS);        // play_set(x, y, width, height, times)
int32_t state_stop_task(BUILTIN_ARGS);
int32_t state_play_task_status(BUILTIN_ARGS);  // -1 while the background video plays
int32_t state_input_b(BUILTIN_ARGS);         // port byte, sign-extended
int32_t state_input_w(BUILTIN_ARGS);         // port word, zero-extended
int32_t state_input_d(BUILTIN_ARGS);
int32_t state_output_b(BUILTIN_ARGS);
int32_t state_output_w(BUILTIN_ARGS);
int32_t state_output_d(BUILTIN_ARGS);
// Engine routines: a1 = address of the NUL-terminated text, a2 = 0 wait for
// the end, 1 do not wait. -1 done, 0 when it could not be done (reported on
// stderr).
int32_t state_routine_run(BUILTIN_ARGS);     // run( / run_task(: start a program
int32_t state_routine_play(BUILTIN_ARGS);    // play( / play_task(: a video file
