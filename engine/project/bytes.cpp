// bytes.cpp -- whole-file reading and CR LF line walking over bytes.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "project/bytes.h"
#include "text/files.h"

// Turns files into byte buffers, walks those buffers line by line and writes bytes back out as
// lines. A reader loads the whole file, steps a cursor over it, then frees the buffer; the size
// stays 0 unless the read succeeds.
uint8_t* bytes_read_whole(const text* name, int32_t* size) {
  *size = 0;
  text* path = text_new();
  text_copy(path, name);
  int32_t n = file_size(path);
  uint8_t* b = n >= 0 ? (uint8_t*)malloc((size_t)n + 1) : 0;
  if (b && file_read_piece(path, 0, n, b) != 0) {
    free(b);
    b = 0;
  }
  text_release(path);
  if (!b) return 0;
  b[n] = 0;
  *size = n;
  return b;
}

void bytes_free(uint8_t* bytes) { free(bytes); }

int32_t line_next(LineCursor* c, text* out) {
  // A line ends at LF; a CR just before it belongs to the line end.
  out->length = 0;
  c->line_start = c->pos;
  c->cut = 0;
  int32_t i = c->pos;
  while (i < c->size && c->bytes[i] != '\n') ++i;
  int32_t ended = i < c->size;
  // For "ab\r\n" at 0 the LF is at 3, so end is 2 and pos becomes 4. A CR at the very end of the
  // bytes stays in the line.
  int32_t end = ended && i > c->pos && c->bytes[i - 1] == '\r' ? i - 1 : i;
  int32_t n = end - c->pos;
  if (n > TEXT_CAPACITY) {
    n = TEXT_CAPACITY;
    c->cut = 1;
  }
  memcpy(out->chars, c->bytes + c->pos, (size_t)(n > 0 ? n : 0));
  out->length = n > 0 ? n : 0;
  c->pos = ended ? i + 1 : c->size;
  return ended;
}

void lines_write(const uint8_t* bytes, int32_t count) {
  if (count <= 0) return;
  // The worst case is a lone LF, which grows from one byte to two; the extra 2 hold the CR LF of
  // an unended last line.
  uint8_t* out = (uint8_t*)malloc((size_t)count * 2 + 2);
  if (!out) return;
  int32_t n = 0, start = 0;
  while (start < count) {
    int32_t i = start;
    while (i < count && bytes[i] != '\n') ++i;
    int32_t end = i < count && i > start && bytes[i - 1] == '\r' ? i - 1 : i;
    for (int32_t k = start; k < end; ++k) out[n++] = bytes[k] == '@' ? ' ' : bytes[k];
    out[n++] = '\r';
    out[n++] = '\n';
    start = i + 1;
  }
  file_write_bytes(out, n);
  free(out);
}

void folder_make_for(const text* path) {
  text* f = text_new();
  text_copy(f, folder_of(path));
  if (f->length > 0 && !file_exists(f)) {
    char os[4096];
    file_os_name(f, os, sizeof os);
    mkdir(os, 0777);
  }
  text_release(f);
}
