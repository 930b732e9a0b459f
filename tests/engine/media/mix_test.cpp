// mix_test.cpp -- the real mix: a child run of this test program plays an
// element's sound into OpenAL Soft's wave-file output, and the file must hold
// it; the same run without play_sound must stay silent.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "media_env.h"

using namespace media;

namespace {

// Loudest 16-bit sample of a wave file's data chunk, -1 when unreadable.
int32_t peak(const std::string& bytes) {
  size_t at = bytes.find("data");
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") || at == std::string::npos) return -1;
  int32_t most = 0;
  for (size_t i = at + 8; i + 1 < bytes.size(); i += 2) {
    int32_t v = (int16_t)((uint8_t)bytes[i] | (uint8_t)bytes[i + 1] << 8);
    if (v < 0) v = -v;
    if (v > most) most = v;
  }
  return most;
}

// Run only as the child: ZELKO_MIX_CONF names the mixer configuration,
// ZELKO_MIX_PLAY says whether the sound is played.
class SoundMix : public MediaTest {};

TEST_F(SoundMix, Child) {
  const char* conf = getenv("ZELKO_MIX_CONF");
  if (!conf) GTEST_SKIP() << "runs as the child of PlayedSoundReachesTheOutput";
  setenv("ALSOFT_CONF", conf, 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  DISPLAY.quality = quality(2, 1);
  int32_t e = element(file("tone.wav", wave(1, 16, 22050, 22050)), "4096/2/50/1");
  sound_setup();
  ASSERT_EQ(SOUND.ready, 1);
  if (atoi(getenv("ZELKO_MIX_PLAY")) == 1) call("play_sound", addr(e));
  usleep(400 * 1000);
  sound_release_all();
}

TEST_F(SoundMix, PlayedSoundReachesTheOutput) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  struct Case {
    int play;
    bool loud;
  };
  for (const Case& c : {Case{1, true}, Case{0, false}}) {
    std::string out = dir + "mix" + std::to_string(c.play) + ".wav";
    std::string conf = file("alsoft.conf", "[general]\ndrivers = wave\nchannels = stereo\n"
                                           "sample-type = int16\n[wave]\nfile = " + out + "\n");
    int status = testenv_run(dir, self, {"--gtest_filter=SoundMix.Child"},
                             {"ZELKO_MIX_CONF=" + conf, "ZELKO_MIX_PLAY=" + std::to_string(c.play)});
    ASSERT_EQ(status, 0) << "child run, play " << c.play;
    int32_t most = peak(testenv_read(out));
    ASSERT_GE(most, 0) << "no wave output written";
    if (c.loud) EXPECT_GT(most, 8000) << "the played sound is missing from the mix";
    else EXPECT_LT(most, 64) << "nothing was played, yet the mix is not silent";
  }
}

}  // namespace
