// keymap.h -- the key table of the window layer: SDL scancode, PC scan code,
// virtual key and unshifted character of every key the engine knows.
#pragma once
#include <stdint.h>

struct KeyRow {
  int16_t sdl;      // SDL_Scancode
  uint8_t scan;     // PC scan code, 1..93
  uint8_t vk;       // virtual key (the digit key of a keypad key)
  uint8_t vk_side;  // left/right virtual key of a modifier, else 0
  uint8_t vk_nav;   // keypad key with Num Lock off: its navigation key, else 0
  uint8_t ch;       // character typed without modifiers, 0 for none
};

int32_t keymap_row_count(void);
const KeyRow* keymap_row(int32_t i);
const KeyRow* keymap_from_sdl(int32_t sdl_scancode);  // 0 for unknown keys
const KeyRow* keymap_from_scan(int32_t scan_code);    // first row of that code
// The virtual key a held row stands for, by the Num Lock state.
int32_t keymap_row_vk(const KeyRow* row, int32_t num_lock);
// Key codes of recordings: the PC scan code, plus 256 for a key whose scan
// code an earlier row already has (keypad twins, right-hand Ctrl and Alt,
// keypad Enter). 0 for no key.
int32_t keymap_row_code(int32_t i);
int32_t keymap_row_of_code(int32_t code);  // row index, -1 for none
