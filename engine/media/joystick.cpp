// joystick.cpp -- the two joysticks: set-up, polling into the state records
// and the any-button test.
#include "media/joystick.h"

#include <string.h>
#include "replay/replay.h"

Joysticks JOYSTICK;

void joystick_setup(void) {
  for (int32_t k = 0; k < JOYSTICKS; ++k) {
    memset(&JOYSTICK.state[k], 0, sizeof JOYSTICK.state[k]);
    JOYSTICK.present[k] = joystick_device_open(k);
  }
  JOYSTICK.set_up = 1;
}

void joystick_poll_one(int32_t k) {
  if (k < 0 || k >= JOYSTICKS || !JOYSTICK.present[k]) return;
  joystick_device_read(k, &JOYSTICK.state[k]);
}

void joystick_poll(void) {
  if (!JOYSTICK.set_up) joystick_setup();
  for (int32_t k = 0; k < JOYSTICKS; ++k) joystick_poll_one(k);
  replay_joystick();
}

int32_t joystick_any_button(void) {
  for (int32_t k = 0; k < JOYSTICKS; ++k)
    if (JOYSTICK.present[k] && JOYSTICK.state[k].buttons) return 1;
  return 0;
}

int32_t joystick_axis_scale(int32_t raw) {
  // Device range -32768..32767 onto -10000..10000, dead zone cut out, then
  // the rest stretched onto -1000..1000.
  int32_t v = raw < -32767 ? -32767 : raw;
  int32_t tenth = (int32_t)((int64_t)v * 10000 / 32767);
  int32_t magnitude = tenth < 0 ? -tenth : tenth;
  if (magnitude <= JOY_DEAD_ZONE) return 0;
  int32_t scaled = (magnitude - JOY_DEAD_ZONE) * 1000 / (10000 - JOY_DEAD_ZONE);
  return tenth < 0 ? -scaled : scaled;
}
