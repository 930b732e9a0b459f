// keymap.cpp -- the one table that names every key three ways: SDL scancode,
// PC scan code (set 1, extended keys by their code without the E0 prefix)
// and the virtual-key number of the key state, plus the character the key
// types unshifted (used when keys are pressed by a script).
#include <SDL.h>

#include "platform/keymap.h"
#include "platform/window.h"

// Virtual-key numbers used below.
enum {
  // Letters and digits have no names here because their virtual keys equal the ASCII capitals and
  // digits, which the rows write as characters. Function and keypad digit keys count up from a
  // base: F12 is VK_F1 + 11 = 123, keypad 9 is VK_NUMPAD0 + 9 = 105.
  VK_BACK = 8, VK_TAB = 9, VK_CLEAR = 12, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
  VK_MENU = 18, VK_PAUSE = 19, VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33,
  VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
  VK_DOWN = 40, VK_SNAPSHOT = 44, VK_INSERT = 45, VK_DELETE = 46, VK_LWIN = 91, VK_RWIN = 92,
  VK_APPS = 93, VK_NUMPAD0 = 96, VK_MULTIPLY = 106, VK_ADD = 107, VK_SUBTRACT = 109,
  VK_DECIMAL = 110, VK_DIVIDE = 111, VK_F1 = 112, VK_NUMLOCK = 144, VK_SCROLL = 145,
  VK_LSHIFT = 160, VK_RSHIFT = 161, VK_LCONTROL = 162, VK_RCONTROL = 163, VK_LMENU = 164,
  VK_RMENU = 165, VK_OEM_1 = 186, VK_OEM_PLUS = 187, VK_OEM_COMMA = 188, VK_OEM_MINUS = 189,
  VK_OEM_PERIOD = 190, VK_OEM_2 = 191, VK_OEM_3 = 192, VK_OEM_4 = 219, VK_OEM_5 = 220,
  VK_OEM_6 = 221, VK_OEM_7 = 222, VK_OEM_102 = 226,
};

