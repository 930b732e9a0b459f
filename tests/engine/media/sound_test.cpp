// sound_test.cpp -- element sounds on the silent mixer: loading into the
// slot words, playing, stopping and looping around switching on and off,
// rate and volume arithmetic, the hearer and the near-sound list, and
// stopping and restarting the sound system.
#include <math.h>
#include <unistd.h>

#include <algorithm>

#include "media_env.h"
#include "platform/audio.h"

using namespace media;

namespace {

// Elements have to be added before sound_setup, which loads their files; run_sounds_start then
// starts the looping ones that are on. Results are checked in the slot words, through the
// built-ins, and in the mixer's own gain and pitch.
class Sound : public MediaTest {
 protected:
  std::string loop_wav, short_wav;
  void SetUp() override {
    // Comes first because it creates the folder that file() writes to.
    MediaTest::SetUp();
    loop_wav = file("loop.wav", wave(1, 16, 22050, 22050));   // one second
    short_wav = file("short.wav", wave(1, 8, 11025, 400));    // 36 ms
  }
  bool playing(int32_t e) { return call("sound_status", addr(e)) == -1; }
  float gain(int32_t e) { return audio_sound_gain(SOUND.sound[e]); }
  void place(int32_t e, int32_t x_metres, int32_t y_metres = 0, int32_t z_metres = 0) {
    slot(e)[W_POS_X] = x_metres * UNITS_PER_METRE;
    slot(e)[W_POS_Y] = y_metres * UNITS_PER_METRE;
    slot(e)[W_POS_Z] = z_metres * UNITS_PER_METRE;
  }
  // One frame's sound work: update first, then commit. Tests run it before they check muting or
  // the playing marker.
  void frame() {
    frame_sound_update();
    frame_sound_commit();
  }
};

TEST_F(Sound, LoadingFillsTheSlotWords) {
  std::string stereo = file("stereo.wav", wave(2, 8, 11025, 100));
  std::string good = wave(1, 16, 22050, 100);
  // Both files hold a playable wave, so a refusal can only come from their names.
  file("NULL_.WAV", good);
  file("mynull_.wav", good);
  struct Case {
    const char* what;
    std::string path, settings;
    int32_t present, rate, hz, once;
  };
  // Rows with present -1 expect 77 and 78, the marks written below: a sound that does not load
  // must leave both words alone. The first settings field is the rate, and bit 0 of the fourth is
  // play-once. The cut file keeps 60 of 244 bytes, so its data chunk claims 200 bytes but holds
  // 16.
  const Case cases[] = {
      {"16-bit mono, default settings", loop_wav, "4096/2/50/0", 0, 4096, 22050, 0},
      {"8-bit stereo, play once at twice the rate", stereo, "8192/5/50/1/-6", 0, 8192, 11025, 1},
      {"mode bit 0 only counts", stereo, "4096/5/50/2", 0, 4096, 11025, 0},
      {"empty settings read as the defaults", loop_wav, "", 0, 4096, 22050, 0},
      {"null_ name in capitals", dir + "NULL_.WAV", "4096/2/50/0", -1, 77, 78, 0},
      {"any name ending in null_.wav", dir + "mynull_.wav", "4096/2/50/0", -1, 77, 78, 0},
      {"missing file", dir + "gone.wav", "4096/2/50/0", -1, 77, 78, 0},
      {"truncated file", file("cut.wav", good.substr(0, 60)), "4096/2/50/0", -1, 77, 78, 0},
      {"not a wave", file("text.wav", "just some text, no header at all"), "4096/2/50/0", -1, 77, 78, 0},
  };
  // Elements are numbered in the order they are added, so row i of the table is element i.
  for (const Case& c : cases) element(c.path, c.settings);
  for (int32_t e = 0; e < project_element_count(); ++e) {
    slot(e)[W_SOUND_RATE] = 77;
    slot(e)[W_SOUND_HZ] = 78;
    slot(e)[W_SOUND_PRESENT] = 0;  // the loader decides
  }
  sound_setup();
  ASSERT_EQ(SOUND.ready, 1);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    const int32_t* s = slot((int32_t)i);
    EXPECT_EQ(s[W_SOUND_PRESENT], c.present) << c.what;
    EXPECT_EQ(s[W_SOUND_RATE], c.rate) << c.what;
    EXPECT_EQ(s[W_SOUND_HZ], c.hz) << c.what;
    if (c.present == 0) EXPECT_EQ((s[W_STATUS] & STATUS_SOUND_ONCE) != 0, c.once != 0) << c.what;
    EXPECT_EQ(SOUND.sound[i] != 0, c.present == 0) << c.what;
  }
}

