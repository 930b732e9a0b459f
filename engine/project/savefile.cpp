// savefile.cpp -- all-or-nothing saving of project files: the new content
// goes to a temporary file beside the old one and replaces it only once it
// is complete on disk, so a full disk or a write error leaves the previous
// file as it was. A read-only file is never replaced, also not by root.
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "project/project.h"
#include "project/project_internal.h"
#include "text/files.h"

enum { SAVEFILE_PATH = 4096 };

static struct {
  char target[SAVEFILE_PATH];
  char temporary[SAVEFILE_PATH];
  int32_t keep_mode;   // the replaced file's permission bits, -1 for a new file
  int32_t status;      // SAVE_DONE, SAVE_READ_ONLY, SAVE_FAILED
} SAVEFILE;

int32_t savefile_read_only(const text* path) {
  char os[SAVEFILE_PATH];
  file_os_name(path, os, SAVEFILE_PATH);
  struct stat st;
  if (!os[0] || stat(os, &st) != 0) return 0;  // a new file
  return (st.st_mode & 0222) == 0 || access(os, W_OK) != 0;
}

int32_t savefile_open(int32_t slot, const text* path) {
  file_os_name(path, SAVEFILE.target, SAVEFILE_PATH);
  SAVEFILE.status = SAVE_FAILED;
  if (!SAVEFILE.target[0]) return 0;
  if (savefile_read_only(path)) {
    SAVEFILE.status = SAVE_READ_ONLY;
    return 0;
  }
  struct stat st;
  SAVEFILE.keep_mode = stat(SAVEFILE.target, &st) == 0 ? (int32_t)(st.st_mode & 07777) : -1;
  if (snprintf(SAVEFILE.temporary, SAVEFILE_PATH, "%s.saving", SAVEFILE.target) >= SAVEFILE_PATH) return 0;
  text* t = text_new();
  text_set(t, SAVEFILE.temporary);
  int32_t ok = file_open_write(slot, t);
  text_release(t);
  return ok;
}

int32_t savefile_commit(int32_t slot) {
  int32_t ok = file_close_checked(slot);
  if (ok && SAVEFILE.keep_mode >= 0) chmod(SAVEFILE.temporary, (mode_t)SAVEFILE.keep_mode);
  if (ok) ok = rename(SAVEFILE.temporary, SAVEFILE.target) == 0;
  if (!ok) unlink(SAVEFILE.temporary);
  SAVEFILE.status = ok ? SAVE_DONE : SAVE_FAILED;
  return ok;
}

int32_t savefile_status(void) { return SAVEFILE.status; }
