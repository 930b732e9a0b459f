// multilevel.cpp -- the multi-project runner: the level sequence of a built
// copy, the loading of one level from its scrambled files, the level's frame
// loop (the test run's loop without Esc), globvars.dat and state restores.
#include "builder/multilevel.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "brain/brainfile.h"
#include "brain/compiler.h"
#include "brain/tick.h"
#include "brain/watch_lines.h"
#include "builder/compiler.h"
#include "builder/scramble.h"
#include "core/engine.h"
#include "core/settings.h"
#include "core/testrun.h"
#include "media/joystick.h"
#include "media/sound.h"
#include "platform/surface.h"
#include "platform/watchdog.h"
#include "project/bytes.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "render/display.h"
#include "render/frame.h"
#include "render/pcx.h"
#include "render/scene.h"
#include "replay/replay.h"
#include "text/files.h"
#include "ui/panel.h"
#include "brain/builtins/state.h"

// Plays numbered levels in a chain, with ENGINE.exit_request as the link: it holds the level
// number before a load, is -1 while the level runs, and afterwards names the next level or says
// how play ends. multilevel_run turns that number into a path, multilevel_play_level loads the
// level and tidies up after it, and level_loop steps and draws it in between. Globals leave each
// level through globvars.dat and enter the next the same way. An exit request of -4 sets
// MULTILEVEL.resume, and the next load then lays a saved state over the freshly built slots.
MultiLevel MULTILEVEL;

// The PRE_TICKS brain ticks run before the first frame and are not counted in MULTILEVEL.steps.
enum { PRE_TICKS = 4, FRAME_REDRAW = 2, RESUMED_TICK_COUNT = 10000 };

void race_update(void);
void collision_pass(void);
void fog_apply(void);

// The caller owns the returned text and must release it. Folder and name are joined with nothing
// between them, so ENGINE.working_folder has to end in its separator.
static text* working_path(const char* name) {
  text* p = text_new();
  text_copy(p, ENGINE.working_folder);
  text_append_c(p, name);
  return p;
}

// Level 7 gives "level007.prj" in the working folder. The path comes back in the result text,
// which the caller does not release; multilevel_run copies it at once.
text* multilevel_level_path(int32_t level) {
  text* p = working_path("level");
  text_append(p, text_zero_pad(level, 3));
  text_append_c(p, ".prj");
  text_copy(text_result(), p);
  text_release(p);
  return text_result();
}

void multilevel_globals_read(void) {
  text* name = working_path("globvars.dat");
  memset(BLOCKS.globals, 0, GLOBALS_COUNT * sizeof(int32_t));
  int32_t size = 0;
  uint8_t* bytes = bytes_read_whole(name, &size);
  // A short file still counts for its whole words: 10 bytes give n / 4 = 2, so globals 0 and 1
  // come from the file and the rest are 0. With no file n is 0 and the null bytes pointer is never
  // read.
  int32_t n = !bytes ? 0 : size < GLOBVARS_BYTES ? size : GLOBVARS_BYTES;
  // The loop covers all 2,048 globals however short the file is, so replay_value is called equally
  // often for every level.
  for (int32_t g = 0; g < GLOBVARS_BYTES / 4; ++g) {
    int32_t v = g >= n / 4 ? 0 : (int32_t)((uint32_t)bytes[4 * g] | (uint32_t)bytes[4 * g + 1] << 8 |
                                           (uint32_t)bytes[4 * g + 2] << 16 | (uint32_t)bytes[4 * g + 3] << 24);
    BLOCKS.globals[g] = replay_value(RV_GLOBVARS, v);  // a replay's are the recorded ones
  }
  bytes_free(bytes);
  text_release(name);
}

// Stores each global low byte first, so 258 becomes 2, 1, 0, 0. The buffer is filled exactly
// because 2,048 globals of 4 bytes make 8,192. scramble_write_whole only writes and does not
// scramble, which is why the reader takes the bytes plain.
void multilevel_globals_write(void) {
  uint8_t bytes[GLOBVARS_BYTES];
  for (int32_t g = 0; g < GLOBALS_COUNT; ++g) {
    uint32_t v = (uint32_t)BLOCKS.globals[g];
    bytes[4 * g] = (uint8_t)v;
    bytes[4 * g + 1] = (uint8_t)(v >> 8);
    bytes[4 * g + 2] = (uint8_t)(v >> 16);
    bytes[4 * g + 3] = (uint8_t)(v >> 24);
  }
  text* name = working_path("globvars.dat");
  scramble_write_whole(name, bytes, GLOBVARS_BYTES, 0644);
  text_release(name);
}

