// sprite2d.cpp -- 2D sprites: loading a picture into a span list, drawing it
// with clipping and translucency, and pixel-exact picking.
#include <string.h>

#include "core/engine.h"
#include "project/slot.h"
#include "render/layer2d.h"
#include "render/pcx.h"
#include "text/text.h"

// Turns a palette picture into a list of its opaque runs and uses that one list for both drawing
// and picking. Each run is a 16-byte Span followed by its palette indices, and a 4-byte end mark
// closes the list; index 0 is transparent and is not stored. Loading records the list, its size,
// the sides and the palette in a 64-byte instance entry, which drawing and picking check before
// they walk the runs.
enum { SPAN_END = 0x7FFFFFFF, SPAN_HEAD = 16 };

struct Span { int32_t offset, count, column, row; };

// Must split runs just as sprite_load does, since the result is the space that gets filled. The
// first 4 bytes are for the end mark: a single row 0 5 5 0 7 needs 4 + 18 + 17 = 39.
static int32_t span_list_bytes(const uint8_t* pixels, int32_t w, int32_t h) {
  int32_t bytes = 4;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w;) {
      if (!pixels[y * w + x]) { ++x; continue; }
      int32_t n = 0;
      while (x < w && pixels[y * w + x]) { ++x; ++n; }
      bytes += SPAN_HEAD + n;
    }
  return bytes;
}

int32_t sprite_load(const text* path, int32_t instance) {
  if (instance < 0 || instance >= 4096) return 0;
  int32_t* entry = (int32_t*)(BLOCKS.instances + 64 * instance);
  uint8_t* pixels = layer2d_scratch();
  int32_t w = 1, h = 1;
  int32_t count = pcx_read(path, pixels, LAYER2D_SCRATCH_BYTES, PCX_PALETTE_16, &w, &h);
  // A fallback picture is still built into the entry; only the return value of 0 tells the caller.
  int32_t loaded = count > 0 && !PCX.fallback;
  int32_t bytes = span_list_bytes(pixels, w, h);
  uint8_t* list = layer2d_take(bytes);
  uint8_t* palette = layer2d_take(512);
  // Cleared and tagged before the arena check, so a failed load leaves size 0, which sprite_parts
  // refuses.
  memset(entry, 0, 64);
  memcpy(entry, "d3e.", 4);
  if (!list || !palette) return 0;  // arena full: an entry without pixels
  // The reader puts the palette right behind the w * h indices: 256 colours of 16 bits.
  memcpy(palette, pixels + w * h, 512);
  uint8_t* out = list;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w;) {
      if (!pixels[y * w + x]) { ++x; continue; }
      int32_t start = x;
      while (x < w && pixels[y * w + x]) ++x;
      // The offset is in bytes for rows of 640 16-bit pixels: y 2 and start 10 give 2580.
      // spans_walk tests it only for the end mark and places pixels by column and row.
      Span s = {y * 1280 + 2 * start, x - start, start, y};
      memcpy(out, &s, SPAN_HEAD);
      memcpy(out + SPAN_HEAD, pixels + y * w + start, x - start);
      out += SPAN_HEAD + (x - start);
    }
  int32_t end = SPAN_END;
  memcpy(out, &end, 4);
  entry[1] = (int32_t)(uintptr_t)list;
  entry[2] = bytes;
  entry[3] = w;
  entry[4] = h;
  entry[5] = (int32_t)(uintptr_t)palette;
  return loaded;
}

// The sprite's span list and palette when they lie where a loader put them.
static int32_t sprite_parts(const int32_t* entry, const uint8_t** list, const uint16_t** palette) {
  if (!layer2d_in_arena(entry[1], entry[2]) || entry[2] < 4 || !layer2d_in_arena(entry[5], 512)) return 0;
  *list = (const uint8_t*)(uintptr_t)entry[1];
  *palette = (const uint16_t*)(uintptr_t)entry[5];
  return 1;
}

// The clip rectangle of a sprite, always inside the screen.
static void sprite_clip(const int32_t* slot, int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
  *l = 0; *t = 0; *r = 639; *b = 479;
  // The area can only narrow the screen. One that lies wholly outside leaves the edges crossed,
  // and the walk then visits nothing.
  if (SETTINGS.sprite_clipping == 1) {
    if (slot[W_AREA_LEFT] > *l) *l = slot[W_AREA_LEFT];
    if (slot[W_AREA_TOP] > *t) *t = slot[W_AREA_TOP];
    if (slot[W_AREA_RIGHT] < *r) *r = slot[W_AREA_RIGHT];
    if (slot[W_AREA_BOTTOM] < *b) *b = slot[W_AREA_BOTTOM];
  }
}

