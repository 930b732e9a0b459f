// joystick_sdl.cpp -- the joystick devices over SDL2: the k-th attached
// joystick, axes 0-2 as x, y, z and 3-5 as the rotation axes, hats as
// point-of-view directions, up to 32 buttons; the virtual stick of
// scripted play.
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "media/joystick.h"

// Open devices.
static struct {
  int32_t subsystem;                 // 1 once SDL's joystick part started
  SDL_Joystick* device[JOYSTICKS];   // 0 when not open
} JOYDEV;

// The virtual stick of scripted play: attached once, with its own handle.
static SDL_Joystick* virtual_stick;

static void joystick_virtual_attach(void) {
  const char* wanted = getenv("ZELKO_VIRTUAL_JOYSTICK");
  if (virtual_stick || !wanted || !*wanted || !strcmp(wanted, "0")) return;
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 32, 1);
  if (index >= 0) virtual_stick = SDL_JoystickOpen(index);
  if (!virtual_stick) fprintf(stderr, "JOYSTICK: no virtual joystick: %s\n", SDL_GetError());
}

static int32_t joystick_start(void) {
  if (!JOYDEV.subsystem && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
    JOYDEV.subsystem = 1;
    joystick_virtual_attach();
  }
  return JOYDEV.subsystem;
}

int32_t joystick_virtual_set(int32_t button, int32_t n, int32_t value) {
  joystick_start();
  if (!virtual_stick) return 0;
  if (button) return SDL_JoystickSetVirtualButton(virtual_stick, n, value ? SDL_PRESSED : SDL_RELEASED) == 0;
  int32_t v = value < -1000 ? -1000 : value > 1000 ? 1000 : value;
  return SDL_JoystickSetVirtualAxis(virtual_stick, n, (Sint16)(v * 32767 / 1000)) == 0;
}

int32_t joystick_device_open(int32_t k) {
  if (k < 0 || k >= JOYSTICKS || !joystick_start()) return 0;
  joystick_device_close(k);
  if (SDL_NumJoysticks() <= k) return 0;
  JOYDEV.device[k] = SDL_JoystickOpen(k);
  return JOYDEV.device[k] != 0;
}

void joystick_device_close(int32_t k) {
  if (k < 0 || k >= JOYSTICKS || !JOYDEV.device[k]) return;
  SDL_JoystickClose(JOYDEV.device[k]);
  JOYDEV.device[k] = 0;
}

static int32_t joystick_hat(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOY_CENTRED;
  }
}

int32_t joystick_device_read(int32_t k, JoystickState* state) {
  if (k < 0 || k >= JOYSTICKS) return 0;
  SDL_Joystick* j = JOYDEV.device[k];
  if (!j || !SDL_JoystickGetAttached(j)) {
    joystick_device_open(k);  // input lost: acquire again, keep the old state
    return 0;
  }
  SDL_JoystickUpdate();
  int32_t axes = SDL_JoystickNumAxes(j), hats = SDL_JoystickNumHats(j);
  int32_t* scaled[3] = {&state->x, &state->y, &state->z};
  int32_t* rotation[3] = {&state->rx, &state->ry, &state->rz};
  for (int32_t a = 0; a < 3; ++a) {
    *scaled[a] = a < axes ? joystick_axis_scale(SDL_JoystickGetAxis(j, a)) : 0;
    *rotation[a] = a + 3 < axes ? SDL_JoystickGetAxis(j, a + 3) + 32768 : 0;
  }
  for (int32_t p = 0; p < JOY_POVS; ++p)
    state->pov[p] = p < hats ? joystick_hat(SDL_JoystickGetHat(j, p)) : JOY_CENTRED;
  uint32_t word = 0;
  int32_t buttons = SDL_JoystickNumButtons(j);
  for (int32_t b = 0; b < 32 && b < buttons; ++b)
    if (SDL_JoystickGetButton(j, b)) word |= 1u << b;
  state->buttons = word;
  return 1;
}
