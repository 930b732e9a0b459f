// video_test.cpp -- the generated sample video decoded offscreen through the
// engine's video layer: its pictures (count, colour bars moving right), its
// sound track, and a truncated or damaged copy that ends early without harm.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/video.h"
#include "testenv.h"

namespace {

// Decodes the sample to 16-bit pixels and compares chosen columns with the bar colours that bar_at
// predicts. The first test keeps one file open in VIDEOFILE_WAITED and takes it through pictures,
// rewind, a scaled picture, sound and close. The second writes broken copies to a temporary tree,
// opens them in VIDEOFILE_TASK and limits only how many pictures they may give.
const std::string SAMPLE = std::string(ZELKO_ROOT) + "/videos/sample.avi";

struct Rgb { int r, g, b; };
// The shifts leave the low bits zero, so white 0xFFFF comes out as 248, 252, 248; the tolerance of
// 40 in expect_bar absorbs that.
Rgb rgb(uint16_t p) { return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3}; }

// The bar the generator paints at column x of picture n: 0 red, 1 green,
// 2 blue, 3 white.
int bar_at(int x, int n) { return ((x - 4 * n) % 320 + 320) % 320 / 80; }

// Samples row 120, halfway down the picture. For x = 40 and n = 25 the shift is 100, so 40 - 100
// wraps to 260, and 260 / 80 gives bar 3, white.
void expect_bar(const std::vector<uint16_t>& picture, int x, int n) {
  Rgb c = rgb(picture[120 * 320 + x]);
  const Rgb want[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const Rgb& w = want[bar_at(x, n)];
  EXPECT_NEAR(c.r, w.r, 40) << "picture " << n << " column " << x;
  EXPECT_NEAR(c.g, w.g, 40) << "picture " << n << " column " << x;
  EXPECT_NEAR(c.b, w.b, 40) << "picture " << n << " column " << x;
}

TEST(VideoFile, SampleDecodesToMovingColourBarsWithItsTone) {
  ASSERT_TRUE(testenv_exists(SAMPLE)) << "the build writes videos/sample.avi";
  ASSERT_EQ(videofile_open(VIDEOFILE_WAITED, SAMPLE.c_str()), 1);
  std::vector<uint16_t> picture(320 * 240);
  int count = 0;
  double seconds = -1, last = -1;
  // 640 is the row length in bytes, 320 pixels of two bytes each; the 160-wide picture below
  // passes 320.
  while (videofile_next(VIDEOFILE_WAITED, picture.data(), 640, 320, 240, &seconds)) {
    EXPECT_GT(seconds, last) << "picture " << count;
    EXPECT_NEAR(seconds, count / 25.0, 0.001);
    last = seconds;
    // Columns in the middle of bars (away from their edges).
    if (count == 0 || count == 25 || count == 49)
      for (int x = 20 + (4 * count) % 80; x < 320; x += 80) expect_bar(picture, x, count);
    ++count;
  }
  EXPECT_EQ(count, 50);
  // Scaled to another size the picture keeps its bars.
  ASSERT_EQ(videofile_rewind(VIDEOFILE_WAITED), 1);
  std::vector<uint16_t> small(160 * 120);
  ASSERT_EQ(videofile_next(VIDEOFILE_WAITED, small.data(), 320, 160, 120, &seconds), 1);
  EXPECT_GT(rgb(small[60 * 160 + 20]).r, 200);
  EXPECT_LT(rgb(small[60 * 160 + 20]).g, 60);
  int32_t frames = 0;
  int16_t* sound = videofile_sound(VIDEOFILE_WAITED, 44100, 44100 * 10, &frames);
  ASSERT_NE(sound, nullptr);
  EXPECT_NEAR(frames, 2 * 44100, 2000) << "two seconds of sound";
  int peak = 0, crossings = 0;
  for (int i = 1; i < frames; ++i) {
    peak = std::max(peak, abs(sound[2 * i]));
    // A tone changes sign twice per cycle, so 440 Hz over two seconds gives about 1760 crossings.
    if ((sound[2 * i - 2] < 0) != (sound[2 * i] < 0)) ++crossings;
    EXPECT_EQ(sound[2 * i], sound[2 * i + 1]) << "mono on both sides";
    // Without the break, differing channels could log a failure for each of some 88,000 frames.
    if (sound[2 * i] != sound[2 * i + 1]) break;
  }
  EXPECT_NEAR(peak, 8000 / 1.41421, 300) << "the mono tone on both sides at -3 dB";
  EXPECT_NEAR(crossings, 2 * 440 * 2, 20) << "a 440 Hz tone";
  free(sound);
  videofile_close(VIDEOFILE_WAITED);
  EXPECT_EQ(videofile_is_open(VIDEOFILE_WAITED), 0);
}

TEST(VideoFile, TruncatedOrDamagedFilesEndEarly) {
  std::string tree = testenv_fresh_tree();
  std::string whole = testenv_read(SAMPLE);
  ASSERT_GT(whole.size(), 10000u);
  std::string damaged = whole;
  for (size_t i = whole.size() / 3; i < whole.size() / 2; ++i) damaged[i] = (char)(i * 7);
  // at_most is an upper bound, so a copy that does not open passes with count 0. The damaged copy
  // keeps its full length and may still give all 50 pictures.
  struct { const char* name; std::string bytes; int at_most; } cases[] = {
      {"cut.avi", whole.substr(0, whole.size() * 2 / 5), 49},
      {"damaged.avi", damaged, 50},
      {"header.avi", whole.substr(0, 300), 0},
      {"text.avi", "not a video at all", 0},
      {"empty.avi", "", 0},
  };
  std::vector<uint16_t> picture(320 * 240);
  for (const auto& c : cases) {
    std::string path = tree + c.name;
    testenv_write(path, c.bytes);
    int count = 0;
    double seconds;
    if (videofile_open(VIDEOFILE_TASK, path.c_str()))
      while (count < 100 && videofile_next(VIDEOFILE_TASK, picture.data(), 640, 320, 240, &seconds)) ++count;
    EXPECT_LE(count, c.at_most) << c.name;
    int32_t frames = 0;
    // Runs even when the open failed; free accepts a null pointer.
    free(videofile_sound(VIDEOFILE_TASK, 44100, 44100 * 10, &frames));
    videofile_close(VIDEOFILE_TASK);
  }
  EXPECT_EQ(videofile_open(VIDEOFILE_TASK, (tree + "none.avi").c_str()), 0);
  testenv_remove_tree(tree);
}

}  // namespace
