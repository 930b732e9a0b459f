// joystick.h -- the two joysticks: their state records, set-up, polling,
// the any-button test, and the device layer under them.
//
// State per joystick: x, y, z in -1000..1000 (15 % dead zone around the
// centre), rotation axes rx, ry, rz in device units (0..65535, centre 32768),
// four point-of-view directions in hundredths of a degree clockwise from
// north (low 16 bits 0xFFFF when centred), and the button word (bit i =
// button i held). An absent joystick reads all zero.
#pragma once
#include <stdint.h>

enum { JOYSTICKS = 2, JOY_POVS = 4, JOY_CENTRED = -1, JOY_DEAD_ZONE = 1500 };

struct JoystickState {
  int32_t x, y, z;
  int32_t rx, ry, rz;
  int32_t pov[JOY_POVS];
  uint32_t buttons;
};

// The joysticks.
struct Joysticks {
  int32_t set_up;                   // 1 once joystick_setup has run
  int32_t present[JOYSTICKS];       // 1 when that joystick was found
  JoystickState state[JOYSTICKS];   // last polled state
};
extern Joysticks JOYSTICK;

// ---- joystick.cpp --------------------------------------------------------------
// Finds joystick 1 and 2 (the first and second attached); either may be
// absent. Polling sets them up the first time when nobody did.
void joystick_setup(void);
void joystick_poll(void);             // reads both joysticks' state
void joystick_poll_one(int32_t k);    // k = 0, 1
int32_t joystick_any_button(void);    // 1 while any button of either is down
// Axis value of the device (-32768..32767) to -1000..1000 with the dead zone.
int32_t joystick_axis_scale(int32_t raw);

// ---- platform/joystick_sdl.cpp: the devices ---------------------------------------
// Opens the k-th attached joystick (k = 0, 1). 1 when there is one.
int32_t joystick_device_open(int32_t k);
// Reads the k-th device into state. 0 when its input was lost (state kept;
// the device is opened again on the next read).
int32_t joystick_device_read(int32_t k, JoystickState* state);
void joystick_device_close(int32_t k);
// A virtual stick for scripted play (ZELKO_VIRTUAL_JOYSTICK set and not
// "0"): SDL's virtual joystick, attached as the first joystick when the
// joysticks start. joystick_virtual_set with button 0 moves axis n (0 x,
// 1 y, 2 z) to value (-1000..1000); with button 1 it holds button n (0-31)
// down (value 1) or lets it go (0). 0 when there is no virtual stick.
int32_t joystick_virtual_set(int32_t button, int32_t n, int32_t value);
