// time_clock.cpp -- element timers, every_tics and the local clock.
#include "brain/builtins/time_clock.h"

#include "brain/builtins/builtins.h"
#include "brain/tick.h"
#include "project/slot.h"
#include "replay/replay.h"

// Backs the timer, every_tics and the local date and time built-ins. The timer pair reads and
// writes one slot word, every_tics tests the tick count, and each calendar function takes its own
// local_now reading, so two calls in a row can fall on either side of a second or of midnight.
TimeClock TIMECLOCK;

int32_t time_timer(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  return slot_checked(e)[W_RUN_COUNT];
}

int32_t time_timer_set(int32_t*, int32_t e, int32_t v, int32_t, int32_t, int32_t) {
  slot_checked(e)[W_RUN_COUNT] = v;
  return v;
}

int32_t time_every_tics(int32_t*, int32_t n, int32_t limit, int32_t, int32_t, int32_t) {
  uint32_t count = TICK.count;
  // The mask works as a modulo only when n is a power of two: n = 8 gives mask 7, so counts 0, 8
  // and 16 pass. A negative limit turns into a huge unsigned value.
  return count < (uint32_t)limit && (count & (uint32_t)(n - 1)) == 0 ? -1 : 0;
}

static struct tm local_now(void) {
  time_t now = TIMECLOCK.fixed ? TIMECLOCK.fixed : time(0);
  struct tm t = {};
  localtime_r(&now, &t);
  return t;
}

int32_t time_year(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  int32_t two = local_now().tm_year % 100;
  return replay_value(RV_CLOCK, two < 50 ? 2000 + two : 1900 + two);
}

int32_t time_month(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return replay_value(RV_CLOCK, local_now().tm_mon + 1);
}

int32_t time_day(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return replay_value(RV_CLOCK, local_now().tm_mday);
}

int32_t time_hour(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return replay_value(RV_CLOCK, local_now().tm_hour);
}

int32_t time_minute(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return replay_value(RV_CLOCK, local_now().tm_min);
}

int32_t time_second(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return replay_value(RV_CLOCK, local_now().tm_sec);
}
