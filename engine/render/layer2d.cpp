// layer2d.cpp -- the two 2D passes of a frame.
#include "render/layer2d.h"

void layer2d_draw_all(void) {}