// Pastes the keypad suffix onto SDL's prefix, so KP(7) becomes SDL_SCANCODE_KP_7.
#define KP(n) SDL_SCANCODE_KP_##n
// Rows for the same scan code: the first one decides the scan code's
// virtual key, so the navigation keys come before their keypad twins,
// Enter before keypad Enter, left modifiers before right ones.
static const KeyRow KEY_ROWS[] = {
  {SDL_SCANCODE_ESCAPE, 1, VK_ESCAPE, 0, 0, 27},
  {SDL_SCANCODE_1, 2, '1', 0, 0, '1'}, {SDL_SCANCODE_2, 3, '2', 0, 0, '2'},
  {SDL_SCANCODE_3, 4, '3', 0, 0, '3'}, {SDL_SCANCODE_4, 5, '4', 0, 0, '4'},
  {SDL_SCANCODE_5, 6, '5', 0, 0, '5'}, {SDL_SCANCODE_6, 7, '6', 0, 0, '6'},
  {SDL_SCANCODE_7, 8, '7', 0, 0, '7'}, {SDL_SCANCODE_8, 9, '8', 0, 0, '8'},
  {SDL_SCANCODE_9, 10, '9', 0, 0, '9'}, {SDL_SCANCODE_0, 11, '0', 0, 0, '0'},
  {SDL_SCANCODE_MINUS, 12, VK_OEM_MINUS, 0, 0, '-'},
  {SDL_SCANCODE_EQUALS, 13, VK_OEM_PLUS, 0, 0, '='},
  {SDL_SCANCODE_BACKSPACE, 14, VK_BACK, 0, 0, 8},
  {SDL_SCANCODE_TAB, 15, VK_TAB, 0, 0, 9},
  {SDL_SCANCODE_Q, 16, 'Q', 0, 0, 'q'}, {SDL_SCANCODE_W, 17, 'W', 0, 0, 'w'},
  {SDL_SCANCODE_E, 18, 'E', 0, 0, 'e'}, {SDL_SCANCODE_R, 19, 'R', 0, 0, 'r'},
  {SDL_SCANCODE_T, 20, 'T', 0, 0, 't'}, {SDL_SCANCODE_Y, 21, 'Y', 0, 0, 'y'},
  {SDL_SCANCODE_U, 22, 'U', 0, 0, 'u'}, {SDL_SCANCODE_I, 23, 'I', 0, 0, 'i'},
  {SDL_SCANCODE_O, 24, 'O', 0, 0, 'o'}, {SDL_SCANCODE_P, 25, 'P', 0, 0, 'p'},
  {SDL_SCANCODE_LEFTBRACKET, 26, VK_OEM_4, 0, 0, '['},
  {SDL_SCANCODE_RIGHTBRACKET, 27, VK_OEM_6, 0, 0, ']'},
  {SDL_SCANCODE_RETURN, 28, VK_RETURN, 0, 0, 13},
  {SDL_SCANCODE_KP_ENTER, 28, VK_RETURN, 0, 0, 13},
  {SDL_SCANCODE_LCTRL, 29, VK_CONTROL, VK_LCONTROL, 0, 0},
  {SDL_SCANCODE_RCTRL, 29, VK_CONTROL, VK_RCONTROL, 0, 0},
  {SDL_SCANCODE_A, 30, 'A', 0, 0, 'a'}, {SDL_SCANCODE_S, 31, 'S', 0, 0, 's'},
  {SDL_SCANCODE_D, 32, 'D', 0, 0, 'd'}, {SDL_SCANCODE_F, 33, 'F', 0, 0, 'f'},
  {SDL_SCANCODE_G, 34, 'G', 0, 0, 'g'}, {SDL_SCANCODE_H, 35, 'H', 0, 0, 'h'},
  {SDL_SCANCODE_J, 36, 'J', 0, 0, 'j'}, {SDL_SCANCODE_K, 37, 'K', 0, 0, 'k'},
  {SDL_SCANCODE_L, 38, 'L', 0, 0, 'l'},
  {SDL_SCANCODE_SEMICOLON, 39, VK_OEM_1, 0, 0, ';'},
  {SDL_SCANCODE_APOSTROPHE, 40, VK_OEM_7, 0, 0, '\''},
  {SDL_SCANCODE_GRAVE, 41, VK_OEM_3, 0, 0, '`'},
  {SDL_SCANCODE_LSHIFT, 42, VK_SHIFT, VK_LSHIFT, 0, 0},
  {SDL_SCANCODE_BACKSLASH, 43, VK_OEM_5, 0, 0, '\\'},
  {SDL_SCANCODE_NONUSHASH, 43, VK_OEM_5, 0, 0, '#'},
  {SDL_SCANCODE_Z, 44, 'Z', 0, 0, 'z'}, {SDL_SCANCODE_X, 45, 'X', 0, 0, 'x'},
  {SDL_SCANCODE_C, 46, 'C', 0, 0, 'c'}, {SDL_SCANCODE_V, 47, 'V', 0, 0, 'v'},
  {SDL_SCANCODE_B, 48, 'B', 0, 0, 'b'}, {SDL_SCANCODE_N, 49, 'N', 0, 0, 'n'},
  {SDL_SCANCODE_M, 50, 'M', 0, 0, 'm'},
  {SDL_SCANCODE_COMMA, 51, VK_OEM_COMMA, 0, 0, ','},
  {SDL_SCANCODE_PERIOD, 52, VK_OEM_PERIOD, 0, 0, '.'},
  {SDL_SCANCODE_SLASH, 53, VK_OEM_2, 0, 0, '/'},
  {KP(DIVIDE), 53, VK_DIVIDE, 0, 0, '/'},
  {SDL_SCANCODE_RSHIFT, 54, VK_SHIFT, VK_RSHIFT, 0, 0},
  {KP(MULTIPLY), 55, VK_MULTIPLY, 0, 0, '*'},
  {SDL_SCANCODE_SYSREQ, 84, VK_SNAPSHOT, 0, 0, 0},  // the print key's own code
  {SDL_SCANCODE_PRINTSCREEN, 55, VK_SNAPSHOT, 0, 0, 0},
  {SDL_SCANCODE_LALT, 56, VK_MENU, VK_LMENU, 0, 0},
  {SDL_SCANCODE_RALT, 56, VK_MENU, VK_RMENU, 0, 0},
  {SDL_SCANCODE_SPACE, 57, VK_SPACE, 0, 0, ' '},
  {SDL_SCANCODE_CAPSLOCK, 58, VK_CAPITAL, 0, 0, 0},
  {SDL_SCANCODE_F1, 59, VK_F1 + 0, 0, 0, 0}, {SDL_SCANCODE_F2, 60, VK_F1 + 1, 0, 0, 0},
  {SDL_SCANCODE_F3, 61, VK_F1 + 2, 0, 0, 0}, {SDL_SCANCODE_F4, 62, VK_F1 + 3, 0, 0, 0},
  {SDL_SCANCODE_F5, 63, VK_F1 + 4, 0, 0, 0}, {SDL_SCANCODE_F6, 64, VK_F1 + 5, 0, 0, 0},
  {SDL_SCANCODE_F7, 65, VK_F1 + 6, 0, 0, 0}, {SDL_SCANCODE_F8, 66, VK_F1 + 7, 0, 0, 0},
  {SDL_SCANCODE_F9, 67, VK_F1 + 8, 0, 0, 0}, {SDL_SCANCODE_F10, 68, VK_F1 + 9, 0, 0, 0},
  {SDL_SCANCODE_NUMLOCKCLEAR, 69, VK_NUMLOCK, 0, 0, 0},
  {SDL_SCANCODE_PAUSE, 69, VK_PAUSE, 0, 0, 0},
  {SDL_SCANCODE_SCROLLLOCK, 70, VK_SCROLL, 0, 0, 0},
  {SDL_SCANCODE_HOME, 71, VK_HOME, 0, 0, 0},
  {SDL_SCANCODE_UP, 72, VK_UP, 0, 0, 0},
  {SDL_SCANCODE_PAGEUP, 73, VK_PRIOR, 0, 0, 0},
  {SDL_SCANCODE_LEFT, 75, VK_LEFT, 0, 0, 0},
  {SDL_SCANCODE_RIGHT, 77, VK_RIGHT, 0, 0, 0},
  {SDL_SCANCODE_END, 79, VK_END, 0, 0, 0},
  {SDL_SCANCODE_DOWN, 80, VK_DOWN, 0, 0, 0},
  {SDL_SCANCODE_PAGEDOWN, 81, VK_NEXT, 0, 0, 0},
  {SDL_SCANCODE_INSERT, 82, VK_INSERT, 0, 0, 0},
  {SDL_SCANCODE_DELETE, 83, VK_DELETE, 0, 0, 0},
  // Keypad: the digit key with Num Lock on, the navigation key with it off.
  {KP(7), 71, VK_NUMPAD0 + 7, 0, VK_HOME, '7'},
  {KP(8), 72, VK_NUMPAD0 + 8, 0, VK_UP, '8'},
  {KP(9), 73, VK_NUMPAD0 + 9, 0, VK_PRIOR, '9'},
  {KP(MINUS), 74, VK_SUBTRACT, 0, 0, '-'},
  {KP(4), 75, VK_NUMPAD0 + 4, 0, VK_LEFT, '4'},
  {KP(5), 76, VK_NUMPAD0 + 5, 0, VK_CLEAR, '5'},
  {KP(6), 77, VK_NUMPAD0 + 6, 0, VK_RIGHT, '6'},
  {KP(PLUS), 78, VK_ADD, 0, 0, '+'},
  {KP(1), 79, VK_NUMPAD0 + 1, 0, VK_END, '1'},
  {KP(2), 80, VK_NUMPAD0 + 2, 0, VK_DOWN, '2'},
  {KP(3), 81, VK_NUMPAD0 + 3, 0, VK_NEXT, '3'},
  {KP(0), 82, VK_NUMPAD0 + 0, 0, VK_INSERT, '0'},
  {KP(PERIOD), 83, VK_DECIMAL, 0, VK_DELETE, '.'},
  {SDL_SCANCODE_NONUSBACKSLASH, 86, VK_OEM_102, 0, 0, '<'},
  {SDL_SCANCODE_F11, 87, VK_F1 + 10, 0, 0, 0},
  {SDL_SCANCODE_F12, 88, VK_F1 + 11, 0, 0, 0},
  {SDL_SCANCODE_LGUI, 91, VK_LWIN, 0, 0, 0},
  {SDL_SCANCODE_RGUI, 92, VK_RWIN, 0, 0, 0},
  {SDL_SCANCODE_APPLICATION, 93, VK_APPS, 0, 0, 0},
};
#undef KP
// Taken from the table itself, so a new row is covered by every search below without further
// edits.
enum { KEY_ROW_COUNT = sizeof(KEY_ROWS) / sizeof(KEY_ROWS[0]) };

