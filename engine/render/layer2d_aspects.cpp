// layer2d_aspects.cpp -- the aspect pass's loaders for the four 2D kinds.
#include "project/aspects.h"
#include "render/layer2d.h"

// Frames 0 and 1 read the aspect path itself; from 2 on the numbered sibling is read, so frame 2
// of "ball.pcx" loads "ball.002". The loader's result is dropped: the answer is 1 even when a
// fallback picture was put in.
int32_t aspect_load_sprite(int32_t element, const text* path, int32_t instance, int32_t frame) {
  if (frame <= 1) {
    sprite_load(path, instance);
  } else {
    text* name = text_new();
    text_copy(name, layer2d_frame_path(path, frame));
    sprite_load(name, instance);
    text_release(name);
  }
  return 1;
}

int32_t aspect_load_frame(int32_t element, const text* path, int32_t instance) {
  frame2d_load(path, instance);
  return 1;
}

int32_t aspect_load_background(int32_t element, const text* path, int32_t instance) {
  background_load(path, instance);
  return 1;
}

int32_t aspect_load_counter(int32_t element, const text* path, int32_t instance) {
  counter_load(path, instance);
  return 1;
}
