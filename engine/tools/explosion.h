// explosion.h -- the explosion generator: every triangle of a visual's first
// model flies apart on its own path; one .3ds model is written per frame and
// the visual file is rewritten so that its frames show them.
//
// Explosion script (.exp): lines "name=min/max"; names matched on the text
// before '=' (blanks around it and letter case ignored), unknown lines
// ignored, a missing name keeps its default:
//   0 velocity     500/500   initial speed of a triangle, per frame
//   1 air density  480/480   drag; the divisor is 50000 - value
//   2 spin         3000/3000 rotation per frame about each axis (1/512 degree)
//   3 dummy        510/510   not used
//   4 gravity      0/0       added to the vertical speed every frame
//   5 x angle      -90/90    tilt of the flight direction about x (degrees)
//   6 z angle      -90/90    tilt of the flight direction about z (degrees)
//   7 frames       1/30      first and last frame number
//
// Coordinates: a triangle is 9 integers, three vertices (x, y, z) in
// thousandths of a model unit, y up (the .3ds reader's axes).
#pragma once
#include <stdint.h>
#include <vector>
#include "text/text.h"

enum {
  EXP_VELOCITY, EXP_AIR_DENSITY, EXP_SPIN, EXP_DUMMY, EXP_GRAVITY, EXP_X_ANGLE, EXP_Z_ANGLE, EXP_FRAMES,
  EXP_NAMES,
  EXP_DRAG_BASE = 50000,   // drag divisor = this - air density
  EXP_MAX_FRAMES = 999,    // frame models carry a three-digit number
  EXP_MAX_TRIANGLES = 21845,  // 3 vertices each within a 16-bit vertex count
  EXP_MODEL_HEADER = 40,   // bytes before the vertex list chunk
};

struct ExplosionScript {
  int32_t min[EXP_NAMES];
  int32_t max[EXP_NAMES];
};

// Per-triangle state.
struct ExplosionPiece {
  int32_t velocity[3];  // x, y, z per frame, thousandths
  int32_t spin[3];      // about x, y, z per frame, 1/512 degree
  int32_t drag;         // divisor D of v - v*v/D
  int32_t unused;       // never set (0)
  int32_t gravity;      // added to velocity y every frame
};

// ---- explosion.cpp: script, mesh, motion, frame models ------------------------
extern const char* const EXPLOSION_NAMES[EXP_NAMES];
void explosion_script_defaults(ExplosionScript* s);
// The default script as text lines ending CR LF (C string).
const char* explosion_default_text(void);
// Applies one script line to s; 1 when it named a known value.
int32_t explosion_script_line(const text* line, ExplosionScript* s);
// Reads a script file over the defaults; 0 when the file cannot be opened.
int32_t explosion_script_read(const text* path, ExplosionScript* s);

// Triangles of a .3ds file in memory, rounded to thousandths (at most
// EXP_MAX_TRIANGLES); an unusable file gives none.
std::vector<int32_t> explosion_mesh_parse(const uint8_t* data, int32_t size);
std::vector<int32_t> explosion_mesh_read(const text* path);
// The .3ds bytes of separate triangles: the 40-byte chunk header, 3N
// vertices, N faces (3k, 3k + 1, 3k + 2, flags 0).
std::vector<uint8_t> explosion_model_bytes(const std::vector<int32_t>& tris);
int32_t explosion_model_write(const text* path, const std::vector<int32_t>& tris);  // 1 written

// A random pick in lo..hi with the bounds put in ascending order.
int32_t explosion_pick(int32_t a, int32_t b);
// Initial state of one triangle from the script's ranges.
ExplosionPiece explosion_piece_start(const ExplosionScript* s);
// Turns (x, y, z) by a about one axis (0 x, 1 y, 2 z) with the fine sine
// table; nothing when the normalised angle is at most `skip`.
void explosion_rotate(int32_t* v, int32_t axis, int32_t a, int32_t skip);
// One frame of motion of every triangle (vertices and velocities updated).
void explosion_step(std::vector<int32_t>* tris, std::vector<ExplosionPiece>* pieces);
// Drag of one velocity component: v - v*v/D with D of v's sign, never
// past 0; D = 0 leaves v.
int32_t explosion_drag(int32_t v, int32_t d);

// Name of frame k's model: the source model name without its last four
// characters + k as three digits + ".3ds" (result text).
text* explosion_frame_name(const text* source, int32_t k);
// The visual's first line ("" when the file is missing or empty; result text).
text* explosion_first_line(const text* visual);
// Writes the frame models from the first line's source model and rewrites
// the visual. Returns the frames written (0: nothing written).
int32_t explosion_generate(const text* visual, const text* first_line, const ExplosionScript* s);

// ---- explosion_tool.cpp: the run mode ---------------------------------------
// The script loop on data/current.exp (written with the defaults when
// missing) in the given editor (the text editor when 0): its result F2
// saves the script as brains/<name>.exp, F1 loads one, Ctrl+H edits again,
// Esc leaves.
void explosion_script_loop(int32_t (*edit)(const text* path));
// The whole tool: choose the visual, edit the script, warn, generate.
void explosion_tool(void);
// Run mode 8: scripted input from ZELKO_TOOL_INPUT when given, then the tool.
void explosion_run_mode(void);
