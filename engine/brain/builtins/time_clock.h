// time_clock.h -- the element timer (slot word 43, the brain run count),
// every_tics on the tick count, and the local date and time.
#pragma once
#include <stdint.h>
#include <time.h>

#ifndef BUILTIN_ARGS
#define BUILTIN_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5
#endif

struct TimeClock {
  time_t fixed;   // when not 0, the clock built-ins read this time instead of now
};
extern TimeClock TIMECLOCK;

int32_t time_timer(BUILTIN_ARGS);        // timer(e): word 43
int32_t time_timer_set(BUILTIN_ARGS);    // timer_set(e, v)
int32_t time_every_tics(BUILTIN_ARGS);   // every_tics(n, limit)
int32_t time_year(BUILTIN_ARGS);         // 1950..2049 from the two-digit year
int32_t time_month(BUILTIN_ARGS);        // 1..12
int32_t time_day(BUILTIN_ARGS);          // 1..31
int32_t time_hour(BUILTIN_ARGS);         // 0..23
int32_t time_minute(BUILTIN_ARGS);       // 0..59
int32_t time_second(BUILTIN_ARGS);       // 0..59 (60 on a leap second)
