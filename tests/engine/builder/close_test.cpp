// close_test.cpp -- the engine window closed as a desktop closes it (the
// WM_DELETE_WINDOW request, sent by window_close) on a virtual X display:
// a built copy's play ends as its exit to the system does, without the end
// picture; a test run takes no notice and goes on until Esc.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "../run/runkit.h"
#include "testenv.h"
#include "xdisplay.h"

namespace fs = std::filesystem;

namespace {

const char* const TITLE = "Closing Game";  // the built copy's window name

// The status of a started program once it ended, -2 while it runs.
int ended(int pid) {
  int raw = 0;
  if (waitpid(pid, &raw, WNOHANG) != pid) return -2;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// Sends the close until the engine's window takes it (it may not be there
// yet); false when the engine ended first or no window came within 10 s.
bool close_window(const std::string& folder, int pid, const std::string& title) {
  for (int i = 0; i < 200 && ended(pid) == -2; ++i) {
    if (testenv_run(folder, ZELKO_WINDOW_CLOSE, {title}, {}, 10) == 0) return true;
    usleep(50000);
  }
  return false;
}

// Waits up to `seconds` for a started program; kills it after that.
int wait_or_kill(int pid, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    int status = ended(pid);
    if (status != -2) return status;
    usleep(20000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -2;
}

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

int32_t global_at(const std::string& g, int index) {
  int32_t v = 0;
  if (g.size() >= (size_t)(4 * index + 4)) memcpy(&v, g.data() + 4 * index, 4);
  return v;
}

std::string globals(int index, int32_t value) {
  std::string g(8192, '\0');
  memcpy(&g[4 * index], &value, 4);
  return g;
}

class WindowClose : public ::testing::Test {
 protected:
  static std::string tree, out;
  // One level whose brain counts its ticks into global 5 and exits to what
  // global 7 says: -1 (no exit) plays on for ever.
  static void SetUpTestSuite() {
    tree = testenv_fresh_tree();
    out = tree + "zelkoexe/";
    testenv_write(tree + "projects/t/idle.prj",
                  runkit_project({{"counter", "var n=0\nn=n+1\nglobal_set(5,n)\nexit(global(7))\n", 1}}));
    testenv_write(tree + "projects/t/quiet.prj", runkit_project({{"counter", "var n=0\nn=n+1\n", 1}}));
    std::string list = "./images/wait_.pcx|./images/default_.pcx|./projects/t/idle.prj|1|\r\n";
    for (int k = 1; k < 500; ++k) list += "./images/wait_.pcx|./images/anykey_.pcx|./projects/myprj/default_.prj|0|\r\n";
    testenv_write(tree + "data/multilev.ini", list);
    std::string paths;
    for (int line = 1; line <= 23; ++line) paths += (line == 17 ? std::string(TITLE) : "x") + std::string("\r\n");
    testenv_write(tree + "data/curpaths.ini", paths);
    testenv_write(tree + "runmode.ini", tree + "projects/t/idle.prj\r\n6\r\n0\r\n0\r\n0\r\n");
    ASSERT_EQ(testenv_run(tree, testenv_engine(tree), {}, {}, 120), 0);
    fs::remove(tree + "runmode.ini");
  }
  static void TearDownTestSuite() { testenv_remove_tree(tree); }
};
std::string WindowClose::tree, WindowClose::out;

TEST_F(WindowClose, EndsStandAlonePlayAsItsExitDoesWithoutTheEndPicture) {
  XDisplay x;
  if (x.name().empty()) GTEST_SKIP() << "no virtual X display (Xvfb, xdotool)";
  ASSERT_TRUE(testenv_exists(out + "Closing-Game"));
  const std::string run = "exec ./Closing-Game 2> play.log";
  // The brain's own exit to the system, for the files it leaves.
  std::set<std::string> before = names_in(out);
  testenv_write(out + "globvars.dat", globals(7, -3));
  ASSERT_EQ(testenv_run(out, "/bin/sh", {"-c", run}, {}, 60), 0);
  std::set<std::string> after_exit = names_in(out);
  for (auto& name : after_exit)
    if (!before.count(name)) fs::remove(out + name);

  testenv_write(out + "globvars.dat", globals(7, -1));
  int status = -2;
  {
    OnDisplay on(x.name());
    int pid = testenv_start(out, "/bin/sh", {"-c", run});
    if (!close_window(out, pid, TITLE)) {
      wait_or_kill(pid, 0);
      FAIL() << "no engine window to close: " << testenv_read(out + "play.log");
    }
    status = wait_or_kill(pid, 10);
  }
  EXPECT_EQ(status, 0) << "the close did not end play";
  std::string log = testenv_read(out + "play.log");
  EXPECT_EQ(log.find("RUNNER: end picture shown"), std::string::npos) << log;
  EXPECT_GT(global_at(testenv_read(out + "globvars.dat"), 5), 0) << "the level's globals are saved";
  EXPECT_EQ(names_in(out), after_exit) << "files left as the exit leaves them";
}

TEST_F(WindowClose, TestRunGoesOnAfterTheCloseUntilEsc) {
  XDisplay x;
  if (x.name().empty()) GTEST_SKIP() << "no virtual X display (Xvfb, xdotool)";
  testenv_write(tree + "runmode.ini", tree + "projects/t/quiet.prj\r\n1\r\n0\r\n0\r\n0\r\n");
  testenv_write(tree + "temp/wasok.dat", "stale");
  int status = -2;
  bool running_after_close = false;
  {
    OnDisplay on(x.name());
    int pid = testenv_start(tree, testenv_engine(tree));
    if (!close_window(tree, pid, "Zelko 3.2")) {  // the installed engine's name
      wait_or_kill(pid, 0);
      FAIL() << "no engine window to close";
    }
    usleep(1000000);
    running_after_close = ended(pid) == -2;
    for (int i = 0; i < 100 && running_after_close && (status = ended(pid)) == -2; ++i) {
      testenv_run(tree, "/usr/bin/xdotool", {"key", "Escape"}, {}, 10);
      usleep(100000);
    }
    if (status == -2) status = wait_or_kill(pid, running_after_close ? 0 : 5);
  }
  fs::remove(tree + "runmode.ini");
  EXPECT_TRUE(running_after_close) << "the close ended the test run";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testenv_read(tree + "temp/wasok.dat"), "wasok\r\n") << "ended by Esc as a test run ends";
}

}  // namespace
