// lock.cpp -- one engine per working folder: an exclusive, non-blocking lock
// on the folder itself, held until the process ends. Nothing is created or
// written, so a second engine that is refused leaves every file as it was.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/window.h"

static int LOCK_FD = -1;  // descriptor of the locked folder, -1 while none

int32_t window_lock_instance(void) {
  if (LOCK_FD >= 0) return 1;
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 1;  // a folder that cannot be opened cannot be locked by another either
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return 0;
  }
  LOCK_FD = fd;
  return 1;
}
