// picture_png.cpp -- PNG writing over stb_image_write (its functions kept
// private to this file).
#include "platform/picture_png.h"

#include <stdlib.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

// Expands an RGB565 picture into a temporary buffer of packed 24-bit RGB and hands that to
// stb_image_write, freeing the buffer whether or not the write worked.
int32_t picture_png_write(const char* path, const uint16_t* pixels, int32_t pitch, int32_t width,
                          int32_t height) {
  uint8_t* rgb = (uint8_t*)malloc((size_t)width * height * 3);
  if (!rgb) return 0;
  for (int32_t y = 0; y < height; ++y) {
    // The pitch counts bytes, so the step goes through a byte pointer; rows may carry padding.
    const uint16_t* row = (const uint16_t*)((const uint8_t*)pixels + (size_t)y * pitch);
    for (int32_t x = 0; x < width; ++x) {
      uint16_t p = row[x];
      uint8_t* o = rgb + ((size_t)y * width + x) * 3;
      // Channels widened with their top bits repeated (31 -> 255, 63 -> 255).
      o[0] = (uint8_t)((p >> 11) << 3 | (p >> 13));
      // Green 32 gives 128 | 2 = 130: its top two bits fill the low ones.
      o[1] = (uint8_t)(((p >> 5) & 63) << 2 | ((p >> 9) & 3));
      o[2] = (uint8_t)((p & 31) << 3 | ((p >> 2) & 7));
    }
  }
  int32_t ok = stbi_write_png(path, width, height, 3, rgb, width * 3) != 0;
  free(rgb);
  return ok;
}
