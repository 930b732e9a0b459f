// fog.cpp -- fog distances and the background colour of a run (the FOG
// block the test run saves and restores), their scene form, and the back
// clipping distance.
//
// FOG holds fog start and end in 1/512 of a unit and the background colour
// 0x00RRGGBB with its 16-bit screen pixel. It is filled from the project's
// visibility settings when first used and whenever those change; brains
// change it only for the rest of the run.
#include "brain/builtins/aspect.h"

#include "core/testrun.h"
#include "project/project.h"
#include "render/scene.h"
#include "render/scene_ops.h"

// The visibility words FOG was last filled from.
struct FogSource {
  int32_t loaded;               // 0: fill FOG from the project on next use
  int32_t start, end, colour;   // PROJECT.visibility then
};
static FogSource source;

uint16_t fog_pixel16(uint32_t c) {
  return (uint16_t)((((c >> 16) & 255) >> 3) << 11 | (((c >> 8) & 255) >> 2) << 5 | ((c & 255) >> 3));
}

uint32_t fog_colour_of_pixel(uint16_t p) {
  return 0xFF000000u | (uint32_t)(p >> 11) * 8 << 16 | (uint32_t)((p >> 5) & 63) * 4 << 8 | (uint32_t)(p & 31) * 8;
}

void fog_load(void) {
  const Visibility& v = PROJECT.visibility;
  FOG.start = (int32_t)((uint32_t)v.fog_start * 512u);
  FOG.end = (int32_t)((uint32_t)v.fog_end * 512u);
  FOG.colour = v.fog_colour & 0xFFFFFF;
  FOG.colour16 = fog_pixel16((uint32_t)FOG.colour);
  source = {1, v.fog_start, v.fog_end, v.fog_colour};
}

// FOG as the built-ins see it: the project's values unless a brain of this
// run changed them.
static void fog_current(void) {
  const Visibility& v = PROJECT.visibility;
  if (!source.loaded || source.start != v.fog_start || source.end != v.fog_end || source.colour != v.fog_colour)
    fog_load();
}

static void fog_to_scene(void) {
  scene_fog_distances(FOG.start / 512.f, FOG.end / 512.f);
  scene_background_set((uint32_t)FOG.colour);
}

void fog_apply(void) {
  fog_to_scene();
  source.loaded = 0;
}

int32_t fog_color_set(ASPECT_ARGS) {
  fog_current();
  uint16_t pixel = fog_pixel16((uint32_t)(a1 & 255) << 16 | (uint32_t)(a2 & 255) << 8 | (uint32_t)(a3 & 255));
  uint32_t colour = fog_colour_of_pixel(pixel);
  FOG.colour = (int32_t)(colour & 0xFFFFFF);
  FOG.colour16 = fog_pixel16(colour);
  scene_background_set(colour);
  return 0;
}

int32_t fog_set(ASPECT_ARGS) {
  fog_current();
  int32_t start = a1 < a2 ? a1 : a2;
  FOG.start = start / 1000;
  FOG.end = a2 / 1000;
  scene_fog_distances(FOG.start / 512.f, FOG.end / 512.f);
  return 0;
}

int32_t fog_start(ASPECT_ARGS) {
  fog_current();
  return (int32_t)((uint32_t)FOG.start * 1000u);
}

int32_t fog_end(ASPECT_ARGS) {
  fog_current();
  return (int32_t)((uint32_t)FOG.end * 1000u);
}

int32_t fog_clip_distance(ASPECT_ARGS) {
  return (int32_t)((uint32_t)PROJECT.visibility.clip_distance * 512000u);
}
