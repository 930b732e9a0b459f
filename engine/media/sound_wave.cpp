// sound_wave.cpp -- reading the header and chunk list of a RIFF/WAVE file.
#include <string.h>

#include "media/sound.h"

// Finds the format and the samples of a wave file in memory by walking its chunks from byte 12,
// reading little-endian fields byte by byte. Most format checks come after the walk, so the info
// may be partly filled when wave_parse returns 0.
static uint32_t wave_u32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static int32_t wave_u16(const uint8_t* p) { return p[0] | p[1] << 8; }

int32_t wave_parse(const uint8_t* bytes, int32_t size, WaveInfo* info) {
  memset(info, 0, sizeof *info);
  if (!bytes || size < 12 || memcmp(bytes, "RIFF", 4) || memcmp(bytes + 8, "WAVE", 4)) return 0;
  int32_t have_format = 0, have_data = 0, format = 0, block = 0;
  int64_t at = 12;
  while (at + 8 <= size && !(have_format && have_data)) {
    const uint8_t* chunk = bytes + at;
    int64_t length = wave_u32(chunk + 4);
    int64_t body = at + 8;
    if (!memcmp(chunk, "data", 4) && !have_data) {
      if (body + length > size) return 0;  // samples cut off
      info->data_offset = (int32_t)body;
      info->data_bytes = (int32_t)length;
      have_data = 1;
    } else if (!memcmp(chunk, "fmt ", 4) && !have_format) {
      if (length < 14 || body + length > size) return 0;
      format = wave_u16(chunk + 8);
      info->channels = wave_u16(chunk + 10);
      info->rate = (int32_t)wave_u32(chunk + 12);
      block = wave_u16(chunk + 20);
      // A 14-byte format chunk has no bits field, so it is derived: a block of 4 bytes with 2
      // channels gives 16.
      info->bits = length >= 16 ? wave_u16(chunk + 22)
                                : (info->channels ? block * 8 / info->channels : 0);
      have_format = 1;
    }
    // Odd chunks carry a pad byte: one of 5 bytes at 12 ends at 25, and the next starts at 26.
    at = body + length + (length & 1);
  }
  if (!have_format || !have_data || format != 1) return 0;
  if (info->channels != 1 && info->channels != 2) return 0;
  if (info->bits != 8 && info->bits != 16) return 0;
  if (info->rate < SOUND_HZ_MIN || info->rate > SOUND_HZ_MAX) return 0;
  int32_t frame = info->channels * info->bits / 8;
  // Cuts a partial last frame: 1003 bytes of 16-bit stereo become 1000.
  info->data_bytes -= info->data_bytes % frame;
  return info->data_bytes > 0;
}
