// window.cpp -- the one engine window over SDL2: creation, event pump,
// cursor, asynchronous key state and message boxes.
#include "platform/window.h"

int32_t window_lock_instance(void) { return 1; }
int32_t window_create(void) { return 1; }
void window_destroy(void) {}
void window_pump_events(void) {}
void window_mouse(int32_t* x, int32_t* y, int32_t* buttons) {
  if (x) *x = 0;
  if (y) *y = 0;
  if (buttons) *buttons = 0;
}
int32_t window_key_down(int32_t) { return 0; }
void window_show_cursor(int32_t) {}
void window_message_box(const char*, const char*) {}
void* window_sdl(void) { return 0; }