int32_t keymap_row_count(void) { return KEY_ROW_COUNT; }
// An index outside the table gives 0, so a caller must test the result before reading a row from
// an unchecked index.
const KeyRow* keymap_row(int32_t i) {
  return i >= 0 && i < KEY_ROW_COUNT ? &KEY_ROWS[i] : 0;
}

// No SDL scancode occurs twice in the table, so row order does not matter here, unlike in the
// search by scan code. A key without a row gives 0.
const KeyRow* keymap_from_sdl(int32_t sdl_scancode) {
  for (int32_t i = 0; i < KEY_ROW_COUNT; ++i)
    if (KEY_ROWS[i].sdl == sdl_scancode) return &KEY_ROWS[i];
  return 0;
}

// Stops at the first of several rows sharing a code, which is what makes the table order binding:
// 28 finds Enter rather than keypad Enter, 71 finds Home rather than keypad 7, and 69 finds Num
// Lock rather than Pause.
const KeyRow* keymap_from_scan(int32_t scan_code) {
  for (int32_t i = 0; i < KEY_ROW_COUNT; ++i)
    if (KEY_ROWS[i].scan == scan_code) return &KEY_ROWS[i];
  return 0;
}

// Needs a valid row. For keypad 7 it gives 103 with Num Lock on and 36 (Home) with it off; rows
// without a vk_nav ignore num_lock. A modifier gives its general key, so left Shift is 16, not
// 160.
int32_t keymap_row_vk(const KeyRow* row, int32_t num_lock) {
  if (row->vk_nav && !num_lock) return row->vk_nav;
  return row->vk;
}

