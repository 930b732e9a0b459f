// surface.cpp -- the 640 x 480 RGB565 back buffer and its flip.
//
// The buffer lives in memory; a flip hands it to the GL presenter, which
// scales it into the window with the aspect kept. Without a display the flip
// only counts.
#include "platform/surface.h"
#include "platform/capture.h"
#include "platform/gl.h"
#include <string.h>

Surface SURFACE;

static uint16_t surface_pixels[SURFACE_WIDTH * SURFACE_HEIGHT];  // the back buffer
static uint32_t surface_flips;                                    // flips presented

void surface_init(void) {
  SURFACE.back = surface_pixels;
  SURFACE.pitch = SURFACE_WIDTH * 2;
  SURFACE.lost = 0;
  SURFACE.suppress_flip = 0;
}

uint16_t* surface_lock(int32_t* pitch_bytes) {
  if (!SURFACE.back) surface_init();
  if (pitch_bytes) *pitch_bytes = SURFACE.pitch;
  return SURFACE.back;
}

void surface_unlock(void) {}

void surface_fill(uint16_t colour) {
  if (!SURFACE.back) surface_init();
  for (int32_t i = 0; i < SURFACE_WIDTH * SURFACE_HEIGHT; i++) surface_pixels[i] = colour;
}

void surface_flip(void) {
  if (!SURFACE.back) surface_init();
  surface_flips++;
  capture_frame(SURFACE.back, SURFACE.pitch);
  gl_present(SURFACE.back, SURFACE.pitch);
}

uint32_t surface_flip_count(void) { return surface_flips; }
