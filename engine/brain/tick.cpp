// tick.cpp -- the brain tick, its network and picking call points, and the
// debug value display.
#include "brain/tick.h"

#include <string.h>

#include "brain/compiler.h"
#include "core/engine.h"
#include "debugger/debug.h"
#include "platform/surface.h"
#include "platform/watchdog.h"
#include "project/slot.h"
#include "ui/panel.h"

Tick TICK;

// The project loader gives the element count; until it is linked every slot
// counts.
int32_t project_element_count(void) __attribute__((weak));

static int32_t tick_elements(void) {
  int32_t n = project_element_count ? project_element_count() : MAX_ELEMENTS;
  if (n < 0) n = 0;
  if (n > MAX_ELEMENTS) n = MAX_ELEMENTS;
  return n;
}

// Synchronisation bits other than the two smoothing shifts (bits 2-3, 6-7).
enum { SYNC_TAKES_PART = ~0xCC };

void brain_tick(void) {
  if (!BLOCKS.slots) return;
  if (TICK.network && TICK.delay == 1) net_tick_globals();
  if (TICK.picking) {
    int32_t picked = pick_update();
    if (picked) TICK.picked = picked;
  }
  for (int32_t i = 0; i < MAX_ELEMENTS; ++i)
    BLOCKS.slots[i * SLOT_WORDS + W_STATUS] &= ~STATUS_EXTRA_ROT;

  int32_t count = tick_elements();
  watchdog_tick_begin();
  for (int32_t i = 0; i < count && !watchdog_stopped(); ++i) {
    int32_t* slot = BLOCKS.slots + i * SLOT_WORDS;
    int32_t shared = TICK.network && TICK.delay <= 0 && (slot[W_NET_BITS] & SYNC_TAKES_PART);
    if (shared) net_tick_capture(i);
    int32_t status = slot[W_STATUS];
    if ((status & STATUS_ON) && !(status & STATUS_DISABLED)) {
      brain_call(i);
      slot[W_RUN_COUNT]++;
      if (DEBUG_HOOK_FLAG) debug_after_brain(i);
    }
    if (shared) net_tick_apply(i);
  }
  watchdog_tick_end();
  if (TICK.delay > 0) TICK.delay--;
  TICK.count++;
  net_tick_send();
}

// Call points of the network family (filled by its own strong definitions).
__attribute__((weak)) void net_tick_globals(void) {}
__attribute__((weak)) void net_tick_capture(int32_t) {}
__attribute__((weak)) void net_tick_apply(int32_t) {}
__attribute__((weak)) void net_tick_send(void) {}
// Call point of the picking family: the element under the pointer, 0 none.
__attribute__((weak)) int32_t pick_update(void) { return 0; }

int32_t builtin_debug(int32_t*, int32_t a1, int32_t, int32_t, int32_t, int32_t) {
  TICK.debug_value = a1;
  TICK.debug_on = 1;
  return a1;
}

int32_t builtin_exit(int32_t*, int32_t a1, int32_t, int32_t, int32_t, int32_t) {
  ENGINE.exit_request = a1;
  return a1;
}

text* debug_line(int32_t value) {
  text* line = text_new();
  text_set(line, "Debug value: ");
  text_append(line, text_from_int(value));
  text_append_c(line, " (HEX: 0x");
  text_append(line, text_hex((uint32_t)value));
  text_append_c(line, ")");
  text* result = text_result();
  text_copy(result, line);
  text_release(line);
  return result;
}

enum { DEBUG_TOP = 470, DEBUG_ROWS = 10 };

// Draws the debug line over the bottom band of the frame: the band of the
// back buffer is cleared, the text is drawn on the panel screen's same band
// (saved and put back) and copied through the panel palette.
void frame_debug_draw(void) {
  if (!TICK.debug_on || !SURFACE.back || !BLOCKS.panel_screen) return;
  static uint8_t saved[DEBUG_ROWS * PANEL_W];
  uint8_t* band = BLOCKS.panel_screen + DEBUG_TOP * PANEL_W;
  memcpy(saved, band, sizeof saved);
  memset(band, 0, sizeof saved);
  int32_t x = TEXTRT.text_cursor_x, y = TEXTRT.text_cursor_y;
  set_text_cursor(0, DEBUG_TOP);
  draw_text(debug_line(TICK.debug_value));
  set_text_cursor(x, y);
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (back) {
    for (int32_t row = 0; row < DEBUG_ROWS; ++row) {
      uint16_t* out = (uint16_t*)((uint8_t*)back + (DEBUG_TOP + row) * pitch);
      const uint8_t* in = band + row * PANEL_W;
      for (int32_t col = 0; col < PANEL_W; ++col) out[col] = in[col] ? PANEL.palette16[in[col]] : 0;
    }
    surface_unlock();
  }
  memcpy(band, saved, sizeof saved);
}
