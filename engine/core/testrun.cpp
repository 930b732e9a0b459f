// testrun.cpp -- the test run: preparation with its panel messages, the four
// ticks before the first frame, the fixed-rate frame loop (late steps skip
// drawing), the ways a run ends and the restores afterwards.
#include "core/testrun.h"

#include <string.h>
#include <time.h>

#include "brain/builtins/aspect.h"
#include "brain/builtins/motion.h"
#include "brain/builtins/state.h"
#include "brain/compiler.h"
#include "brain/tick.h"
#include "brain/watch_lines.h"
#include "core/engine.h"
#include "debugger/debug.h"
#include "media/joystick.h"
#include "platform/surface.h"
#include "platform/watchdog.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "render/display.h"
#include "render/frame.h"
#include "render/scene.h"
#include "replay/replay.h"
#include "text/files.h"
#include "text/text.h"
#include "ui/panel.h"

TestRun TESTRUN;
FogState FOG;

enum { ESC_SCAN_CODE = 1, PRE_TICKS = 4, FRAME_REDRAW = 2 };

static uint8_t saved_map[BLOCK_COLLISION_MAP];  // collision map kept across the run

// ---- call points of families that come later (their strong versions win) ----
__attribute__((weak)) void run_sounds_start(void) {}
__attribute__((weak)) void run_sounds_release(void) {}
__attribute__((weak)) void race_update(void) {}
void collision_pass(void);  // the simulation family's collision step (sim/collide.h)
__attribute__((weak)) void video_close(void) {}
__attribute__((weak)) void fog_apply(void) {}

int32_t track_recorded_bytes(void) { return TESTRUN.track_bytes; }

// The recorded-track file: the track family writes its records; without
// any recorded data nothing is written.
__attribute__((weak)) void track_write_current(void) {}

static text* data_path(const char* name) {
  text* path = text_new();
  text_copy(path, ENGINE.data_folder);
  text_append_c(path, name);
  return path;
}

// temp/globvars.dat: one decimal value per global of the input/output
// range, which is 0..0 at the start of a run: the first line fills global 0.
static void globals_from_file(void) {
  text* name = text_set(text_new(), "temp/globvars.dat");
  int32_t value = 0;
  if (file_exists(name) && file_open_read(3, name)) {
    file_select_input(3);
    value = text_to_int(read_line());
    file_close(3);
    file_deselect_input();
  }
  BLOCKS.globals[0] = replay_value(RV_GLOBVARS, value);
  text_release(name);
}

// 1 when the element's current visual instance carries the tag.
static int32_t shows_kind(const int32_t* slot, const char* tag) {
  uintptr_t at = (uintptr_t)(uint32_t)slot[W_INSTANCE];
  uintptr_t base = (uintptr_t)BLOCKS.instances;
  if (!BLOCKS.instances || at < base || at - base > BLOCK_INSTANCES - 4) return 0;  // no wrap near 4 GB
  return memcmp((const void*)at, tag, 4) == 0;
}

void testrun_setup_passes(void) {
  panel_status("Loading data, please wait...");
  aspect_pass();
  panel_status("Initializing objects, please wait...");
  slot_pass();
  TICK.debug_on = 0;
  panel_status("Compiling brains, please wait...");
  brains_compile_all();
}


static void prepare(void) {
  int32_t fast = TESTRUN.options.fast;
  replay_run_begin();
  flush_input();
  wait_mouse_release();
  TESTRUN.panel_overlay = 1;
  PANEL.overlay = 1;
  TESTRUN.saved_clipping = SETTINGS.sprite_clipping;
  SETTINGS.sprite_clipping = 1;
  fog_load();  // the project's own fog, which the run puts back at its end
  TESTRUN.saved_fog_start = FOG.start;
  TESTRUN.saved_fog_end = FOG.end;
  TESTRUN.saved_fog_colour = FOG.colour;
  memset(BLOCKS.globals, 0, GLOBALS_COUNT * sizeof(int32_t));
  globals_from_file();

  ENGINE.exit_request = -1;
  SETUP.randomise = 1;
  TESTRUN.randomise = 1;
  // The project's own quality word (its .col settings) holds for this run
  // only: quality.dat keeps the engine's word.
  TESTRUN.saved_quality = DISPLAY.quality;
  if (PROJECT.visibility.quality != 0) DISPLAY.quality = (uint32_t)PROJECT.visibility.quality & QUALITY_USED_BITS;
  TESTRUN.engine_value = (int32_t)DISPLAY.quality;
  TESTRUN.track_bytes = 0;
  TESTRUN.steps = 0;
  TESTRUN.frames = 0;

  testrun_setup_passes();
  panel_status("");
  PANEL.overlay = 1;  // closing the status panel cleared it

  if (!fast) {
    screen_clear();
    screen_show();
    surface_fill(0);
    surface_flip();
    surface_fill(0);
  }
  run_sounds_start();
  memcpy(saved_map, BLOCKS.collision_map, BLOCK_COLLISION_MAP);
  text* font = data_path("font8.fnt");
  panel_font_load(font);
  text_release(font);
}

