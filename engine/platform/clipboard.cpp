// clipboard.cpp -- plain-text clipboard through SDL2, or a process-local
// copy while SDL video is not running.
#include "platform/clipboard.h"

#include <SDL.h>
#include <stdlib.h>
#include <string.h>

// Text held when SDL video is not running (malloc'ed, 0 when empty).
static char* CLIPBOARD_LOCAL;

static int32_t clipboard_sdl(void) { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

int32_t clipboard_put(const char* s) {
  if (!s) return 0;
  if (clipboard_sdl()) return SDL_SetClipboardText(s) == 0;
  free(CLIPBOARD_LOCAL);
  CLIPBOARD_LOCAL = strdup(s);
  return CLIPBOARD_LOCAL != 0;
}

char* clipboard_get(void) {
  if (clipboard_sdl()) {
    if (!SDL_HasClipboardText()) return 0;
    char* sdl = SDL_GetClipboardText();
    if (!sdl) return 0;
    char* copy = strdup(sdl);
    SDL_free(sdl);
    return copy;
  }
  return CLIPBOARD_LOCAL ? strdup(CLIPBOARD_LOCAL) : 0;
}

void clipboard_free(char* s) { free(s); }
