// pictures_test.cpp -- texture pictures: every accepted BMP and PPM form
// decodes to its pixels; truncated files, other formats behind a .bmp name
// and run-length coded BMPs are refused, and a run of the real engine whose
// visuals and 3D background use them goes on with the error bitmap.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "render/scene.h"
#include "testenv.h"

namespace {

// A 5 x 3 picture (odd width: rows are padded) of colours whose channels are
// 0 or 255, so every depth holds them exactly.
uint32_t want(int x, int y) {
  const uint32_t colours[4] = {0x000000, 0xFF0000, 0x00FFFF, 0xFFFFFF};
  return 0xFF000000u | colours[(x + 2 * y) % 4];
}
const int W = 5, H = 3;

void put16(std::string& s, uint32_t v) { s += (char)(v & 255); s += (char)(v >> 8 & 255); }
void put32(std::string& s, uint32_t v) { put16(s, v & 0xFFFF); put16(s, v >> 16); }

// bits 1, 4, 8 (palette of the four colours), 16 (5-5-5), 24, 32; header 12,
// 40 or 108 (with masks); top_down stores the first row first.
std::string bmp(int bits, int header = 40, bool top_down = false, uint32_t compression = 0) {
  std::string palette, pixels;
  if (bits <= 8)
    for (int i = 0; i < (bits == 1 ? 2 : 4); ++i) {
      uint32_t c = want(i, 0) & 0xFFFFFF;
      palette += (char)(c & 255); palette += (char)(c >> 8 & 255); palette += (char)(c >> 16);
      if (header != 12) palette += '\0';
    }
  for (int r = 0; r < H; ++r) {
    int y = top_down ? r : H - 1 - r;
    std::string row;
    uint32_t acc = 0;
    int filled = 0;
    for (int x = 0; x < W; ++x) {
      uint32_t c = want(x, y) & 0xFFFFFF;
      uint32_t index = (uint32_t)((x + 2 * y) % 4);
      if (bits == 1) index = c == 0 ? 0 : 1;  // two colours: black and red
      if (bits <= 8) {
        acc = acc << bits | index;
        filled += bits;
        if (filled == 8) { row += (char)acc; acc = 0; filled = 0; }
      } else if (bits == 16) {
        uint32_t v = (c >> 16 ? 31u << 10 : 0) | ((c >> 8 & 255) ? 31u << 5 : 0) | ((c & 255) ? 31u : 0);
        put16(row, v);
      } else {
        row += (char)(c & 255); row += (char)(c >> 8 & 255); row += (char)(c >> 16);
        if (bits == 32) row += '\x7f';
      }
    }
    if (filled) row += (char)(acc << (8 - filled));
    while (row.size() % 4) row += '\0';
    pixels += row;
  }
  std::string h;
  if (header == 12) {
    put32(h, 12); put16(h, W); put16(h, H); put16(h, 1); put16(h, bits);
  } else {
    put32(h, header); put32(h, W); put32(h, top_down ? (uint32_t)-H : H); put16(h, 1); put16(h, bits);
    put32(h, compression); put32(h, (uint32_t)pixels.size()); put32(h, 2835); put32(h, 2835);
    put32(h, bits <= 8 ? (bits == 1 ? 2 : 4) : 0); put32(h, 0);  // colours used
    if (header >= 52) { put32(h, 0xFF0000); put32(h, 0xFF00); put32(h, 0xFF); }
    while ((int)h.size() < header) h += '\0';
  }
  std::string f = "BM";
  put32(f, (uint32_t)(14 + h.size() + palette.size() + pixels.size()));
  put32(f, 0);
  put32(f, (uint32_t)(14 + h.size() + palette.size()));
  return f + h + palette + pixels;
}

std::string ppm(bool binary, int maxval) {
  std::string s = std::string(binary ? "P6" : "P3") + "\n# made by the test\n" + std::to_string(W) + " " +
                  std::to_string(H) + "\n" + std::to_string(maxval) + "\n";
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int k = 2; k >= 0; --k) {
        int v = (want(x, y) >> (8 * k) & 255) ? maxval : 0;
        if (!binary) s += std::to_string(v) + (k ? " " : "\n");
        else if (maxval > 255) { s += (char)(v >> 8); s += (char)(v & 255); }
        else s += (char)v;
      }
  return s;
}

struct Form { const char* name; std::string file; bool two_colours; };

std::vector<Form> accepted() {
  return {{"bmp1", bmp(1), true},          {"bmp4", bmp(4), false},
          {"bmp8", bmp(8), false},         {"bmp8core", bmp(8, 12), false},
          {"bmp16", bmp(16), false},       {"bmp24", bmp(24), false},
          {"bmp24down", bmp(24, 40, true), false},
          {"bmp32", bmp(32), false},       {"bmp32masks", bmp(32, 108, false, 3), false},
          {"p3", ppm(false, 255), false},  {"p3small", ppm(false, 15), false},
          {"p6", ppm(true, 255), false},   {"p6wide", ppm(true, 65535), false}};
}