TEST_F(Sound, EveryElementOfAFullProjectGetsItsSound) {
  for (int32_t e = 0; e < MAX_ELEMENTS; ++e) element(e % 2 ? loop_wav : short_wav);
  sound_setup();
  int32_t loaded = 0;
  for (int32_t e = 0; e < MAX_ELEMENTS; ++e) loaded += slot(e)[W_SOUND_PRESENT] == 0;
  EXPECT_EQ(loaded, MAX_ELEMENTS);
  // Both files loop under the default settings, so the last element is still playing whichever one
  // it got.
  run_sounds_start();
  EXPECT_TRUE(playing(MAX_ELEMENTS - 1));
}

TEST_F(Sound, QualityOffMeansNoSoundSystem) {
  int32_t e = element(loop_wav);
  // Sound quality 0 keeps the system off whatever the mixing value. The calls below must then do
  // no harm.
  DISPLAY.quality = quality(0, 3);
  sound_setup();
  EXPECT_EQ(SOUND.ready, 0);
  EXPECT_EQ(audio_is_open(), 0);
  EXPECT_EQ(slot(e)[W_SOUND_PRESENT], -1);
  call("play_sound", addr(e));
  run_sounds_start();
  EXPECT_FALSE(playing(e));
  call("samplerate_set", addr(e), 8192);  // the word still follows
  EXPECT_EQ(slot(e)[W_SOUND_RATE], 8192);
}

TEST_F(Sound, OutputRateFollowsSoundQuality) {
  element(loop_wav);
  const int32_t rates[4] = {0, 11025, 22050, 44100};
  for (int q = 1; q <= 3; ++q) {
    DISPLAY.quality = quality(q, 1);
    sound_setup();
    EXPECT_EQ(SOUND.ready, 1);
    EXPECT_EQ(SOUND.rate, rates[q]);
  }
}

TEST_F(Sound, RunStartPlayOnceAndSwitchingOnAndOff) {
  int32_t looping = element(loop_wav);
  int32_t once = element(short_wav, "4096/2/50/1");
  int32_t off_loop = element(loop_wav, "4096/2/50/0", false);
  sound_setup();
  run_sounds_start();
  EXPECT_TRUE(playing(looping));
  EXPECT_FALSE(playing(once)) << "play-once sounds wait for play_sound";
  EXPECT_FALSE(playing(off_loop));

  call("play_sound", addr(once));
  EXPECT_TRUE(playing(once));
  // Far longer than the 36 ms of the file, which leaves the mixer time to finish it.
  usleep(400 * 1000);
  EXPECT_FALSE(playing(once)) << "a play-once sound ends by itself";
  EXPECT_TRUE(playing(looping)) << "a looping sound outlasts its file";

  // Switched off: the looping sound stops, a play-once sound plays on.
  call("play_sound", addr(once));
  call("off", addr(looping));
  call("off", addr(once));
  EXPECT_FALSE(playing(looping));
  EXPECT_TRUE(playing(once));
  // stop_sound only acts on elements that are on.
  call("stop_sound", addr(once));
  EXPECT_TRUE(playing(once));
  // Switched on: the sound starts again from the beginning.
  call("on", addr(looping));
  EXPECT_TRUE(playing(looping));
  call("stop_sound", addr(looping));
  EXPECT_FALSE(playing(looping));
  // sound_mode_set changes how the next play_sound plays.
  call("sound_mode_set", addr(looping), 1);
  EXPECT_NE(slot(looping)[W_STATUS] & STATUS_SOUND_ONCE, 0);
  // Only bit 0 of the argument counts, so 2 clears the play-once flag that 1 has set.
  call("sound_mode_set", addr(looping), 2);
  EXPECT_EQ(slot(looping)[W_STATUS] & STATUS_SOUND_ONCE, 0);
  // Elements without a sound and bad element arguments do nothing.
  call("play_sound", addr(off_loop) + 4);
  call("play_sound", 12345);
  EXPECT_EQ(call("sound_status", 12345), 0);
}

