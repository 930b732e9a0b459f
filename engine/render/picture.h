// picture.h -- decoding texture pictures held in memory: uncompressed BMP
// (1, 4, 8, 16, 24, 32 bits) and PPM (P3 text, P6 binary, largest value up
// to 65535) into 0xAARRGGBB pixels, alpha 255. Each returns 1 and sets the
// sides, or 0 for a file of another form or one shorter than its header says.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <vector>

int32_t picture_bmp_decode(const uint8_t* file, size_t size, std::vector<uint32_t>* pixels, int32_t* width,
                           int32_t* height);
int32_t picture_ppm_decode(const uint8_t* file, size_t size, std::vector<uint32_t>* pixels, int32_t* width,
                           int32_t* height);
