// video_run_test.cpp -- the play instructions in real window runs (SDL's
// offscreen driver): a background video reports -1 while it plays and 0
// once stop_task closed it or it ended; a waited-for video returns to the
// run; files that cannot be played give a message and the run goes on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "runkit.h"
#include "testenv.h"

namespace {

TEST(VideoRun, BackgroundVideoStatusWhilePlayingAndAfterStop) {
  std::string tree = testenv_fresh_tree();
  std::string sample = testenv_read(std::string(ZELKO_ROOT) + "/videos/sample.avi");
  testenv_write(tree + "projects/t/sample.avi", sample);
  testenv_write(tree + "projects/t/cut.avi", sample.substr(0, sample.size() / 3));
  testenv_write(tree + "projects/t/bad.avi", "not a video");
  const char* stopper =
      "var n=0\nvar playing=0\nvar stopped=0\nn=n+1\n"
      "if n=1\nplay_set(100,100,320,240,1)\nplay_task(\"./sample.avi\")\nendif\n"
      "if n=6\nplaying=play_task_status()\nstop_task()\nstopped=play_task_status()\nendif\n";
  // A waited-for video plays to its end (a third of the sample, about 0.6 s)
  // and the run goes on; a file that is no video gives a message.
  const char* waiter =
      "var n=0\nvar after=0\nn=n+1\nif n=8\nplay(\"./cut.avi\")\nplay(\"./bad.avi\")\n"
      "play_task(\"./bad.avi\")\nafter=play_task_status()-1\nendif\n";
  std::string project = runkit_write(tree, {{"stopper", stopper}, {"waiter", waiter}});
  Dump dump;
  std::string panel = runkit_run_caught(tree, "--window", project, 12, &dump);
  ASSERT_TRUE(dump.read) << panel;
  EXPECT_EQ(dump.steps, 12);
  EXPECT_EQ(dump.elements[0].variable(1), -1) << "play_task_status while the video plays";
  EXPECT_EQ(dump.elements[0].variable(2), 0) << "play_task_status after stop_task";
  EXPECT_EQ(dump.elements[1].variable(1), -1) << "the bad file started no background video";
  EXPECT_EQ(runkit_count(panel, "Video file could not be played:|" + tree + "projects/t/bad.avi"), 2u) << panel;
  EXPECT_EQ(runkit_count(panel, "could not be played"), 2u) << "the cut file plays what it holds: " << panel;
  testenv_remove_tree(tree);
}

// The video's sound goes through the engine's mixer: OpenAL Soft's wave
// output holds the sample's tone.
TEST(VideoRun, BackgroundVideoSoundReachesTheMix) {
  std::string tree = testenv_fresh_tree();
  testenv_write(tree + "projects/t/sample.avi", testenv_read(std::string(ZELKO_ROOT) + "/videos/sample.avi"));
  std::string out = tree + "mix.wav";
  testenv_write(tree + "alsoft.conf", "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                                      "[wave]\nfile = " + out + "\n");
  const char* player = "var n=0\nn=n+1\nif n=1\nplay_task(\"./sample.avi\")\nendif\n";
  std::string project = runkit_write(tree, {{"player", player}});
  for (const char* brain : {"", player}) {
    testenv_write(tree + "projects/t/t.prj", runkit_project({{"player", brain}}));
    testenv_write(out, "");
    std::string command = "exec ./engine.dll --window --project '" + project + "' --steps 20 2>panel.txt";
    ASSERT_EQ(testenv_run(tree, "/bin/sh", {"-c", command},
                          {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + tree + "alsoft.conf"}), 0);
    std::string wav = testenv_read(out);
    size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos) << "the mix was written";
    int peak = 0;
    for (size_t i = data + 8; i + 1 < wav.size(); i += 2)
      peak = std::max(peak, abs((int16_t)((uint8_t)wav[i] | (uint8_t)wav[i + 1] << 8)));
    if (*brain) EXPECT_GT(peak, 2000) << "the tone of the video";
    else EXPECT_LT(peak, 50) << "silence without the video";
  }
  testenv_remove_tree(tree);
}

}  // namespace
