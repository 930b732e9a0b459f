// aspects.h -- the call points through which the aspect pass and the slot
// pass hand each element kind to the family that loads it. Every function
// here has a weak default in aspects_default.cpp that does the minimum so a
// run works before the real loader exists; the rendering, 2D, sound, track
// and collision families define the strong versions in their own files.
//
// Visual instance entry (64 bytes, 16 words; table of 4096 in
// BLOCKS.instances): word 0 is the kind tag, four characters stored as they
// read ("d30." camera, "d3v." visual, "d3x." X-visual, "d3b." flat, "d3e."
// sprite, "d3f." frame, "d3g." filled background, "d3h." counter, "d3l."
// light, "d3i." track, "d3m." ground map); the other words belong to the
// kind's family.
//
// What the aspect pass does around the loaders, for every element i:
//   slot words 0 and 1 := address of entry [instance counter], word 2 := 0;
//   then, by type, one loader call per instance; each call fills exactly the
//   entry it is given (never another) and the pass advances the counter;
//   finally slot word 42 and field 38 item 2 get the number of instances.
// The pass never calls a loader with an index outside 0..4095; an element
// for which no entry is left gets none (its words 0 and 1 then point at the
// last entry) and the pass says so once with a message box.
//
// Sharing: an element of a sharable kind (flat, sprite, frame, background,
// counter, visual) whose aspect path equals that of an earlier element of
// the same type does not call the loader: instance j of it is a 64-byte
// copy of instance j of the earliest such element (ASPECTS.share_of gives,
// for every entry, the entry it copies, or itself for the first of a group).
// Loaders of the scene build use the map to give sharing instances their
// own frames showing the same meshes.
#pragma once
#include <stdint.h>
#include "core/engine.h"

enum { INSTANCE_COUNT = 4096, INSTANCE_BYTES = 64 };

struct Aspects {
  int32_t first[MAX_ELEMENTS];      // element's first instance index (-1 none)
  int32_t count[MAX_ELEMENTS];      // instances the element has
  int32_t shares[MAX_ELEMENTS];     // earliest element with the same aspect, or itself
  int32_t share_of[INSTANCE_COUNT]; // entry each entry copies (itself when first)
  int32_t table_full;               // 1 when some element found no free entry
};
extern Aspects ASPECTS;

// Entry index as an address (index limited to 0..4095).
uint8_t* instance_entry(int32_t index);
// Stores a four-character tag such as "d3v." in word 0 of an entry.
void instance_set_tag(int32_t index, const char* tag);

// ---- start of the aspect pass --------------------------------------------------
// Clears the renderer's per-instance tables (4096 entries each) and
// per-face tables (8192), the collision work table (2048 words), and runs
// the track and boundary resets. Called before the slots and the instance
// table are zeroed.
void aspect_reset(void);
// The boundary family's reset: forgets the ground map of the last run.
void boundary_reset(void);
// Ground map build of every boundary element whose aspect is a .m3d
// (skipped in stand-alone play).
void aspect_ground_build(void);

// ---- per-kind loaders: each fills entry `instance` of the table ----------------
// path is the aspect path (field 2) as loaded, or, in stand-alone play, the
// engine path file into which it was unpacked. Missing files fall back to
// the kind's default file. Return 1 (an entry was filled).
//
// Camera (type 0): the camera file (.03d); tag "d30.". The viewport comes
// from field 37 in the slot pass (camera_view_set below).
int32_t aspect_load_camera(int32_t element, const text* path, int32_t instance);
// Flat (type 2): picture `frame` (1 = the aspect itself, k = its numbered
// frame "name.00k"); tag "d3b."; opaque = 1 when field 33 bit 2 is set
// (every colour but pure black opaque).
int32_t aspect_load_flat(int32_t element, const text* path, int32_t instance,
                         int32_t frame, int32_t opaque);
// 2D sprite (type 5): picture `frame` as for flats; tag "d3e.".
int32_t aspect_load_sprite(int32_t element, const text* path, int32_t instance, int32_t frame);
// Frame (type 6): tag "d3f.".
int32_t aspect_load_frame(int32_t element, const text* path, int32_t instance);
// Filled background (type 7, .g3d): tag "d3g.".
int32_t aspect_load_background(int32_t element, const text* path, int32_t instance);
// Counter (type 8): tag "d3h.".
int32_t aspect_load_counter(int32_t element, const text* path, int32_t instance);
// Track (type 9, .i3d): tag "d3i."; the entry must let track_first_record
// below answer the slot pass.
int32_t aspect_load_track(int32_t element, const text* path, int32_t instance);
// Light (type 10): nothing is read; settings is field 37
// «type/red-green-blue/attenuation»; tag "d3l.".
int32_t aspect_load_light(int32_t element, const text* settings, int32_t instance);
// 3D visual (type 11): animation frame `frame` (1..n, n counted by the pass
// as the highest frame number of the .v3d); tag "d3v.", word 3 element
// index, word 4 frame number, word 5 256. Meshes are built later by
// aspect_scene_build.
int32_t aspect_load_visual(int32_t element, const text* path, int32_t instance, int32_t frame);
// Boundary (type 12): the ground map or boundary file; tag "d3m.".
int32_t aspect_load_boundary(int32_t element, const text* path, int32_t instance);
// 3D X-visual (type 13): animation frame `frame` (1, 2, ...); tag "d3x.",
// word 1 element index, word 2 frame. Returns 1 when a further frame
// follows, 0 when this was the last (the pass then stops calling).
int32_t aspect_load_xvisual(int32_t element, const text* path, int32_t instance, int32_t frame);
// Stand-alone play: unpacks a scrambled aspect file into destination (the
// engine path file). 1 done, 0 when the source is missing.
int32_t aspect_unpack(const text* source, const text* destination);

// ---- called by the slot pass ------------------------------------------------------
// Camera with seven items in field 37: viewport left, top, right, bottom and
// the three camera values (item 5, a&b, item 7) go to the camera's view.
void camera_view_set(int32_t element, const text* area);
// Tracks: the address of the first track record of the entry (slot word 36).
int32_t track_first_record(int32_t instance);
// 3D visuals and X-visuals: box words 15-20 (max x, y, z, min x, y, z,
// thousandths of a metre, unscaled) from the loaded shape. Flats and
// cameras are boxed by the slot pass itself.
void aspect_shape_box(int32_t element, int32_t* slot);

// ---- post-set-up steps, in this order ---------------------------------------------
// Scene build of every visual instance and the per-element preparation of
// 3D shapes (box words of shapes included), sounds (slot words 28, 33, 34).
void aspect_scene_build(void);
// Empties the recorded-track buffer.
void track_buffer_reset(void);
// Builds the collision pair list and completes radii (words 26, 30).
void collision_setup(void);
// Video settings back to a 640 x 480 window at (0, 0), one repetition.
void video_settings_reset(void);
// rebound_yr_factor := 250.
void motion_settings_reset(void);
// Network delay counter := 3.
void net_delay_reset(void);
// Clears the checkpoint table (1000 entries) and the race table (256).
void race_tables_reset(void);
