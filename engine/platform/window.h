// window.h -- the one engine window, its events and the key state, over SDL2.
// Key events reach the typed-character queue with PC scan codes.
//
// Without any usable video (no display, SDL video cannot start) the layer
// still runs: events, key state and the cursor work on SDL's event queue
// alone and ENGINE.headless is set.
#pragma once
#include <stdint.h>

// One engine per working folder: an exclusive, non-blocking lock on the
// folder itself (nothing is created or written). 1 when this is the only one.
int32_t window_lock_instance(void);
// Starts SDL's events and, when possible, video, and creates the hidden
// OpenGL window (display_start shows and sizes it). Marks ENGINE.headless
// when there is no real display. 0 only when a real display refused the window.
int32_t window_create(void);
void window_destroy(void);
// Handles every pending event: keys and characters into the typed-character
// queue, key state, mouse, activation; closing the window is ignored.
void window_pump_events(void);
// 1 once the user asked to close the window (its close button, Alt+F4);
// what that means is the run mode's business (only stand-alone play ends).
int32_t window_close_requested(void);
// Cursor in 640 x 480 screen pixels (the picture is letter-boxed in the
// window); buttons bit 0 left, bit 1 right.
void window_mouse(int32_t* x, int32_t* y, int32_t* buttons);
void window_mouse_set(int32_t x, int32_t y);
int32_t window_key_down(int32_t virtual_key);  // asynchronous key state, 1 held
int32_t keymap_vk_to_scan(int32_t virtual_key);
int32_t keymap_scan_to_vk(int32_t scan_code);
// Presses (down 1) or releases (down 0) the key with a PC scan code as if
// typed: the events go through the same queue and rules as real keys, on
// the next window_pump_events. Used by input scripts of the headless run.
void window_key_inject(int32_t scan_code, int32_t down);
void window_show_cursor(int32_t show);
// The held-key state, saved and put back (the debugger's pause keeps the
// keys typed while paused away from the brains): a key counts as held after
// the restore only when it was held at the save and still is, so a key
// pressed in between is up and a key let go in between stays up.
// WINDOW_KEY_STATE bytes.
enum { WINDOW_KEY_STATE = 512 };
void window_keys_save(uint8_t* out);
void window_keys_restore(const uint8_t* in);

// ---- replays: the run's input comes from a recording ----
// While on, real key, text and mouse events are dropped (Esc only marks a
// wish to stop, see window_replay_escape) and every key starts released.
void window_input_replayed(int32_t on);
int32_t window_replay_escape(void);             // 1 once after a real Esc
uint32_t window_key_changes(void);              // grows whenever a key goes down or up
int32_t window_key_code_held(int32_t code);     // key codes of keymap_row_code
void window_key_code_set(int32_t code, int32_t down);
int32_t window_num_lock_on(void);
void window_num_lock_set(int32_t on);           // replayed Num Lock state
void window_mouse_state(int32_t x, int32_t y, int32_t buttons);  // no pointer warp
// Message before the display exists: stderr always; SDL's message box too
// unless headless.
void window_message_box(const char* title, const char* message);
void* window_sdl(void);
// Size of the desktop in pixels; 0 when there is no display to ask.
int32_t window_desktop_size(int32_t* w, int32_t* h);               // the SDL_Window*, or 0 when there is none

// The window name: "Zelko 3.2" padded with blanks to 32 characters. A built
// stand-alone copy has these 32 bytes replaced in the program file.
extern char WINDOW_NAME[33];
