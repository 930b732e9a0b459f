// replay_test.cpp -- record and replay through the engine's command line:
// a run recorded headless or in the window replays to the same trace (keys,
// random numbers, what drawing changes), element addresses dump alike in
// separate processes, a changed project or a broken file is refused, the
// recorded pump counter drives random numbers, zelko-trace finds the first
// differing step and word, and a project's golden tests run.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <string.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "runkit.h"
#include "testenv.h"

namespace {

const std::vector<std::string> ENV = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                      "ALSOFT_DRIVERS=null"};

// Element 0 reads the keyboard, draws random numbers into globals 100..,
// keeps the clock's second in global 1500; element 1 keeps element
// addresses in its variables and a global, visual_ray's and the pointer
// pick's answers in globals 1600 and 1601; element 2 is a frame, whose
// redraw word drawing counts down (also the frame pause() draws), read
// every step.
std::vector<RunElement> game(const std::string& extra = "") {
  return {{"input",
           "var held=0\nvar r=0\nvar f=0\nf = element_index(first_element(), 2)\n"
           "if keyboard(57)=-1\nheld=held+1\nendif\nr = random(1, 1000000)\n"
           "global_set(100 + timer(element), r)\nglobal_set(1500, second())\n"
           "if timer(element)=12\nregister_set(f, 15, 4)\nendif\nif timer(element)=14\npause()\nendif\n"
           "global_set(1000 + timer(element), register(f, 15))\n" + extra},
          {"refs", "var a=0\nvar b=0\na = first_element()\nb = last_element()\nglobal_set(2000, b)\n"
                   "global_set(1600, visual_ray(element, 0))\nglobal_set(1601, visual_picked_get())\n"},
          {"frame", "", 1, 0, {{2, "./frames/default_.pcx"}, {36, "6"}}}};
}

std::string write_game(const std::string& tree, const std::string& extra = "") {
  return runkit_write(tree, game(extra));
}

int engine(const std::string& tree, std::vector<std::string> args, std::string* err = nullptr) {
  std::string command = "exec ./engine.dll";
  for (const auto& a : args) command += " '" + a + "'";
  command += " 2>err.txt";
  int status = testenv_run(tree, "/bin/sh", {"-c", command}, ENV, 60);
  if (err) *err = testenv_read(tree + "err.txt");
  return status;
}

const char* KEYS = "5 down 57\n15 up 57\n30 down 1\n";

TEST(Replay, RecordedRunsReplayToTheSameTrace) {
  for (const char* mode : {"--headless", "--window"}) {
    std::string tree = testenv_fresh_tree();
    std::string project = write_game(tree);
    testenv_write(tree + "keys.txt", KEYS);
    std::vector<std::string> record = {mode, "--project", project, "--keys", tree + "keys.txt",
                                       "--record", tree + "run.rep", "--trace", tree + "t0.txt",
                                       "--dump", tree + "d0.txt"};
    if (!strcmp(mode, "--headless")) record.insert(record.end(), {"--steps", "100"});
    ASSERT_EQ(engine(tree, record), 0) << mode;
    std::string trace = testenv_read(tree + "t0.txt"), dump = testenv_read(tree + "d0.txt");
    Dump d = runkit_read_dump(tree + "d0.txt");
    ASSERT_EQ(d.steps, 30) << mode << ": Esc ends the run";
    EXPECT_EQ(d.elements[0].variable(0), 10) << mode << ": Space held for steps 5 to 14";
    if (!strcmp(mode, "--window"))  // frames drawn count the redraw word down
      EXPECT_LT(d.globals[1020], 3) << mode;
    else  // only the frame pause() draws
      EXPECT_EQ(d.globals[1020], 3) << mode;
    // Three headless replays and one in the window follow the recording.
    const char* replays[] = {"--headless", "--headless", "--headless", "--window"};
    for (int k = 0; k < 4; ++k) {
      std::string n = std::to_string(k + 1);
      ASSERT_EQ(engine(tree, {replays[k], "--project", project, "--replay", tree + "run.rep",
                              "--trace", tree + "t" + n + ".txt", "--dump", tree + "d" + n + ".txt"}),
                0) << mode << " replay " << n;
      EXPECT_EQ(testenv_read(tree + "t" + n + ".txt"), trace) << mode << " replay " << n;
      EXPECT_EQ(testenv_read(tree + "d" + n + ".txt"), dump) << mode << " replay " << n;
    }
    testenv_remove_tree(tree);
  }
}

