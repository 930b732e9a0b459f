// pcx.cpp -- PCX decoding and encoding, the global palette and its 16-bit form.
#include "render/pcx.h"

#include <stdio.h>
#include <string.h>

#include "core/engine.h"
#include "platform/surface.h"
#include "text/files.h"

// 5-6-5 until palette_build reads the surface's masks.
Palette PALETTE = {{0}, {0}, {0}, 11, 5, 0, 4};
PcxState PCX;

// ---- palette ----------------------------------------------------------------------

static int32_t mask_position(uint32_t mask) {
  // Counts the zero bits below the lowest set one: 0xF800 gives 11. An empty mask gives 0 instead
  // of shifting forever.
  int32_t p = 0;
  while (mask && !(mask & 1)) { mask >>= 1; ++p; }
  return p;
}

uint16_t palette_colour16(int32_t r, int32_t g, int32_t b) {
  // Components wrap at 256 rather than clamp. In 5-6-5, (255, 128, 0) becomes 31 << 11 | 32 << 5 |
  // 0, which is 0xFC00.
  r &= 255; g &= 255; b &= 255;
  return (uint16_t)(((r / 8) << PALETTE.red_pos) | ((g / PALETTE.green_div) << PALETTE.green_pos) |
                    ((b / 8) << PALETTE.blue_pos));
}

