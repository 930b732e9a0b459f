// texteditor_internal.h -- what the text editor's files share among
// themselves: edits of the buffer and line steps.
#pragma once
#include <stdint.h>
#include "tools/texteditor.h"

// Longest text an edit may make (room stays for the 40 lines of the normal form).
enum { TEXTED_LIMIT = TEXTED_CAPACITY - TEXTED_ROWS - 1 };

// Point TEXTED at the text buffer and at the undo, search and clipboard blocks.
void texted_buffer_attach(void);
void texted_blocks_attach(void);
// Inserts bytes at an offset (as many as fit under TEXTED_LIMIT); returns
// the count inserted.
int32_t texted_insert(int32_t offset, const uint8_t* bytes, int32_t count);
// Removes the bytes first..last, both included.
void texted_remove(int32_t first, int32_t last);
// Start of the next line (the same offset on the last line) and of the
// previous line (0 at the first).
int32_t texted_line_down(int32_t offset);
int32_t texted_line_up(int32_t offset);
