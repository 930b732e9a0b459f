// frame_draw.cpp -- one frame: scene update, camera views, read-back, 2D, flip.
#include "render/frame.h"
#include "render/layer2d.h"
#include "platform/surface.h"

void frame_update_scene(void) {}
void frame_draw(void) {
  frame_update_scene();
  layer2d_draw_all();
  surface_flip();
}
__attribute__((weak)) void frame_sound_update(void) {}
__attribute__((weak)) void frame_sound_commit(void) {}
__attribute__((weak)) void frame_debug_draw(void) {}