int32_t multilevel_restore_state(const text* name) {
  if (!MULTILEVEL.resume) return 0;
  // Cleared before any reading, so a state file that fails is not tried again at the next level.
  MULTILEVEL.resume = 0;
  int32_t last = project_element_count() - 1;
  int32_t kept[MAX_ELEMENTS];
  // The brain word belongs to this load, not to the session that saved the state. It is set aside
  // here and put back after the slots have been overwritten.
  for (int32_t e = 0; e <= last && e < MAX_ELEMENTS; ++e) kept[e] = BLOCKS.slots[e * SLOT_WORDS + W_BRAIN];
  text* path = text_new();
  text_copy(path, name);
  // The file holds an 8-byte head, then the slot block, then the globals. file_read_piece gives 0
  // on success, and the globals are read only when the slots were.
  int32_t ok = file_read_piece(path, 8, BLOCK_SLOTS, BLOCKS.slots) == 0;
  if (ok) ok = file_read_piece(path, 8 + BLOCK_SLOTS, GLOBVARS_BYTES, BLOCKS.globals) == 0;
  text_release(path);
  for (int32_t e = 0; e <= last && e < MAX_ELEMENTS; ++e) BLOCKS.slots[e * SLOT_WORDS + W_BRAIN] = kept[e];
  TICK.count = RESUMED_TICK_COUNT;
  return ok;
}

// Decodes into the BLOCKS.extra1 block, whose former contents are lost. A missing file, a failed
// decode or an absent back surface leaves the display as it was.
void multilevel_picture_show(const text* path) {
  int32_t size = 0;
  uint8_t* bytes = bytes_read_whole(path, &size);
  if (!bytes) return;
  int32_t w = 0, h = 0;
  const uint8_t* rgb = 0;
  uint8_t* pixels = BLOCKS.extra1;
  int32_t n = pixels ? pcx_decode(bytes, size, pixels, BLOCK_EXTRA1, &w, &h, &rgb) : 0;
  int32_t pitch = 0;
  uint16_t* back = n > 0 && rgb && SURFACE.back ? surface_lock(&pitch) : 0;
  if (back) {
    uint16_t colours[256];
    palette_convert16(rgb, colours);
    // The pitch is in bytes and a pixel takes two, so a pitch of 1,280 is a stride of 640 pixels.
    // The source rows stay w pixels wide even when the picture is clipped to the surface.
    int32_t stride = pitch / 2;
    for (int32_t y = 0; y < h && y < SURFACE_HEIGHT; ++y)
      for (int32_t x = 0; x < w && x < SURFACE_WIDTH; ++x) back[y * stride + x] = colours[pixels[y * w + x]];
    surface_unlock();
    surface_flip();
  }
  bytes_free(bytes);
}

// Unpacks a scrambled picture into the engine path file and shows it.
static void picture_unpack_show(const text* path) {
  // An empty path is how level_pictures says that there is no picture.
  if (path->length == 0) return;
  if (!unpack_file(path, ENGINE.engine_path)) return;
  multilevel_picture_show(ENGINE.engine_path);
}

// Nobody can answer in a headless run, and a key script (stand-alone play
// with --keys) answers for itself: the wait is reported and skipped.
static void wait_for_input(const char* what) {
  if (ENGINE.headless || TESTRUN.options.before_step) {
    fprintf(stderr, "RUNNER: %s shown\n", what);
    return;
  }
  wait_any_input();
}

// Sleeps about a millisecond at a time while more than 10 ticks remain, then spins, so a late
// wake-up does not overshoot the deadline. The signed difference matters when the timer passes the
// deadline between the two reads: 100 - 101 gives -1 and no sleep, not a huge unsigned number.
static void wait_until(uint32_t deadline) {
  while (timer_ticks() <= deadline) {
    if ((int32_t)(deadline - timer_ticks()) > 10) {
      struct timespec pause = {0, 1000000};
      nanosleep(&pause, 0);
    }
  }
}

