// collision.h -- the collision built-ins: switching elements into the
// collision pass and its box test, reading the ids an element touched in the
// last pass, the collision list's colours, and the collision map of the run.
//
// Element arguments are slot addresses (checked by slot_checked); masks are
// id bits (slot word 24). Word 25 of every slot is written by the collision
// pass: the OR of the ids of the elements it touched.
#pragma once
#include <stdint.h>

#define COLLIDE_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5

int32_t collide_on(COLLIDE_ARGS);         // collisions_on(e): status bit 7 set
int32_t collide_off(COLLIDE_ARGS);        // collisions_off(e)
int32_t collide_box_on(COLLIDE_ARGS);     // box_collisions_on(e): status bit 8 set
int32_t collide_box_off(COLLIDE_ARGS);    // box_collisions_off(e)
int32_t collide_mask(COLLIDE_ARGS);       // collision(e, mask)
int32_t collide_range(COLLIDE_ARGS);      // collision_range(first, last, mask)
int32_t collide_list(COLLIDE_ARGS);       // collision_list(e, n, step)
// collision_color(c): -1 when a listed pair touched in the last pass with
// colour c (the display's pixel format, as the list holds it).
int32_t collide_colour(COLLIDE_ARGS);
int32_t collide_map(COLLIDE_ARGS);        // collision_map(a, b)
// collision_map_set(a, b, t): -1 when the pair's byte was set (t 0..11, a
// and b distinct elements each showing a visual, flat or camera), else 0.
int32_t collide_map_set(COLLIDE_ARGS);
int32_t collide_check(COLLIDE_ARGS);      // collision_check(a, b)
