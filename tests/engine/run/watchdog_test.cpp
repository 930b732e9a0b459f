// watchdog_test.cpp -- a brain that never returns stops the run after two
// seconds: headless and in the window, in brain code and inside a built-in;
// the run ends normally with the message naming element and line.
#include <gtest/gtest.h>

#include <chrono>

#include "runkit.h"
#include "testenv.h"

namespace {

struct Stuck {
  std::string mode;     // "--headless" or "--window"
  std::string brain;    // of the element "Player", which comes second
  std::string message;  // expected on stderr
};

void expect_stopped(const Stuck& c) {
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(
      tree, {{"Counter", "var n=0\nn=n+1\n"}, {"Player", c.brain}, {"After", "var m=0\nm=m+1\n"}});
  testenv_write(tree + "temp/wasok.dat", "stale\r\n");
  std::string command = "exec ./engine.dll " + c.mode + " --project '" + project +
                        "' --steps 100 --dump '" + tree + "dump.txt' 2>messages.txt";
  auto start = std::chrono::steady_clock::now();
  int status = testenv_run(tree, "/bin/sh", {"-c", command}, {}, 60);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string messages = testenv_read(tree + "messages.txt");
  EXPECT_EQ(status, 5) << messages;
  EXPECT_GE(seconds, 2.0);
  EXPECT_NE(messages.find("PANEL: " + c.message), std::string::npos) << messages;
  EXPECT_EQ(testenv_read(tree + "temp/wasok.dat"), "wasok\r\n") << "the run ended normally";
  Dump dump = runkit_read_dump(tree + "dump.txt");
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), 3u);
  EXPECT_EQ(dump.steps, 0) << "stopped during the first ticks";
  EXPECT_EQ(dump.elements[0].variable(0), 1) << "the brain before it ran once";
  EXPECT_EQ(dump.elements[2].variable(0), 0) << "no brain ran after the stop";
  testenv_remove_tree(tree);
}

TEST(Watchdog, LoopInBrainCodeHeadless) {
  expect_stopped({"--headless", "var a=0\n\na=a+1\nagain:\ngoto again\n",
                  "Brain of 'Player' did not finish (line 5: goto again). The run was stopped."});
}

TEST(Watchdog, LoopThroughABuiltInHeadless) {
  // Nearly all the time goes to the sort: the stop comes on its return.
  expect_stopped({"--headless", "var a=0\nagain:\n  globals_sort(0,2047)   ; sorts\ngoto again\n",
                  "Brain of 'Player' did not finish (line 3: globals_sort(0,2047)). "
                  "The run was stopped."});
}

TEST(Watchdog, LoopInTheWindow) {
  expect_stopped({"--window", "var a=0\nif a=0\nagain:\ngoto again\nendif\n",
                  "Brain of 'Player' did not finish (line 4: goto again). The run was stopped."});
}

// Waiting for a program started with run( does not count as brain time.
TEST(Watchdog, WaitsDoNotCount) {
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(
      tree, {{"Player", "var d=0\nif d=0\nrun(\"sleep 2.4\")\nd=1\nendif\n"}});
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--steps", "2"}, &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), 1u);
  EXPECT_EQ(dump.elements[0].variable(0), 1);
  EXPECT_EQ(dump.steps, 2);
  testenv_remove_tree(tree);
}

}  // namespace
