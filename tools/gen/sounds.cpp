// sounds.cpp -- writes the default sounds: sounds/null_.wav (a moment of
// silence; the name itself means "no sound") and sounds/default_.wav (a
// short soft tone with a fade in and out), both mono 16-bit PCM.
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

static void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back((uint8_t)(v >> (8 * k)));
}
static void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}
static void tag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

static int write_wave(const std::string& path, int rate, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  uint32_t data = (uint32_t)samples.size() * 2;
  tag(b, "RIFF");
  put32(b, 36 + data);
  tag(b, "WAVE");
  tag(b, "fmt ");
  put32(b, 16);
  put16(b, 1);         // PCM
  put16(b, 1);         // mono
  put32(b, (uint32_t)rate);
  put32(b, (uint32_t)rate * 2);
  put16(b, 2);         // bytes per sample frame
  put16(b, 16);
  tag(b, "data");
  put32(b, data);
  for (int16_t s : samples) put16(b, (uint16_t)s);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "gen_sounds: could not write %s\n", path.c_str());
    return 0;
  }
  int ok = fwrite(b.data(), 1, b.size(), f) == b.size();
  return fclose(f) == 0 && ok;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gen_sounds INSTALLATION-FOLDER\n");
    return 2;
  }
  std::string root = std::string(argv[1]) + "/sounds/";
  const int rate = 22050;
  std::vector<int16_t> silence(rate / 10, 0);
  // 0.4 s of 660 Hz with a little of its octave, 20 ms fades.
  std::vector<int16_t> tone(rate * 4 / 10);
  const int fade = rate / 50;
  const double pi = 3.14159265358979;
  for (size_t i = 0; i < tone.size(); ++i) {
    double t = (double)i / rate;
    double envelope = 1.0;
    if ((int)i < fade) envelope = (double)i / fade;
    if ((int)(tone.size() - i) < fade) envelope = (double)(tone.size() - i) / fade;
    double v = 0.8 * sin(2 * pi * 660 * t) + 0.2 * sin(2 * pi * 1320 * t);
    tone[i] = (int16_t)lround(v * envelope * 12000.0);
  }
  int ok = write_wave(root + "null_.wav", rate, silence) && write_wave(root + "default_.wav", rate, tone);
  return ok ? 0 : 1;
}
