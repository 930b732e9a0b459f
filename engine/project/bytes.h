// bytes.h -- whole-file reading and line walking over bytes in memory,
// shared by the project, resource and brain file readers. Lines end at LF
// or CR LF; the engine writes CR LF.
#pragma once
#include <stdint.h>
#include "text/text.h"

// The whole file in a new buffer (one spare NUL byte after it); 0 when the
// file cannot be opened. Free with bytes_free.
uint8_t* bytes_read_whole(const text* path, int32_t* size);
void bytes_free(uint8_t* bytes);

struct LineCursor {
  const uint8_t* bytes;
  int32_t size;
  int32_t pos;        // start of the next line
  int32_t line_start; // start of the line last read
  int32_t cut = 0;    // 1 when the line last read was longer than a text
};
// Reads the next line (without its LF or CR LF, cut at the text capacity)
// into out. Returns 1 when the line was ended by LF, 0 when it ran to the
// end of the bytes (then pos == size).
int32_t line_next(LineCursor* c, text* out);
// Writes bytes as the lines of an embedded brain: every line (ended by LF,
// CR LF or the end of the bytes) with CR LF, and every '@', which would end
// the brain's block when the project is read again, as a blank.
void lines_write(const uint8_t* bytes, int32_t count);
// Makes the folder of a file path when it is missing (one level).
void folder_make_for(const text* path);
