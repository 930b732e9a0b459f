// frame2d.cpp -- 2D frames: a 640 x 480 picture kept run-length compressed
// and drawn over the whole screen when a refresh asks for it.
#include <string.h>

#include "core/engine.h"
#include "project/slot.h"
#include "render/layer2d.h"
#include "render/pcx.h"

// Turns a picture into runs of equal palette indices in the arena and later expands them onto the
// 16-bit back buffer. Loading decodes into the shared scratch, fits the result to the screen size,
// packs it and records data, palette and byte count in a "d3f." entry. Drawing checks that entry
// against the arena first.
enum { FRAME_W = 640, FRAME_H = 480 };

// Compresses one row; writes to out when it is not 0; returns the bytes.
static int32_t frame_row_pack(const uint8_t* row, uint8_t* out) {
  // A lone 0 takes one byte, anything else a count byte and a value: 5 5 5 becomes 195, 5 and a
  // single 5 becomes 193, 5. Runs end with the row.
  int32_t n = 0;
  for (int32_t x = 0; x < FRAME_W;) {
    uint8_t v = row[x];
    int32_t r = 1;
    while (x + r < FRAME_W && r < 63 && row[x + r] == v) ++r;
    if (r == 1 && v == 0) {
      if (out) out[n] = 0;
      n += 1;
    } else {
      if (out) { out[n] = (uint8_t)(192 | r); out[n + 1] = v; }
      n += 2;
    }
    x += r;
  }
  return n;
}

int32_t frame2d_load(const text* path, int32_t instance) {
  if (instance < 0 || instance >= 4096) return 0;
  int32_t* entry = (int32_t*)(BLOCKS.instances + 64 * instance);
  uint8_t* pixels = layer2d_scratch();
  int32_t w = 1, h = 1;
  pcx_read(path, pixels, LAYER2D_SCRATCH_BYTES - FRAME_W * FRAME_H, PCX_PALETTE_16, &w, &h);
  int32_t loaded = !PCX.fallback;
  // Any other size is cut or padded with index 0 to 640 x 480.
  uint8_t palette[512];
  memcpy(palette, pixels + w * h, 512);
  uint8_t* screen = pixels + LAYER2D_SCRATCH_BYTES - FRAME_W * FRAME_H;
  memset(screen, 0, FRAME_W * FRAME_H);
  for (int32_t y = 0; y < h && y < FRAME_H; ++y) memcpy(screen + y * FRAME_W, pixels + y * w, w < FRAME_W ? w : FRAME_W);
  int32_t bytes = 0;
  // Measuring pass without output, so that exactly the packed size is taken from the arena.
  for (int32_t y = 0; y < FRAME_H; ++y) bytes += frame_row_pack(screen + y * FRAME_W, 0);
  uint8_t* data = layer2d_take(bytes);
  uint8_t* colours = layer2d_take(512);
  memset(entry, 0, 64);
  memcpy(entry, "d3f.", 4);
  if (!data || !colours) return 0;
  uint8_t* out = data;
  for (int32_t y = 0; y < FRAME_H; ++y) out += frame_row_pack(screen + y * FRAME_W, out);
  memcpy(colours, palette, 512);
  entry[1] = (int32_t)(uintptr_t)data;
  entry[2] = (int32_t)(uintptr_t)colours;
  entry[3] = bytes;
  // 0 here means PCX.fallback was set; the entry is filled all the same.
  return loaded;
}

void frame2d_draw(int32_t element, uint16_t* back, int32_t pitch) {
  const int32_t* entry = layer2d_instance(element, "d3f.");
  if (!entry || !layer2d_in_arena(entry[1], entry[3]) || !layer2d_in_arena(entry[2], 512)) return;
  const uint8_t* in = (const uint8_t*)(uintptr_t)entry[1];
  const uint8_t* end = in + entry[3];
  const uint16_t* palette = (const uint16_t*)(uintptr_t)entry[2];
  int32_t x = 0, y = 0;
  while (in < end && y < FRAME_H) {
    int32_t n = 1, v = *in++;
    if (v >= 192) {
      if (in >= end) break;
      // The low six bits are the run length: 197 gives 5 pixels.
      n = v & 0x3F;
      v = *in++;
    }
    uint16_t c = palette[v];
    while (n-- > 0 && y < FRAME_H) {
      ((uint16_t*)((uint8_t*)back + y * pitch))[x] = c;
      if (++x == FRAME_W) { x = 0; ++y; }
    }
  }
}