TEST_F(Sound, RateFactorArithmetic) {
  struct Case {
    int32_t rate, file_hz, hz;
  };
  // The result is rate * file_hz / 4096 with the fraction dropped, kept within 100 to 100000: 2048
  // * 11025 / 4096 = 5512, while 4095 * 100 / 4096 falls to 99 and is raised to 100. With 1 << 30
  // the product no longer fits in 32 bits, yet the upper limit must come out.
  const Case cases[] = {
      {4096, 22050, 22050}, {8192, 22050, 44100}, {2048, 11025, 5512}, {0, 22050, 100},
      {-4096, 22050, 100},  {40960, 22050, 100000}, {1 << 30, 44100, 100000}, {4096, 100, 100},
      {4095, 100, 100},     {6144, 11025, 16537},
  };
  for (const Case& c : cases) EXPECT_EQ(sound_frequency(c.rate, c.file_hz), c.hz) << c.rate << " x " << c.file_hz;

  int32_t e = element(loop_wav, "8192/2/50/0");
  sound_setup();
  EXPECT_FLOAT_EQ(audio_sound_pitch(SOUND.sound[e]), 2.0f) << "the record's rate applies at load";
  EXPECT_EQ(call("sound_rate_set", addr(e), 2048), 2048);
  EXPECT_EQ(slot(e)[W_SOUND_RATE], 2048);
  EXPECT_FLOAT_EQ(audio_sound_pitch(SOUND.sound[e]), 0.5f);
  call("samplerate_set", addr(e), 0);
  // Rate 0 is raised to 100 Hz, so the pitch, the frequency over the file's own rate, stays above
  // zero.
  EXPECT_FLOAT_EQ(audio_sound_pitch(SOUND.sound[e]), 100.0f / 22050.0f);
}

TEST_F(Sound, VolumeAttenuation) {
  struct Case {
    const char* settings;
    float gain;
  };
  // The fifth field is a volume in decibels, turned into 10^(dB / 20): -20 gives 0.1. A missing
  // field means full volume, 12 is cut to gain 1, and -100 or less is expected as silence.
  const Case cases[] = {
      {"4096/2/50/0", 1.0f},     {"4096/2/50/0/0", 1.0f},   {"4096/2/50/0/-6", 0.501187f},
      {"4096/2/50/0/-20", 0.1f}, {"4096/2/50/0/-60", 0.001f}, {"4096/2/50/0/-100", 0.0f},
      {"4096/2/50/0/-150", 0.0f}, {"4096/2/50/0/12", 1.0f},
  };
  for (const Case& c : cases) element(loop_wav, c.settings);
  sound_setup();
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_NEAR(gain((int32_t)i), cases[i].gain, 1e-4) << cases[i].settings;
}

TEST_F(Sound, NearSoundListAndMutingFarAway) {
  // Element 0 hears; five looping sounds at these distances on x (metres).
  struct Case {
    int mixing;
    std::vector<int32_t> metres;
    std::vector<int32_t> near;  // elements that keep their full range
  };
  // Mixing 1 gives two entries and mixing 2 four. In the first row the list starts with elements 1
  // and 2 at 10 and 50 metres; 3 at 40 replaces 2, 4 at 5 replaces 1, and 5 at 30 replaces 3,
  // which leaves 4 and 5.
  const Case cases[] = {
      // Two entries: later sounds replace the first farther entry in list order.
      {1, {10, 50, 40, 5, 30}, {4, 5}},  // not the nearest two: 4 and 1
      {1, {50, 10, 40, 5, 30}, {2, 4}},
      {2, {10, 50, 40, 5, 30}, {1, 3, 4, 5}},
      {3, {10, 50, 40, 5, 30}, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mixing);
    // Starting from no elements makes the hearer element 0 again and the sounds 1 to 5, as the
    // near lists assume.
    project_clear();
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    DISPLAY.quality = quality(1, c.mixing);
    element(dir + "none.wav");  // the hearer, silent
    for (size_t k = 0; k < c.metres.size(); ++k) place(element(loop_wav), c.metres[k]);
    sound_setup();
    run_sounds_start();
    frame();
    for (int32_t e = 1; e <= 5; ++e) {
      bool near = std::find(c.near.begin(), c.near.end(), e) != c.near.end();
      // A sound outside the list is muted, not stopped: its marker still says playing while its
      // gain is 0.
      EXPECT_EQ(slot(e)[W_SOUND_IDLE], 0) << e;
      EXPECT_FLOAT_EQ(gain(e), near ? 1.0f : 0.0f) << "element " << e;
    }
  }
}

