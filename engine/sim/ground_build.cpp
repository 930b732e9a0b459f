// ground_build.cpp -- the ground map builder: turns a boundary element's .3ds
// mesh into its .m3d (triangle list, 128 x 128 grid of triangle lists) when
// the mesh has changed since the map was written.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "project/project.h"
#include "render/model3ds.h"
#include "sim/ground.h"
#include "text/files.h"
#include "text/text.h"
#include "ui/panel.h"

// Brings the ground maps of boundary elements up to date. The mesh's checksum is compared with the
// one in the map's header; a mismatch or a missing map leads to a rebuild, in which coordinates
// become whole thousandths, triangles are sorted into grid cells and one byte image is written.
// Rounding comes before the geometry, so cells are chosen from the same integers that the file
// stores. Writing goes through file slot 0 and the program-wide output selection.
enum { CHECKSUM_PIECE = 65536, OS_PATH_BYTES = 4096 };

static void put32(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back((uint8_t)v);
  out->push_back((uint8_t)(v >> 8));
  out->push_back((uint8_t)(v >> 16));
  out->push_back((uint8_t)(v >> 24));
}

static uint32_t word_at(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Adds the file up as little-endian 32-bit words, wrapping at 2^32. A missing, empty or unreadable
// file gives 0, which ground_build_element takes as no mesh; a file of one to three bytes gives
// its length.
uint32_t ground_checksum(const text* path) {
  int32_t size = file_size(path);
  if (size <= 0) return 0;
  if (size < 4) return (uint32_t)size;
  static uint8_t piece[CHECKSUM_PIECE + 4];
  uint32_t sum = 0;
  for (int32_t at = 0; at < size; at += CHECKSUM_PIECE) {
    int32_t n = size - at < CHECKSUM_PIECE ? size - at : CHECKSUM_PIECE;
    // Clearing pads the last word with zeros: in a 6-byte file the second word is the last two
    // bytes and two zeros, not leftovers of an earlier piece.
    memset(piece, 0, sizeof piece);
    if (file_read_piece(path, at, n, piece) != 0) return 0;
    for (int32_t k = 0; k < n; k += 4) sum += word_at(piece + k);
  }
  return sum;
}

static int32_t thousandths(float metres) {
  double v = (double)metres * 1000.0;
  // NaN has to be caught here: it passes both limit checks below unchanged, and llround has no
  // defined result for it.
  if (!(v == v)) return 0;
  if (v > GROUND_COORD_MOST) v = GROUND_COORD_MOST;
  if (v < -GROUND_COORD_MOST) v = -GROUND_COORD_MOST;
  return (int32_t)llround(v);
}

// Twice the signed area of the triangle's x-z projection.
static int64_t projected_cross(const int32_t* t) {
  // Corners (0, 0), (10, 0), (0, 10) give 100. The sign tells the winding; zero means the triangle
  // has no area seen from above.
  return ((int64_t)t[3] - t[0]) * ((int64_t)t[8] - t[2]) - ((int64_t)t[5] - t[2]) * ((int64_t)t[6] - t[0]);
}

// Does the x-z projection of triangle t meet the rectangle [x0, x1] x
// [z0, z1]? Separating axes: the rectangle's two axes and the three edge
// normals of the triangle (exact in 64 bits within the coordinate limit).
static int triangle_meets(const int32_t* t, int64_t cross, int64_t x0, int64_t x1, int64_t z0, int64_t z1) {
  const int64_t px[3] = {t[0], t[3], t[6]}, pz[3] = {t[2], t[5], t[8]};
  if (px[0] < x0 && px[1] < x0 && px[2] < x0) return 0;
  if (px[0] > x1 && px[1] > x1 && px[2] > x1) return 0;
  if (pz[0] < z0 && pz[1] < z0 && pz[2] < z0) return 0;
  if (pz[0] > z1 && pz[1] > z1 && pz[2] > z1) return 0;
  const int64_t rx[4] = {x0, x1, x1, x0}, rz[4] = {z0, z0, z1, z1};
  // Multiplying by the winding's sign makes a negative side mean outside for both windings.
  const int64_t sign = cross > 0 ? 1 : -1;
  for (int e = 0; e < 3; ++e) {
    const int64_t ax = px[e], az = pz[e], bx = px[(e + 1) % 3], bz = pz[(e + 1) % 3];
    int outside = 0;
    for (int k = 0; k < 4; ++k) {
      int64_t side = (bx - ax) * (rz[k] - az) - (bz - az) * (rx[k] - ax);
      outside += sign * side < 0;
    }
    if (outside == 4) return 0;
  }
  return 1;
}

// The x (or z) range of cell index k: (k - 64) * G / 128 .. (k - 63) * G / 128.
static int64_t cell_edge(int32_t k, int32_t extent) { return (int64_t)(k - 64) * extent / 128; }

int32_t ground_map_write(const text* path, const float* triangles, int32_t count, int32_t flip,
                         uint32_t checksum) {
  std::vector<int32_t> tri((size_t)(count > 0 ? count : 0) * 9);
  int32_t extent = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t* t = &tri[(size_t)i * 9];
    for (int32_t k = 0; k < 9; ++k) t[k] = thousandths(triangles[(size_t)i * 9 + k]);
    // Swapping the second and third vertices reverses the winding, so the normal (V2 - V1) x (V3 -
    // V1) points the opposite way.
    if (flip)
      for (int32_t k = 0; k < 3; ++k) {
        int32_t v = t[3 + k];
        t[3 + k] = t[6 + k];
        t[6 + k] = v;
      }
  }
  // E: the largest |x| or |z| of the mesh's box, G = 2E.
  if (count > 0) {
    int32_t lo[2] = {tri[0], tri[2]}, hi[2] = {tri[0], tri[2]};
    for (size_t v = 0; v < tri.size(); v += 3)
      for (int a = 0; a < 2; ++a) {
        int32_t c = tri[v + 2 * a];
        if (c < lo[a]) lo[a] = c;
        if (c > hi[a]) hi[a] = c;
      }
    // The grid is centred on the origin, not on the mesh: x from -3000 to 1000 and z from -500 to
    // 2000 give e = 3000 and an extent of 6000.
    int32_t e = 0;
    for (int a = 0; a < 2; ++a) {
      if (hi[a] > e) e = hi[a];
      if (-hi[a] > e) e = -hi[a];
      if (lo[a] > e) e = lo[a];
      if (-lo[a] > e) e = -lo[a];
    }
    extent = 2 * e;
  }
  // Gather each cell's triangles in list order. A cell is widened by one
  // thousandth on every side so that the lookup's truncating division never
  // puts a point into a cell that misses a triangle it lies on.
  std::vector<std::vector<int32_t>> cells(GROUND_GRID_WORDS);
  int64_t edge[GROUND_CELLS + 1];
  // With an extent of 6000 a cell is 46.875 wide and the division cuts toward zero: edge[63] is
  // -46, edge[64] is 0, edge[65] is 46.
  for (int32_t k = 0; k <= GROUND_CELLS; ++k) edge[k] = cell_edge(k, extent);
  for (int32_t i = 0; i < count && extent > 0; ++i) {
    const int32_t* t = &tri[(size_t)i * 9];
    int64_t cross = projected_cross(t);
    // A triangle without area stays in the triangle list, so later offsets hold, but no cell names
    // it; ground_in_triangle would turn it down anyway.
    if (cross == 0) continue;
    int32_t lo[2], hi[2];  // the triangle's x and z span
    for (int a = 0; a < 2; ++a) {
      lo[a] = hi[a] = t[2 * a];
      for (int v = 1; v < 3; ++v) {
        int32_t c = t[3 * v + 2 * a];
        if (c < lo[a]) lo[a] = c;
        if (c > hi[a]) hi[a] = c;
      }
    }
    int32_t first[2], last[2];  // the cells (widened) that the span reaches
    for (int a = 0; a < 2; ++a) {
      first[a] = 0;
      while (first[a] < GROUND_CELLS && edge[first[a] + 1] + 1 < lo[a]) ++first[a];
      last[a] = GROUND_CELLS - 1;
      while (last[a] >= 0 && edge[last[a]] - 1 > hi[a]) --last[a];
    }
    // Rows run along z and columns along x, the order ground_cell indexes by. Entries are byte
    // offsets into the triangle list, not triangle numbers.
    for (int32_t r = first[1]; r <= last[1]; ++r)
      for (int32_t c = first[0]; c <= last[0]; ++c)
        if (triangle_meets(t, cross, edge[c] - 1, edge[c + 1] + 1, edge[r] - 1, edge[r + 1] + 1))
          cells[(size_t)(r * GROUND_CELLS + c)].push_back(i * GROUND_TRIANGLE_BYTES);
  }
  const uint32_t list_bytes = (uint32_t)count * GROUND_TRIANGLE_BYTES;
  // The value itself does not matter: map_read uses only the difference between this word and the
  // grid word, then replaces both with loaded addresses.
  const uint32_t start = (uint32_t)(uintptr_t)tri.data();
  std::vector<uint8_t> out;
  out.reserve(GROUND_HEADER_BYTES + list_bytes + GROUND_GRID_BYTES);
  put32(&out, word_at((const uint8_t*)"d3m."));
  put32(&out, start);
  put32(&out, start + list_bytes);
  put32(&out, (uint32_t)extent);
  put32(&out, checksum);
  for (int k = 5; k < 16; ++k) put32(&out, 0);
  for (int32_t v : tri) put32(&out, (uint32_t)v);
  // Offsets count from the start of the triangle list, not of the file, so 0 is free to mark an
  // empty cell. A cell of three triangles moves the offset on by 16 bytes: its count and three
  // entries. The lists must be written below in this same cell order.
  uint32_t at = list_bytes + GROUND_GRID_BYTES;  // offset of the next cell list
  for (const std::vector<int32_t>& cell : cells) {
    put32(&out, cell.empty() ? 0 : at);
    if (!cell.empty()) at += 4 * (uint32_t)(cell.size() + 1);
  }
  for (const std::vector<int32_t>& cell : cells) {
    if (cell.empty()) continue;
    put32(&out, (uint32_t)cell.size());
    for (int32_t offset : cell) put32(&out, (uint32_t)offset);
  }
  // Opening empties the old map, so the image is complete before this point. Whatever slot 0 held
  // is closed, and the output ends up deselected, not back at an earlier selection.
  if (!file_open_write(0, path)) return 0;
  file_select_output(0);
  file_write_bytes(out.data(), (int32_t)out.size());
  file_deselect_output();
  file_close(0);
  return 1;
}

