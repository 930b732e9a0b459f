// scramble.h -- the word scramble of a built stand-alone copy: every whole
// little-endian 32-bit word is XORed with a key and rotated left; the last
// 1-3 bytes of a length that is not a multiple of 4 stay as they are. The
// scramble only keeps files from being read by other programs at a glance;
// it is not a secret.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum { SCRAMBLE_KEY = 0x5A3C96E1u, SCRAMBLE_ROTATE = 11 };

// In place over a buffer: whole words only.
void scramble_bytes(uint8_t* bytes, int32_t count);
void unscramble_bytes(uint8_t* bytes, int32_t count);
// Reads the source whole, transforms it and writes the destination (created
// or truncated; it may be the source itself). 1 written, 0 when the source
// is missing or the destination could not be written.
int32_t scramble_file(const text* source, const text* destination);
int32_t unpack_file(const text* source, const text* destination);
// Writes count bytes as the whole file path with the given mode bits
// (0644 data, 0755 a program). 1 written.
int32_t scramble_write_whole(const text* path, const uint8_t* bytes, int32_t count, int32_t mode);
