// ground_map.cpp -- loading ground maps into visual instances, checking
// every offset they hold, and the grid lookup under a point.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "core/engine.h"
#include "project/aspects.h"
#include "project/setup.h"
#include "project/slot.h"
#include "sim/ground.h"
#include "text/files.h"
#include "text/text.h"

// Buffers of loaded maps, one per visual instance entry.
static struct {
  // Each block is owned here, while the instance entry only holds addresses into it;
  // ground_map_load frees it on a reload and ground_reset at the start of a run.
  uint8_t* buffer[INSTANCE_COUNT];  // triangle list, grid and cell lists
} GROUND;

static uint32_t word_at(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Every grid entry and every triangle offset of a map's body lies inside it.
static int body_sound(const uint8_t* body, uint32_t size, uint32_t list_bytes) {
  // The size comparison comes before the subtraction, which would otherwise wrap to a huge
  // unsigned number.
  if (list_bytes % GROUND_TRIANGLE_BYTES || size < list_bytes || size - list_bytes < GROUND_GRID_BYTES)
    return 0;
  const uint32_t lists_from = list_bytes + GROUND_GRID_BYTES;
  for (uint32_t cell = 0; cell < GROUND_GRID_WORDS; ++cell) {
    uint32_t at = word_at(body + list_bytes + 4 * cell);
    if (at == 0) continue;
    if (at < lists_from || at % 4 || at > size - 4) return 0;
    uint32_t n = word_at(body + at);
    // Dividing the room left avoids an overflow in 4 * n: with 12 bytes from the count word to the
    // end, at most two entries fit.
    if (n > (size - at - 4) / 4) return 0;
    for (uint32_t k = 0; k < n; ++k) {
      uint32_t t = word_at(body + at + 4 + 4 * k);
      // Since list_bytes is a whole number of triangles, an aligned offset below it has its full
      // triangle inside the list.
      if (t % GROUND_TRIANGLE_BYTES || t >= list_bytes) return 0;
    }
  }
  return 1;
}

// Reads one .m3d into entry e; 1 when it was usable.
static int map_read(const text* path, int32_t instance) {
  int32_t size = file_size(path);
  if (size < GROUND_HEADER_BYTES) return 0;
  uint8_t header[GROUND_HEADER_BYTES];
  if (file_read_piece(path, 0, GROUND_HEADER_BYTES, header) != 0 || memcmp(header, "d3m.", 4) != 0) return 0;
  const uint32_t list_bytes = word_at(header + 4 * GM_GRID) - word_at(header + 4 * GM_TRIANGLES);
  const uint32_t body_bytes = (uint32_t)size - GROUND_HEADER_BYTES;
  uint8_t* body = (uint8_t*)malloc(body_bytes ? body_bytes : 1);
  if (!body) return 0;
  if (file_read_piece(path, GROUND_HEADER_BYTES, (int32_t)body_bytes, body) != 0 ||
      !body_sound(body, body_bytes, list_bytes)) {
    free(body);
    return 0;
  }
  // The entry is touched only after the checks have passed, so a failed read leaves it as
  // ground_map_load cleared it, ready for the fallback map.
  int32_t* w = (int32_t*)instance_entry(instance);
  memcpy(w, header, GROUND_HEADER_BYTES);
  w[GM_TRIANGLES] = (int32_t)(uint32_t)(uintptr_t)body;
  w[GM_GRID] = (int32_t)(uint32_t)(uintptr_t)(body + list_bytes);
  GROUND.buffer[instance] = body;
  return 1;
}

// Returns 0 only for an instance out of range. If the named map fails, the default one is tried;
// if that fails too, the entry stays zeroed but tagged, so ground_map_of accepts it and
// ground_cell finds no ground.
int32_t ground_map_load(const text* path, int32_t instance) {
  if (instance < 0 || instance >= INSTANCE_COUNT) return 0;
  free(GROUND.buffer[instance]);
  GROUND.buffer[instance] = 0;
  int32_t* w = (int32_t*)instance_entry(instance);
  memset(w, 0, INSTANCE_BYTES);
  int ok = file_exists(path) && map_read(path, instance);
  if (!ok) {
    text* fallback = text_new();
    text_copy(fallback, ENGINE.working_folder);
    text_append_c(fallback, "grndmaps/default_.m3d");
    ok = map_read(fallback, instance);
    text_release(fallback);
  }
  if (!ok) memset(w, 0, INSTANCE_BYTES);  // a map without ground
  instance_set_tag(instance, "d3m.");
  return 1;
}

void ground_reset(void) {
  for (int32_t k = 0; k < INSTANCE_COUNT; ++k) {
    free(GROUND.buffer[k]);
    GROUND.buffer[k] = 0;
  }
}

// The slot word is taken as an address and must hit the start of a tagged entry inside the
// instance block; anything else counts as no map.
const int32_t* ground_map_of(int32_t element) {
  if (element < 0 || element >= MAX_ELEMENTS) return 0;
  const uint8_t* entry = (const uint8_t*)(uintptr_t)(uint32_t)BLOCKS.slots[SLOT_WORDS * element + W_INSTANCE];
  if (entry < BLOCKS.instances || entry >= BLOCKS.instances + BLOCK_INSTANCES) return 0;
  if ((entry - BLOCKS.instances) % INSTANCE_BYTES || memcmp(entry, "d3m.", 4) != 0) return 0;
  return (const int32_t*)entry;
}

const int32_t* ground_cell(const int32_t* map, int32_t x, int32_t z) {
  if (!map || map[GM_GRID] == 0 || map[GM_EXTENT] <= 0) return 0;
  // Shifting by half the extent puts the origin mid-grid: with extent 6000, x = 0 gives column 64,
  // while x = 3000 gives 128 and is refused below.
  const int64_t g = map[GM_EXTENT], half = g / 2;
  const int64_t row = ((int64_t)z + half) * GROUND_CELLS / g;
  const int64_t column = ((int64_t)x + half) * GROUND_CELLS / g;
  if (row < 0 || row >= GROUND_CELLS || column < 0 || column >= GROUND_CELLS) return 0;
  const int32_t* grid = (const int32_t*)(uintptr_t)(uint32_t)map[GM_GRID];
  int32_t at = grid[row * GROUND_CELLS + column];
  if (at == 0) return 0;
  return (const int32_t*)((const uint8_t*)(uintptr_t)(uint32_t)map[GM_TRIANGLES] + at);
}

const int32_t* ground_cell_at(int32_t x, int32_t z) {
  return ground_cell(ground_map_of(SETUP.ground_map_slot), x, z);
}

// Makes no check of its own: the offset has to come from a cell list of the same map, which
// body_sound has been through.
const int32_t* ground_triangle(const int32_t* map, int32_t offset) {
  return (const int32_t*)((const uint8_t*)(uintptr_t)(uint32_t)map[GM_TRIANGLES] + offset);
}
