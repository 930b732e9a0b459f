// ground.h -- ground maps: the .m3d file a boundary element's .3ds mesh is
// turned into once, its loading into a visual instance, and the lookup of
// the grid cell under a point.
//
// Ground map file (.m3d, beside the .3ds of the same name, little-endian):
//   header         64 bytes, 16 words:
//                    0  tag "d3m."
//                    1  triangle list start address when written
//                    2  triangle list end address when written (only 2 - 1,
//                       the list's size in bytes, is used when reading)
//                    3  grid extent G: twice the largest |x| or |z| of the mesh
//                    4  checksum of the .3ds the map was built from
//                    5-15 0
//   triangle list  36 bytes per triangle: x0 y0 z0 x1 y1 z1 x2 y2 z2, signed
//                  32-bit, thousandths of a metre, y up
//   grid           16,384 words, 128 x 128 cells row by row (row = z,
//                  column = x): byte offset of the cell's list from the start
//                  of the triangle list, 0 for an empty cell
//   cell lists     per non-empty cell: count n, then n byte offsets of
//                  triangles from the start of the triangle list
// Cell (r, c) covers x from (c - 64) * G / 128 to (c - 63) * G / 128, z
// likewise with r.
//
// Loaded ground map (visual instance entry, kind "d3m."): the header with
// word 1 = address of the triangle list, word 2 = address of the grid (the
// cell lists follow it); both 0 for a map without ground. Every offset of a
// loaded map has been checked to lie inside its buffer.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum {
  GROUND_HEADER_BYTES = 64, GROUND_CELLS = 128, GROUND_GRID_WORDS = 128 * 128,
  GROUND_GRID_BYTES = 4 * 128 * 128, GROUND_TRIANGLE_BYTES = 36,
  GROUND_COORD_MOST = 500000000,   // vertices are kept within +-500 km
  GM_TAG = 0, GM_TRIANGLES = 1, GM_GRID = 2, GM_EXTENT = 3, GM_CHECKSUM = 4,
};

// ---- ground_build.cpp -----------------------------------------------------------
// Sum modulo 2^32 of a file's little-endian 32-bit words (a last partial word
// padded with zero bytes); a file shorter than 4 bytes gives its length, a
// missing one 0.
uint32_t ground_checksum(const text* path);
// Writes the .m3d for a list of triangles (9 floats each, metres, y up):
// coordinates to thousandths, the second and third vertex swapped when
// flip is not 0, the grid and cell lists, the checksum into word 4.
// 1 written, 0 when the file could not be created.
int32_t ground_map_write(const text* path, const float* triangles, int32_t count,
                         int32_t flip, uint32_t checksum);
// Builds the .m3d of one boundary element when its .3ds changed (or no map
// exists); shows the "Initializing boundary element" panel meanwhile.
// 1 when a map was written.
int32_t ground_build_element(int32_t element);
// Ground map build of every boundary element whose aspect is a .m3d path.
void ground_build_all(void);

// ---- ground_map.cpp ---------------------------------------------------------------
// Reads a .m3d (the default "grndmaps/default_.m3d" when missing or unusable)
// into visual instance entry `instance`, releasing that entry's earlier map.
// An unusable default leaves a map without ground. Returns 1.
int32_t ground_map_load(const text* path, int32_t instance);
// Releases every loaded map's buffer.
void ground_reset(void);
// The ground map entry element shows (its current instance is "d3m."), or 0.
const int32_t* ground_map_of(int32_t element);
// The cell list under (x, z) in thousandths of a metre: address of its count
// word (the offsets follow), or 0 outside the grid or in an empty cell.
const int32_t* ground_cell(const int32_t* map, int32_t x, int32_t z);
// The cell list under (x, z) of the set-up's ground map slot, or 0.
const int32_t* ground_cell_at(int32_t x, int32_t z);
// The nine words of the triangle at a byte offset of the map's list.
const int32_t* ground_triangle(const int32_t* map, int32_t offset);
