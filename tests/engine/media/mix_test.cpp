// mix_test.cpp -- the real mix: a child run of this test program plays an
// element's sound into OpenAL Soft's wave-file output, and the file must hold
// it, on the side of the hearer where the element stands; the same run
// without play_sound must stay silent.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "media_env.h"

using namespace media;

namespace {

// Loudest left and right samples of a 16-bit stereo wave file's data
// chunk; false when the file is unreadable.
bool peaks(const std::string& bytes, int32_t* left, int32_t* right) {
  size_t at = bytes.find("data");
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") || at == std::string::npos) return false;
  *left = *right = 0;
  for (size_t i = at + 8, k = 0; i + 1 < bytes.size(); i += 2, ++k) {
    int32_t v = (int16_t)((uint8_t)bytes[i] | (uint8_t)bytes[i + 1] << 8);
    if (v < 0) v = -v;
    int32_t* most = k % 2 ? right : left;
    if (v > *most) *most = v;
  }
  return true;
}

// Run only as the child: ZELKO_MIX_CONF names the mixer configuration,
// ZELKO_MIX_CASE holds "play x-metres hearer-y-rotation": whether the sound
// is played, where it stands, and which way the hearer (element 0) looks.
class SoundMix : public MediaTest {};

TEST_F(SoundMix, Child) {
  const char* conf = getenv("ZELKO_MIX_CONF");
  if (!conf) GTEST_SKIP() << "runs as the child of PlayedSoundReachesTheOutput";
  setenv("ALSOFT_CONF", conf, 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  int play = 0, x = 0, turn = 0;
  ASSERT_EQ(sscanf(getenv("ZELKO_MIX_CASE"), "%d %d %d", &play, &x, &turn), 3);
  DISPLAY.quality = quality(2, 1);
  element(dir + "none.wav");
  int32_t e = element(file("tone.wav", wave(1, 16, 22050, 22050)), "4096/20/50/1");
  slot(0)[W_ROT_Y] = turn;
  slot(e)[W_POS_X] = x * UNITS_PER_METRE;
  sound_setup();
  ASSERT_EQ(SOUND.ready, 1);
  if (play) call("play_sound", addr(e));
  frame_sound_update();
  frame_sound_commit();
  usleep(400 * 1000);
  sound_release_all();
}

TEST_F(SoundMix, PlayedSoundReachesTheOutput) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  struct Case {
    const char* what;
    int play, x, turn;
    int louder;  // -1 left, 0 both alike, 1 right, 2 silence
  };
  const Case cases[] = {
      {"not played", 0, 0, 0, 2},
      {"at the hearer", 1, 0, 0, 0},
      {"to the hearer's right", 1, 5, 0, 1},
      {"to the hearer's left", 1, -5, 0, -1},
      {"right of a hearer turned round", 1, 5, 92160, -1},
  };
  for (const Case& c : cases) {
    std::string out = dir + "mix.wav";
    testenv_write(out, "");
    std::string conf = file("alsoft.conf", "[general]\ndrivers = wave\nchannels = stereo\n"
                                           "sample-type = int16\n[wave]\nfile = " + out + "\n");
    char args[64];
    snprintf(args, sizeof args, "%d %d %d", c.play, c.x, c.turn);
    int status = testenv_run(dir, self, {"--gtest_filter=SoundMix.Child"},
                             {"ZELKO_MIX_CONF=" + conf, std::string("ZELKO_MIX_CASE=") + args});
    ASSERT_EQ(status, 0) << c.what;
    int32_t left = -1, right = -1;
    ASSERT_TRUE(peaks(testenv_read(out), &left, &right)) << c.what << ": no wave output";
    SCOPED_TRACE(std::string(c.what) + ": left " + std::to_string(left) + ", right " + std::to_string(right));
    if (c.louder == 2) {
      EXPECT_LT(left + right, 64) << "nothing was played, yet the mix is not silent";
      continue;
    }
    EXPECT_GT(left + right, 8000) << "the played sound is missing from the mix";
    if (c.louder == 0) EXPECT_NEAR(left, right, (left + right) / 20);
    if (c.louder == 1) EXPECT_GT(right, 2 * left);
    if (c.louder == -1) EXPECT_GT(left, 2 * right);
  }
}

}  // namespace
