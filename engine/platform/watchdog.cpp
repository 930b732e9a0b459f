// watchdog.cpp -- the brain watchdog: a periodic timer signal aimed at the
// run loop's thread while ticks run, the stop of brain code found running
// past the limit, and the stop on return from a built-in.
//
// The timer is started by the first tick and keeps running across ticks; the
// first signal that finds no tick running stops it, so a run at 30 steps per
// second costs about ten timer calls a second, not two per tick.
#include "platform/watchdog.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/codemem.h"

enum { PERIOD_MS = 100 };

static struct {
  int32_t installed;
  int32_t timer_made;
  timer_t timer;
  pid_t tid;                    // the thread the timer signals
  int32_t signal;               // the timer's signal number
  volatile uint32_t seen;       // calls when the timer last looked
  volatile int64_t since_ms;    // when the timer first saw the current call
  volatile int32_t armed;       // 1 inside a tick
  volatile int32_t timer_on;    // 1 while the periodic timer runs
  volatile int32_t suspended;   // waits in progress
  volatile int32_t pending;     // limit reached inside a built-in
  volatile uint32_t offset;
  uint32_t* frame;
  uintptr_t resume;
  struct sigaction previous_segv;
} WATCH;

WatchdogCalls WATCHDOG;

static int64_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Offset of ip in the code area, or -1 outside it.
static int64_t area_offset(uintptr_t ip) {
  uintptr_t area = (uintptr_t)codemem_area();
  if (!area || ip < area || ip - area >= (uintptr_t)CODE_AREA_BYTES) return -1;
  return (int64_t)(ip - area);
}

// Leaves the brain through the frame of brain_enter: its saved registers
// are restored and it returns to the engine as if the brain had ended.
static void stop_at(greg_t* r, uint32_t offset) {
  WATCH.offset = offset;
  WATCHDOG.stopped = 1;
  r[REG_EBP] = (greg_t)*WATCH.frame;
  r[REG_ESP] = (greg_t)(*WATCH.frame - 32);
  r[REG_EIP] = (greg_t)WATCH.resume;
}

static void timer_set(int32_t period_ms) {
  struct itimerspec t;
  memset(&t, 0, sizeof t);
  t.it_interval.tv_nsec = period_ms * 1000000L;
  t.it_value = t.it_interval;
  timer_settime(WATCH.timer, 0, &t, 0);
}

static void watch_look(void* context);

// The interrupted code keeps its errno.
static void watch_timer(int, siginfo_t*, void* context) {
  int saved = errno;
  watch_look(context);
  errno = saved;
}

static void watch_look(void* context) {
  if ((pid_t)syscall(SYS_gettid) != WATCH.tid) return;
  if (!WATCH.armed) {  // between ticks: the next tick starts it again
    timer_set(0);
    WATCH.timer_on = 0;
    return;
  }
  if (WATCH.suspended || WATCHDOG.stopped || WATCH.pending || !WATCH.frame) return;
  int64_t now = now_ms();
  if (WATCHDOG.calls != WATCH.seen) {
    WATCH.seen = WATCHDOG.calls;
    WATCH.since_ms = now;
    return;
  }
  if (now - WATCH.since_ms < WATCHDOG_LIMIT_MS) return;
  greg_t* r = ((ucontext_t*)context)->uc_mcontext.gregs;
  int64_t at = area_offset((uintptr_t)(uint32_t)r[REG_EIP]);
  if (at >= 0) {
    stop_at(r, (uint32_t)at);
    return;
  }
  // Inside a built-in or the engine: brain code may not run again, so the
  // return into it faults and is stopped there.
  WATCH.pending = 1;
  codemem_hold(1);
}

static void watch_segv(int sig, siginfo_t* info, void* context) {
  greg_t* r = ((ucontext_t*)context)->uc_mcontext.gregs;
  int64_t at = area_offset((uintptr_t)(uint32_t)r[REG_EIP]);
  if (WATCH.pending && at >= 0) {
    int saved = errno;
    WATCH.pending = 0;
    codemem_hold(0);
    errno = saved;
    stop_at(r, at > 0 ? (uint32_t)at - 1 : 0);  // inside the call that returned here
    return;
  }
  // Not ours: the fault happens again under the previous disposition.
  if (WATCH.previous_segv.sa_flags & SA_SIGINFO) {
    if (WATCH.previous_segv.sa_sigaction) {
      WATCH.previous_segv.sa_sigaction(sig, info, context);
      return;
    }
  } else if (WATCH.previous_segv.sa_handler != SIG_DFL && WATCH.previous_segv.sa_handler != SIG_IGN &&
             WATCH.previous_segv.sa_handler) {
    WATCH.previous_segv.sa_handler(sig);
    return;
  }
  signal(SIGSEGV, SIG_DFL);
}

static void watch_install(void) {
  if (WATCH.installed) return;
  WATCH.installed = 1;
  WATCH.signal = SIGRTMIN + 4;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = watch_timer;
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(WATCH.signal, &sa, 0);
  sa.sa_sigaction = watch_segv;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigaction(SIGSEGV, &sa, &WATCH.previous_segv);
}

// The timer signals the calling thread; made again when ticks move to
// another thread.
static int32_t watch_timer_for_this_thread(void) {
  static thread_local pid_t tid;
  if (!tid) tid = (pid_t)syscall(SYS_gettid);
  if (WATCH.timer_made && WATCH.tid == tid) return 1;
  if (WATCH.timer_made) timer_delete(WATCH.timer);
  WATCH.timer_made = 0;
  WATCH.timer_on = 0;
  struct sigevent ev;
  memset(&ev, 0, sizeof ev);
  ev.sigev_notify = SIGEV_THREAD_ID;
  ev.sigev_signo = WATCH.signal;
  ev._sigev_un._tid = tid;
  if (timer_create(CLOCK_MONOTONIC, &ev, &WATCH.timer) != 0) return 0;
  WATCH.tid = tid;
  WATCH.timer_made = 1;
  return 1;
}

void watchdog_reset(void) {
  if (WATCH.pending) codemem_hold(0);
  WATCH.pending = 0;
  WATCHDOG.stopped = 0;
  WATCH.suspended = 0;
  WATCHDOG.element = -1;
  WATCH.offset = 0;
  WATCHDOG.calls++;
}

void watchdog_tick_begin(void) {
  watch_install();
  if (!watch_timer_for_this_thread()) return;
  WATCHDOG.calls++;
  WATCH.armed = 1;  // before the look at timer_on: a signal in between stops it first
  if (!WATCH.timer_on) {
    WATCH.timer_on = 1;
    timer_set(PERIOD_MS);
  }
}

void watchdog_tick_end(void) { WATCH.armed = 0; }

void watchdog_frame(uint32_t* frame, const void* resume) {
  WATCH.frame = frame;
  WATCH.resume = (uintptr_t)resume;
}

void watchdog_suspend(void) { WATCH.suspended++; }

void watchdog_resume(void) {
  if (WATCH.suspended > 0) WATCH.suspended--;
  WATCHDOG.calls++;
}

int32_t watchdog_element(void) { return WATCHDOG.element; }
uint32_t watchdog_offset(void) { return WATCH.offset; }
