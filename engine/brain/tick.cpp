// tick.cpp -- the brain tick, its network and picking call points, and the
// debug value display.
#include "brain/tick.h"

Tick TICK;

void brain_tick(void) { TICK.count++; }
__attribute__((weak)) void net_tick_globals(void) {}
__attribute__((weak)) void net_tick_capture(int32_t) {}
__attribute__((weak)) void net_tick_apply(int32_t) {}
__attribute__((weak)) void net_tick_send(void) {}
__attribute__((weak)) int32_t pick_update(void) { return 0; }
int32_t builtin_debug(int32_t*, int32_t a1, int32_t, int32_t, int32_t, int32_t) {
  TICK.debug_value = a1;
  TICK.debug_on = 1;
  return a1;
}
text* debug_line(int32_t) { return text_result(); }