// Tells whether the slot's instance begins with the "d3f." mark. The instance word is a plain
// 32-bit address, so it is first checked to lie in the instances block with 4 bytes left to
// compare. The test against base must come before the subtraction, which would wrap otherwise.
static int32_t shows_frame(const int32_t* slot) {
  uintptr_t at = (uintptr_t)(uint32_t)slot[W_INSTANCE];
  uintptr_t base = (uintptr_t)BLOCKS.instances;
  if (!BLOCKS.instances || at < base || at - base > BLOCK_INSTANCES - 4) return 0;  // no wrap near 4 GB
  return memcmp((const void*)at, "d3f.", 4) == 0;
}

// The collision map of the level, read as the project loader reads one;
// without the file the map is cleared and the visibility is the default.
static void level_map_load(const text* level_path) {
  text* col = text_new();
  text_copy(col, colfile_path(level_path));
  if (!colfile_load(col)) {
    memset(BLOCKS.collision_map, 0, BLOCK_COLLISION_MAP);
    visibility_default();
  }
  // A quality of 0 in the level's visibility keeps the current one. multilevel_run saves
  // DISPLAY.quality before the level and puts it back after, so this choice lasts for one level.
  if (PROJECT.visibility.quality != 0) DISPLAY.quality = (uint32_t)PROJECT.visibility.quality & QUALITY_USED_BITS;
  text_release(col);
}

// The pictures of level L from multilev.ini line L (nothing when missing).
static void level_pictures(int32_t level, text* loading, text* complete) {
  // Both names start empty, so a missing list, a level below 1 or a refused name all come out as
  // "no picture".
  loading->length = complete->length = 0;
  text* name = working_path("multilev.ini");
  if (level >= 1 && file_open_read(2, name)) {
    file_select_input(2);
    text* line = text_new();
    for (int32_t n = 1; n <= level; ++n) text_copy(line, read_line());
    file_close(2);
    file_deselect_input();
    // Names from the list stay inside the copy's folder.
    text* f = text_new();
    text_copy(f, field_get(line, 1, '|'));
    if (f->length > 0 && compiler_name_safe(f)) {
      text_copy(loading, ENGINE.working_folder);
      text_append(loading, f);
    }
    text_copy(f, field_get(line, 2, '|'));
    if (f->length > 0 && compiler_name_safe(f)) {
      text_copy(complete, ENGINE.working_folder);
      text_append(complete, f);
    }
    text_release(f);
    text_release(line);
  }
  text_release(name);
}

static void level_loop(void) {
  for (int32_t i = 0; i < PRE_TICKS && !watchdog_stopped(); ++i) brain_tick();
  replay_frame_begin();  // the first frame and the redraw requests, as drawing changes
  // This first frame is drawn but not flipped to the display.
  SURFACE.suppress_flip = 1;
  frame_draw();
  SURFACE.suppress_flip = 0;
  int32_t count = project_element_count();
  for (int32_t i = 0; i < count && i < MAX_ELEMENTS; ++i) {
    int32_t* slot = BLOCKS.slots + i * SLOT_WORDS;
    if ((slot[W_STATUS] & STATUS_ON) && shows_frame(slot)) slot[W_AREA_LEFT] = FRAME_REDRAW;
  }
  replay_frame_end();
  uint32_t deadline = timer_ticks() + STEP_TICKS;
  for (;;) {
    // Checked before the step is counted, so the count holds only steps that were begun. Leaving
    // by break, here as below, still reaches replay_loop_end.
    if (watchdog_stopped()) {  // a brain did not finish: the game ends
      panel_report(watch_message());
      ENGINE.exit_request = -3;
      break;
    }
    ++MULTILEVEL.steps;
    if (TESTRUN.options.before_step) TESTRUN.options.before_step(MULTILEVEL.steps);  // a key script
    replay_step_begin();
    pump_messages();  // the typed-character queue is left alone: no Esc here
    race_update();
    collision_pass();
    joystick_poll();
    brain_tick();
    replay_step_end();
    // Closing the window ends the game as the brains' exit to the system does.
    if (TEXTRT.window_closed) ENGINE.exit_request = -3;
    if (ENGINE.exit_request != -1) break;
    // MULTILEVEL.steps is not reset between levels, so the limit is for the whole play.
    if (TESTRUN.options.step_limit > 0 && MULTILEVEL.steps >= TESTRUN.options.step_limit) {
      ENGINE.exit_request = -3;  // --steps of headless play: the game ends here
      break;
    }
    if (TESTRUN.options.fast) continue;  // headless play: no frames, no waiting
    // A pending reset replaces the deadline once with the time in RUNCTL.frame_timer, so the loop
    // does not try to catch up on the time before it.
    if (RUNCTL.frame_timer_reset) {
      RUNCTL.frame_timer_reset = 0;
      deadline = RUNCTL.frame_timer;
    }
    // A late step is not drawn, and the deadline moves by one step only, so the game catches up by
    // dropping frames and not steps. If STEP_TICKS were 20, the deadline 100 and the timer 145,
    // the deadline would go to 120, 140 and 160: three undrawn steps, then a drawn one.
    if (timer_ticks() > deadline) {
      deadline += STEP_TICKS;
      continue;
    }
    wait_until(deadline);
    deadline += STEP_TICKS;
    replay_frame_begin();
    frame_draw();
    replay_frame_end();
  }
  replay_loop_end();
}

