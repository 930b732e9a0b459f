// surface.h -- the 640 x 480 16-bit picture the engine draws into: a back
// buffer that 2D code locks and writes, presented by a flip.
//
// Pixels are RGB565 (red mask 0xF800, green 0x07E0, blue 0x001F). The row
// pitch is in bytes. The 3D renderer reads its frame back into this buffer,
// then the 2D layers draw on top, then surface_flip shows it.
#pragma once
#include <stdint.h>

enum { SURFACE_WIDTH = 640, SURFACE_HEIGHT = 480 };
enum : uint32_t { SURFACE_RED_MASK = 0xF800, SURFACE_GREEN_MASK = 0x07E0, SURFACE_BLUE_MASK = 0x001F };

struct Surface {
  uint16_t* back;        // back buffer pixels
  int32_t pitch;         // bytes per row of the back buffer
  int32_t lost;          // 1 while the surface is lost (never on this platform)
  int32_t suppress_flip; // 1 skips the next flip (first frame of a run)
};
extern Surface SURFACE;

void surface_init(void);              // allocates the buffers (no window needed)
uint16_t* surface_lock(int32_t* pitch_bytes);
void surface_unlock(void);
void surface_fill(uint16_t colour);   // colour fill of the back buffer
void surface_flip(void);              // present the back buffer in the window
