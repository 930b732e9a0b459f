// input.cpp -- the input built-ins over the window layer's key state and
// cursor and the joystick state records.
#include "media/input.h"

#include "media/joystick.h"
#include "platform/window.h"
#include "text/text.h"

// The built-ins share one signature, so the unused parameters go unnamed here. The header
// undefines its own macro of this name, which leaves it free for this shorter form.
#define INPUT_ARGS int32_t*, int32_t a1, int32_t a2, int32_t, int32_t, int32_t

void input_setup(void) { joystick_setup(); }

int32_t input_any_key(void) {
  // With several keys held, the lowest virtual key wins. Starting at 8 leaves out the mouse
  // buttons, which Windows numbers from 1 to 6.
  for (int32_t vk = 8; vk <= 135; ++vk) {
    if (vk == 16) vk = 19;  // Shift, Ctrl and Alt do not count
    if (window_key_down(vk)) return keymap_vk_to_scan(vk);
  }
  return 0;
}

int32_t input_axis_map(int32_t v, int32_t a, int32_t b) {
  // The scale runs backwards: with a = 0 and b = 100, v = -1000 gives 100, 0 gives 50 and 1000
  // gives 0. With a = 100 and b = -100 the offset is -b, so v = 1000 gives 100. The product is
  // 64-bit because large a and b would overflow 32 bits.
  int64_t product = (int64_t)(1000 - (int64_t)v) * ((int64_t)b - a);
  return (int32_t)(product / 2000 + (b < a ? -(int64_t)b : (int64_t)a));
}

int32_t input_pov_angle(int32_t pov) {
  if ((pov & 0xFFFF) == 0xFFFF) return -1;
  // Hundredths of a degree become 1/512 degree: 9000 gives 46080, which is 90 * 512.
  return (int32_t)((int64_t)pov * 512 / 100);
}

static const JoystickState* input_joy(int32_t k) { return &JOYSTICK.state[k]; }
static const JoystickState ZERO_STATE = {};
// An absent joystick reads as all zeros, so its x, y and z map to the middle of the requested
// range.
static const JoystickState* input_joy_read(int32_t k) {
  return JOYSTICK.present[k] ? input_joy(k) : &ZERO_STATE;
}

static int32_t input_buttons(int32_t k, int32_t mask) {
  uint32_t w = input_joy_read(k)->buttons;
  // Rotates the buttons left by four, so button 0 answers to mask 16 and button 28 to mask 1. The
  // result is the matching mask bits, not -1.
  return mask & (int32_t)(w << 4 | w >> 28);
}

int32_t input_keyboard(INPUT_ARGS) {
  int32_t vk = keymap_scan_to_vk(a1);
  // A scan code without a virtual key counts as not held.
  return vk > 0 && window_key_down(vk) ? -1 : 0;
}

int32_t input_any_input(INPUT_ARGS) {
  return input_any_key() || (TEXTRT.mouse_buttons & 3) || joystick_any_button() ? -1 : 0;
}

int32_t input_joy1_b(INPUT_ARGS) { return input_buttons(0, a1); }
int32_t input_joy2_b(INPUT_ARGS) { return input_buttons(1, a1); }
int32_t input_joy1_x(INPUT_ARGS) { return input_axis_map(input_joy_read(0)->x, a1, a2); }
int32_t input_joy1_y(INPUT_ARGS) { return input_axis_map(input_joy_read(0)->y, a1, a2); }
int32_t input_joy1_z(INPUT_ARGS) { return input_axis_map(input_joy_read(0)->z, a1, a2); }
int32_t input_joy2_x(INPUT_ARGS) { return input_axis_map(input_joy_read(1)->x, a1, a2); }
int32_t input_joy2_y(INPUT_ARGS) { return input_axis_map(input_joy_read(1)->y, a1, a2); }
int32_t input_joy2_z(INPUT_ARGS) { return input_axis_map(input_joy_read(1)->z, a1, a2); }
// Rotation axes are returned in device units, without the range mapping that x, y and z get.
int32_t input_joy1_xr(INPUT_ARGS) { return input_joy_read(0)->rx; }
int32_t input_joy1_yr(INPUT_ARGS) { return input_joy_read(0)->ry; }
int32_t input_joy1_zr(INPUT_ARGS) { return input_joy_read(0)->rz; }
int32_t input_joy2_xr(INPUT_ARGS) { return input_joy_read(1)->rx; }
int32_t input_joy2_yr(INPUT_ARGS) { return input_joy_read(1)->ry; }
int32_t input_joy2_zr(INPUT_ARGS) { return input_joy_read(1)->rz; }
int32_t input_joy1_dir1(INPUT_ARGS) { return input_pov_angle(input_joy_read(0)->pov[0]); }
int32_t input_joy1_dir2(INPUT_ARGS) { return input_pov_angle(input_joy_read(0)->pov[1]); }
int32_t input_joy1_dir3(INPUT_ARGS) { return input_pov_angle(input_joy_read(0)->pov[2]); }
int32_t input_joy1_dir4(INPUT_ARGS) { return input_pov_angle(input_joy_read(0)->pov[3]); }
int32_t input_joy2_dir1(INPUT_ARGS) { return input_pov_angle(input_joy_read(1)->pov[0]); }
int32_t input_joy2_dir2(INPUT_ARGS) { return input_pov_angle(input_joy_read(1)->pov[1]); }
int32_t input_joy2_dir3(INPUT_ARGS) { return input_pov_angle(input_joy_read(1)->pov[2]); }
int32_t input_joy2_dir4(INPUT_ARGS) { return input_pov_angle(input_joy_read(1)->pov[3]); }

// Switching the mouse on or off is accepted but changes nothing.
int32_t input_mouse_on(INPUT_ARGS) { return 0; }
int32_t input_mouse_off(INPUT_ARGS) { return 0; }
int32_t input_mouse_set(INPUT_ARGS) {
  window_mouse_set(a1, a2);
  return a1;
}
int32_t input_mouse_x(INPUT_ARGS) { return TEXTRT.mouse_x; }
int32_t input_mouse_y(INPUT_ARGS) { return TEXTRT.mouse_y; }
// Keeps the two lowest button bits, the same ones input_any_input tests.
int32_t input_mouse_click(INPUT_ARGS) { return TEXTRT.mouse_buttons & 3; }
