// process.cpp -- program start with posix_spawn and an argument list, waits
// with waitpid, the background programs still running, and ending started
// programs in order.
#include "platform/process.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>

#include "platform/window.h"
#include "text/files.h"

// Children follow one of two paths. Those begun by the run and start calls are either waited for
// in wait_end or entered in PROCESSES, which process_background_running empties with non-blocking
// waits. A child from process_spawn belongs to the caller, who polls process_ended and may signal
// it with process_stop. A child's status can be collected just once, so the two groups stay apart.
extern char** environ;

enum { BACKGROUND_MAX = 64 };

struct Processes {
  // The first background_count entries are in use; their order carries no meaning.
  pid_t background[BACKGROUND_MAX];  // started without waiting, not collected yet
  int32_t background_count;
};
static Processes PROCESSES;

// Waits for pid, retrying after signals. The exit status, -1 when it did not
// end normally or cannot be waited for.
static int32_t wait_end(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int32_t process_run_wait(const text* program, const text* argument) {
  static char path[4096], arg[TEXT_CAPACITY + 1];
  file_os_name(program, path, sizeof path);
  int32_t n = argument->length;
  memcpy(arg, argument->chars, n);
  arg[n] = 0;
  // With an empty argument the null in slot 1 ends the list early, so the program gets no argument
  // rather than an empty one.
  char* argv[3] = {path, n > 0 ? arg : 0, 0};
  pid_t pid;
  if (posix_spawn(&pid, path, 0, 0, argv, environ) != 0) return -1;
  return wait_end(pid);
}

int32_t process_run_list(char* const* argv) {
  pid_t pid;
  if (!argv || !argv[0] || posix_spawn(&pid, argv[0], 0, 0, argv, environ) != 0) return -1;
  return wait_end(pid);
}

int32_t process_self_path(char* out, int32_t room) {
  if (room < 2) return 0;
  // readlink writes no terminator, so one byte is kept back for it.
  ssize_t n = readlink("/proc/self/exe", out, (size_t)room - 1);
  if (n <= 0) return 0;
  out[n] = 0;
  return 1;
}

int32_t process_background_running(void) {
  int32_t kept = 0;
  for (int32_t i = 0; i < PROCESSES.background_count; ++i) {
    int status;
    pid_t r = waitpid(PROCESSES.background[i], &status, WNOHANG);
    // Zero means still running. Others are dropped and later entries move down: if the second of
    // three has ended, the third moves to slot 1 and kept is 2.
    if (r == 0) PROCESSES.background[kept++] = PROCESSES.background[i];
  }
  PROCESSES.background_count = kept;
  return kept;
}

static int32_t is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int32_t process_start(const text* command_line, int32_t wait) {
  static char words[TEXT_CAPACITY + 1];
  static char program[4096];
  char* argv[PROCESS_ARGS_MAX + 1];
  int32_t argc = 0, n = command_line->length;
  memcpy(words, command_line->chars, n);
  words[n] = 0;
  // Splits in place: "cp a b" gets zeros at offsets 2 and 4, and argv points at 0, 3 and 5. Quotes
  // have no special meaning, and words past PROCESS_ARGS_MAX are dropped.
  for (int32_t i = 0; i < n && argc < PROCESS_ARGS_MAX;) {
    while (i < n && is_blank(words[i])) words[i++] = 0;
    if (i >= n || !words[i]) break;
    argv[argc++] = words + i;
    while (i < n && words[i] && !is_blank(words[i])) ++i;
  }
  argv[argc] = 0;
  if (argc == 0) return 0;

  // Ended children give up their slots first, so only running ones count against the limit.
  process_background_running();
  if (!wait && PROCESSES.background_count >= BACKGROUND_MAX) return 0;

  pid_t pid;
  int failed;
  text* name = text_set(text_new(), argv[0]);
  if (strchr(argv[0], '/') || file_exists(name)) {
    // A path, or a program in the current folder: the name as the file
    // layer resolves it, run directly.
    file_os_name(name, program, sizeof program);
    if (!strchr(program, '/')) {
      // The length plus one moves the terminator too: "tool" becomes "./tool".
      memmove(program + 2, program, strlen(program) + 1);
      program[0] = '.';
      program[1] = '/';
    }
    failed = posix_spawn(&pid, program, 0, 0, argv, environ);
  } else {
    failed = posix_spawnp(&pid, argv[0], 0, 0, argv, environ);
  }
  text_release(name);
  if (failed) return 0;

  if (!wait) {
    PROCESSES.background[PROCESSES.background_count++] = pid;
    return 1;
  }
  // The exit status is ignored, since the result only tells whether the program started.
  wait_end(pid);
  // The engine's window comes back to the front afterwards.
  if (window_sdl()) SDL_RaiseWindow((SDL_Window*)window_sdl());
  return 1;
}

int32_t process_spawn(const char* folder, char* const* argv, char* const* env) {
  char* merged[512];
  int32_t n = 0;
  for (int32_t k = 0; env && env[k] && n < 32; ++k) merged[n++] = env[k];  // these win
  // Stops at 511 entries, leaving the last slot for the terminating null.
  for (char** e = environ; *e && n < 511; ++e) merged[n++] = *e;
  merged[n] = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder changes in the child only, and before the program is loaded, so a relative argv[0]
  // is looked up from there.
  if (folder) posix_spawn_file_actions_addchdir_np(&actions, folder);
  pid_t pid;
  int failed = posix_spawn(&pid, argv[0], &actions, 0, argv, merged);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : (int32_t)pid;
}

int32_t process_ended(int32_t pid, int32_t wait_ms, int32_t* status) {
  for (int32_t waited = 0;; waited += 5) {
    int s = 0;
    pid_t r = waitpid((pid_t)pid, &s, WNOHANG);
    // A pid that cannot be waited for, such as one already collected, also counts as ended, with
    // status -1.
    if (r == (pid_t)pid || (r < 0 && errno != EINTR)) {
      *status = r == (pid_t)pid && WIFEXITED(s) ? WEXITSTATUS(s) : -1;
      return 1;
    }
    // Checked after the wait call, so wait_ms 0 still looks once; 10 looks at 0, 5 and 10.
    if (waited >= wait_ms) return 0;
    struct timespec pause = {0, 5000000};
    nanosleep(&pause, 0);
  }
}

void process_stop(int32_t pid, int32_t hard) {
  // Zero or a negative pid would make kill signal whole groups of processes, and process_spawn
  // returns -1 on failure.
  if (pid > 0) kill((pid_t)pid, hard ? SIGKILL : SIGTERM);
}

// A type that a signal handler may write; volatile makes each query read it afresh.
static volatile sig_atomic_t STOP_REQUESTED = 0;

static void process_on_stop(int) { STOP_REQUESTED = 1; }

void process_catch_stop(void) {
  struct sigaction a;
  memset(&a, 0, sizeof a);
  a.sa_handler = process_on_stop;
  sigemptyset(&a.sa_mask);
  // Without SA_RESTART the signal interrupts blocking calls with EINTR, which wait_end answers by
  // waiting on.
  sigaction(SIGTERM, &a, 0);
}

int32_t process_stop_requested(void) { return STOP_REQUESTED; }