TEST(Replay, SameReplayInTwoEnginesAtOnceGivesTheSameTraceAndAddresses) {
  std::string trees[2] = {testenv_fresh_tree(), testenv_fresh_tree()};
  std::string projects[2];
  for (int k = 0; k < 2; ++k) projects[k] = write_game(trees[k]);
  testenv_write(trees[0] + "keys.txt", KEYS);
  ASSERT_EQ(engine(trees[0], {"--headless", "--project", projects[0], "--steps", "50", "--keys",
                              trees[0] + "keys.txt", "--record", trees[0] + "run.rep"}), 0);
  testenv_write(trees[1] + "run.rep", testenv_read(trees[0] + "run.rep"));
  int pids[2];
  for (int k = 0; k < 2; ++k)
    pids[k] = testenv_start(trees[k], testenv_engine(trees[k]),
                            {"--headless", "--project", projects[k], "--replay", trees[k] + "run.rep",
                             "--trace", trees[k] + "t.txt", "--dump", trees[k] + "d.txt"}, ENV);
  for (int k = 0; k < 2; ++k) ASSERT_EQ(testenv_wait(pids[k]), 0);
  EXPECT_EQ(testenv_read(trees[0] + "t.txt"), testenv_read(trees[1] + "t.txt"));
  std::string dump = testenv_read(trees[0] + "d.txt");
  EXPECT_EQ(dump, testenv_read(trees[1] + "d.txt"));
  // Element-valued variables and globals dump as element numbers.
  EXPECT_NE(dump.find("element 1\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(dump, std::regex("variables E0 E2\n"))) << dump;
  EXPECT_TRUE(std::regex_search(dump, std::regex("globals 2000 E2 "))) << dump;
  for (auto& t : trees) testenv_remove_tree(t);
}

TEST(Replay, ElementAddressesAreTheSameInSeparateProcesses) {
  // Raw addresses: a brain stores first_element() as a plain number by
  // adding 0, and the engine places the slots at the same address.
  std::string trees[2] = {testenv_fresh_tree(), testenv_fresh_tree()};
  int pids[2];
  for (int k = 0; k < 2; ++k) {
    std::string p = runkit_write(trees[k], {{"a", "var half=0\nvar e=0\ne = first_element()\nhalf = e / 2\n"}});
    pids[k] = testenv_start(trees[k], "/bin/sh",
                            {"-c", "exec ./engine.dll --headless --project '" + p +
                                       "' --steps 3 --dump d.txt 2>err.txt"}, ENV);
  }
  for (int k = 0; k < 2; ++k) ASSERT_EQ(testenv_wait(pids[k]), 0);
  Dump a = runkit_read_dump(trees[0] + "d.txt"), b = runkit_read_dump(trees[1] + "d.txt");
  ASSERT_TRUE(a.read && b.read);
  EXPECT_NE(a.elements[0].variable(0), 0);
  EXPECT_EQ(a.elements[0].variable(0), b.elements[0].variable(0));
  EXPECT_EQ(testenv_read(trees[0] + "err.txt").find("MEMORY:"), std::string::npos);
  for (auto& t : trees) testenv_remove_tree(t);
}

TEST(Replay, ChangedProjectsAndBrokenFilesAreRefused) {
  std::string tree = testenv_fresh_tree();
  std::string project = write_game(tree);
  ASSERT_EQ(engine(tree, {"--headless", "--project", project, "--steps", "5", "--record", tree + "run.rep"}), 0);
  std::string good = testenv_read(tree + "run.rep");
  struct Case { const char* what; std::string file; bool change_brain; bool force; int status; const char* message; };
  Case cases[] = {
      {"the recording itself", good, false, false, 0, ""},
      {"a brain changed", good, true, false, 6, "The project changed since this replay was recorded."},
      {"a brain changed, forced", good, true, true, 0, ""},
      {"not a replay", "hello\n", false, false, 6, "is not a replay file"},
      {"a record of no kind", good.substr(0, good.rfind("end")) + "q 1 2\n", false, false, 6, "not a record"},
      {"a number too many", good.substr(0, good.rfind("end")) + "T 5 6\n", false, false, 6, "too many values"},
      {"a line too long", good.substr(0, good.rfind("end")) + "T " + std::string(2000, '7') + "\n", false,
       false, 6, "line too long"},
      {"steps going back", good.substr(0, good.rfind("end")) + "s 2 0\n", false, false, 6, "steps out of order"},
  };
  for (const auto& c : cases) {
    write_game(tree, c.change_brain ? "held=held+2\n" : "");
    testenv_write(tree + "case.rep", c.file);
    std::vector<std::string> args = {"--headless", "--project", project, "--replay", tree + "case.rep"};
    if (c.force) args.push_back("--replay-force");
    std::string err;
    EXPECT_EQ(engine(tree, args, &err), c.status) << c.what << ": " << err;
    if (*c.message) EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
  // --replay with --keys or --record is an option error.
  EXPECT_EQ(engine(tree, {"--headless", "--project", project, "--replay", tree + "run.rep", "--record", tree + "x.rep"}), 2);
  testenv_remove_tree(tree);
}

// The replay takes what the run read from outside from the recording, not
// from the world: global 0 from a temp/globvars.dat gone since, the clock,
// the pump counter random draws saw, visual_ray and the pointer pick.
TEST(Replay, OutsideValuesComeFromTheRecording) {
  std::string tree = testenv_fresh_tree();
  std::string project = write_game(tree);
  testenv_write(tree + "temp/globvars.dat", "77\r\n");
  ASSERT_EQ(engine(tree, {"--headless", "--project", project, "--steps", "8", "--record", tree + "run.rep",
                          "--dump", tree + "d0.txt"}), 0);
  std::remove((tree + "temp/globvars.dat").c_str());
  std::string file = testenv_read(tree + "run.rep");
  // As if the pumps between steps 5 and 6 had been 1000 more (a pause, a
  // panel box), and from step 6 on the clock said 61 and the scene as drawn
  // put element 2 in the ray and element 1 under the pointer.
  std::string changed;
  int step = 0;
  std::istringstream lines(file);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("s ", 0) == 0) step = std::stoi(line.substr(2));
    if (line.rfind("p ", 0) == 0 && step >= 6) {
      std::istringstream w(line.substr(2));
      long counter, draws;
      w >> counter >> draws;
      line = "p " + std::to_string(counter + 1000) + " " + std::to_string(draws);
    }
    if (line.rfind("T ", 0) == 0 && step >= 6) line = "T 61";
    if (line.rfind("R ", 0) == 0 && step >= 6) line = "R 1 2 0 0 0";  // the ray hits element 2
    if (line.rfind("K ", 0) == 0 && step >= 6) line = "K 1";          // the pointer is on element 1
    changed += line + "\n";
  }
  testenv_write(tree + "changed.rep", changed);
  for (const char* replay : {"run.rep", "changed.rep"})
    ASSERT_EQ(engine(tree, {"--headless", "--project", project, "--replay", tree + replay, "--dump",
                            tree + (replay[0] == 'r' ? "d1.txt" : "d2.txt")}), 0);
  Dump recorded = runkit_read_dump(tree + "d0.txt"), same = runkit_read_dump(tree + "d1.txt"),
       edited = runkit_read_dump(tree + "d2.txt");
  EXPECT_EQ(testenv_read(tree + "d1.txt"), testenv_read(tree + "d0.txt"));
  EXPECT_EQ(same.globals[0], 77);
  EXPECT_EQ(edited.globals[1500], 61);
  EXPECT_NE(recorded.globals[1500], 61);
  EXPECT_EQ(recorded.globals[1600], 0);
  EXPECT_EQ(recorded.globals[1601], 0);
  EXPECT_EQ(edited.globals[1600], RUNKIT_ELEMENT + 2);
  EXPECT_EQ(edited.globals[1601], RUNKIT_ELEMENT + 1);
  // Global 100 + n holds the random number drawn when the brain's timer was
  // n: 0..3 in the four first ticks, then n = step + 3.
  for (int g = 100; g <= 111; ++g) {
    if (g < 109) EXPECT_EQ(recorded.globals[g], edited.globals[g]) << "global " << g;
    else EXPECT_NE(recorded.globals[g], edited.globals[g]) << "global " << g;
  }
  testenv_remove_tree(tree);
}

TEST(Replay, TraceDiffNamesTheFirstDifferingStepElementAndWord) {
  std::string tool = std::string(ZELKO_ROOT) + "/tools/zelko-trace";
  ASSERT_TRUE(testenv_exists(tool));
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, {{"keys", "var held=0\nif keyboard(57)=-1\nheld=held+1\nendif\n"},
                                             {"other", "var n=0\nn=n+1\n"}});
  // The second run holds Space from step 17: element 0's first variable
  // (word 255) differs there first.
  testenv_write(tree + "a.txt", "30 down 1\n");
  testenv_write(tree + "b.txt", "17 down 57\n30 down 1\n");
  for (const char* k : {"a", "b"})
    ASSERT_EQ(engine(tree, {"--headless", "--project", project, "--steps", "40", "--keys",
                            tree + k + ".txt", "--trace-full", tree + k + "-full.txt", }), 0);
  for (const char* k : {"a", "b"})
    ASSERT_EQ(engine(tree, {"--headless", "--project", project, "--steps", "40", "--keys",
                            tree + k + ".txt", "--trace", tree + k + "-hash.txt"}), 0);
  struct { std::string a, b; int status; std::string out; } cases[] = {
      {"a-full.txt", "a-full.txt", 0, "identical (31 steps)\n"},
      {"a-full.txt", "b-full.txt", 1, "step 17: element 0 word 255: 0 / 1\n"},
      {"a-hash.txt", "b-hash.txt", 1, "step 17: element 0\n"},
  };
  for (const auto& c : cases) {
    std::string command = "exec '" + tool + "' diff '" + tree + c.a + "' '" + tree + c.b + "' >out.txt";
    EXPECT_EQ(testenv_run(tree, "/bin/sh", {"-c", command}), c.status) << c.a << " " << c.b;
    EXPECT_EQ(testenv_read(tree + "out.txt"), c.out) << c.a << " " << c.b;
  }
  testenv_remove_tree(tree);
}