// Walks the spans; calls visit for every pixel inside the clip rectangle.
// Stops early when visit returns 1; returns that.
template <class Visit>
static int32_t spans_walk(const uint8_t* list, int32_t bytes, int32_t x, int32_t y, int32_t l, int32_t t,
                          int32_t r, int32_t b, Visit visit) {
  int32_t at = 0;
  while (at + 4 <= bytes) {
    Span s;
    // The end mark has no full header behind it, so the offset is read alone first. Copying also
    // copes with headers at odd addresses, which follow runs of odd length.
    memcpy(&s, list + at, 4);
    if (s.offset == SPAN_END || at + SPAN_HEAD > bytes) break;
    memcpy(&s, list + at, SPAN_HEAD);
    if (s.count < 0 || s.count > bytes - at - SPAN_HEAD) break;
    const uint8_t* index = list + at + SPAN_HEAD;
    int32_t row = y + s.row;
    if (row >= t && row <= b) {
      int32_t from = x + s.column;
      // With l 0 and a run of 10 starting at x -3, k0 is 3 and k1 is 10, so the three pixels off
      // the left side are skipped.
      int32_t k0 = l - from > 0 ? l - from : 0;
      int32_t k1 = r - from + 1 < s.count ? r - from + 1 : s.count;
      for (int32_t k = k0; k < k1; ++k)
        if (index[k] && visit(from + k, row, index[k])) return 1;
    }
    at += SPAN_HEAD + s.count;
  }
  return 0;
}

void sprite_draw(int32_t element, uint16_t* back, int32_t pitch) {
  const int32_t* entry = layer2d_instance(element, "d3e.");
  const uint8_t* list;
  const uint16_t* palette;
  if (!entry || !sprite_parts(entry, &list, &palette)) return;
  const int32_t* slot = BLOCKS.slots + element * SLOT_WORDS;
  // Only the low 16 bits of x count, with sign: 0xFFF6 is -10.
  int32_t x = (int16_t)(slot[W_POS_X] & 0xFFFF), y = slot[W_POS_Y];
  int32_t l, t, r, b;
  sprite_clip(slot, &l, &t, &r, &b);
  int32_t translucent = slot[W_STATUS] & STATUS_OPTION;
  int32_t single = -1;
  if (LAYER2D.editor_mode && LAYER2D.selected == element) {
    // Flips at each draw of the selected sprite, which makes it alternate between two palette
    // colours.
    LAYER2D.blink ^= 1;
    single = LAYER2D.blink ? PALETTE.c16[255] : PALETTE.c16[0];
  }
  spans_walk(list, entry[2], x, y, l, t, r, b, [&](int32_t px, int32_t py, int32_t index) {
    uint16_t* p = (uint16_t*)((uint8_t*)back + py * pitch) + px;
    uint16_t c = single >= 0 ? (uint16_t)single : palette[index];
    *p = translucent ? palette_blend(c, *p) : c;
    return 0;
  });
  if (LAYER2D.editor_mode && SETTINGS.sprite_clipping == 1 && l <= r && t <= b) {
    uint16_t c = PALETTE.c16[255];
    for (int32_t px = l; px <= r; ++px) {
      ((uint16_t*)((uint8_t*)back + t * pitch))[px] = c;
      ((uint16_t*)((uint8_t*)back + b * pitch))[px] = c;
    }
    for (int32_t py = t; py <= b; ++py) {
      ((uint16_t*)((uint8_t*)back + py * pitch))[l] = c;
      ((uint16_t*)((uint8_t*)back + py * pitch))[r] = c;
    }
  }
}

int32_t sprite_pick(int32_t element) {
  const int32_t* entry = layer2d_instance(element, "d3e.");
  const uint8_t* list;
  const uint16_t* palette;
  if (!entry || !sprite_parts(entry, &list, &palette)) return 0;
  const int32_t* slot = BLOCKS.slots + element * SLOT_WORDS;
  if ((slot[W_STATUS] & (STATUS_ON | STATUS_SHOWN)) != (STATUS_ON | STATUS_SHOWN)) return 0;
  int32_t x = (int16_t)(slot[W_POS_X] & 0xFFFF), y = slot[W_POS_Y];
  int32_t l, t, r, b;
  sprite_clip(slot, &l, &t, &r, &b);
  int32_t mx = TEXTRT.mouse_x, my = TEXTRT.mouse_y;
  if (mx < l || mx > r || my < t || my > b) return 0;
  // The clip rectangle shrinks to the pointer's pixel, so the result is 1 only over a stored
  // pixel; transparent holes do not count.
  return spans_walk(list, entry[2], x, y, mx, my, mx, my, [](int32_t, int32_t, int32_t) { return 1; });
}
