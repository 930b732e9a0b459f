// pcx.h -- the PCX picture reader (8 bits per pixel, 256-colour palette) and
// the global palette with its 16-bit screen form.
//
// A PCX file as read here:
//   offset 0      0x0A (manufacturer)
//   offset 3      bits per pixel (8)
//   offset 4..11  xmin, ymin, xmax, ymax (16-bit little-endian)
//   offset 65     colour planes (1)
//   offset 66     bytes per line (16-bit; rows may carry padding bytes)
//   offset 128..  run-length coded rows: a byte >= 192 announces a run of
//                 (byte & 0x3F) copies of the next byte, any other byte is one
//                 pixel; runs may cross row ends
//   last 769      0x0C, then 256 x (R, G, B)
// Anything else -- wrong first byte, other depths, a missing palette, pixel
// data that ends early, a picture larger than the destination -- is a
// malformed file: it reads as a 1 x 1 picture of index 0.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum {
  PCX_HEADER_BYTES = 128, PCX_PALETTE_BYTES = 768,
  PCX_MAX_SIDE = 4096,            // larger pictures are refused
  PCX_REMAP_GLOBAL = 0,           // pixels remapped to the global palette
  PCX_PALETTE_16 = 1,             // 512 bytes of 16-bit colours appended
  PCX_PALETTE_RAW = 2,            // the file's 768 palette bytes appended
};

// The global palette: start-up takes it from the panel picture.
struct Palette {
  uint8_t rgb[768];       // 256 x R, G, B
  uint16_t c16[256];      // screen form, by the pixel format below
  uint32_t c24[256];      // 0xRRGGBB
  int32_t red_pos;        // bit position of the red mask (11 for 5-6-5, 10 for 5-5-5)
  int32_t green_pos;      // bit position of the green mask
  int32_t blue_pos;       // bit position of the blue mask
  int32_t green_div;      // 4 for 5-6-5, 8 for 5-5-5
};
extern Palette PALETTE;

struct PcxState {
  int32_t fallback;       // 1 when the last pcx_read gave the 1 x 1 fallback picture
};
extern PcxState PCX;

// ---- pcx.cpp: palette -------------------------------------------------------
// Reads the pixel format from the surface's colour masks and rebuilds the
// 16-bit and 24-bit forms of the global palette.
void palette_build(void);
// Sets the global palette from 768 bytes and rebuilds its forms.
void palette_set(const uint8_t* rgb);
// One colour in the screen's 16-bit form.
uint16_t palette_colour16(int32_t r, int32_t g, int32_t b);
// 256 colours (768 bytes) into 256 16-bit screen colours.
void palette_convert16(const uint8_t* rgb, uint16_t* out);
// The global palette entry 1..255 nearest to (r, g, b) (0 is transparency).
int32_t palette_nearest(int32_t r, int32_t g, int32_t b);
// Channel-wise average of two screen pixels (translucent drawing).
uint16_t palette_blend(uint16_t a, uint16_t b);

// ---- pcx.cpp: decoding ---------------------------------------------------------
// Decodes a PCX file held in memory into pixels (at most capacity bytes).
// Returns width x height and sets *width, *height and *palette (the file's
// 768 palette bytes), or returns 0 when the file is malformed.
int32_t pcx_decode(const uint8_t* file, int32_t size, uint8_t* pixels, int32_t capacity,
                   int32_t* width, int32_t* height, const uint8_t** palette);
// width x height from the header, or 1 when the file cannot be read or does
// not start with 0x0A.
int32_t pcx_header_size(const text* path);
// Reads a picture into destination: width x height pixels, then the palette
// in the given mode (0 remap, 1 512 bytes of 16-bit colours, 2 raw 768
// bytes). capacity covers pixels and palette. A file that cannot be read or
// decoded gives a 1 x 1 picture of index 0 with the global palette. Returns
// the pixel count; *width and *height may be null.
int32_t pcx_read(const text* path, uint8_t* destination, int32_t capacity, int32_t mode,
                 int32_t* width, int32_t* height);
// Writes an 8-bit picture with its palette as a PCX file (run-length coded,
// even bytes per line). Used by the data generators and tests. 1 written.
int32_t pcx_write(const char* os_path, const uint8_t* pixels, int32_t width, int32_t height,
                  const uint8_t* rgb);
// The same into memory: returns the byte count (at most capacity), 0 when
// the room is too small.
int32_t pcx_encode(uint8_t* out, int32_t capacity, const uint8_t* pixels, int32_t width,
                   int32_t height, const uint8_t* rgb);