void palette_convert16(const uint8_t* rgb, uint16_t* out) {
  for (int i = 0; i < 256; ++i) out[i] = palette_colour16(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

void palette_build(void) {
  // Positions and the green divisor have to be set before palette_convert16 runs, because
  // palette_colour16 reads them for every entry.
  PALETTE.red_pos = mask_position(SURFACE_RED_MASK);
  PALETTE.green_pos = mask_position(SURFACE_GREEN_MASK);
  PALETTE.blue_pos = mask_position(SURFACE_BLUE_MASK);
  PALETTE.green_div = PALETTE.red_pos == 10 ? 8 : 4;
  palette_convert16(PALETTE.rgb, PALETTE.c16);
  for (int i = 0; i < 256; ++i)
    PALETTE.c24[i] = ((uint32_t)PALETTE.rgb[3 * i] << 16) | ((uint32_t)PALETTE.rgb[3 * i + 1] << 8) |
                     PALETTE.rgb[3 * i + 2];
}

void palette_set(const uint8_t* rgb) {
  memcpy(PALETTE.rgb, rgb, 768);
  palette_build();
}

int32_t palette_nearest(int32_t r, int32_t g, int32_t b) {
  // The search starts at 1 so that an opaque colour never turns into the transparent index 0. The
  // strict comparison below keeps the lowest index when two entries are equally near.
  int32_t best = 1, best_distance = 0x7FFFFFFF;
  for (int i = 1; i < 256; ++i) {
    int32_t dr = PALETTE.rgb[3 * i] - r, dg = PALETTE.rgb[3 * i + 1] - g, db = PALETTE.rgb[3 * i + 2] - b;
    int32_t d = dr * dr + dg * dg + db * db;
    if (d < best_distance) { best_distance = d; best = i; }
  }
  return best;
}

uint16_t palette_blend(uint16_t a, uint16_t b) {
  // Each channel is cut out before adding, so a carry cannot spill into its neighbour. The halves
  // round down: 31 and 30 average to 30.
  int32_t green_mask = PALETTE.green_div == 4 ? 63 : 31;
  int32_t r = (((a >> PALETTE.red_pos) & 31) + ((b >> PALETTE.red_pos) & 31)) >> 1;
  int32_t g = (((a >> PALETTE.green_pos) & green_mask) + ((b >> PALETTE.green_pos) & green_mask)) >> 1;
  int32_t bl = (((a >> PALETTE.blue_pos) & 31) + ((b >> PALETTE.blue_pos) & 31)) >> 1;
  return (uint16_t)((r << PALETTE.red_pos) | (g << PALETTE.green_pos) | (bl << PALETTE.blue_pos));
}

// ---- decoding -----------------------------------------------------------------------

static int32_t word_at(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Expands the runs row by row into tightly packed rows of w bytes. On a 0 return pixels may
// already be partly overwritten. *palette points into file itself, so it is valid only as long as
// that buffer keeps its contents.
int32_t pcx_decode(const uint8_t* file, int32_t size, uint8_t* pixels, int32_t capacity,
                   int32_t* width, int32_t* height, const uint8_t** palette) {
  // With at least 897 bytes present, the fixed header offsets and the palette marker read below
  // are all in bounds.
  if (!file || size < PCX_HEADER_BYTES + 1 + PCX_PALETTE_BYTES) return 0;
  if (file[0] != 0x0A || file[3] != 8 || file[65] > 1) return 0;
  if (file[size - PCX_PALETTE_BYTES - 1] != 0x0C) return 0;  // no 256-colour palette
  int32_t w = word_at(file + 8) - word_at(file + 4) + 1;
  int32_t h = word_at(file + 10) - word_at(file + 6) + 1;
  // Checked before multiplying: with sides up to 4096 the product is at most 16777216 and fits an
  // int32.
  if (w < 1 || h < 1 || w > PCX_MAX_SIDE || h > PCX_MAX_SIDE) return 0;
  if (w * h > capacity) return 0;
  int32_t stride = word_at(file + 66);
  if (stride < w) stride = w;  // files without a usable line length are packed rows
  const uint8_t* in = file + PCX_HEADER_BYTES;
  const uint8_t* end = file + size - PCX_PALETTE_BYTES - 1;
  // The run state lives outside both loops, so a run left unfinished at a row end carries on in
  // the next row.
  int32_t run = 0, value = 0;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = pixels + y * w;
    for (int32_t x = 0; x < stride; ++x) {
      if (run == 0) {
        // A byte of 0xC0 announces a run of no pixels; it and its value byte are consumed and
        // reading goes on. 0xC5 followed by 9 gives five pixels of 9.
        do {
          if (in >= end) return 0;  // pixel data ends early
          int32_t c = *in++;
          if (c >= 192) {
            if (in >= end) return 0;
            run = c & 0x3F;
            value = *in++;
          } else {
            run = 1;
            value = c;
          }
        } while (run == 0);
      }
      // Padding bytes beyond the width are decoded, to stay in step with the data, but not stored.
      if (x < w) row[x] = (uint8_t)value;
      --run;
    }
  }
  *width = w;
  *height = h;
  *palette = file + size - PCX_PALETTE_BYTES;
  return w * h;
}

// Reads a whole file into the general file buffer; returns its size or -1.
static int32_t file_load(const text* path) {
  char name[1100];
  file_os_name(path, name, sizeof name);
  FILE* f = fopen(name, "rb");
  if (!f) return -1;
  int32_t n = (int32_t)fread(BLOCKS.file_buffer, 1, BLOCK_FILE_BUFFER, f);
  // One further read tells a file that exactly fills the buffer from a larger one, which would
  // otherwise be cut off unnoticed.
  int over = fgetc(f) != EOF;  // larger than the buffer: refused
  fclose(f);
  return over ? -1 : n;
}

int32_t pcx_header_size(const text* path) {
  uint8_t header[12];
  char name[1100];
  file_os_name(path, name, sizeof name);
  FILE* f = fopen(name, "rb");
  if (!f) return 1;
  size_t n = fread(header, 1, sizeof header, f);
  fclose(f);
  if (n < sizeof header || header[0] != 0x0A) return 1;
  // Only the header is looked at, so the result can differ from the count pcx_read returns when
  // the data does not decode. Corners (0, 0) and (639, 479) give 307200.
  return (word_at(header + 8) - word_at(header + 4) + 1) * (word_at(header + 10) - word_at(header + 6) + 1);
}

static int32_t palette_bytes(int32_t mode) {
  return mode == PCX_PALETTE_16 ? 512 : mode == PCX_PALETTE_RAW ? 768 : 0;
}

// Appends the palette in the requested mode after count pixels; remaps the
// pixels in mode 0.
static void palette_append(uint8_t* destination, int32_t count, int32_t mode, const uint8_t* rgb) {
  if (mode == PCX_PALETTE_16) {
    // The colours are built in a local array and copied as bytes, since an odd pixel count would
    // leave the destination misaligned for 16-bit writes.
    uint16_t c16[256];
    palette_convert16(rgb, c16);
    memcpy(destination + count, c16, 512);
  } else if (mode == PCX_PALETTE_RAW) {
    memcpy(destination + count, rgb, 768);
  } else {
    uint8_t map[256];
    map[0] = 0;
    // The table costs 255 palette searches however many pixels there are; the pixels then need one
    // lookup each.
    for (int i = 1; i < 256; ++i) map[i] = (uint8_t)palette_nearest(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    for (int32_t i = 0; i < count; ++i) destination[i] = map[destination[i]];
  }
}

int32_t pcx_read(const text* path, uint8_t* destination, int32_t capacity, int32_t mode,
                 int32_t* width, int32_t* height) {
  int32_t w = 1, h = 1;
  const uint8_t* rgb = 0;
  // Palette room is set aside first: in 16-bit mode a capacity of 1000 leaves 488 bytes for
  // pixels.
  int32_t room = capacity - palette_bytes(mode);
  int32_t size = file_load(path);
  int32_t count = size > 0 && room > 0
                      ? pcx_decode(BLOCKS.file_buffer, size, destination, room, &w, &h, &rgb)
                      : 0;
  PCX.fallback = count == 0;
  if (count == 0) {
    // Unreadable or undecodable: one transparent pixel.
    w = h = count = 1;
    // With no room for even one pixel the destination stays untouched, though the size is still
    // reported as 1 x 1.
    if (room >= 1) {
      destination[0] = 0;
      if (mode == PCX_PALETTE_16) memcpy(destination + 1, PALETTE.c16, 512);
      if (mode == PCX_PALETTE_RAW) memcpy(destination + 1, PALETTE.rgb, 768);
    }
  } else {
    palette_append(destination, count, mode, rgb);
  }
  if (width) *width = w;
  if (height) *height = h;
  return count;
}

// ---- encoding ---------------------------------------------------------------------

int32_t pcx_encode(uint8_t* out, int32_t capacity, const uint8_t* pixels, int32_t width,
                   int32_t height, const uint8_t* rgb) {
  // Lines are rounded up to an even length, so a width of 5 is stored as 6 bytes, the last one a
  // zero.
  int32_t stride = (width + 1) & ~1;
  int32_t n = 0;
  if (capacity < PCX_HEADER_BYTES) return 0;
  memset(out, 0, PCX_HEADER_BYTES);
  out[0] = 0x0A; out[1] = 5; out[2] = 1; out[3] = 8;
  out[8] = (uint8_t)((width - 1) & 255); out[9] = (uint8_t)((width - 1) >> 8);
  out[10] = (uint8_t)((height - 1) & 255); out[11] = (uint8_t)((height - 1) >> 8);
  out[12] = 72; out[14] = 72;
  out[65] = 1;
  out[66] = (uint8_t)(stride & 255); out[67] = (uint8_t)(stride >> 8);
  out[68] = 1;
  n = PCX_HEADER_BYTES;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + y * width;
    int32_t x = 0;
    while (x < stride) {
      uint8_t v = x < width ? row[x] : 0;
      int32_t r = 1;
      while (x + r < stride && r < 63 && (x + r < width ? row[x + r] : 0) == v) ++r;
      if (n + 2 > capacity) return 0;
      // A lone value of 192 or more would be read back as a run marker, so it is written as a run
      // of 1: 200 becomes 0xC1, 200. Runs stop at 63 because the count has six bits.
      if (r > 1 || v >= 192) out[n++] = (uint8_t)(192 | r);
      out[n++] = v;
      x += r;
    }
  }
  if (n + 769 > capacity) return 0;
  out[n++] = 0x0C;
  memcpy(out + n, rgb, 768);
  return n + 768;
}

int32_t pcx_write(const char* os_path, const uint8_t* pixels, int32_t width, int32_t height,
                  const uint8_t* rgb) {
  // Worst case, every line byte takes two bytes: a 5 x 2 picture reserves 128 + 24 + 769 = 921.
  int32_t capacity = PCX_HEADER_BYTES + 2 * ((width + 1) & ~1) * height + 769;
  uint8_t* buffer = new uint8_t[capacity];
  int32_t n = pcx_encode(buffer, capacity, pixels, width, height, rgb);
  int32_t ok = 0;
  FILE* f = n ? fopen(os_path, "wb") : 0;
  if (f) {
    ok = fwrite(buffer, 1, n, f) == (size_t)n;
    // fclose comes first in the expression, so the file is closed even after a short write, and a
    // failure while flushing counts as not written.
    ok = (fclose(f) == 0) && ok;
  }
  delete[] buffer;
  return ok;
}
