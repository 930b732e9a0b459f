// debug_hold.cpp -- holding a window debug run: the overlay drawn over the
// last frame, the debugger's keys, and everything the run had put back as
// it was when the run goes on (key state, picture, panel screen, frame
// timing). The watchdog sleeps while the debugger holds a brain call.
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "brain/builtins/state.h"
#include "core/testrun.h"
#include "debugger/debug.h"
#include "platform/picture_png.h"
#include "platform/surface.h"
#include "platform/watchdog.h"
#include "platform/window.h"
#include "project/project.h"
#include "project/slot.h"
#include "ui/panel.h"

enum {
  SCAN_ESC = 1, SCAN_TAB = 15, SCAN_W = 17, SCAN_H = 35, SCAN_B = 48, SCAN_F8 = 66, SCAN_F10 = 68,
  SCAN_HOME = 71, SCAN_UP = 72, SCAN_PGUP = 73, SCAN_LEFT = 75, SCAN_RIGHT = 77, SCAN_END = 79,
  SCAN_DOWN = 80, SCAN_PGDN = 81, SCAN_F11 = 87, SCAN_F12 = 88,
};

static uint16_t saved_frame[SURFACE_WIDTH * SURFACE_HEIGHT];
static uint8_t saved_panel[PANEL_W * PANEL_H];
static int32_t overlay_hidden;  // H: the game picture alone

static int32_t hold_elements(void) {
  int32_t n = project_element_count();
  return n > MAX_ELEMENTS ? MAX_ELEMENTS : n < 0 ? 0 : n;
}

// The line the overlay marks for the selected element: where it stands, or
// its first statement line.
static void hold_shown_line_reset(void) {
  const BrainMap* m = linemap_of(DEBUG.selected);
  DEBUG.shown_line = DEBUG.line[DEBUG.selected];
  if (!DEBUG.shown_line && m && m->line_count) DEBUG.shown_line = m->lines[0].line;
  DEBUG.variable_cursor = 0;
}

// The statement line before (-1) or after (+1) the shown one.
static void hold_shown_line_move(int32_t direction) {
  const BrainMap* m = linemap_of(DEBUG.selected);
  if (!m) return;
  int32_t best = 0;
  for (int32_t i = 0; i < m->line_count; ++i) {
    int32_t l = m->lines[i].line;
    if (direction > 0 && l > DEBUG.shown_line && (!best || l < best)) best = l;
    if (direction < 0 && l < DEBUG.shown_line && l > best) best = l;
  }
  if (best) DEBUG.shown_line = best;
}

static void hold_watch_toggle(void) {
  const BrainMap* m = linemap_of(DEBUG.selected);
  if (!m || DEBUG.variable_cursor >= m->var_count) return;
  const LineMapVar* v = &m->vars[DEBUG.variable_cursor];
  for (int32_t i = 0; i < DEBUG.watch_count; ++i)
    if (DEBUG.watches[i].element == DEBUG.selected && DEBUG.watches[i].offset == v->offset) {
      memmove(&DEBUG.watches[i], &DEBUG.watches[i + 1], (DEBUG.watch_count - i - 1) * sizeof(DebugWatch));
      DEBUG.watch_count--;
      debug_flag_update();
      return;
    }
  if (DEBUG.watch_count >= DEBUG_WATCH_MAX) return;
  DebugWatch* w = &DEBUG.watches[DEBUG.watch_count++];
  memset(w, 0, sizeof *w);
  w->element = DEBUG.selected;
  snprintf(w->element_given, sizeof w->element_given, "%d", (int)DEBUG.selected);
  memcpy(w->name, v->name, sizeof w->name);
  w->offset = v->offset;
  w->last = BLOCKS.slots[DEBUG.selected * SLOT_WORDS + v->offset / 4];
  debug_flag_update();
}

// The screen as it stands into temp/debugger.png.
static void hold_picture_save(void) {
  char name[4096];
  debug_file_name(ENGINE.working_folder, "temp/debugger.png", name, sizeof name);
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (!back) return;
  int32_t ok = picture_png_write(name, back, pitch, SURFACE_WIDTH, SURFACE_HEIGHT);
  surface_unlock();
  fprintf(DEBUG.log ? DEBUG.log : stderr, "DEBUG: %s %s\n", ok ? "picture saved:" : "cannot write", name);
}

