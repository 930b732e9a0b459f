// joystick.cpp -- the two joysticks (no devices are read yet: nothing is
// ever held).
#include "media/joystick.h"

void joystick_poll(void) {}
int32_t joystick_any_button(void) { return 0; }
