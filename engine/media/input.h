// input.h -- the input built-ins: keyboard by scan code, any input, the two
// joysticks' buttons, axes, rotation axes and point-of-view controls, and
// the mouse. Angles come back in 1/512 degree; true is -1.
#pragma once
#include <stdint.h>

// Input set-up after the display: the joysticks (media/joystick.h).
void input_setup(void);
// Scan code of a held key (virtual keys 8-15, then 19-135), or 0.
int32_t input_any_key(void);
// joyN_x/y/z arithmetic: ((1000 - v) * (b - a)) / 2000 + (b < a ? -b : a).
int32_t input_axis_map(int32_t v, int32_t a, int32_t b);
// Point-of-view value to the built-in's result: -1 centred, else
// direction * 512 / 100.
int32_t input_pov_angle(int32_t pov);

#define INPUT_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5
int32_t input_keyboard(INPUT_ARGS);
int32_t input_any_input(INPUT_ARGS);
int32_t input_joy1_b(INPUT_ARGS);
int32_t input_joy2_b(INPUT_ARGS);
int32_t input_joy1_x(INPUT_ARGS);
int32_t input_joy1_y(INPUT_ARGS);
int32_t input_joy1_z(INPUT_ARGS);
int32_t input_joy2_x(INPUT_ARGS);
int32_t input_joy2_y(INPUT_ARGS);
int32_t input_joy2_z(INPUT_ARGS);
int32_t input_joy1_xr(INPUT_ARGS);
int32_t input_joy1_yr(INPUT_ARGS);
int32_t input_joy1_zr(INPUT_ARGS);
int32_t input_joy2_xr(INPUT_ARGS);
int32_t input_joy2_yr(INPUT_ARGS);
int32_t input_joy2_zr(INPUT_ARGS);
int32_t input_joy1_dir1(INPUT_ARGS);
int32_t input_joy1_dir2(INPUT_ARGS);
int32_t input_joy1_dir3(INPUT_ARGS);
int32_t input_joy1_dir4(INPUT_ARGS);
int32_t input_joy2_dir1(INPUT_ARGS);
int32_t input_joy2_dir2(INPUT_ARGS);
int32_t input_joy2_dir3(INPUT_ARGS);
int32_t input_joy2_dir4(INPUT_ARGS);
int32_t input_mouse_on(INPUT_ARGS);
int32_t input_mouse_off(INPUT_ARGS);
int32_t input_mouse_set(INPUT_ARGS);
int32_t input_mouse_x(INPUT_ARGS);
int32_t input_mouse_y(INPUT_ARGS);
int32_t input_mouse_click(INPUT_ARGS);
#undef INPUT_ARGS
