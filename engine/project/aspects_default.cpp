// aspects_default.cpp -- weak stand-ins for the per-kind loaders and set-up
// hooks of aspects.h: each fills its entry with the kind tag only, so a run
// works before the family that owns the kind defines the real one.
#include "project/aspects.h"
#include "text/files.h"

// Supplies fallbacks that the linker uses only where no ordinary definition of the same function
// is linked in. The loaders tag the entry of the instance they are given and answer through their
// return value; two of them also store the element and frame numbers in that entry. The hooks do
// nothing, or hand back zero where a value is expected. Unpacking is a plain file copy here.
#define WEAK __attribute__((weak))

WEAK void boundary_reset(void) {}
WEAK void aspect_ground_build(void) {}

WEAK int32_t aspect_load_camera(int32_t, const text*, int32_t instance) {
  instance_set_tag(instance, "d30.");
  return 1;
}
WEAK int32_t aspect_load_flat(int32_t, const text*, int32_t instance, int32_t, int32_t) {
  instance_set_tag(instance, "d3b.");
  return 1;
}
WEAK int32_t aspect_load_sprite(int32_t, const text*, int32_t instance, int32_t) {
  instance_set_tag(instance, "d3e.");
  return 1;
}
WEAK int32_t aspect_load_frame(int32_t, const text*, int32_t instance) {
  instance_set_tag(instance, "d3f.");
  return 1;
}
WEAK int32_t aspect_load_background(int32_t, const text*, int32_t instance) {
  instance_set_tag(instance, "d3g.");
  return 1;
}
WEAK int32_t aspect_load_counter(int32_t, const text*, int32_t instance) {
  instance_set_tag(instance, "d3h.");
  return 1;
}
WEAK int32_t aspect_load_track(int32_t, const text*, int32_t instance) {
  instance_set_tag(instance, "d3i.");
  return 1;
}
WEAK int32_t aspect_load_light(int32_t, const text*, int32_t instance) {
  instance_set_tag(instance, "d3l.");
  return 1;
}
// The entry is viewed as 32-bit words and written up to word 5, so it must be at least 24 bytes
// long.
WEAK int32_t aspect_load_visual(int32_t element, const text*, int32_t instance, int32_t frame) {
  instance_set_tag(instance, "d3v.");
  int32_t* w = (int32_t*)instance_entry(instance);
  w[3] = element;
  w[4] = frame;
  w[5] = 256;
  return 1;
}
WEAK int32_t aspect_load_boundary(int32_t, const text*, int32_t instance) {
  instance_set_tag(instance, "d3m.");
  return 1;
}
// Returns 0 where the other loaders here return 1, although the tag and both words are set.
WEAK int32_t aspect_load_xvisual(int32_t element, const text*, int32_t instance, int32_t frame) {
  instance_set_tag(instance, "d3x.");
  int32_t* w = (int32_t*)instance_entry(instance);
  w[1] = element;
  w[2] = frame;
  return 0;
}
// A missing source gives 0 and leaves the destination untouched.
WEAK int32_t aspect_unpack(const text* source, const text* destination) {
  if (!file_exists(source)) return 0;
  file_copy(source, destination);
  return 1;
}

WEAK void camera_view_set(int32_t, const text*) {}
WEAK int32_t track_first_record(int32_t) { return 0; }
WEAK void aspect_shape_box(int32_t, int32_t*) {}
WEAK void aspect_scene_build(void) {}
WEAK void track_buffer_reset(void) {}
WEAK void collision_setup(void) {}
WEAK void video_settings_reset(void) {}
WEAK void motion_settings_reset(void) {}
WEAK void net_delay_reset(void) {}
WEAK void race_tables_reset(void) {}