TEST(Replay, DemoGoldenTestsPassAndABrokenOneFails) {
  std::string tree = testenv_fresh_tree();
  std::string demo = tree + "projects/demo/";
  std::string command = "exec ./engine.dll --test-project '" + demo + "demo.prj' >out.txt 2>err.txt";
  ASSERT_EQ(testenv_run(tree, "/bin/sh", {"-c", command}, ENV), 0) << testenv_read(tree + "out.txt");
  std::string out = testenv_read(tree + "out.txt");
  EXPECT_NE(out.find("2 passed, 0 failed\n"), std::string::npos) << out;
  // One number of a golden dump changed: that test fails and says where.
  std::string golden = testenv_read(demo + "tests/idle.dump");
  size_t at = golden.find("ticks ");
  ASSERT_NE(at, std::string::npos);
  golden.replace(at, 6, "ticks 9");
  testenv_write(demo + "tests/idle.dump", golden);
  EXPECT_EQ(testenv_run(tree, "/bin/sh", {"-c", command}, ENV), 7);
  out = testenv_read(tree + "out.txt");
  EXPECT_NE(out.find("idle: FAILED (line 3: expected \"ticks 9"), std::string::npos) << out;
  EXPECT_NE(out.find("1 passed, 1 failed\n"), std::string::npos) << out;
  testenv_remove_tree(tree);
}

