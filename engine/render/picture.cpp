// picture.cpp -- the texture picture formats the engine reads, decoded by
// their own content (never by the file's name): uncompressed BMP of 1, 4, 8,
// 16, 24 and 32 bits and the PPM forms P3 (text) and P6 (binary). Every
// header is checked against the file's size before a pixel is read; any
// other file (run-length coded BMP, other formats) is refused.
#include "render/picture.h"

#include <string.h>

enum { PICTURE_SIDE_LIMIT = 4096 };

static uint32_t picture_u16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
static uint32_t picture_u32(const uint8_t* p) { return picture_u16(p) | picture_u16(p + 2) << 16; }

// One channel through a bit mask, scaled to 0..255.
static uint32_t picture_channel(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  uint32_t bits = (v >> shift) & mask;
  return mask == 255 ? bits : (uint32_t)((uint64_t)bits * 255 / mask);
}

int32_t picture_bmp_decode(const uint8_t* d, size_t size, std::vector<uint32_t>* pixels, int32_t* width,
                           int32_t* height) {
  if (size < 26 || d[0] != 'B' || d[1] != 'M') return 0;
  uint32_t offset = picture_u32(d + 10), header = picture_u32(d + 14);
  int64_t w, h;
  uint32_t bits, compression = 0, colours = 0;
  int32_t palette_entry = 4;
  if (header == 12) {  // the old core header: 16-bit sides, 3-byte palette entries
    w = picture_u16(d + 18);
    h = (int16_t)picture_u16(d + 20);
    bits = picture_u16(d + 24);
    palette_entry = 3;
  } else if (header >= 40 && header <= 124) {
    if (size < 14 + (size_t)header) return 0;
    w = (int32_t)picture_u32(d + 18);
    h = (int32_t)picture_u32(d + 22);
    bits = picture_u16(d + 28);
    compression = picture_u32(d + 30);
    colours = picture_u32(d + 46);
  } else {
    return 0;
  }
  int32_t top_down = h < 0;
  if (top_down) h = -h;
  if (w < 1 || h < 1 || w > PICTURE_SIDE_LIMIT || h > PICTURE_SIDE_LIMIT) return 0;
  // Colour masks: plain 16 bits are 5-5-5, plain 32 bits B, G, R, unused.
  uint32_t masks[3] = {0x7C00, 0x3E0, 0x1F};
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (compression == 3 && (bits == 16 || bits == 32)) {
    // Red, green, blue masks: after a 40-byte header, or inside a longer one.
    if (size < 54 + 12) return 0;
    for (int k = 0; k < 3; ++k) masks[k] = picture_u32(d + 54 + 4 * k);
  } else if (compression != 0) {
    return 0;  // run-length coded and other compressed forms are not read
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  uint32_t palette[256];
  memset(palette, 0, sizeof palette);
  if (bits <= 8) {
    uint32_t most = 1u << bits;
    if (colours == 0 || colours > most) colours = most;
    size_t at = 14 + (size_t)header;
    // Files that leave out unused entries: the palette ends at the pixels.
    if (offset > at && (offset - at) / palette_entry < colours) colours = (offset - at) / palette_entry;
    if (at + (size_t)colours * palette_entry > size) return 0;
    for (uint32_t i = 0; i < colours; ++i) {
      const uint8_t* p = d + at + (size_t)i * palette_entry;
      palette[i] = (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
  }
  uint64_t row = ((uint64_t)w * bits + 31) / 32 * 4;
  if ((uint64_t)offset + row * (uint64_t)h > size) return 0;
  pixels->assign((size_t)(w * h), 0);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* r = d + offset + row * (uint64_t)(top_down ? y : h - 1 - y);
    uint32_t* out = pixels->data() + y * w;
    for (int64_t x = 0; x < w; ++x) {
      uint32_t c;
      if (bits == 24) {
        const uint8_t* p = r + x * 3;
        c = (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
      } else if (bits == 16 || bits == 32) {
        uint32_t v = bits == 16 ? picture_u16(r + x * 2) : picture_u32(r + x * 4);
        c = picture_channel(v, masks[0]) << 16 | picture_channel(v, masks[1]) << 8 | picture_channel(v, masks[2]);
      } else {
        uint32_t per = 8 / bits, byte = r[x / per];
        uint32_t index = (byte >> (8 - bits * (1 + x % per))) & ((1u << bits) - 1);
        c = palette[index];  // an index past the palette is black
      }
      out[x] = 0xFF000000u | c;
    }
  }
  *width = (int32_t)w;
  *height = (int32_t)h;
  return 1;
}

// A header number of a PPM file: whitespace and '#' comments before it.
static int32_t picture_ppm_number(const uint8_t* d, size_t size, size_t* at, int32_t* out) {
  size_t i = *at;
  for (;;) {
    while (i < size && (d[i] == ' ' || d[i] == '\t' || d[i] == '\r' || d[i] == '\n')) i++;
    if (i < size && d[i] == '#') {
      while (i < size && d[i] != '\n') i++;
      continue;
    }
    break;
  }
  if (i >= size || d[i] < '0' || d[i] > '9') return 0;
  int64_t v = 0;
  while (i < size && d[i] >= '0' && d[i] <= '9') {
    v = v * 10 + (d[i++] - '0');
    if (v > 1000000) return 0;
  }
  *at = i;
  *out = (int32_t)v;
  return 1;
}

int32_t picture_ppm_decode(const uint8_t* d, size_t size, std::vector<uint32_t>* pixels, int32_t* width,
                           int32_t* height) {
  if (size < 3 || d[0] != 'P' || (d[1] != '3' && d[1] != '6')) return 0;
  int32_t binary = d[1] == '6';
  size_t at = 2;
  int32_t w, h, maxv;
  if (!picture_ppm_number(d, size, &at, &w) || !picture_ppm_number(d, size, &at, &h) ||
      !picture_ppm_number(d, size, &at, &maxv))
    return 0;
  if (w < 1 || h < 1 || w > PICTURE_SIDE_LIMIT || h > PICTURE_SIDE_LIMIT || maxv < 1 || maxv > 65535) return 0;
  uint64_t samples = (uint64_t)w * h * 3;
  int32_t bytes = maxv > 255 ? 2 : 1;
  if (binary) {
    ++at;  // the one whitespace byte after the largest value
    if (at > size || samples * bytes > size - at) return 0;
  } else if (samples * 2 > size - at + 1) {  // at least a digit and a blank per value
    return 0;
  }
  pixels->assign((size_t)w * h, 0);
  for (int32_t i = 0; i < w * h; i++) {
    uint32_t c[3];
    for (int k = 0; k < 3; k++) {
      int32_t v;
      if (binary) {
        v = bytes == 2 ? d[at] << 8 | d[at + 1] : d[at];
        at += bytes;
      } else if (!picture_ppm_number(d, size, &at, &v)) {
        return 0;
      }
      c[k] = v > maxv ? 255 : (uint32_t)v * 255 / (uint32_t)maxv;
    }
    (*pixels)[i] = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
  }
  *width = w;
  *height = h;
  return 1;
}
