// files.cpp -- file slots, the current input and output, reading lines,
// writing bytes, whole-file helpers and the path texts (folder, name, key).
//
// Names go to the operating system through file_os_name: '\' becomes '/',
// and a name not found as written is matched component by component without
// regard to case, so projects written on case-insensitive systems still load.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/files.h"
#include "text/text_internal.h"

enum { PATH_BYTES = 4096, SLOT_BUFFER = 4096 };

FileState FILES = {0, -1, -1, nullptr, nullptr};

// Open handles and their read-ahead buffers, one per slot.
static struct {
  int fd[FILE_SLOTS];                       // -1 when closed
  uint8_t buffer[FILE_SLOTS][SLOT_BUFFER];  // bytes read ahead for read_line
  int32_t pos[FILE_SLOTS], fill[FILE_SLOTS];// next unread byte, bytes held
  uint8_t failed[FILE_SLOTS];               // a write since opening did not go through
} SLOTS = {{-1, -1, -1, -1}, {}, {}, {}, {}};

static int slot_ok(int32_t slot) { return slot >= 0 && slot < FILE_SLOTS; }

// ---- names -------------------------------------------------------------------

static int path_exists(const char* p) {
  struct stat st;
  return lstat(p, &st) == 0;
}

// Appends component c to the path in out (length *n), with a '/' between.
static void path_join(char* out, int32_t* n, int32_t size, const char* c, int32_t clen) {
  if (*n > 0 && out[*n - 1] != '/' && *n < size - 1) out[(*n)++] = '/';
  if (clen > size - 1 - *n) clen = size - 1 - *n;
  memcpy(out + *n, c, (size_t)clen);
  *n += clen;
  out[*n] = 0;
}

// Finds an entry of folder dir whose name equals c ignoring case; the
// alphabetically first one when several do. 1 found (name in match).
static int folder_match(const char* dir, const char* c, char* match, int32_t size) {
  DIR* d = opendir(dir[0] ? dir : ".");
  if (!d) return 0;
  int found = 0;
  while (struct dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, c) != 0) continue;
    if (!found || strcmp(e->d_name, match) < 0) {
      strncpy(match, e->d_name, (size_t)size - 1);
      match[size - 1] = 0;
      found = 1;
    }
  }
  closedir(d);
  return found;
}

void file_os_name(const text* name, char* out, int32_t out_size) {
  if (out_size <= 0) return;
  char path[PATH_BYTES];
  int32_t n = 0, len = text_len_of(name);
  for (int32_t i = 0; i < len && name->chars[i] != 0 && n < PATH_BYTES - 1; ++i)
    path[n++] = name->chars[i] == '\\' ? '/' : name->chars[i];
  path[n] = 0;
  if (n == 0 || path_exists(path)) {
    strncpy(out, path, (size_t)out_size - 1);
    out[out_size - 1] = 0;
    return;
  }
  char resolved[PATH_BYTES];
  int32_t r = 0;
  if (path[0] == '/') resolved[r++] = '/';
  resolved[r] = 0;
  int lost = 0;  // once a component is missing, the rest stay as written
  for (int32_t i = 0; i < n;) {
    while (i < n && path[i] == '/') ++i;
    int32_t start = i;
    while (i < n && path[i] != '/') ++i;
    if (i == start) break;
    char c[PATH_BYTES];
    memcpy(c, path + start, (size_t)(i - start));
    c[i - start] = 0;
    int32_t before = r;
    path_join(resolved, &r, PATH_BYTES, c, i - start);
    if (lost || path_exists(resolved)) continue;
    char match[256];
    resolved[before] = 0;
    if (folder_match(resolved, c, match, sizeof match)) {
      r = before;
      path_join(resolved, &r, PATH_BYTES, match, (int32_t)strlen(match));
    } else {
      r = before;
      path_join(resolved, &r, PATH_BYTES, c, i - start);
      lost = 1;
    }
  }
  if (path[n - 1] == '/' && r > 0 && resolved[r - 1] != '/' && r < PATH_BYTES - 1) {
    resolved[r++] = '/';
    resolved[r] = 0;
  }
  strncpy(out, resolved, (size_t)out_size - 1);
  out[out_size - 1] = 0;
}

// ---- slots and selection -------------------------------------------------------

static int32_t slot_open(int32_t slot, const text* name, int flags) {
  if (!slot_ok(slot)) return 0;
  file_close(slot);
  char path[PATH_BYTES];
  file_os_name(name, path, PATH_BYTES);
  if (!path[0]) return 0;
  int fd = open(path, flags | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // a folder is not a file
    close(fd);
    return 0;
  }
  SLOTS.fd[slot] = fd;
  SLOTS.failed[slot] = 0;
  return 1;
}

