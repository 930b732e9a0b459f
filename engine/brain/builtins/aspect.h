// aspect.h -- the built-ins that change how elements look during a run and
// ask what the player points at: animation frames, scale and box, visual
// and hood colours (aspect_*), lights (light_*), fog, background colour and
// clipping distance (fog_*), and the pointer pick, rays and 2D picking
// (pick_*). Handler form as in builtins.h: self, then the arguments.
//
// A built-in meant for one kind looks at the kind tag of the element's
// current visual instance (slot word 0): getters of another kind give 0,
// setters do nothing. Colours are 0..255 per channel.
#pragma once
#include <stdint.h>

#define ASPECT_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5

// ---- aspect_frames.cpp: animation frames, scale, box, bottom ------------------------
// The instance entry an element argument shows when it has the tag ("d3v."
// ...; 0 = any), else 0; *element gets the element index (-1 none).
int32_t* aspect_entry(int32_t address, const char* tag, int32_t* element);
int32_t aspect_animation_frame(ASPECT_ARGS);       // (w0 - w1) / 64 + 1
int32_t aspect_animation_frame_set(ASPECT_ARGS);   // 1 <= n <= w42 only
int32_t aspect_last_animation_frame(ASPECT_ARGS);  // w42
int32_t aspect_animate(ASPECT_ARGS);               // (e, first, last, speed in 1/256 frame)
int32_t aspect_animation_speed(ASPECT_ARGS);       // w36
int32_t aspect_animation_speed_set(ASPECT_ARGS);
int32_t aspect_scale_set(ASPECT_ARGS);             // visuals: w31, w32, w35, box
int32_t aspect_flat_scale_set(ASPECT_ARGS);        // flats: w31, w32, box
int32_t aspect_scale_x(ASPECT_ARGS);               // w31 of any kind (also flat_scale_x)
int32_t aspect_scale_y(ASPECT_ARGS);               // w32 (also flat_scale_y)
int32_t aspect_scale_z(ASPECT_ARGS);               // w35
int32_t aspect_bottom(ASPECT_ARGS);                // lowest scaled, turned vertex x 512
// Words 15-20 from the element's unscaled box and its scale words.
void aspect_box_update(int32_t element, int32_t* slot);

// ---- aspect_colour.cpp: colours of visuals and hoods ----------------------------------
int32_t aspect_visual_color_set(ASPECT_ARGS);      // r = -1: the meshes' own colours
int32_t aspect_visual_rgba_set(ASPECT_ARGS);       // recoloured copy with alpha
int32_t aspect_3dbg_color_set(ASPECT_ARGS);        // both hoods

// ---- aspect_2d.cpp: 2D elements, cameras, flash -------------------------------------------
int32_t aspect_sprite_clip_set(ASPECT_ARGS);       // (e, x1, x2, y1, y2) -> w15, w17, w16, w18
int32_t aspect_sprite_clip_x1(ASPECT_ARGS);        // w15
int32_t aspect_sprite_clip_x2(ASPECT_ARGS);        // w17
int32_t aspect_sprite_clip_y1(ASPECT_ARGS);        // w16
int32_t aspect_sprite_clip_y2(ASPECT_ARGS);        // w18
int32_t aspect_sprite_dim_x(ASPECT_ARGS);          // sprite picture width
int32_t aspect_sprite_dim_y(ASPECT_ARGS);          // sprite picture height
int32_t aspect_translucent(ASPECT_ARGS);           // status bit 5 = on & 1
int32_t aspect_flash(ASPECT_ARGS);                 // panel screen filled and shown
int32_t aspect_background_color(ASPECT_ARGS);      // filled background's palette index
int32_t aspect_camera_fov(ASPECT_ARGS);            // camera data word 13 (zoom exponent)

// ---- light.cpp ------------------------------------------------------------------------
int32_t light_color_set(ASPECT_ARGS);
int32_t light_color_red(ASPECT_ARGS);
int32_t light_color_green(ASPECT_ARGS);
int32_t light_color_blue(ASPECT_ARGS);
int32_t light_intensity_set(ASPECT_ARGS);          // linear = 1 - (v & 1023) / 1024
int32_t light_intensity(ASPECT_ARGS);              // (1 - linear) x 1024

// ---- fog.cpp: fog distances, background colour, clipping distance -----------------------
// The run's fog values (FOG of core/testrun.h) from the project's visibility
// settings: distances in metres x 512, the colour with its 16-bit form.
void fog_load(void);
// Puts FOG into the scene roots (the test run calls it after restoring FOG);
// the next fog built-in then starts again from the project's values.
void fog_apply(void);
// The 16-bit screen pixel of a colour 0x..RRGGBB, and the colour it stands for
// (alpha 255, channels widened back from 5-6-5).
uint16_t fog_pixel16(uint32_t colour);
uint32_t fog_colour_of_pixel(uint16_t pixel);
int32_t fog_color_set(ASPECT_ARGS);
int32_t fog_set(ASPECT_ARGS);                      // (start, end) in position units
int32_t fog_start(ASPECT_ARGS);
int32_t fog_end(ASPECT_ARGS);
int32_t fog_clip_distance(ASPECT_ARGS);

// ---- pick.cpp: picking and rays -----------------------------------------------------------
// The element under the mouse pointer now: its slot address, 0 none.
int32_t pick_pointer(void);
int32_t pick_visual_picked(ASPECT_ARGS);           // -1 when e is the picked element
int32_t pick_visual_picked_get(ASPECT_ARGS);       // pick_pointer()
int32_t pick_visual_ray(ASPECT_ARGS);              // (e, out): element met, hit into out
int32_t pick_sprite_picked(ASPECT_ARGS);
int32_t pick_counter_picked(ASPECT_ARGS);
