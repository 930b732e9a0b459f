// clock.h -- the high-resolution performance counter and its frequency.
#pragma once
#include <stdint.h>

uint64_t clock_counter(void);    // counts since an arbitrary start
uint64_t clock_frequency(void);  // counts per second