// A test run started by the editor (runmode.ini, no options) records
// itself to temp/lastrun.rep, which replays to the same end; --no-record
// switches that off.
TEST(Replay, EditorTestRunRecordsTheLastRun) {
  for (bool record : {true, false}) {
    std::string tree = testenv_fresh_tree();
    std::string project = runkit_write(tree, {{"a", "var n=0\nn=n+1\nif n=10\nexit(-3)\nendif\n"}});
    testenv_write(tree + "runmode.ini", project + "\r\n1\r\n0\r\n0\r\n0\r\n");
    std::vector<std::string> args;
    if (!record) args.push_back("--no-record");
    ASSERT_EQ(testenv_run(tree, testenv_engine(tree), args, ENV), 0);
    EXPECT_EQ(testenv_read(tree + "temp/wasok.dat"), "wasok\r\n");
    std::string last = testenv_read(tree + "temp/lastrun.rep");
    if (!record) {
      EXPECT_EQ(last, "");
      testenv_remove_tree(tree);
      continue;
    }
    EXPECT_EQ(last.rfind("zelko-replay 1\nproject " + project + "\n", 0), 0u) << last;
    EXPECT_NE(last.find("\nsteps          6\n"), std::string::npos) << last;
    std::remove((tree + "runmode.ini").c_str());
    Dump d;
    ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--replay", tree + "temp/lastrun.rep"}, &d), 0);
    EXPECT_EQ(d.steps, 6);
    EXPECT_EQ(d.exit, -3);
    testenv_remove_tree(tree);
  }
}

// A window replay shows "Replay step S of N" in white on black at the
// right end of the top band; the same run without a replay shows the sky.
TEST(Replay, WindowReplayShowsItsStepCounter) {
  std::string tool = std::string(ZELKO_BINARY) + "/tools/sceneshot/sceneshot";
  ASSERT_TRUE(testenv_exists(tool));
  std::string tree = testenv_fresh_tree();
  int counts[2][2] = {};  // [replay][white, black]
  for (int replay = 0; replay < 2; ++replay) {
    std::vector<std::string> args = {"projects/demo/demo.prj", "shot.png", "30"};
    if (replay) args.push_back("projects/demo/tests/idle.rep");
    int status = testenv_run(tree, tool, args, ENV);
    if (status == 5) GTEST_SKIP() << "no offscreen OpenGL here";
    ASSERT_EQ(status, 0);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((tree + "shot.png").c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(px);
    for (int y = 0; y < 10; ++y)
      for (int x = 440; x < 640; ++x) {
        const unsigned char* p = px + (y * w + x) * 3;
        counts[replay][0] += p[0] > 240 && p[1] > 240 && p[2] > 240;
        counts[replay][1] += p[0] < 8 && p[1] < 8 && p[2] < 8;
      }
    stbi_image_free(px);
  }
  EXPECT_EQ(counts[0][0], 0);
  EXPECT_EQ(counts[0][1], 0);
  EXPECT_GT(counts[1][0], 60) << "the counter's letters";
  EXPECT_GT(counts[1][1], 1000) << "the band behind them";
  testenv_remove_tree(tree);
}

}  // namespace
