// tables.cpp -- writes the engine's lookup tables into <folder>/data/:
// sinus.bin (450 x 256 signed bytes, round((c - 128) * sin(r degrees)), ties
// away from zero),
// sinusbig.bin (3600 int32, round(sin(k/8 degrees) * 32768)), atan.bin
// (720 int32, round(tan(k/8 degrees) * 1024)) and random.bin (2000 bytes
// from a fixed-seed generator, the same on every build). Little-endian.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <vector>

static const double PI = 3.14159265358979323846;

static bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

static void put32(std::vector<uint8_t>& out, int32_t v) {
  uint32_t u = (uint32_t)v;
  for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(u >> (8 * i)));
}

// Sine of k / 8 degrees. The angle is reduced to the first quadrant in whole
// eighths of a degree, so the values whose sine is exactly 0, 1/2 or 1 come
// out exact: a tie such as 127 x sin(30 degrees) = 63.5 then rounds away
// from zero like every other tie, where sin(pi / 6) in floating point lies
// just below 1/2 and rounded toward zero.
static double sin_eighths(long k) {
  long turn = 8 * 360;
  k %= turn;
  if (k < 0) k += turn;
  double sign = 1;
  if (k >= turn / 2) { k -= turn / 2; sign = -1; }   // 180..360 degrees: minus
  if (k > turn / 4) k = turn / 2 - k;                  // 90..180: mirrored
  if (k == 0) return 0;
  if (k == 8 * 30) return sign * 0.5;
  if (k == 8 * 90) return sign;
  return sign * sin(k * PI / (8 * 180.0));
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_tables <installation folder>\n");
    return 2;
  }
  std::string data = std::string(argv[1]) + "/data/";
  mkdir(argv[1], 0755);
  mkdir(data.c_str(), 0755);

  std::vector<uint8_t> sine;
  for (int r = 0; r < 450; ++r)
    for (int c = 0; c < 256; ++c) {
      long v = lround((c - 128) * sin_eighths(8L * r));  // ties away from zero
      if (v > 127) v = 127;  // only column 0 at 270 degrees would reach 128
      sine.push_back((uint8_t)(int8_t)v);
    }

  std::vector<uint8_t> sine_big;
  for (int k = 0; k < 3600; ++k) put32(sine_big, (int32_t)lround(sin_eighths(k) * 32768.0));

  std::vector<uint8_t> atan_table;
  for (int k = 0; k < 720; ++k) put32(atan_table, (int32_t)lround(tan(k / 8.0 * PI / 180.0) * 1024.0));

  // xorshift32 from a fixed seed; the top byte of each state.
  std::vector<uint8_t> random;
  uint32_t state = 0x5A17C0DEu;
  for (int i = 0; i < 2000; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    random.push_back((uint8_t)(state >> 24));
  }

  bool ok = write_file(data + "sinus.bin", sine) && write_file(data + "sinusbig.bin", sine_big) &&
            write_file(data + "atan.bin", atan_table) && write_file(data + "random.bin", random);
  if (!ok) {
    fprintf(stderr, "gen_tables: cannot write the tables into %s\n", data.c_str());
    return 1;
  }
  return 0;
}
