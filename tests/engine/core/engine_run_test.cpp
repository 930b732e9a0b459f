// engine_run_test.cpp -- the real engine program started in a fresh copy of
// the installation folder: run modes, handshake files, settings saves, one
// engine per folder, and runmode.ini files that are not what they should be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "testenv.h"

namespace fs = std::filesystem;

namespace {

const char* const CAMERA =
    "Camera|./cameras/default_.03d|./sounds/null_.wav|-|0|0|0|0|0|0|0.000|0|0.000|0|0|0|0.000|"
    "0.000|0.000|0|0|0|0.000|0.000|0.000|0|0|0|0|0|1|0|1|0|1/1/2/1020|0|160/120/479/359/0/20&40/7|"
    "0/1|4096/2/50/0|14815378";
const char* const SPRITE =
    "Sprite|./sprites/default_.pcx|./sounds/null_.wav|-|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|"
    "0|0|0|0|0|0|2|0|1|0|1/1/2/1020|5|10/20/300/400/32x16|0/1|4096/2/50/0|14815378";

// A two-element project whose brains end a test run at once.
std::string project_text() {
  return std::string(";v1.0\r\n2\r\n") + CAMERA + "\r\n" + SPRITE + "\r\n|1|\r\n@0\r\nexit(-3)\r\n@1\r\n";
}

// Every file below a folder with its content, by relative path. Brain working
// copies (*.bra) that loading a project makes are left out.
std::map<std::string, std::string> snapshot(const std::string& tree) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::recursive_directory_iterator(tree)) {
    if (!e.is_regular_file() || e.path().extension() == ".bra") continue;
    files[fs::relative(e.path(), tree).string()] = testenv_read(e.path().string());
  }
  return files;
}

class EngineRun : public ::testing::Test {
 protected:
  std::string tree, project;
  void SetUp() override {
    tree = testenv_fresh_tree();
    ASSERT_FALSE(tree.empty());
    char real[4096];
    ASSERT_TRUE(realpath(tree.c_str(), real));
    tree = std::string(real) + "/";
    for (const char* f : {"runmode.ini", "netmode.ini", "data/zelko.ini", "data/curpaths.ini",
                          "temp/wasok.dat", "quality.dat"})
      fs::remove(tree + f);
    // A quality word already on disk: the engine deletes and rewrites it.
    testenv_write(tree + "quality.dat", std::string("\x0F\x03\x00\x00", 4));
    project = tree + "projects/spine/spine.prj";
    testenv_write(project, project_text());
  }
  void TearDown() override { testenv_remove_tree(tree); }

  void runmode(int mode, int selected = 0) {
    testenv_write(tree + "runmode.ini", project + "\r\n" + std::to_string(mode) + "\r\n" +
                                            std::to_string(selected) + "\r\n0\r\n0\r\n");
  }
  int engine(int timeout = 60) { return testenv_run(tree, testenv_engine(tree), {}, {}, timeout); }
};

TEST_F(EngineRun, WithoutRunmodeIniPlaysStandAloneAndSavesNoSettings) {
  auto before = snapshot(tree);
  EXPECT_EQ(engine(), 0);
  EXPECT_FALSE(testenv_exists(tree + "data/zelko.ini"));
  EXPECT_FALSE(testenv_exists(tree + "data/curpaths.ini"));
  EXPECT_FALSE(testenv_exists(tree + "temp/wasok.dat"));
  EXPECT_EQ(snapshot(tree), before);
}

TEST_F(EngineRun, ModesThatDoNothingLoadAndWriteNothing) {
  for (int mode : {4, 15, 99, -1}) {
    runmode(mode);
    auto before = snapshot(tree);
    EXPECT_EQ(engine(), 0) << "mode " << mode;
    EXPECT_EQ(snapshot(tree), before) << "mode " << mode;
  }
}

TEST_F(EngineRun, TestRunReplacesWasok) {
  runmode(1);
  testenv_write(tree + "temp/wasok.dat", "stale");
  EXPECT_EQ(engine(), 0);
  EXPECT_EQ(testenv_read(tree + "temp/wasok.dat"), "wasok\r\n");
  // A test run is no tool run: the settings are not saved.
  EXPECT_FALSE(testenv_exists(tree + "data/zelko.ini"));
}

std::string default_zelko() {
  std::string s = "0\r\n512\r\n0\r\n";
  for (int i = 4; i <= 11; ++i) s += "0\r\n";
  s += "\r\n\r\n";                              // lines 12, 13
  for (int i = 14; i <= 17; ++i) s += "0\r\n";  // 14 exemode .. 17
  s += "\r\n\r\n\r\n";                          // lines 18, 19, 20
  return s;
}