static int ends_with_m3d(const text* aspect) {
  if (aspect->length < 4) return 0;
  text* end = text_new();
  text_copy(end, text_lower(text_right(aspect, 4)));
  int same = text_equal(end, text_set(text_result(), ".m3d")) == 0;
  text_release(end);
  return same;
}

static void building_message(const text* aspect) {
  text* body = text_new();
  text* name = text_new();
  text_copy(name, name_of(aspect));
  for (int32_t k = name->length - 1; k >= 0; --k)
    if (name->chars[k] == '.') {
      name->length = k;
      break;
    }
  text_set(body, "Initializing boundary element ");
  text_append(body, name);
  text_append_c(body, "|This is a once-and-for-all operation, please wait...");
  text_release(name);
  text* none = text_new();
  panel_message(body, none, none);
  text_release(none);
  text_release(body);
}

static void message_close(void) {
  text* none = text_new();
  panel_message(none, none, none);
  text_release(none);
}

int32_t ground_build_element(int32_t element) {
  text* aspect = text_new();
  text_copy(aspect, record_field(element, F_ASPECT));
  if (!ends_with_m3d(aspect)) {
    text_release(aspect);
    return 0;
  }
  text* source = text_new();
  text_copy(source, text_drop_right(aspect, 4));
  text_append_c(source, ".3ds");
  uint32_t sum = ground_checksum(source), stored = 0;
  int exists = file_exists(aspect) != 0;
  // A map too short for a header, or one that cannot be read, leaves stored at 0; a nonzero sum
  // then differs from it and forces the rebuild.
  if (exists && file_size(aspect) >= GROUND_HEADER_BYTES) {
    uint8_t header[GROUND_HEADER_BYTES];
    if (file_read_piece(aspect, 0, GROUND_HEADER_BYTES, header) == 0) stored = word_at(header + 4 * GM_CHECKSUM);
  }
  int32_t written = 0;
  // Without a readable mesh the sum is 0 and an existing map is left as it is.
  if (sum != 0 && (!exists || sum != stored)) {
    building_message(aspect);
    char os_path[OS_PATH_BYTES];
    file_os_name(source, os_path, OS_PATH_BYTES);
    std::vector<float> triangles;
    int32_t count = model3ds_read(os_path, &triangles);
    written = ground_map_write(aspect, triangles.data(), count,
                               record_field_int(element, F_FACE_OPTION) != 0, sum);
    message_close();
  }
  text_release(source);
  text_release(aspect);
  return written;
}

void ground_build_all(void) {
  for (int32_t i = 0; i <= PROJECT.last; ++i)
    if (record_field_int(i, F_TYPE) == TYPE_BOUNDARY) ground_build_element(i);
}
