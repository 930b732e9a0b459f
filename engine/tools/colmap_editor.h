// colmap_editor.h -- the collision map editor: the map as a triangular
// cross table of the elements with their icons along two edges; a pair's
// code is stepped up (left button) or down (other button).
//
// Cell of column x, row y: collision map byte x + 256 y. For elements a < b
// the editor writes (column b, row a) and mirrors it to (column a, row b).
#pragma once
#include <stdint.h>

enum {
  COLMAP_IGNORED = 81,       // ignored pair; frame of an icon switched off at start
  COLMAP_SWITCHED_ON = 218,  // frame of an icon switched on at start
  COLMAP_UNSUPPORTED = 2,    // pair that cannot collide
  COLMAP_CODES = 11,
};

// Grid of the current project.
struct ColmapGrid {
  int32_t e;        // elements
  int32_t g, f;     // cell width and height
  int32_t l, h;     // origin
};

// The collision map editor; the caller saves the project.
void colmap_edit(void);
// Run mode 2: scripted input from ZELKO_TOOL_INPUT when given, then the editor.
void colmap_run_mode(void);
// Panel palette index of a colour (the editor's conversion).
int32_t colmap_palette_index(int32_t r, int32_t g, int32_t b);
// Panel colour of a pair value (81 for 0 and for values above 11).
int32_t colmap_code_colour(int32_t value);
// 1 when both elements' types can collide (0-3 or 11).
int32_t colmap_pair_supported(int32_t a, int32_t b);
// Mirrors every pair above the diagonal below it; the diagonal becomes 0.
void colmap_symmetric(void);
ColmapGrid colmap_grid(void);
