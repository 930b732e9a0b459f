// scramble.cpp -- scrambling files for a built copy and unpacking them in
// stand-alone play; the strong aspect_unpack that every loader calls.
#include "builder/scramble.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>

#include "project/aspects.h"
#include "project/bytes.h"
#include "text/files.h"

static uint32_t word_get(const uint8_t* b) {
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

static void word_put(uint8_t* b, uint32_t w) {
  b[0] = (uint8_t)w;
  b[1] = (uint8_t)(w >> 8);
  b[2] = (uint8_t)(w >> 16);
  b[3] = (uint8_t)(w >> 24);
}

static uint32_t rotate_left(uint32_t w, int n) { return w << n | w >> (32 - n); }
static uint32_t rotate_right(uint32_t w, int n) { return w >> n | w << (32 - n); }

void scramble_bytes(uint8_t* bytes, int32_t count) {
  for (int32_t i = 0; i + 4 <= count; i += 4)
    word_put(bytes + i, rotate_left(word_get(bytes + i) ^ SCRAMBLE_KEY, SCRAMBLE_ROTATE));
}

void unscramble_bytes(uint8_t* bytes, int32_t count) {
  for (int32_t i = 0; i + 4 <= count; i += 4)
    word_put(bytes + i, rotate_right(word_get(bytes + i), SCRAMBLE_ROTATE) ^ SCRAMBLE_KEY);
}

// Written through its own descriptor, so a loader that unpacks while a file
// slot is open never disturbs that slot.
int32_t scramble_write_whole(const text* path, const uint8_t* bytes, int32_t count, int32_t mode) {
  char os[4096];
  file_os_name(path, os, sizeof os);
  if (!os[0]) return 0;
  int fd = open(os, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return 0;
  int32_t done = 0;
  while (done < count) {
    ssize_t n = write(fd, bytes + done, (size_t)(count - done));
    if (n <= 0) break;
    done += (int32_t)n;
  }
  // A file that already existed keeps its old mode bits; set the asked ones.
  int ok = done == count && fchmod(fd, (mode_t)mode) == 0;
  close(fd);
  return ok ? 1 : 0;
}

static int32_t transform_file(const text* source, const text* destination, int32_t forward) {
  int32_t size = 0;
  uint8_t* bytes = bytes_read_whole(source, &size);
  if (!bytes) return 0;
  if (forward) scramble_bytes(bytes, size);
  else unscramble_bytes(bytes, size);
  int32_t ok = scramble_write_whole(destination, bytes, size, 0644);
  bytes_free(bytes);
  return ok;
}

int32_t scramble_file(const text* source, const text* destination) {
  return transform_file(source, destination, 1);
}

int32_t unpack_file(const text* source, const text* destination) {
  return transform_file(source, destination, 0);
}

int32_t aspect_unpack(const text* source, const text* destination) {
  return unpack_file(source, destination);
}
