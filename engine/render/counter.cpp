// counter.cpp -- 2D counters: a picture of 13 glyphs (digits, plus, minus,
// separator) drawn as a number, and picking the counter under the pointer.
#include <string.h>

#include "core/engine.h"
#include "project/slot.h"
#include "render/layer2d.h"
#include "render/pcx.h"
#include "text/text.h"

// Reads the picture, finds the 13 markers; 1 with the counter built into
// entry, 0 when the picture has another number of markers.
static int32_t counter_build(const text* path, int32_t* entry) {
  uint8_t* pixels = layer2d_scratch();
  int32_t w = 1, h = 1;
  pcx_read(path, pixels, LAYER2D_SCRATCH_BYTES, PCX_PALETTE_RAW, &w, &h);
  int32_t marker[COUNTER_GLYPHS], markers = 0;
  for (int32_t x = 0; x < w; ++x)
    if (pixels[x] == COUNTER_MARKER) {
      if (markers < COUNTER_GLYPHS) marker[markers] = x;
      ++markers;
    }
  if (markers != COUNTER_GLYPHS) return 0;
  // Counters draw with the global palette: remap (0 stays transparent).
  const uint8_t* rgb = pixels + w * h;
  uint8_t map[256];
  map[0] = 0;
  for (int i = 1; i < 256; ++i) map[i] = (uint8_t)palette_nearest(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  uint8_t* stored = layer2d_take(w * h);
  CounterHeader* header = (CounterHeader*)layer2d_take(sizeof(CounterHeader));
  if (!stored || !header) return 0;
  for (int32_t i = 0; i < w * h; ++i) stored[i] = map[pixels[i]];
  header->width = w;
  header->height = h;
  header->pixels = (int32_t)(uintptr_t)stored;
  for (int k = 0; k < COUNTER_GLYPHS; ++k) {
    int32_t first = marker[k] + 1, next = k + 1 < COUNTER_GLYPHS ? marker[k + 1] : w;
    header->start[k] = (int32_t)(uintptr_t)(stored + first);
    header->glyph_width[k] = next - first;
  }
  memset(entry, 0, 64);
  memcpy(entry, "d3h.", 4);
  entry[1] = (int32_t)(uintptr_t)header;
  entry[2] = w;
  entry[3] = h;
  return 1;
}

int32_t counter_load(const text* path, int32_t instance) {
  if (instance < 0 || instance >= 4096) return 0;
  int32_t* entry = (int32_t*)(BLOCKS.instances + 64 * instance);
  if (counter_build(path, entry)) return 1;
  text* fallback = text_new();
  text_copy(fallback, ENGINE.working_folder);
  text_append_c(fallback, "counters/default_.pcx");
  if (!counter_build(fallback, entry)) {
    // Not even the default counter: an entry that draws nothing.
    memset(entry, 0, 64);
    memcpy(entry, "d3h.", 4);
  }
  text_release(fallback);
  return 0;
}

// The counter's header when it lies where the loader put it.
static const CounterHeader* counter_header(int32_t element) {
  const int32_t* entry = layer2d_instance(element, "d3h.");
  if (!entry || !layer2d_in_arena(entry[1], sizeof(CounterHeader))) return 0;
  const CounterHeader* h = (const CounterHeader*)(uintptr_t)entry[1];
  if (h->width < 1 || h->height < 1 || !layer2d_in_arena(h->pixels, h->width * h->height)) return 0;
  return h;
}

// Lays the glyphs out as the counter draws them; visit(glyph, x) for each
// glyph that is drawn, in order.
template <class Visit>
static void counter_layout(const int32_t* slot, const CounterHeader* h, Visit visit) {
  int32_t x = slot[W_POS_X], y = slot[W_POS_Y];
  if (x >= 640 || y >= 480 || y + h->height >= 480) return;
  int32_t v = slot[W_CREDITS], d = slot[W_AREA_LEFT];
  if (d < 1) d = 1;  // no divisor: one digit, never a division by zero
  auto put = [&](int32_t glyph) {
    int32_t w = h->glyph_width[glyph];
    if (w < 0 || x + w > 640) return 0;
    visit(glyph, x);
    x += w;
    return 1;
  };
  if (slot[W_AREA_RIGHT] != 0) {
    if (!put(v < 0 ? 11 : 10)) return;
    if (v < 0) v = -v;
  }
  for (;;) {
    int32_t q = v / d;
    if (!put(q >= 13 || q < 0 ? 9 : q)) return;
    if (d == slot[W_AREA_TOP] && !put(12)) return;
    if (d / 10 == 0) return;
    v = v % d;
    d = d / 10;
  }
}

void counter_draw(int32_t element, uint16_t* back, int32_t pitch) {
  const CounterHeader* h = counter_header(element);
  if (!h) return;
  const int32_t* slot = BLOCKS.slots + element * SLOT_WORDS;
  int32_t translucent = slot[W_STATUS] & STATUS_OPTION;
  const uint8_t* pixels = (const uint8_t*)(uintptr_t)h->pixels;
  int32_t y = slot[W_POS_Y];
  counter_layout(slot, h, [&](int32_t glyph, int32_t x) {
    int32_t column = h->start[glyph] - h->pixels;
    for (int32_t r = 0; r < h->height; ++r) {
      if (y + r < 0) continue;
      uint16_t* row = (uint16_t*)((uint8_t*)back + (y + r) * pitch);
      const uint8_t* src = pixels + r * h->width + column;
      for (int32_t k = 0; k < h->glyph_width[glyph]; ++k) {
        if (!src[k] || x + k < 0) continue;
        uint16_t c = PALETTE.c16[src[k]];
        row[x + k] = translucent ? palette_blend(c, row[x + k]) : c;
      }
    }
  });
}

int32_t counter_pick(void) {
  int32_t mx = TEXTRT.mouse_x, my = TEXTRT.mouse_y;
  for (int32_t e = layer2d_element_limit() - 1; e >= 0; --e) {
    const int32_t* slot = BLOCKS.slots + e * SLOT_WORDS;
    if ((slot[W_STATUS] & (STATUS_ON | STATUS_SHOWN)) != (STATUS_ON | STATUS_SHOWN)) continue;
    const CounterHeader* h = counter_header(e);
    if (!h) continue;
    int32_t r = my - slot[W_POS_Y], hit = 0;
    if (r < 0 || r >= h->height) continue;
    const uint8_t* pixels = (const uint8_t*)(uintptr_t)h->pixels;
    counter_layout(slot, h, [&](int32_t glyph, int32_t x) {
      int32_t k = mx - x;
      if (k >= 0 && k < h->glyph_width[glyph] && pixels[r * h->width + (h->start[glyph] - h->pixels) + k])
        hit = 1;
    });
    if (hit) return e;
  }
  return -1;
}