static void ending(void) {
  if (!TESTRUN.options.fast) display_clear();
  text* font = data_path("font.fnt");
  panel_font_load(font);
  text_release(font);
  memcpy(BLOCKS.collision_map, saved_map, BLOCK_COLLISION_MAP);
  SETUP.randomise = 0;
  TESTRUN.randomise = 0;
  FOG.start = TESTRUN.saved_fog_start;
  FOG.end = TESTRUN.saved_fog_end;
  FOG.colour = TESTRUN.saved_fog_colour;
  FOG.colour16 = (uint16_t)(((FOG.colour >> 8) & 0xF800) | ((FOG.colour >> 5) & 0x07E0) |
                            ((FOG.colour >> 3) & 0x001F));
  fog_apply();
  SETTINGS.sprite_clipping = TESTRUN.saved_clipping;
  DISPLAY.quality = TESTRUN.saved_quality;
  TESTRUN.panel_overlay = 0;
  PANEL.overlay = 0;
  scene_reset();
  run_sounds_release();
  wait_mouse_release();
  flush_input();
  video_close();
}

// Waits until timer_ticks passes the deadline, giving the processor away
// while more than a couple of milliseconds remain.
static void wait_for(uint32_t deadline) {
  while (timer_ticks() <= deadline) {
    if ((int32_t)(deadline - timer_ticks()) > 10) {
      struct timespec pause = {0, 1000000};
      nanosleep(&pause, 0);
    }
  }
}

// Step B of the loop; returns 1 when the run ends after it (step C).
static int32_t loop_step(void) {
  if (watchdog_stopped()) return 1;  // a brain did not finish: no further step
  TESTRUN.steps++;
  replay_step_begin();
  if (TESTRUN.options.before_step) TESTRUN.options.before_step(TESTRUN.steps);
  pump_messages();
  read_typed_char();
  race_update();
  collision_pass();
  joystick_poll();
  brain_tick();
  replay_step_end();
  if (watchdog_stopped()) return 1;
  if (DEBUG.window) debug_tick_end();
  if (ENGINE.exit_request != -1 || TEXTRT.last_scan_code == ESC_SCAN_CODE) return 1;
  if (TESTRUN.options.step_limit > 0 && TESTRUN.steps >= TESTRUN.options.step_limit) return 1;
  return 0;
}

static void draw(void) {
  replay_frame_begin();
  frame_draw();
  replay_frame_end();
  TESTRUN.frames++;
}

void test_run(void) {
  TESTRUN.running = 1;
  prepare();
  for (int32_t i = 0; i < PRE_TICKS && !watchdog_stopped(); ++i) brain_tick();

  if (TESTRUN.options.fast) {
    while (!loop_step()) {
    }
  } else {
    replay_frame_begin();  // the first frame and the redraw requests, as drawing changes
    SURFACE.suppress_flip = 1;
    draw();
    SURFACE.suppress_flip = 0;
    int32_t count = project_element_count();
    for (int32_t i = 0; i < count && i < MAX_ELEMENTS; ++i) {
      int32_t* slot = BLOCKS.slots + i * SLOT_WORDS;
      if ((slot[W_STATUS] & STATUS_ON) && shows_kind(slot, "d3f.")) slot[W_AREA_LEFT] = FRAME_REDRAW;
    }
    screen_show_plain();
    replay_frame_end();
    uint32_t deadline = timer_ticks() + STEP_TICKS;
    for (;;) {
      if (loop_step()) break;
      if (RUNCTL.frame_timer_reset) {  // after a pause or a save: go on from now
        RUNCTL.frame_timer_reset = 0;
        deadline = RUNCTL.frame_timer;
      }
      if (timer_ticks() > deadline) {  // late: the next step without a frame
        deadline += STEP_TICKS;
        continue;
      }
      wait_for(deadline);
      deadline += STEP_TICKS;
      draw();
    }
  }
  replay_loop_end();
  if (TESTRUN.options.after_loop) TESTRUN.options.after_loop();
  ending();
  replay_run_end();
  TESTRUN.running = 0;
  if (watchdog_stopped()) panel_report(watch_message());
}
