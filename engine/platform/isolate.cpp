// isolate.cpp -- work in a child process (fork), its result back through a
// pipe; the parent waits with a time limit.
#include "platform/isolate.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int64_t isolate_now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

static void isolate_child(int fd, isolate_work work, const void* arg) {
  // A crash here must end the child plainly: no handlers of the engine's,
  // no core file.
  const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE};
  for (int s : signals) signal(s, SIG_DFL);
  struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
  std::vector<uint8_t> out;
  work(arg, &out);
  const uint8_t* p = out.data();
  size_t left = out.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(3);
    p += n;
    left -= (size_t)n;
  }
  _exit(0);
}

int32_t isolate_run(isolate_work work, const void* arg, std::vector<uint8_t>* result, size_t limit,
                    int32_t timeout_ms) {
  result->clear();
  int fds[2];
  if (pipe(fds) != 0) return ISOLATE_UNAVAILABLE;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return ISOLATE_UNAVAILABLE;
  }
  if (pid == 0) {
    close(fds[0]);
    isolate_child(fds[1], work, arg);
  }
  close(fds[1]);
  int64_t end = isolate_now_ms() + timeout_ms;
  int32_t outcome = ISOLATE_DONE;
  uint8_t buffer[65536];
  for (;;) {
    int64_t left = end - isolate_now_ms();
    if (left <= 0) {
      outcome = ISOLATE_TIMED_OUT;
      break;
    }
    struct pollfd p = {fds[0], POLLIN, 0};
    int r = poll(&p, 1, (int)left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;  // the time limit is checked above
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child closed its end
    if (result->size() + (size_t)n > limit) {
      outcome = ISOLATE_CRASHED;
      break;
    }
    result->insert(result->end(), buffer, buffer + n);
  }
  close(fds[0]);
  if (outcome != ISOLATE_DONE) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (outcome == ISOLATE_DONE && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) outcome = ISOLATE_CRASHED;
  if (outcome != ISOLATE_DONE) result->clear();
  return outcome;
}
