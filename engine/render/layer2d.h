// layer2d.h -- the 2D layers of a run: frames and filled backgrounds drawn
// before the 3D views, sprites and counters after them, and the 2D picking
// and refresh built-ins.
#pragma once
#include <stdint.h>

// Both 2D passes, called by the frame draw after the 3D read-back and before
// the flip: frames and backgrounds first, then counters and sprites.
void layer2d_draw_all(void);
