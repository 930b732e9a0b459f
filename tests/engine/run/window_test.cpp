// window_test.cpp -- test runs in the window (SDL's offscreen driver) at the
// real 30 steps per second: ending on Esc after the current step, ending on
// a brain's exit request with its message, and the wasok handshake.
#include <gtest/gtest.h>

#include "runkit.h"
#include "testenv.h"

namespace {

// One row of the table below: a brain, the keys pressed while it runs, and the state expected in
// the dump and on stderr.
struct EndCase {
  const char* what;
  const char* brain;
  const char* keys;     // key script, "" none
  // Counts loop steps only. Four first ticks run before them, so n, raised once per run, ends at
  // steps + 4: exit(-3) at n=7 gives 3 steps. A request at n=2 falls within the first ticks, which
  // still finish and are followed by one step, so n ends at 5.
  int32_t steps;        // loop steps run
  int32_t exit;         // exit request at the end
  const char* message;  // expected in the engine's panel output, "" none
};

// Each case runs the engine as a separate process in a fresh tree and judges it by what it leaves
// behind: the dump, the captured stderr and wasok.dat.
TEST(WindowRun, EndsOnEscOrExitRequest) {
  const EndCase cases[] = {
      {"Esc at step 10", "var n=0\nn=n+1\n", "10 down 1\n12 up 1\n", 10, -1, ""},
      {"Esc at once: the four first ticks still run", "var n=0\nn=n+1\n", "1 down 1\n", 1, -1, ""},
      {"a key other than Esc goes on", "var n=0\nn=n+1\nif n=12\nexit(-2)\nendif\n",
       "# any key but Esc\n2 down 57\n3 up 57\n", 8, -2, "When compiled, exit to end screen"},
      {"exit(-3)", "var n=0\nn=n+1\nif n=7\nexit(-3)\nendif\n", "", 3, -3,
       "When compiled, exit directly to the desktop"},
      {"exit during the first ticks ends after one step", "var n=0\nn=n+1\nif n=2\nexit(4)\nendif\n",
       "", 1, 4, "When compiled, exit to sub-project 4"},
  };
  for (const auto& c : cases) {
    std::string tree = testenv_fresh_tree();
    std::string project = runkit_write(tree, {{"counter", c.brain}});
    std::vector<std::string> options = {"--window", "--project", project, "--dump", tree + "dump.txt"};
    if (*c.keys) {
      testenv_write(tree + "keys.txt", c.keys);
      options.push_back("--keys");
      options.push_back(tree + "keys.txt");
    }
    // Old content is planted so that the handshake check at the end passes only if this run
    // rewrote the file.
    testenv_write(tree + "temp/wasok.dat", "stale\r\n");
    // The shell is there for the stderr redirection; exec replaces it, so the status tested below
    // is the engine's own.
    std::string command = "exec ./engine.dll";
    // The quotes keep a path with spaces in one piece; a path holding a single quote would break
    // the command.
    for (const auto& o : options) command += " '" + o + "'";
    command += " 2>panel.txt";
    ASSERT_EQ(testenv_run(tree, "/bin/sh", {"-c", command}, {}, 60), 0) << c.what;
    Dump dump = runkit_read_dump(tree + "dump.txt");
    ASSERT_TRUE(dump.read) << c.what;
    EXPECT_EQ(dump.steps, c.steps) << c.what;
    EXPECT_EQ(dump.exit, c.exit) << c.what;
    ASSERT_EQ(dump.elements.size(), 1u);
    EXPECT_EQ(dump.elements[0].runs, c.steps + 4) << c.what;
    EXPECT_EQ(dump.elements[0].variable(0), c.steps + 4) << c.what;
    std::string panel = testenv_read(tree + "panel.txt");
    if (*c.message) EXPECT_NE(panel.find(std::string("PANEL: ") + c.message), std::string::npos)
        << c.what << ": " << panel;
    else EXPECT_EQ(panel.find("When compiled"), std::string::npos) << c.what;
    EXPECT_EQ(testenv_read(tree + "temp/wasok.dat"), "wasok\r\n") << c.what;
    testenv_remove_tree(tree);
  }
}

// Status 2 means the options or the key script were refused, 3 that the project file does not
// exist.
TEST(WindowRun, BadOptionsAndMissingProject) {
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, {{"a", ""}});
  testenv_write(tree + "bad.txt", "5 sideways 1\n");
  struct { std::vector<std::string> args; int status; } cases[] = {
      {{"--headless", "--project", project}, 2},                      // no step limit
      {{"--headless", "--steps", "5"}, 2},                            // no project
      {{"--headless", "--window", "--project", project, "--steps", "5"}, 2},
      {{"--headless", "--project", project, "--steps", "-1"}, 2},
      {{"--headless", "--project", project, "--steps", "5x"}, 2},
      {{"--headless", "--project", project, "--steps", "5", "--keys", tree + "bad.txt"}, 2},
      {{"--headless", "--project", project, "--steps", "5", "--frobnicate"}, 2},
      {{"--headless", "--project", tree + "none.prj", "--steps", "5"}, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(testenv_run(tree, testenv_engine(tree), c.args), c.status) << c.args.back();
  // A refused start must not leave the handshake file behind, since it would look like a run that
  // ended normally.
  EXPECT_FALSE(testenv_exists(tree + "temp/wasok.dat"));
  testenv_remove_tree(tree);
}

}  // namespace

namespace {

// An authored project: record units converted by the slot pass, then the
// brains' arithmetic, checked against a plain simulation.
TEST(HeadlessFixture, BouncingBallAndSpinner) {
  std::string tree = testenv_fresh_tree();
  std::string project = tree + "projects/fixture/bounce.prj";
  testenv_write(project, testenv_read(ZELKO_SOURCE "/tests/engine/run/fixtures/bounce.prj"));
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--steps", "100"}, &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), 2u);
  // Positions use 512 units per millimetre, so 0.3 m/s at 30 steps per second is 5120 units a
  // step, which the integer division yields exactly.
  int32_t x = 0, y = 512000, vx = 300 * 17067 / 1000, vy = 0;  // 1 m up, 0.3 m/s
  int32_t bounces = 0;
  // 104 rounds are the four first ticks plus the 100 steps asked for.
  for (int k = 0; k < 104; ++k) {
    vy -= 2000;
    x += vx;
    y += vy;
    if (y < 0) {
      // This needs the old, still negative vy, so it must come before the sign flip. The first
      // bounce is in round 23: vy is -46000 and y is -40000, which becomes 144000.
      y -= 4 * vy;
      vy = -vy;
      ++bounces;
    }
  }
  EXPECT_GT(bounces, 0);
  const DumpElement& ball = dump.elements[0];
  EXPECT_EQ(ball.position[0], x);
  EXPECT_EQ(ball.position[1], y);
  EXPECT_EQ(ball.velocity[0], vx);
  EXPECT_EQ(ball.velocity[1], vy);
  const DumpElement& spinner = dump.elements[1];
  // The spinner starts a quarter turn below zero and loses 1000 units per run: -46080 - 104000 =
  // -150080.
  int64_t turned = -46080 - 1000 * 104;
  // C++ % keeps the sign of the dividend, so a full turn of 184320 is added before the second %:
  // -150080 becomes 34240, within 0 to 184319.
  EXPECT_EQ(spinner.variable(0), (int32_t)(((turned % 184320) + 184320) % 184320));
  testenv_remove_tree(tree);
}

}  // namespace