// Accepts a key's general, sided or navigation number and returns the code of the first row that
// has it. Left and right Ctrl (162, 163) both lead to 29. The print key leads to 84, because the
// SYSREQ row stands before the PRINTSCREEN row.
int32_t keymap_vk_to_scan(int32_t virtual_key) {
  // Unused vk_side and vk_nav fields hold 0, so without this test key 0 would match the very first
  // row and return Escape's code.
  if (virtual_key <= 0) return 0;
  for (int32_t i = 0; i < KEY_ROW_COUNT; ++i) {
    const KeyRow* r = &KEY_ROWS[i];
    if (r->vk == virtual_key || r->vk_side == virtual_key || r->vk_nav == virtual_key)
      return r->scan;
  }
  return 0;
}

// A modifier with a scan code of its own (left or right Shift) stands for
// its side's key; Ctrl and Alt share one code for both sides.
int32_t keymap_scan_to_vk(int32_t scan_code) {
  const KeyRow* r = keymap_from_scan(scan_code);
  if (!r) return 0;
  // Matters for code 76 alone: keypad 5 has no navigation twin ahead of it, so its own row is
  // found and gives VK_CLEAR (12). The other keypad digits are preceded by a navigation row, whose
  // vk is returned at the end.
  if (r->vk_nav) return r->vk_nav;
  if (r->vk_side) {
    int32_t rows = 0;
    // Counts the rows sharing the code to tell whether it identifies one side. Code 42 has one row
    // and gives VK_LSHIFT (160); code 29 has two and falls through to the general VK_CONTROL (17).
    for (int32_t i = 0; i < KEY_ROW_COUNT; ++i) rows += KEY_ROWS[i].scan == scan_code;
    if (rows == 1) return r->vk_side;
  }
  return r->vk;
}

// Gives each row a number of its own even where scan codes repeat. The first row of a code keeps
// the plain scan code and each later one adds 256: Enter is 28, keypad Enter 28 + 256 = 284. Scan
// codes in the table stay below 256, so the two parts cannot overlap. An index out of range gives
// 0, which no row uses.
int32_t keymap_row_code(int32_t i) {
  if (i < 0 || i >= KEY_ROW_COUNT) return 0;
  int32_t earlier = 0;
  // The number depends on table order: putting a row above another with the same scan code changes
  // the code of the lower one.
  for (int32_t j = 0; j < i; ++j) earlier += KEY_ROWS[j].scan == KEY_ROWS[i].scan;
  return KEY_ROWS[i].scan + 256 * earlier;
}

// Inverse of keymap_row_code, found by recomputing the code of each row in turn; 284 leads back to
// the keypad Enter row. The result is an index for keymap_row, not a scan code.
int32_t keymap_row_of_code(int32_t code) {
  for (int32_t i = 0; i < KEY_ROW_COUNT; ++i)
    if (keymap_row_code(i) == code) return i;
  // Not 0, since index 0 is a real row (Escape).
  return -1;
}
