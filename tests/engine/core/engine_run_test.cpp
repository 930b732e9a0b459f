// engine_run_test.cpp -- the real engine program started in a fresh copy of
// the installation folder: run modes, handshake files, settings saves, one
// engine per folder, and runmode.ini files that are not what they should be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "testenv.h"
#include "xdisplay.h"

namespace fs = std::filesystem;

namespace {

const char* const CAMERA =
    "Camera|./cameras/default_.03d|./sounds/null_.wav|-|0|0|0|0|0|0|0.000|0|0.000|0|0|0|0.000|"
    "0.000|0.000|0|0|0|0.000|0.000|0.000|0|0|0|0|0|1|0|1|0|1/1/2/1020|0|160/120/479/359/0/20&40/7|"
    "0/1|4096/2/50/0|14815378";
const char* const SPRITE =
    "Sprite|./sprites/default_.pcx|./sounds/null_.wav|-|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|"
    "0|0|0|0|0|0|2|0|1|0|1/1/2/1020|5|10/20/300/400/32x16|0/1|4096/2/50/0|14815378";

// A two-element project whose brains end a test run at once. Its count line
// says 9: the reader skips it and a save writes the true count, so the line
// shows whether the project was saved.
std::string project_text() {
  return std::string(";v1.0\r\n9\r\n") + CAMERA + "\r\n" + SPRITE + "\r\n|1|\r\n@0\r\nexit(-3)\r\n@1\r\n";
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

// Line 2 of a project file: the element count.
std::string count_line(const std::string& project_file) {
  std::string text = testenv_read(project_file);
  size_t a = text.find("\r\n");
  if (a == std::string::npos) return "";
  return text.substr(a + 2, text.find("\r\n", a + 2) - a - 2);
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

TEST_F(EngineRun, WithoutRunmodeIniPlaysStandAloneAndKeepsOnlyZelkoIni) {
  // Stand-alone play works in the working folder itself: at its end it
  // writes zelko.ini there and touches nothing else.
  auto before = snapshot(tree);
  EXPECT_EQ(engine(), 0);
  EXPECT_FALSE(testenv_exists(tree + "data/zelko.ini"));
  EXPECT_FALSE(testenv_exists(tree + "data/curpaths.ini"));
  EXPECT_FALSE(testenv_exists(tree + "temp/wasok.dat"));
  auto after = snapshot(tree);
  EXPECT_EQ(after.count("zelko.ini"), 1u);
  after.erase("zelko.ini");
  before.erase("zelko.ini");
  EXPECT_EQ(after, before);
}

TEST_F(EngineRun, ModesThatDoNothingLoadAndWriteNothing) {
  for (int mode : {4, 15, 99, -1}) {
    runmode(mode);
    auto before = snapshot(tree);
    EXPECT_EQ(engine(), 0) << "mode " << mode;
    EXPECT_EQ(snapshot(tree), before) << "mode " << mode;
  }
}

// A test run ends on Esc. The engine runs on a virtual X display and the
// key comes from the X server, through the window layer into the run.
// Runs the engine on the display, pressing Esc until it ends; its status.
int engine_pressing_escape(const std::string& tree, const std::string& display) {
  std::string video = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
  std::string headless = getenv("ZELKO_HEADLESS") ? getenv("ZELKO_HEADLESS") : "";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", display.c_str(), 1);
  setenv("ZELKO_HEADLESS", "1", 1);  // panel messages do not wait for a click
  int pid = testenv_start(tree, testenv_engine(tree));
  int status = -2;
  for (int i = 0; i < 600; ++i) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    if (i % 4 == 3) testenv_run(tree, "/usr/bin/xdotool", {"key", "Escape"}, {}, 10);
    usleep(50000);
  }
  if (status == -2) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  setenv("SDL_VIDEODRIVER", video.c_str(), 1);
  setenv("ZELKO_HEADLESS", headless.c_str(), 1);
  unsetenv("DISPLAY");
  return status;
}

TEST_F(EngineRun, TestRunEndedByABrainReplacesWasok) {
  runmode(1);
  testenv_write(tree + "temp/wasok.dat", "stale");
  EXPECT_EQ(engine(), 0);
  EXPECT_EQ(testenv_read(tree + "temp/wasok.dat"), "wasok\r\n");
  // A test run is no tool run: the settings are not saved.
  EXPECT_FALSE(testenv_exists(tree + "data/zelko.ini"));
}

// A waited-for video that would play fifty times over stops at the first
// key: the brain goes on to its exit request and the run ends.
TEST_F(EngineRun, AnyKeyStopsAWaitedVideo) {
  XDisplay x;
  if (x.name().empty()) GTEST_SKIP() << "no virtual X display (Xvfb, xdotool)";
  testenv_write(tree + "projects/spine/sample.avi", testenv_read(std::string(ZELKO_ROOT) + "/videos/sample.avi"));
  testenv_write(project, std::string(";v1.0\r\n2\r\n") + CAMERA + "\r\n" + SPRITE +
                             "\r\n|1|\r\n@0\r\n@1\r\nplay_set(0,0,640,480,50)\r\nplay(\"./sample.avi\")\r\n"
                             "exit(-3)\r\n");
  runmode(1);
  EXPECT_EQ(engine_pressing_escape(tree, x.name()), 0) << "the video did not stop";
  EXPECT_EQ(testenv_read(tree + "temp/wasok.dat"), "wasok\r\n");
}

TEST_F(EngineRun, TestRunEndedByEscReplacesWasok) {
  XDisplay x;
  if (x.name().empty()) GTEST_SKIP() << "no virtual X display (Xvfb, xdotool)";
  std::string quiet = project_text();
  quiet.replace(quiet.find("exit(-3)\r\n"), 10, "");  // brains that never end the run
  testenv_write(project, quiet);
  runmode(1);
  testenv_write(tree + "temp/wasok.dat", "stale");
  EXPECT_EQ(engine_pressing_escape(tree, x.name()), 0);
  EXPECT_EQ(testenv_read(tree + "temp/wasok.dat"), "wasok\r\n");
}

// The full-screen test run on a display without a window manager, where
// nothing answers the full-screen request: the engine window must still
// cover the screen instead of staying at the size it was created with.
TEST_F(EngineRun, FullScreenRunCoversADisplayWithoutWindowManager) {
  XDisplay x;
  if (x.name().empty()) GTEST_SKIP() << "no virtual X display (Xvfb, xdotool)";
  std::string quiet = project_text();
  quiet.replace(quiet.find("exit(-3)\r\n"), 10, "");
  testenv_write(project, quiet);
  runmode(1);
  std::string video = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
  std::string headless = getenv("ZELKO_HEADLESS") ? getenv("ZELKO_HEADLESS") : "";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", x.name().c_str(), 1);
  unsetenv("ZELKO_HEADLESS");
  int pid = testenv_start(tree, testenv_engine(tree));
  const std::string geometry = tree + "temp/geometry.txt";
  int widest = 0, status = -2;
  for (int i = 0; i < 400 && status == -2; ++i) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    testenv_run(tree, "/bin/sh",
                {"-c", "xdotool search --name 'Zelko 3.2' getwindowgeometry --shell > " + geometry}, {}, 10);
    std::string text = testenv_read(geometry);
    size_t at = text.find("WIDTH=");
    if (at != std::string::npos) widest = std::max(widest, atoi(text.c_str() + at + 6));
    if (widest >= 640) testenv_run(tree, "/usr/bin/xdotool", {"key", "Escape"}, {}, 10);
    usleep(50000);
  }
  if (status == -2) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  setenv("SDL_VIDEODRIVER", video.c_str(), 1);
  setenv("ZELKO_HEADLESS", headless.c_str(), 1);
  unsetenv("DISPLAY");
  EXPECT_EQ(widest, 640);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testenv_read(tree + "temp/wasok.dat"), "wasok\r\n");
}

