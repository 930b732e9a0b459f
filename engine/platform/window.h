// window.h -- the one engine window, its events and the key state, over SDL2.
// Key events reach the typed-character queue with PC scan codes.
#pragma once
#include <stdint.h>

int32_t window_lock_instance(void);   // 1 when this is the only engine here
int32_t window_create(void);          // 1 ok; headless creates no real window
void window_destroy(void);
void window_pump_events(void);        // handles every pending event
void window_mouse(int32_t* x, int32_t* y, int32_t* buttons);
int32_t window_key_down(int32_t virtual_key);  // asynchronous key state
int32_t keymap_vk_to_scan(int32_t virtual_key);
int32_t keymap_scan_to_vk(int32_t scan_code);
void window_show_cursor(int32_t show);
void window_message_box(const char* title, const char* message);  // before the display
void* window_sdl(void);               // the SDL_Window*, or 0 when headless
