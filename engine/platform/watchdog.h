// watchdog.h -- stops compiled brain code that runs too long without
// returning: a timer signal on the run loop's thread, armed only while a
// brain tick runs, unwinds a brain call that has run for WATCHDOG_LIMIT_MS
// of wall time back to where the engine called it.
//
// Time spent inside routines that wait for the user or the clock (pause, a
// waited-for video or program, panel boxes, saving, the brain debugger) does
// not count: they call watchdog_suspend() before waiting and
// watchdog_resume() after; the clock starts again when they return. Both
// may be called at any time, also outside ticks.
#pragma once
#include <stdint.h>

enum { WATCHDOG_LIMIT_MS = 2000 };

// A new run: nothing stopped, nothing suspended.
void watchdog_reset(void);
// Around the element loop of a brain tick: arms and disarms the timer.
void watchdog_tick_begin(void);
void watchdog_tick_end(void);
// Where brain calls are entered: `frame` receives the frame of the
// register-saving entry (brain_enter) so that a stop can return through it
// to `resume`, the entry's own return path. Set before the first call.
void watchdog_frame(uint32_t* frame, const void* resume);
void watchdog_suspend(void);
void watchdog_resume(void);

// Read and written on every brain call, so kept inline.
struct WatchdogCalls {
  volatile uint32_t calls;    // brain calls begun, resumes included
  volatile int32_t element;   // element of the current call
  volatile int32_t stopped;   // 1 once a brain was stopped (until watchdog_reset)
};
extern WatchdogCalls WATCHDOG;
// A brain call of `element` begins.
inline void watchdog_call_begin(int32_t element) {
  WATCHDOG.element = element;
  WATCHDOG.calls++;
}
inline int32_t watchdog_stopped(void) { return WATCHDOG.stopped; }
// The element whose brain call was stopped, and the code area offset the
// brain was running at (for a stop inside a built-in: the call's last byte).
int32_t watchdog_element(void);
uint32_t watchdog_offset(void);
