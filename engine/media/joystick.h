// joystick.h -- the two joysticks: polling and the any-button test.
#pragma once
#include <stdint.h>

void joystick_poll(void);             // reads both joysticks' state
int32_t joystick_any_button(void);    // 1 while any button of either is down
