// clock.cpp -- the performance counter over SDL's high-resolution clock.
#include <SDL.h>

#include "platform/clock.h"
#include "text/text.h"

uint64_t clock_counter(void) { return SDL_GetPerformanceCounter(); }
uint64_t clock_frequency(void) { return SDL_GetPerformanceFrequency(); }

// The engine's tick timer (declared with the text library): 4500 ticks a
// second from the performance counter.
enum { TICKS_PER_SECOND = 4500 };
static uint64_t timer_divisor;  // counter counts per tick

void timer_init(void) {
  timer_divisor = clock_frequency() / TICKS_PER_SECOND;
  if (timer_divisor == 0) timer_divisor = 1;
}

uint32_t timer_ticks(void) {
  if (timer_divisor == 0) timer_init();
  return (uint32_t)(clock_counter() / timer_divisor);
}
