// ground_query.h -- questions the ground and volume built-ins ask of a loaded
// ground map: whether a triangle's x-z projection holds a point, the height of
// a triangle's plane over a point, its normal, and the ground lookup that
// picks one triangle under a point.
//
// Triangles are the nine words of a ground map's list (x0 y0 z0 x1 y1 z1 x2
// y2 z2, thousandths of a metre, y up). Heights come back in position units
// (512 per thousandth).
#pragma once
#include <stdint.h>

// Containment tolerances for u + v: the ground lookup lets the edges of
// neighbouring triangles overlap, the volume test does not.
enum { GROUND_EDGE_GROUND = 0, GROUND_EDGE_VOLUME = 1 };

// The normal (V2 - V1) x (V3 - V1) of a triangle, each component rounded to
// single precision.
void ground_normal(const int32_t* t, float n[3]);
// 1 when the x-z projection of t holds (x, z) (thousandths): u, v in 0..1 and
// u + v within 1.01 (GROUND_EDGE_GROUND) or 1 (GROUND_EDGE_VOLUME); a
// projection of zero area holds nothing.
int32_t ground_in_triangle(const int32_t* t, int32_t x, int32_t z, int32_t edge);
// Height of t's plane over (x, z) (thousandths) in position units; a level
// triangle gives y1 x 512.
int32_t ground_plane_height(const int32_t* t, int32_t x, int32_t z);
// The ground lookup at (x, y, z) in position units for an element of radius r
// (thousandths) on a map (0: no map). Of the triangles over the point it takes
// the one whose plane lies between the base y and the top y + 512 r nearest
// the base, else the highest one below the base; a single triangle over the
// point gives its height whatever it is. 0 with no triangle over the point.
// *chosen (when given) gets the taken triangle or 0.
int32_t ground_lookup(const int32_t* map, int32_t x, int32_t z, int32_t y, int32_t r,
                      const int32_t** chosen);