void multilevel_play_level(const text* level_path) {
  text* p = text_new();
  text_copy(p, level_path);
  // Taken now because exit_request is set to -1 before the loop starts.
  int32_t level = ENGINE.exit_request;
  // Has to come before multilevel_globals_read, which passes its values through replay_value. The
  // level counter goes up only after loading, hence the + 1.
  replay_level_begin(MULTILEVEL.levels_played + 1);  // --record / --replay of stand-alone play
  flush_input();
  wait_mouse_release();
  multilevel_globals_read();
  SETUP.randomise = 1;
  TESTRUN.randomise = 1;
  TESTRUN.running = 1;
  text* state = text_new();
  text_copy(state, state_file_name(RUNCTL.save_slot));
  text* loading = text_new();
  text* complete = text_new();
  // A resumed state shows the common waiting picture, and its load-complete name stays empty.
  if (MULTILEVEL.resume) {
    text_copy(loading, ENGINE.working_folder);
    text_append_c(loading, "wait_.pcx");
  } else {
    level_pictures(level, loading, complete);
  }
  screen_clear();
  screen_show();
  surface_fill(0);
  surface_flip();
  surface_fill(0);
  screen_show_plain();
  picture_unpack_show(loading);

  // The project is loaded from the unpacked copy, but the collision map path is derived from the
  // level's own path, since the map lies beside the scrambled file. Slots and brains are built
  // from the loaded project, so the load comes first.
  unpack_file(p, ENGINE.engine_path);
  project_load(ENGINE.engine_path);
  level_map_load(p);
  aspect_pass();
  slot_pass();
  TICK.debug_on = 0;
  brains_compile_all();
  text* here = text_new();
  text_copy(here, ENGINE.working_folder);
  text* pattern = text_set(text_new(), "*.bra");
  delete_matching(here, pattern);
  text_release(pattern);
  text_release(here);

  if (!MULTILEVEL.resume) {
    text* name = text_new();
    text_copy(name, text_lower(name_of(complete)));
    text* skip = text_set(text_new(), "default_.pcx");
    int32_t show = complete->length > 0 && text_equal(name, skip) != 0;
    text_release(skip);
    text_release(name);
    if (show && unpack_file(complete, ENGINE.engine_path)) {
      multilevel_picture_show(ENGINE.engine_path);
      wait_for_input("load-complete picture");
    }
  } else {
    // The second word of the state's 8-byte head is the hearer for the sound layer.
    int32_t head[2] = {0, 0};
    if (file_read_piece(state, 0, 8, head) == 0) sound_hearer_set(head[1]);
  }
  // Any other value would end level_loop after its first step.
  ENGINE.exit_request = -1;
  file_delete(ENGINE.engine_path);
  // Comes after the slots and brains are built, since it overlays those slots and keeps their
  // brain words. It also replaces the globals just read from globvars.dat.
  multilevel_restore_state(state);

  screen_clear();
  screen_show();
  screen_clear();
  run_sounds_start();
  text* font = working_path("font8.fnt");
  panel_font_load(font);
  text_release(font);
  // Kept so that fog changes made while the level runs do not outlast it.
  int32_t fog_start = FOG.start, fog_end = FOG.end, fog_colour = FOG.colour;
  ++MULTILEVEL.levels_played;

  level_loop();
  // A key script lets go of its keys when a level ends, as a player does
  // before the next level's loading waits for a free keyboard.
  if (TESTRUN.options.after_loop) TESTRUN.options.after_loop();

  FOG.start = fog_start;
  FOG.end = fog_end;
  FOG.colour = fog_colour;
  // Packs the 24-bit colour into 5-6-5 bits: 0xFF8040 gives 0xF800 for red, 0x0400 for green and
  // 0x0008 for blue, together 0xFC08.
  FOG.colour16 = (uint16_t)(((FOG.colour >> 8) & 0xF800) | ((FOG.colour >> 5) & 0x07E0) |
                            ((FOG.colour >> 3) & 0x001F));
  fog_apply();
  display_clear();
  font = working_path("font.fnt");
  panel_font_load(font);
  text_release(font);
  SETUP.randomise = 0;
  TESTRUN.randomise = 0;
  TESTRUN.running = 0;
  // The next level's multilevel_globals_read picks these values up, so this must follow the loop.
  multilevel_globals_write();
  scene_reset();
  run_sounds_release();
  flush_input();
  wait_mouse_release();
  text_release(complete);
  text_release(loading);
  text_release(state);
  text_release(p);
  replay_run_end();
}