// Files that must be refused: the 16-bit PGM cut after 24 bytes, other
// formats behind a .bmp name, run-length coded BMPs, and every accepted
// form cut short at the middle of its header, at its end and one byte early.
std::vector<Form> refused() {
  std::vector<Form> out = {
      {"pgm", std::string("P5 3333 3215 333 ") + std::string(7, '\x01'), false},
      {"png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'), false},
      {"rle8", bmp(8, 40, false, 1), false},
      {"rle4", bmp(4, 40, false, 2), false},
      {"huge", bmp(24).substr(0, 18) + std::string("\xff\xff\x00\x00\xff\xff\x00\x00", 8) + bmp(24).substr(26), false},
  };
  for (const Form& f : accepted()) {
    size_t head = f.file[0] == 'B' ? 30 : 8;
    out.push_back({"", f.file.substr(0, head), false});
    // One byte short; a text form's last value missing.
    out.push_back({"", f.file.substr(0, f.file[1] == '3' ? f.file.rfind(' ') : f.file.size() - 1), false});
    out.push_back({"", f.file.substr(0, f.file.size() / 2), false});
  }
  for (size_t i = 5; i < out.size(); ++i) out[i].name = "cut";
  return out;
}

TEST(Pictures, AcceptedFormsDecodeToTheirPixels) {
  const std::string dir = testenv_fresh_tree();
  for (const Form& f : accepted()) {
    testenv_write(dir + f.name + ".bmp", f.file);
    std::vector<uint32_t> px;
    int32_t w = 0, h = 0;
    ASSERT_EQ(texture_decode_file((dir + f.name + ".bmp").c_str(), &px, &w, &h), 1) << f.name;
    ASSERT_EQ(w, W) << f.name;
    ASSERT_EQ(h, H) << f.name;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint32_t c = want(x, y);
        if (f.two_colours && c != 0xFF000000u) c = 0xFFFF0000u;
        EXPECT_EQ(px[(size_t)y * W + x], c) << f.name << " at " << x << "," << y;
      }
  }
  int k = 0;
  for (const Form& f : refused()) {
    std::string path = dir + "bad" + std::to_string(k++) + ".bmp";
    testenv_write(path, f.file);
    std::vector<uint32_t> px;
    int32_t w = 0, h = 0;
    EXPECT_EQ(texture_decode_file(path.c_str(), &px, &w, &h), 0) << f.name << " " << k - 1;
  }
  testenv_remove_tree(dir);
}

std::string record(const std::string& name, int type, const std::string& aspect) {
  std::string r = name + "|" + aspect + "|./sounds/null_.wav|-";
  for (int f = 5; f <= 31; ++f) r += "|0";
  return r + "|1|1|0|0|" + std::to_string(type) + "|0|0/1|4096/2/50/0|0";
}

// Every picture as the texture of a visual, the truncated PGM as the 3D
// background: the run goes on, and only the refused ones are reported.
TEST(Pictures, RunsGoOnWithTheErrorBitmap) {
  const std::string tree = testenv_fresh_tree();
  std::vector<std::string> records = {record("Camera", 0, "./cameras/default_.03d")};
  std::vector<std::string> files;
  int k = 0;
  for (const auto& list : {accepted(), refused()})
    for (const Form& f : list) {
      std::string name = "t" + std::to_string(k++) + ".bmp";
      testenv_write(tree + "images/" + name, f.file);
      testenv_write(tree + "visuals/" + name + ".v3d",
                    "1|./images/" + name + "|./visuals/default_.3ds|1|3|0|0|0|0|0|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|"
                    "255|255|255|0|1|./visuals/default_.3ds|0\r\n");
      records.push_back(record(name, 11, "./visuals/" + name + ".v3d"));
      files.push_back(name);
    }
  std::string project = ";v1.0\r\n" + std::to_string(records.size()) + "\r\n";
  for (const auto& r : records) project += r + "\r\n";
  project += "./images/t" + std::to_string(accepted().size()) + ".bmp|1|\r\n";
  for (size_t e = 0; e < records.size(); ++e) project += "@" + std::to_string(e) + "\r\n";
  testenv_write(tree + "projects/p/p.prj", project);
  for (const char* mode : {"--headless", "--window"}) {
    int status = testenv_run(tree, "/bin/sh",
                             {"-c", std::string("exec ./engine.dll ") + mode +
                                        " --project projects/p/p.prj --steps 3 2> err.txt"},
                             {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"}, 60);
    std::string err = testenv_read(tree + "err.txt");
    ASSERT_EQ(status, 0) << mode << "\n" << err;
    if (std::string(mode) == "--window" && err.find("texture failed") == std::string::npos) continue;  // no GL
    for (size_t i = 0; i < files.size(); ++i) {
      bool reported = err.find("images/" + files[i] + "] texture failed") != std::string::npos;
      EXPECT_EQ(reported, i >= accepted().size()) << mode << " " << files[i];
    }
  }
  testenv_remove_tree(tree);
}

}  // namespace
