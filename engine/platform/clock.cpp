// clock.cpp -- the performance counter over SDL's high-resolution clock.
#include <SDL.h>

#include "platform/clock.h"

uint64_t clock_counter(void) { return SDL_GetPerformanceCounter(); }
uint64_t clock_frequency(void) { return SDL_GetPerformanceFrequency(); }
