// standalone_test.cpp -- the showcase game built by the engine's Compiler
// (cmake/showcase_game.cmake, the showcase_game target's script) and played
// by the built copy headless from the title through the three levels to the
// end screen with a scripted input: the score, laps and crystals carried
// from level to level in globvars.dat; a game saved and resumed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "showcase_runs.h"
#include "testenv.h"

namespace {

using showcase::ENV;


size_t occurrences(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(Showcase, BuiltCopyPlaysThroughAllLevelsHeadless) {
  std::string tree = testenv_fresh_tree();
  std::string game = tree + "crystalrun/";
  std::string build = "cmake -DROOT='" + tree + "' -DOUT='" + game + "' -P '" + ZELKO_SOURCE +
                      "/cmake/showcase_game.cmake' >build.log 2>&1";
  ASSERT_EQ(testenv_run(tree, "/bin/sh", {"-c", build}, ENV, 120), 0) << testenv_read(tree + "build.log");
  for (const char* level : {"level001.prj", "level002.prj", "level003.prj", "level004.prj", "level005.prj"})
    EXPECT_TRUE(testenv_exists(game + level)) << level;
  EXPECT_FALSE(testenv_exists(game + "level006.prj"));

  std::string keys = std::string(ZELKO_SOURCE) + "/demo/showcase/tests/standalone.keys";
  std::string play = "./Crystal-Run --headless --keys '" + keys + "' --dump play.dump --steps 4000 2>play.log";
  ASSERT_EQ(testenv_run(game, "/bin/sh", {"-c", play}, ENV, 120), 0) << testenv_read(game + "play.log");
  std::string log = testenv_read(game + "play.log");
  std::string dump = testenv_read(game + "play.dump");
  EXPECT_NE(dump.find("\nexit -2\n"), std::string::npos) << "the end screen ends the game";
  EXPECT_NE(dump.find("\nsteps 968\n"), std::string::npos) << dump.substr(0, 80);
  EXPECT_NE(dump.find("\nelements 3\n"), std::string::npos) << "play ended in the end screen";
  EXPECT_EQ(occurrences(log, "load-complete picture shown"), 3u) << log;  // before each level
  EXPECT_NE(log.find("RUNNER: end picture shown"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
  // Globals: 1 score, 4 laps, 7 crystals collected, 5 mine hits. The levels
  // score as their golden runs do: 126 + 103 + 117.
  EXPECT_EQ(showcase::dump_global(dump, 1), 346);
  EXPECT_EQ(showcase::dump_global(dump, 4), 1);
  EXPECT_EQ(showcase::dump_global(dump, 7), 19);
  EXPECT_EQ(showcase::dump_global(dump, 5), 2);
  std::string globvars = testenv_read(game + "globvars.dat");
  ASSERT_EQ(globvars.size(), 8192u);
  EXPECT_EQ((unsigned char)globvars[4] | (unsigned char)globvars[5] << 8, 346) << "kept for the next start";

  // F2 saves in level 1, F3 in level 2 goes back there: the saved score and
  // crystals come back, level 1 is driven to its end again, and play goes
  // on in level 2.
  keys = std::string(ZELKO_SOURCE) + "/demo/showcase/tests/resume.keys";
  play = "./Crystal-Run --headless --keys '" + keys + "' --dump play.dump --steps 1000 2>play.log";
  ASSERT_EQ(testenv_run(game, "/bin/sh", {"-c", play}, ENV, 120), 0) << testenv_read(game + "play.log");
  dump = testenv_read(game + "play.dump");
  EXPECT_EQ(testenv_read(game + "curr0.dat").size(), 270344u) << "the state file";
  EXPECT_NE(dump.find("\nelements 36\n"), std::string::npos) << "in level 2 again";
  EXPECT_EQ(showcase::dump_global(dump, 6), 2);
  EXPECT_EQ(showcase::dump_global(dump, 7), 8) << "four crystals saved, the other four collected after resuming";
  EXPECT_EQ(showcase::dump_global(dump, 1), 120);
  testenv_remove_tree(tree);
}

}  // namespace
