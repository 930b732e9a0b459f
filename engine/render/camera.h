// camera.h -- camera aspects (.03d files) and light aspects.
//
// Camera file: 64 bytes of header (first four bytes "d30.") and 112 bytes of
// camera data, 28 signed 32-bit little-endian words. The camera's viewport
// field (field 37: x1/y1/x2/y2/n/a&b/e) overwrites the words:
//   0, 1 x1, y1   2 width   3 x2 - x1   4 width / 2   5 height   6 y2 - y1
//   7 height / 2  8, 9 x2, y2   10 y1 * 640 + x1   11 ((y2 + 1) * 640 + x2 + 1) / 4
//   12 -(2^e)  13 e  14, 15 centre  17 n  18, 19 a * 16, b * 16
// Camera instance entry: w0 "d30.", w1 element index, w2 address of its 28
// camera data words (kept in CAMERA_DATA).
// Light instance entry: w0 "d3l.", w1 type, w2 colour 0xRRGGBB, w3
// attenuation (low 10 bits used), w4 element index.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum { CAMERA_WORDS = 28, CAMERA_FILE_BYTES = 176 };
extern int32_t CAMERA_DATA[4096][CAMERA_WORDS];

// Reads a camera file into instance `instance`; a missing or short file
// reads "cameras/default_.03d", and without that the built-in defaults.
void camera_load(const char* path, int32_t element, int32_t instance);
// Applies a viewport field «x1/y1/x2/y2/n/a&b/e» to camera data words.
// Corners are ordered and kept on the 640 x 480 screen; e is kept in 0..20.
void camera_apply_area(int32_t* data, const char* area);
// Camera data of an element's current instance, 0 when it shows no camera.
int32_t* camera_data_of(int32_t element);
// Parses «type/r-g-b/attenuation» into a light entry.
void light_parse(const char* settings, int32_t element, int32_t instance);