int32_t file_open_read(int32_t slot, const text* name) { return slot_open(slot, name, O_RDONLY); }

int32_t file_open_write(int32_t slot, const text* name) {
  return slot_open(slot, name, O_RDWR | O_CREAT | O_TRUNC);
}

void file_close(int32_t slot) {
  if (!slot_ok(slot)) return;
  if (SLOTS.fd[slot] >= 0) close(SLOTS.fd[slot]);
  SLOTS.fd[slot] = -1;
  SLOTS.pos[slot] = SLOTS.fill[slot] = 0;
}

// The selection names a slot; reading or writing a closed slot does nothing.
void file_select_input(int32_t slot) { FILES.input_slot = slot_ok(slot) ? slot : -1; }
void file_select_output(int32_t slot) { FILES.output_slot = slot_ok(slot) ? slot : -1; }
void file_deselect_input(void) { FILES.input_slot = -1; }
void file_deselect_output(void) { FILES.output_slot = -1; }

// Next byte of the current input: 0..255, or -1 at the end.
static int input_byte(void) {
  int32_t s = FILES.input_slot;
  if (!slot_ok(s) || SLOTS.fd[s] < 0) return -1;
  if (SLOTS.pos[s] >= SLOTS.fill[s]) {
    ssize_t got;
    do got = read(SLOTS.fd[s], SLOTS.buffer[s], SLOT_BUFFER);
    while (got < 0 && errno == EINTR);
    if (got <= 0) return -1;
    SLOTS.pos[s] = 0;
    SLOTS.fill[s] = (int32_t)got;
  }
  return SLOTS.buffer[s][SLOTS.pos[s]++];
}

// A line ends at LF or CR LF (files kept with Unix tools end their lines
// with a bare LF). Bytes past the text capacity are dropped up to the
// line's end, so a long line never spills into the next.
text* read_line(void) {
  TEXT_RESULT.length = 0;
  int prev = -1, prev_kept = 0;
  for (;;) {
    int c = input_byte();
    if (c < 0) {
      FILES.end_of_file = -1;
      return &TEXT_RESULT;
    }
    if (c == '\n') {
      if (prev == '\r' && prev_kept) --TEXT_RESULT.length;
      FILES.end_of_file = 0;
      return &TEXT_RESULT;
    }
    prev_kept = TEXT_RESULT.length < TEXT_CAPACITY;
    text_put(&TEXT_RESULT, (char)c);
    prev = c;
  }
}

