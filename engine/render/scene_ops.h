// scene_ops.h -- run-time changes to the built scene that brains ask for:
// instance frame colours, recoloured copies, hood colour, fog and background
// of the roots, light colour and attenuation, and the element a ray or the
// mouse pointer meets.
//
// Every operation does nothing (or answers "none") while no scene is built
// or when its instance has no scene object of the asked kind.
#pragma once
#include <stdint.h>

// ---- scene_ops.cpp: colours ---------------------------------------------------
// The instance frame of a visual instance, -1 when it has none.
int32_t scene_instance_frame(int32_t instance);
// mode 0: the frame shows its meshes' own colours; mode 1: colour
// (0xAARRGGBB) replaces them. 0 when the instance has no frame.
int32_t scene_instance_colour(int32_t instance, int32_t mode, uint32_t colour);
// Shows the instance through its recoloured copy (made on first use: the
// meshes copied into a new frame under the translucent root, the old frame
// switched off and released) coloured 0xAARRGGBB. 0 without a frame.
int32_t scene_instance_recolour(int32_t instance, uint32_t colour);
// 1 when the instance has a recoloured copy.
int32_t scene_instance_recoloured(int32_t instance);
// Both hood meshes (and meshes of frames under them) take the colour;
// 0 and nothing changed when the run has no 3D background.
int32_t scene_hoods_colour(uint32_t colour);
// Fog of the solid and translucent roots, in scene units.
void scene_fog_distances(float start, float end);
// Background and fog colour of the three roots (0xAARRGGBB, alpha forced 255).
void scene_background_set(uint32_t colour);

// ---- scene_ops.cpp: lights --------------------------------------------------------
// Index into SCENE.lights of a light instance, -1 none.
int32_t scene_instance_light(int32_t instance);
void scene_light_colour_set(int32_t light, float r, float g, float b);
void scene_light_linear_set(int32_t light, float linear);

// ---- scene_ops_pick.cpp: rays into the solid root -------------------------------------
// The element whose current instance is shown by the frame, -1 none.
int32_t scene_frame_element(int32_t frame);
// The element under screen point (x, y) seen through every shown camera in
// element order (only the first hit of each camera counts), -1 none.
int32_t scene_pointer_element(int32_t x, int32_t y);
// A ray from origin along direction (scene units) into the solid root:
// 1 on a hit with the world point in point[3] and the element of the
// innermost frame hit in *element (-1 none); 0 without a hit.
int32_t scene_ray_element(const float origin[3], const float direction[3], float point[3], int32_t* element);