TEST_F(Sound, HearerChangesWhoIsNear) {
  DISPLAY.quality = quality(1, 1);
  element(dir + "none.wav");
  int32_t a = element(loop_wav), b = element(loop_wav), c = element(loop_wav);
  int32_t close = element(loop_wav);
  place(a, 0, 0, 100);
  place(b, 0, 100, 0);
  // As far from the hearer as a and b, but later in the list. Only a nearer sound replaces an
  // entry, so c stays out.
  place(c, 100, 0, 0);
  place(close, 0, 0, -101);  // never near, but inside its minimum distance of 2
  sound_setup();
  run_sounds_start();
  frame();
  EXPECT_EQ(gain(a), 1.0f);
  EXPECT_EQ(gain(b), 1.0f);
  EXPECT_EQ(gain(c), 0.0f);
  // With c as hearer its own sound is at distance 0, which wins it an entry in the next frame.
  EXPECT_EQ(call("hearer", addr(c)), addr(c));
  EXPECT_EQ(sound_hearer_index(), c);
  frame();
  EXPECT_EQ(gain(c), 1.0f) << "the hearer's own sound is at distance 0";
  EXPECT_EQ(gain(close), 0.0f);
  call("listener", addr(close));
  frame();
  EXPECT_EQ(gain(close), 1.0f);
  call("hearer", 999);  // not an element: the hearer stays
  EXPECT_EQ(sound_hearer_index(), close);
  sound_setup();
  EXPECT_EQ(sound_hearer_index(), 0) << "every set-up hears with element 0";
}

TEST_F(Sound, LowMixingPlaysWithoutPlacement) {
  // Mixing 0 keeps no near list, so nothing is muted: the sounds at 1000, 2000 and 3000 metres
  // keep full gain.
  DISPLAY.quality = quality(1, 0);
  element(dir + "none.wav");
  int32_t far1 = element(loop_wav), far2 = element(loop_wav), far3 = element(loop_wav);
  int32_t once = element(short_wav, "4096/2/50/1");
  place(far1, 1000);
  place(far2, 0, 2000);
  place(far3, 0, 0, 3000);
  sound_setup();
  run_sounds_start();
  frame();
  EXPECT_EQ(SOUND.near_count, 0);
  for (int32_t e : {far1, far2, far3}) EXPECT_EQ(gain(e), 1.0f) << e;
  EXPECT_EQ(slot(far1)[W_SOUND_IDLE], 0) << "the playing marker is still refreshed";
  EXPECT_EQ(slot(once)[W_SOUND_IDLE], -1);
}

TEST_F(Sound, PlayingMarkerFollowsEveryFrame) {
  int32_t e = element(loop_wav);
  int32_t off = element(loop_wav, "4096/2/50/0", false);
  sound_setup();
  frame();
  EXPECT_EQ(slot(e)[W_SOUND_IDLE], -1);
  call("play_sound", addr(e));
  // The marker is 0 while a sound plays and -1 otherwise. The frame does not write it for an
  // element that is off, which therefore keeps the -1 from element() despite this call.
  call("play_sound", addr(off));
  frame();
  EXPECT_EQ(slot(e)[W_SOUND_IDLE], 0);
  EXPECT_EQ(slot(off)[W_SOUND_IDLE], -1) << "elements that are off keep their marker";
  call("stop_sound", addr(e));
  frame();
  EXPECT_EQ(slot(e)[W_SOUND_IDLE], -1);
}

TEST_F(Sound, StopAndRestartTheSoundSystem) {
  int32_t a = element(loop_wav), b = element(loop_wav), quiet = element(loop_wav);
  sound_setup();
  run_sounds_start();
  call("stop_sound", addr(quiet));
  // Moves the hearer off element 0, so that the check after the restart shows it being reset.
  call("hearer", addr(b));
  call("stop_sound_system");
  EXPECT_EQ(SOUND.ready, 0);
  EXPECT_EQ(audio_is_open(), 0);
  // Has no effect while the system is down; a plays after the restart because it was playing at
  // the stop.
  call("play_sound", addr(a));
  EXPECT_FALSE(playing(a));
  call("restart_sound_system");
  ASSERT_EQ(SOUND.ready, 1);
  EXPECT_TRUE(playing(a));
  EXPECT_TRUE(playing(b));
  EXPECT_FALSE(playing(quiet));
  EXPECT_EQ(sound_hearer_index(), 0);
  // Restarting a running system keeps what plays playing.
  call("restart_sound_system");
  EXPECT_TRUE(playing(a));
  EXPECT_FALSE(playing(quiet));
  // A second stop remembers nothing new; a restart then starts nothing.
  call("stop_sound_system");
  // Nothing plays any more at this point, and the second stop must not wipe what the first one
  // remembered: a is expected to play after the restart.
  call("stop_sound_system");
  call("restart_sound_system");
  EXPECT_TRUE(playing(a));
  // Releasing the run's sounds also closes the audio output.
  run_sounds_release();
  EXPECT_EQ(audio_is_open(), 0);
}

}  // namespace