static int write_all(int fd, const void* address, int32_t count) {
  const uint8_t* p = (const uint8_t*)address;
  while (count > 0) {
    ssize_t put = write(fd, p, (size_t)count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return 0;
    p += put;
    count -= (int32_t)put;
  }
  return 1;
}

void file_write_bytes(const void* address, int32_t count) {
  int32_t s = FILES.output_slot;
  if (!slot_ok(s) || SLOTS.fd[s] < 0 || count <= 0) return;
  if (SLOTS.fill[s] > SLOTS.pos[s])  // give back bytes read ahead on this slot
    lseek(SLOTS.fd[s], -(off_t)(SLOTS.fill[s] - SLOTS.pos[s]), SEEK_CUR);
  SLOTS.pos[s] = SLOTS.fill[s] = 0;
  if (!write_all(SLOTS.fd[s], address, count)) SLOTS.failed[s] = 1;
}

int32_t file_close_checked(int32_t slot) {
  if (!slot_ok(slot) || SLOTS.fd[slot] < 0) return 0;
  int32_t ok = !SLOTS.failed[slot] && fsync(SLOTS.fd[slot]) == 0;
  if (close(SLOTS.fd[slot]) != 0) ok = 0;
  SLOTS.fd[slot] = -1;
  SLOTS.pos[slot] = SLOTS.fill[slot] = 0;
  return ok;
}

// ---- whole-file helpers ------------------------------------------------------------

// Opens a named file read-only (never a folder); -1 when it cannot.
static int open_named(const text* name) {
  char path[PATH_BYTES];
  file_os_name(name, path, PATH_BYTES);
  if (!path[0]) return -1;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

static int64_t fd_size(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? (int64_t)st.st_size : -1;
}

static int64_t read_at(int fd, int64_t offset, void* destination, int64_t count) {
  uint8_t* p = (uint8_t*)destination;
  int64_t done = 0;
  while (done < count) {
    ssize_t got = pread(fd, p + done, (size_t)(count - done), (off_t)(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  return done;
}

int32_t file_read_piece(const text* name, int32_t offset, int32_t count, void* destination) {
  int fd = open_named(name);
  if (fd < 0) return -1;
  if (offset >= 0 && count > 0) read_at(fd, offset, destination, count);
  close(fd);
  return 0;
}

int32_t file_exists(const text* name) {
  int fd = open_named(name);
  if (fd < 0) return 0;
  close(fd);
  return -1;
}

int32_t file_size(const text* name) {
  int fd = open_named(name);
  if (fd < 0) return -1;
  int64_t size = fd_size(fd);
  close(fd);
  return size > INT32_MAX ? INT32_MAX : (int32_t)size;
}

void file_delete(const text* name) {
  char path[PATH_BYTES];
  file_os_name(name, path, PATH_BYTES);
  if (path[0]) unlink(path);
}

static int open_for_writing(const text* name) {
  char path[PATH_BYTES];
  file_os_name(name, path, PATH_BYTES);
  if (!path[0]) return -1;
  return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// 0 when copied; -1 when the source is missing or the copy could not be
// written whole.
int32_t file_copy(const text* source, const text* destination) {
  int in = open_named(source);
  if (in < 0) return -1;
  int64_t size = fd_size(in);
  uint8_t* buffer = (uint8_t*)malloc(size > 0 ? (size_t)size : 1);
  if (!buffer) {
    close(in);
    return -1;
  }
  int64_t got = read_at(in, 0, buffer, size);
  close(in);
  int ok = got == size;
  if (ok) {
    int out = open_for_writing(destination);
    ok = out >= 0 && write_all(out, buffer, (int32_t)size);
    if (out >= 0) close(out);
  }
  free(buffer);
  return ok ? 0 : -1;
}

// Rewrites a file so every line ends CR LF: CR LF pairs become LF first,
// then every LF is written as CR LF; a lone CR stays. A file too large for
// the general file buffer is left as it is.
void file_make_crlf(const text* name) {
  uint8_t* buffer = FILES.file_buffer;
  int in = open_named(name);
  if (in < 0) return;
  int64_t size = fd_size(in);
  if (!buffer || size < 0 || size > FILE_BUFFER_BYTES) {
    close(in);
    return;
  }
  int64_t got = read_at(in, 0, buffer, size);
  close(in);
  if (got != size) return;
  int64_t n = 0;
  for (int64_t i = 0; i < size; ++i) {
    if (buffer[i] == '\r' && i + 1 < size && buffer[i + 1] == '\n') continue;
    buffer[n++] = buffer[i];
  }
  int out = open_for_writing(name);
  if (out < 0) return;
  uint8_t stage[4096];
  int32_t k = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (k >= (int32_t)sizeof stage - 2) {
      write_all(out, stage, k);
      k = 0;
    }
    if (buffer[i] == '\n') stage[k++] = '\r';
    stage[k++] = buffer[i];
  }
  write_all(out, stage, k);
  close(out);
}

// ---- path texts ------------------------------------------------------------------

text* folder_current(void) {
  char path[PATH_BYTES];
  TEXT_RESULT.length = 0;
  if (!getcwd(path, sizeof path)) return &TEXT_RESULT;
  for (char* p = path; *p; ++p)
    if (*p == '\\') *p = '/';
  text_set(&TEXT_RESULT, path);
  if (TEXT_RESULT.length == 0 || TEXT_RESULT.chars[TEXT_RESULT.length - 1] != '/')
    text_put(&TEXT_RESULT, '/');
  return &TEXT_RESULT;
}

// Position after the last '\', '/' or ':'; 0 when there is none.
static int32_t after_last_separator(const text* s) {
  for (int32_t i = text_len_of(s); i > 0; --i) {
    char c = s->chars[i - 1];
    if (c == '\\' || c == '/' || c == ':') return i;
  }
  return 0;
}

text* folder_of(const text* path) { return text_left(path, after_last_separator(path)); }

text* name_of(const text* path) { return text_drop_left(path, after_last_separator(path)); }

text* short_key(const text* s) {
  text* a = text_arg(s);
  TEXT_RESULT.length = 0;
  for (int32_t i = 0; i < a->length && TEXT_RESULT.length < 8; ++i) {
    char c = a->chars[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      text_put(&TEXT_RESULT, c);
  }
  text_release(a);
  return &TEXT_RESULT;
}
