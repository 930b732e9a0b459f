// picture_png.h -- writes a 640 x 480 RGB565 picture as a PNG file.
#pragma once
#include <stdint.h>

// pixels: rows of `pitch` bytes. 1 written, 0 on failure.
int32_t picture_png_write(const char* path, const uint16_t* pixels, int32_t pitch, int32_t width,
                          int32_t height);