// One key while holding; 1 when the run goes on.
static int32_t hold_key(int32_t scan) {
  int32_t count = hold_elements();
  switch (scan) {
    case SCAN_F8: return 1;
    case SCAN_ESC: return 1;
    case SCAN_F10: DEBUG.step_line = 1; debug_flag_update(); return 1;
    case SCAN_F11: DEBUG.step_tick = 1; return 1;
    case SCAN_TAB: case SCAN_DOWN: case SCAN_RIGHT:
      if (count) DEBUG.selected = (DEBUG.selected + 1) % count;
      hold_shown_line_reset();
      break;
    case SCAN_UP: case SCAN_LEFT:
      if (count) DEBUG.selected = (DEBUG.selected + count - 1) % count;
      hold_shown_line_reset();
      break;
    case SCAN_PGUP: hold_shown_line_move(-1); break;
    case SCAN_PGDN: hold_shown_line_move(1); break;
    case SCAN_HOME: if (DEBUG.variable_cursor > 0) DEBUG.variable_cursor--; break;
    case SCAN_END: {
      const BrainMap* m = linemap_of(DEBUG.selected);
      if (m && DEBUG.variable_cursor + 1 < m->var_count) DEBUG.variable_cursor++;
      break;
    }
    case SCAN_B:
      if (linemap_has_line(linemap_of(DEBUG.selected), DEBUG.shown_line)) {
        debug_break_toggle(DEBUG.selected, DEBUG.shown_line);
        if (DEBUG.use_brk) brk_write(&DEBUG.brk_path);
      }
      break;
    case SCAN_W: hold_watch_toggle(); break;
    case SCAN_H: overlay_hidden = !overlay_hidden; break;
    case SCAN_F12: hold_picture_save(); break;
  }
  return 0;
}

// The saved frame with the overlay's pixels on top, shown.
static void hold_show(void) {
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (!back) return;
  memset(BLOCKS.panel_screen, 0, PANEL_W * PANEL_H);
  if (!overlay_hidden) debug_overlay_draw();
  for (int32_t y = 0; y < SURFACE_HEIGHT; ++y) {
    uint16_t* out = (uint16_t*)((uint8_t*)back + y * pitch);
    const uint16_t* frame = saved_frame + y * SURFACE_WIDTH;
    const uint8_t* in = BLOCKS.panel_screen + y * PANEL_W;
    for (int32_t x = 0; x < SURFACE_WIDTH; ++x) out[x] = in[x] ? PANEL.palette16[in[x]] : frame[x];
  }
  surface_unlock();
  surface_flip();
}

static void hold_frame_copy(int32_t save) {
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (!back) return;
  for (int32_t y = 0; y < SURFACE_HEIGHT; ++y) {
    uint16_t* row = (uint16_t*)((uint8_t*)back + y * pitch);
    if (save) memcpy(saved_frame + y * SURFACE_WIDTH, row, SURFACE_WIDTH * 2);
    else memcpy(row, saved_frame + y * SURFACE_WIDTH, SURFACE_WIDTH * 2);
  }
  surface_unlock();
}

void debug_hold(int32_t element, int32_t line) {
  if (DEBUG.holding || !BLOCKS.panel_screen) return;  // a condition or execute() inside a hold
  if (ENGINE.headless && !DEBUG.idle) return;          // no display and no key script: go on
  DEBUG.holding = 1;
  watchdog_suspend();
  static uint8_t keys[WINDOW_KEY_STATE];
  window_keys_save(keys);
  int32_t last_scan = TEXTRT.last_scan_code;
  memcpy(saved_panel, BLOCKS.panel_screen, sizeof saved_panel);
  hold_frame_copy(1);
  if (element >= 0 && element < hold_elements()) DEBUG.selected = element;
  hold_shown_line_reset();
  if (line) DEBUG.shown_line = line;
  typed_queue_clear();

  int32_t go_on = 0, dirty = 1, ended = 0;
  while (!go_on) {
    int32_t script = DEBUG.idle ? DEBUG.idle() : 1;
    pump_messages();
    for (;;) {
      text* typed = read_typed_char();
      int32_t scan = TEXTRT.last_scan_code;
      if (!scan && !typed->length) break;
      dirty = 1;
      if (scan == SCAN_ESC) ended = 1;
      if (hold_key(scan)) { go_on = 1; break; }
    }
    // A key script that has run out goes on where no one can type.
    if (!go_on && !script && ENGINE.headless) go_on = 1;
    if (dirty && !go_on) hold_show();
    dirty = 0;
    if (!go_on) {
      struct timespec pause = {0, 10000000};
      nanosleep(&pause, 0);
    }
  }

  hold_frame_copy(0);
  memcpy(BLOCKS.panel_screen, saved_panel, sizeof saved_panel);
  typed_queue_clear();
  window_keys_restore(keys);
  TEXTRT.last_scan_code = ended ? SCAN_ESC : last_scan;  // Esc ends the run after its tick
  RUNCTL.frame_timer = timer_ticks() + STEP_TICKS;
  RUNCTL.frame_timer_reset = 1;
  DEBUG.holding = 0;
  watchdog_resume();
}