void multilevel_run(void) {
  RUNCTL.current_level = -1;
  MULTILEVEL.resume = 0;
  MULTILEVEL.levels_played = 0;
  MULTILEVEL.end_shown = 0;
  MULTILEVEL.steps = 0;
  settings_read();
  SETTINGS.sprite_clipping = 1;
  TEXTRT.close_ends_play = 1;  // players close the window to quit
  // Play enters at level 1.
  ENGINE.exit_request = 1;
  text* path = text_new();
  for (;;) {
    text_copy(path, multilevel_level_path(ENGINE.exit_request));
    if (!file_exists(path)) {
      // The request keeps its positive number after this message, so the end picture is still
      // shown.
      if (ENGINE.exit_request > 0) {
        text* message = text_set(text_new(), "Sub-project ");
        text_append(message, text_zero_pad(ENGINE.exit_request, 3));
        text_append_c(message, " not found, error!");
        panel_report(message);
        text_release(message);
      }
      break;
    }
    RUNCTL.current_level = ENGINE.exit_request;
    if (SETTINGS.paths[9]) text_copy(SETTINGS.paths[9], path);
    TESTRUN.engine_value = (int32_t)DISPLAY.quality;
    TESTRUN.panel_overlay = 1;
    PANEL.overlay = 1;
    multilevel_play_level(path);
    PANEL.overlay = 0;
    TESTRUN.panel_overlay = 0;
    DISPLAY.quality = (uint32_t)TESTRUN.engine_value;
    // The level number comes from the state file of the chosen save slot. The resume flag makes
    // the next pass restore that state once the level is loaded.
    if (ENGINE.exit_request == -4) {
      text* state = text_new();
      text_copy(state, state_file_name(RUNCTL.save_slot));
      ENGINE.exit_request = state_level(state);
      text_release(state);
      MULTILEVEL.resume = 1;
      continue;
    }
    if (TEXTRT.window_closed) ENGINE.exit_request = -3;  // closed at a picture
    // Any other value is taken as the next level's number.
    if (ENGINE.exit_request == -1 || ENGINE.exit_request == -2 || ENGINE.exit_request == -3) break;
  }
  text_release(path);
  zelko_ini_write();
  // Only -3 leaves without the end picture. That file is plain, so it is shown directly, without
  // unpack_file.
  if (ENGINE.exit_request != -3) {
    PANEL.overlay = 1;
    text* end = working_path("end_.pcx");
    multilevel_picture_show(end);
    text_release(end);
    MULTILEVEL.end_shown = 1;
    wait_for_input("end picture");
    PANEL.overlay = 0;
  }
  video_close();
}