// The set-up script opens the editor only on a display that answers; a set
// DISPLAY naming no server sends it to the headless demo run instead.
TEST(SetupScript, OpensTheEditorOnlyOnADisplayThatAnswers) {
  XDisplay x;
  if (x.name().empty()) GTEST_SKIP() << "no virtual X display (Xvfb, xdotool)";
  std::string dead;
  for (int n = 900; n < 999 && dead.empty(); ++n)
    if (!testenv_exists("/tmp/.X11-unix/X" + std::to_string(n))) dead = ":" + std::to_string(n);
  auto ready = [](const std::string& display) {
    std::string set = display.empty() ? "unset DISPLAY; " : "export DISPLAY=" + display + "; ";
    return testenv_run("/tmp", "/bin/bash",
                       {"-c", set + "unset WAYLAND_DISPLAY; source '" + ZELKO_SOURCE + "/setup.sh' && display_ready"},
                       {}, 20);
  };
  EXPECT_EQ(ready(x.name()), 0);
  EXPECT_NE(ready(dead), 0);
  EXPECT_NE(ready(""), 0);
}

std::string default_zelko() {
  std::string s = "0\r\n512\r\n0\r\n";
  for (int i = 4; i <= 11; ++i) s += "0\r\n";
  s += "\r\n\r\n";                              // lines 12, 13
  for (int i = 14; i <= 17; ++i) s += "0\r\n";  // 14 exemode .. 17
  s += "\r\nv1.0\r\n\r\n";  // 18, 19 the loaded project's header text, 20
  return s;
}

