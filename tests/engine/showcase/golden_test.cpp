// golden_test.cpp -- the showcase game's golden tests through the engine's
// own command line (--test-project on each of its five projects, whose
// tests lie in tests/PROJECT/), and what the recorded runs show of the
// game: the scripted drives reach the next project with the expected score.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "showcase_runs.h"
#include "testenv.h"

namespace {

using showcase::ENV;
using showcase::dump_global;
using showcase::dump_value;


TEST(Showcase, GoldenTestsOfEveryProjectPass) {
  std::string tree = testenv_fresh_tree();
  for (const char* project : {"title", "level1", "level2", "level3", "end"}) {
    SCOPED_TRACE(project);
    std::string command = std::string("exec ./engine.dll --test-project projects/showcase/") + project +
                          ".prj >out.txt 2>err.txt";
    EXPECT_EQ(testenv_run(tree, "/bin/sh", {"-c", command}, ENV), 0) << testenv_read(tree + "out.txt");
    std::string out = testenv_read(tree + "out.txt");
    size_t at = out.rfind(" passed, 0 failed\n");
    ASSERT_NE(at, std::string::npos) << out;
    size_t line = out.rfind('\n', at);
    EXPECT_GT(atoi(out.c_str() + (line == std::string::npos ? 0 : line + 1)), 0) << "every project has tests";
    EXPECT_EQ(testenv_read(tree + "err.txt").find("brain ERROR"), std::string::npos);
  }
  testenv_remove_tree(tree);
}

// Globals: 1 score, 3 crystals of the level, 4 laps, 7 crystals in all.
TEST(Showcase, RecordedRunsPlayTheGame) {
  struct Case {
    const char* test;
    const char* exit;
    long score, crystals, laps;
  } cases[] = {
      {"title/start", "2", 0, 0, 0},     // Enter: on to level 1 (sub-project 2)
      {"title/idle", "-1", 0, 0, 0},     // no key: the title waits
      {"level1/drive", "3", 126, 8, 0},  // all eight crystals, 46 seconds left as a bonus
      {"level1/joystick", "3", 126, 8, 0},  // the same drive on joystick button 1
      {"level2/lap", "4", 103, 5, 1},    // the lap through the gates, five crystals, one mine hit
      {"level3/slalom", "5", 117, 6, 0}, // the slalom, then the end screen (sub-project 5)
      {"level3/stick", "5", 117, 6, 0},  // the slalom steered with the stick's x axis
      {"end/leave", "-2", 0, 0, 0},      // Space: the end of the game
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test);
    std::string dump = testenv_read(std::string(ZELKO_SOURCE) + "/demo/showcase/tests/" + c.test + ".dump");
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump_value(dump, "exit"), c.exit);
    EXPECT_EQ(dump_global(dump, 1), c.score);
    EXPECT_EQ(dump_global(dump, 3), c.crystals);
    EXPECT_EQ(dump_global(dump, 4), c.laps);
  }
}

// The joystick drives (button 1 for Up, the stick's x axis at full lock for
// Left and Right) end exactly where the keyboard drives do.
TEST(Showcase, StickDrivesAsTheKeysDo) {
  const std::string tests = std::string(ZELKO_SOURCE) + "/demo/showcase/tests/";
  for (auto pair : {std::make_pair("level1/joystick", "level1/drive"), std::make_pair("level3/stick", "level3/slalom")}) {
    SCOPED_TRACE(pair.first);
    std::string stick = testenv_read(tests + pair.first + ".dump");
    ASSERT_FALSE(stick.empty());
    EXPECT_TRUE(stick == testenv_read(tests + pair.second + ".dump"));
    EXPECT_EQ(testenv_read(tests + pair.first + ".rep").find("\nk "), std::string::npos) << "no key records";
  }
}

// SDL's virtual joystick, driven by the stick lines of a key script, plays
// the same drives: button 1 holds the speed, the x axis steers. Without the
// virtual stick the same script moves nothing.
TEST(Showcase, VirtualStickDrivesTheCar) {
  std::string tree = testenv_fresh_tree();
  const std::string src = ZELKO_SOURCE;
  testenv_write(tree + "button.keys", "5 joy-down 1\n");
  struct Case {
    const char* project;
    std::string keys;
    const char* golden;
  } cases[] = {
      {"level1", tree + "button.keys", "level1/drive"},
      {"level3", src + "/tests/engine/showcase/stick-slalom.keys", "level3/slalom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    for (int with_stick = 1; with_stick >= 0; --with_stick) {
      std::vector<std::string> env = ENV;
      env.push_back(std::string("ZELKO_VIRTUAL_JOYSTICK=") + (with_stick ? "1" : "0"));
      std::string command = std::string("exec ./engine.dll --headless --project projects/showcase/") + c.project +
                            ".prj --steps 600 --keys '" + c.keys + "' --dump stick.dump 2>err.txt";
      ASSERT_EQ(testenv_run(tree, "/bin/sh", {"-c", command}, env), 0) << testenv_read(tree + "err.txt");
      std::string dump = testenv_read(tree + "stick.dump");
      std::string golden = testenv_read(src + "/demo/showcase/tests/" + c.golden + ".dump");
      if (with_stick) EXPECT_TRUE(dump == golden) << "the stick drives as the keys do";
      else EXPECT_EQ(dump_value(dump, "exit"), "-1") << "no stick: the car stays at the start";
    }
  }
  testenv_remove_tree(tree);
}

}  // namespace