TEST_F(EngineRun, ToolModesSaveSettingsAndTheOthersDoNot) {
  std::string paths;
  for (int line = 1; line <= 23; ++line) {
    static const char* const defaults[23] = {
        "3dshapes/default_.a3d", "bckgrnds/default_.g3d", "brains/default_.brn",
        "sprites/default_.pcx", "3dsfiles/default_.3ds", "elements/myele/default_.ele",
        "sprites/default_.pcx", "frames/default_.pcx", "images/default_.pcx",
        "projects/myprj/default.prj", "visuals/default_.v3d", "sounds/default_.wav",
        "sprites/default_.pcx", "", "counters/default_.pcx", "grndmaps/default_.pcx",
        "Zelko 3.2", "images/jeep002_.pcx", "images/jeep004_.pcx", "images/jeep005_.pcx",
        "images/jeep006_.pcx", "images/jeep001_.pcx", "images/jeep003_.pcx"};
    paths += (line == 14 || line == 17 ? "" : tree) + std::string(defaults[line - 1]) + "\r\n";
  }
  const struct { int mode; bool saves; } cases[] = {
      {2, true}, {3, true}, {5, true}, {11, true}, {12, true}, {13, true}, {14, true},
      {6, false}, {7, false}, {8, false}, {9, false}, {10, false}};
  for (auto c : cases) {
    fs::remove(tree + "data/zelko.ini");
    fs::remove(tree + "data/curpaths.ini");
    runmode(c.mode, 1);
    EXPECT_EQ(engine(), 0) << "mode " << c.mode;
    EXPECT_EQ(testenv_exists(tree + "data/zelko.ini"), c.saves) << "mode " << c.mode;
    if (!c.saves) continue;
    EXPECT_EQ(testenv_read(tree + "data/zelko.ini"), default_zelko()) << "mode " << c.mode;
    EXPECT_EQ(testenv_read(tree + "data/curpaths.ini"), paths) << "mode " << c.mode;
  }
}

// netmode.ini is only looked at: the job runs and the file stays.
TEST_F(EngineRun, ToolModeKeepsSettingsItReadAndLeavesNetmodeIni) {
  std::string zelko = "3\r\n2048\r\n1\r\n";
  for (int i = 4; i <= 11; ++i) zelko += std::to_string(-i) + "\r\n";
  zelko += "k12\r\nk13\r\n1\r\n1\r\n4\r\n9\r\nk18\r\n;v1.0\r\nk20\r\n";
  testenv_write(tree + "data/zelko.ini", zelko);
  testenv_write(tree + "netmode.ini", "\r\n");
  runmode(12);
  EXPECT_EQ(engine(), 0);
  EXPECT_EQ(testenv_read(tree + "data/zelko.ini"), zelko);
  EXPECT_EQ(testenv_read(tree + "netmode.ini"), "\r\n");
}

TEST_F(EngineRun, SecondEngineInTheFolderEndsAtOnceTouchingNothing) {
  runmode(1);
  testenv_write(tree + "temp/wasok.dat", "stale");
  int fd = open(tree.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);  // the first engine, as far as the second sees
  auto before = snapshot(tree);
  EXPECT_EQ(engine(10), 1);
  EXPECT_EQ(snapshot(tree), before);  // quality.dat not even read away
  close(fd);
  EXPECT_EQ(engine(), 0);  // the folder is free again
  EXPECT_EQ(testenv_read(tree + "temp/wasok.dat"), "wasok\r\n");
}

TEST_F(EngineRun, BrokenRunmodeIniNeverCrashes) {
  const std::string cases[] = {
      "",
      "\r\n",
      project + "\r\n",
      project + "\r\n4four\r\nx\r\n\r\n\r\n",
      project + "\r\n99999999999999999999\r\n-99999999999\r\n",
      std::string(5000, 'p') + "\r\n" + std::string(3000, '4') + "\r\n",
      project + "\r\n14\r\n-7\r\n0\r\n0\r\n",
      project + "\r\n5\r\n300\r\n0\r\n0\r\n",
      std::string("\0\xff\xfe\r\n4\0\0\r\n\n\n\r\r", 14),
      tree + "projects/none/missing.prj\r\n2\r\n0\r\n0\r\n0\r\n",
  };
  for (const std::string& c : cases) {
    testenv_write(tree + "runmode.ini", c);
    int status = engine();
    EXPECT_GE(status, 0) << "runmode.ini: " << c.substr(0, 60);
    EXPECT_LT(status, 2) << "runmode.ini: " << c.substr(0, 60);
  }
}

}  // namespace