// A zelko.ini text with its lines 4 to 7 left out.
std::string without_lines_4_to_7(const std::string& text) {
  std::string out;
  size_t start = 0;
  for (int line = 1; start < text.size(); ++line) {
    size_t end = text.find("\r\n", start);
    end = end == std::string::npos ? text.size() : end + 2;
    if (line < 4 || line > 7) out += text.substr(start, end - start);
    start = end;
  }
  return out;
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
    EXPECT_EQ(count_line(project), c.saves ? "2" : "9") << "mode " << c.mode;
    testenv_write(project, project_text());
    if (!c.saves) continue;
    std::string zelko = testenv_read(tree + "data/zelko.ini"), expected = default_zelko();
    if (c.mode == 13) {  // lines 4-7 keep the brain text editor's position
      zelko = without_lines_4_to_7(zelko);
      expected = without_lines_4_to_7(expected);
    }
    EXPECT_EQ(zelko, expected) << "mode " << c.mode;
    EXPECT_EQ(testenv_read(tree + "data/curpaths.ini"), paths) << "mode " << c.mode;
  }
}

// netmode.ini is only looked at: the job runs and the file stays.
TEST_F(EngineRun, ToolModeKeepsSettingsItReadAndLeavesNetmodeIni) {
  std::string zelko = "3\r\n2048\r\n1\r\n";
  for (int i = 4; i <= 11; ++i) zelko += std::to_string(-i) + "\r\n";
  const std::string head = zelko + "k12\r\nk13\r\n1\r\n1\r\n4\r\n9\r\nk18\r\n";
  zelko = head + "old header\r\nk20\r\n";
  testenv_write(tree + "data/zelko.ini", zelko);
  testenv_write(tree + "netmode.ini", "\r\n");
  runmode(12);
  EXPECT_EQ(engine(), 0);
  // Line 19 carries the header text of the project loaded since.
  EXPECT_EQ(testenv_read(tree + "data/zelko.ini"), head + "v1.0\r\nk20\r\n");
  EXPECT_EQ(testenv_read(tree + "netmode.ini"), "\r\n");
}

// Field 37 of a record in the saved project file ("" when there is none).
std::string saved_area(const std::string& project_file, int record) {
  std::string text = testenv_read(project_file);
  size_t at = 0;
  for (int skip = 0; skip < record + 2 && at != std::string::npos; ++skip) {
    at = text.find("\r\n", at);
    if (at != std::string::npos) at += 2;
  }
  if (at == std::string::npos) return "";
  std::string line = text.substr(at, text.find("\r\n", at) - at);
  size_t p = 0;
  for (int bars = 0; bars < 36 && p != std::string::npos; ++bars) {
    p = line.find('|', p);
    if (p != std::string::npos) ++p;
  }
  if (p == std::string::npos) return "";
  return line.substr(p, line.find('|', p) - p);
}

TEST_F(EngineRun, DisplayAreaModeWritesFieldThirtySevenBack) {
  // The selected element is limited to the last one: 7 becomes the sprite.
  for (int selected : {1, 7}) {
    testenv_write(project, project_text());
    runmode(14, selected);
    EXPECT_EQ(engine(), 0);
    EXPECT_EQ(count_line(project), "2");
    EXPECT_EQ(saved_area(project, 1), "10/20/300/400/32x16") << "selected " << selected;
    EXPECT_EQ(saved_area(project, 0), "160/120/479/359/0/20&40/7") << "selected " << selected;
  }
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
  runmode(12);
  EXPECT_EQ(engine(), 0);  // the folder is free again
  EXPECT_TRUE(testenv_exists(tree + "data/zelko.ini"));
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
