// process.cpp -- program start and wait with posix_spawn and waitpid.
#include <spawn.h>
#include <sys/wait.h>

#include "platform/process.h"
#include "text/files.h"

extern char** environ;

int32_t process_run_wait(const text* program, const text* argument) {
  static char path[4096], arg[TEXT_CAPACITY + 1];
  file_os_name(program, path, sizeof path);
  int32_t n = argument->length;
  for (int32_t i = 0; i < n; ++i) arg[i] = argument->chars[i];
  arg[n] = 0;
  char* argv[3] = {path, n > 0 ? arg : 0, 0};
  pid_t pid;
  if (posix_spawn(&pid, path, 0, 0, argv, environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
