// light.cpp -- the light built-ins: colour and linear attenuation of a light
// element's scene light. The instance entry (w2 colour, w3 attenuation) is
// kept in step, so the values read back the same with or without a scene.
#include "brain/builtins/aspect.h"

#include <math.h>

#include "core/engine.h"
#include "render/scene.h"
#include "render/scene_ops.h"

// The light entry an element argument shows and its scene light (-1 none).
static int32_t* light_entry(int32_t address, int32_t* light) {
  int32_t* entry = aspect_entry(address, "d3l.", 0);
  *light = -1;
  if (entry) *light = scene_instance_light((int32_t)(((uintptr_t)entry - (uintptr_t)BLOCKS.instances) / 64));
  return entry;
}

static int32_t light_channel(int32_t address, int32_t which) {
  int32_t light;
  const int32_t* entry = light_entry(address, &light);
  if (!entry) return 0;
  if (light < 0) return (entry[2] >> (16 - 8 * which)) & 255;
  return (int32_t)lroundf(SCENE.lights[light].colour[which] * 255.f);
}

static int32_t clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

int32_t light_color_set(ASPECT_ARGS) {
  int32_t light;
  int32_t* entry = light_entry(a1, &light);
  if (!entry) return 0;
  int32_t r = clamp255(a2), g = clamp255(a3), b = clamp255(a4);
  entry[2] = r << 16 | g << 8 | b;
  scene_light_colour_set(light, r / 255.f, g / 255.f, b / 255.f);
  return 0;
}

int32_t light_color_red(ASPECT_ARGS) { return light_channel(a1, 0); }
int32_t light_color_green(ASPECT_ARGS) { return light_channel(a1, 1); }
int32_t light_color_blue(ASPECT_ARGS) { return light_channel(a1, 2); }

int32_t light_intensity_set(ASPECT_ARGS) {
  int32_t light;
  int32_t* entry = light_entry(a1, &light);
  if (!entry) return 0;
  entry[3] = a2 & 1023;
  scene_light_linear_set(light, 1.f - (a2 & 1023) / 1024.f);
  return 0;
}

int32_t light_intensity(ASPECT_ARGS) {
  int32_t light;
  const int32_t* entry = light_entry(a1, &light);
  if (!entry) return 0;
  if (light < 0) return entry[3] & 1023;
  return (int32_t)((1.f - SCENE.lights[light].linear) * 1024.f);
}
