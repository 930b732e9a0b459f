// spline.h -- 50 spline paths (0..49) of position keys (time -> x, y, z),
// evaluated as closed paths with linear or spline interpolation.
//
// A closed path runs from its first key to its last and then starts again:
// its period is the time from the first key to the last, and a time outside
// that span is taken modulo the period. A brain closes the loop smoothly by
// giving the last key the first key's position. Spline interpolation is a
// Catmull-Rom curve through the keys whose neighbours wrap around the loop.
#pragma once
#include <stdint.h>

#ifndef BUILTIN_ARGS
#define BUILTIN_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5
#endif

enum { SPLINE_PATHS = 50, SPLINE_KEYS = 256 };

struct SplinePath {
  int32_t count;                 // keys in use, sorted by time
  double time[SPLINE_KEYS];      // key times
  double key[SPLINE_KEYS][3];    // key positions (position units)
  double at[3];                  // where the path's frame stands now
};

struct Splines {
  SplinePath path[SPLINE_PATHS];
};
extern Splines SPLINES;

// All paths empty, their frames at the origin (with every new scene).
void spline_paths_reset(void);
// Position of path n at time: mode 1 linear, otherwise spline. Keeps it as
// the path frame's position. Returns 0 for a path number outside 0..49.
int32_t spline_evaluate(int32_t n, double time, int32_t mode, double out[3]);

int32_t spline_at(BUILTIN_ARGS);          // spline(n, time, e, mode)
int32_t spline_key_add(BUILTIN_ARGS);     // spline_key_add(n, time, e)
int32_t spline_key_set(BUILTIN_ARGS);     // spline_key_set(n, time, x, y, z)
int32_t spline_key_remove(BUILTIN_ARGS);  // spline_key_remove(n, time)
int32_t spline_pos_x(BUILTIN_ARGS);       // spline_pos_x(n, time, mode)
int32_t spline_pos_y(BUILTIN_ARGS);
int32_t spline_pos_z(BUILTIN_ARGS);
