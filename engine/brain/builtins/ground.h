// ground.h -- the ground built-ins: the ground element (the set-up's ground
// map slot, changed by ground_set), the ground height under an element,
// keeping an element on the ground with slope push and tilt, the slope of
// the ground under it, and keeping it over the ground's area.
//
// Heights are in position units (1/512 mm); radii and boxes in thousandths.
// Without a ground element every height is 0.
#pragma once
#include <stdint.h>

#define GROUND_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5

// The ground element's map (its current instance is a ground map), or 0.
const int32_t* terrain_map(void);
// G(e): the ground lookup at e's position with e's radius (word 26);
// *chosen gets the taken triangle or 0.
int32_t terrain_height(const int32_t* e, const int32_t** chosen);
// The slope push P(e, g): velocity x, z pushed along the horizontal part of
// the chosen ground triangle's normal with strength g.
void terrain_push(int32_t* e, int32_t g);

int32_t terrain_set(GROUND_ARGS);          // ground_set(e), 0: none
int32_t terrain_level(GROUND_ARGS);        // ground_level(e)
int32_t terrain_above(GROUND_ARGS);        // above_ground_level, agl, aglevel
int32_t terrain_over(GROUND_ARGS);         // over_ground(e, h)
int32_t terrain_over_pushed(GROUND_ARGS);  // over_ground_g(e, h, g)
int32_t terrain_over_slope(GROUND_ARGS);   // over_ground_slope(e, h, g)
int32_t terrain_slope(GROUND_ARGS);        // ground_slope(e)
int32_t terrain_colour(GROUND_ARGS);       // ground_color(e): always 0
int32_t terrain_rebound(GROUND_ARGS);      // boundary_rebound, ground_color_rebound
