// bytes.cpp -- whole-file reading and CR LF line walking over bytes.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "project/bytes.h"
#include "text/files.h"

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
  out->length = 0;
  c->line_start = c->pos;
  int32_t i = c->pos;
  while (i + 1 < c->size && !(c->bytes[i] == '\r' && c->bytes[i + 1] == '\n')) ++i;
  int32_t ended = i + 1 < c->size;
  int32_t end = ended ? i : c->size;
  int32_t n = end - c->pos;
  if (n > TEXT_CAPACITY) n = TEXT_CAPACITY;
  memcpy(out->chars, c->bytes + c->pos, (size_t)(n > 0 ? n : 0));
  out->length = n > 0 ? n : 0;
  c->pos = ended ? end + 2 : c->size;
  return ended;
}

void lines_write(const uint8_t* bytes, int32_t count) {
  if (count <= 0) return;
  file_write_bytes(bytes, count);
  if (count < 2 || bytes[count - 2] != '\r' || bytes[count - 1] != '\n') file_write_bytes("\r\n", 2);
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
