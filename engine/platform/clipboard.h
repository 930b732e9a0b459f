// clipboard.h -- the platform's plain-text clipboard over SDL2. Without SDL
// video (unit tests) the text is kept inside the process instead.
#pragma once
#include <stdint.h>

// Puts a NUL-terminated text on the clipboard; 1 done.
int32_t clipboard_put(const char* s);
// A malloc'ed copy of the clipboard's plain text, or 0 when it holds none
// (free it with clipboard_free).
char* clipboard_get(void);
void clipboard_free(char* s);
