// build_play_test.cpp -- the real engine builds a stand-alone copy of a small
// project list (run mode 6), then the built copy is started without
// runmode.ini and plays its levels: exits from level to level, globals
// carried in globvars.dat, the missing-level message and the end picture.
#include <gtest/gtest.h>
#include <stdint.h>
#include <ctype.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "../run/runkit.cpp"
#include "testenv.h"

namespace {

const uint32_t KEY = 0x5A3C96E1u;
const int ROTATE = 11;

// Undoes the word scramble, written independently of the engine's code.
std::string unscramble(std::string s) {
  for (size_t i = 0; i + 4 <= s.size(); i += 4) {
    uint32_t w;
    memcpy(&w, s.data() + i, 4);
    w = (w >> ROTATE | w << (32 - ROTATE)) ^ KEY;
    memcpy(&s[i], &w, 4);
  }
  return s;
}

// The hashed name of a record's path, which the build takes in lower case.
std::string hashed(std::string path) {
  for (char& c : path) c = (char)tolower((unsigned char)c);
  uint32_t h = 0;
  for (unsigned char c : path) h = h * 31u + (uint32_t)(int32_t)(signed char)c;
  char out[16];
  snprintf(out, sizeof out, "%08X.dat", h);
  return out;
}

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(s);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::string record(const RunElement& e, const std::string& aspect) {
  std::string r = runkit_record(e);
  size_t bar = r.find('|');
  size_t next = r.find('|', bar + 1);
  return r.substr(0, bar + 1) + aspect + r.substr(next);
}

// A project of particle elements; aspect paths per element.
std::string project(const std::vector<RunElement>& elements, const std::vector<std::string>& aspects) {
  std::ostringstream p;
  p << ";v1.0\r\n" << elements.size() << "\r\n";
  for (size_t k = 0; k < elements.size(); ++k) p << record(elements[k], aspects[k]) << "\r\n";
  p << "||\r\n";
  for (size_t k = 0; k < elements.size(); ++k) {
    p << "@" << k << "\r\n";
    std::istringstream lines(elements[k].brain);
    std::string line;
    while (std::getline(lines, line)) p << line << "\r\n";
  }
  return p.str();
}

std::string curpaths_with_title(const std::string& title) {
  std::string s;
  for (int line = 1; line <= 23; ++line) s += (line == 17 ? title : std::string("x")) + "\r\n";
  return s;
}

std::string globvars(const std::vector<std::pair<int, int32_t>>& values) {
  std::string g(8192, '\0');
  for (auto& v : values) memcpy(&g[4 * v.first], &v.second, 4);
  return g;
}

int32_t global_at(const std::string& g, int index) {
  int32_t v = 0;
  if (g.size() >= (size_t)(4 * index + 4)) memcpy(&v, g.data() + 4 * index, 4);
  return v;
}

class BuildPlay : public ::testing::Test {
 protected:
  static std::string tree, out;
  // Entry 0: level 1 exits to the level named by global 7, leaves 42 in
  // global 5 and sets the engine value from global 23. Entry 1 is off.
  // Entry 2: level 3 adds one to global 5 into 6, engine value into 22.
  static void SetUpTestSuite() {
    tree = testenv_fresh_tree();
    out = tree + "zelkoexe/";
    std::vector<RunElement> first = {
        // With global 8 at 1 it saves the state in its first tick; a
        // resumed copy goes on counting from there and ends play.
        {"starter", "var n=0\nn=n+1\nglobal_set(5,42)\nif global(8)=1\nglobal_set(8,2)\nsave()\nendif\n"
                    "global_set(21,n)\nexit(global(7))\nif n>5\nexit(-2)\nendif\n"
                    "if global(23)>0\nengine_set(global(23))\nendif\n", 1},
        {"twin a", "var k=0\n", 1},
        {"twin b", "var k=0\n", 0},
    };
    testenv_write(tree + "projects/t/first.prj",
                  project(first, {"-", "./sprites/default_.pcx", "./sprites/default_.pcx"}));
    std::vector<RunElement> third = {
        {"finisher", "var n=0\nglobal_set(6,global(5)+1)\nglobal_set(22,engine_get())\nexit(-2)\n", 1},
        {"missing aspect", "var k=0\n", 1},
    };
    testenv_write(tree + "projects/t/third.prj", project(third, {"-", "./sprites/nothere.pcx"}));
    std::vector<RunElement> fifth = {{"resumer", "var n=0\nresume()\n", 1}};
    testenv_write(tree + "projects/t/fifth.prj", project(fifth, {"-"}));
    std::vector<RunElement> sixth = {{"looper", "var n=0\nagain:\ngoto again\n", 1}};
    testenv_write(tree + "projects/t/sixth.prj", project(sixth, {"-"}));
    // A brain that does not compile keeps its project out of the build.
    std::vector<RunElement> broken = {{"broken", "var n=0\nthis is no brain (\n", 1}};
    testenv_write(tree + "projects/t/broken.prj", project(broken, {"-"}));
    std::string list;
    for (int k = 0; k < 500; ++k) {
      if (k == 0) list += "./images/wait_.pcx|./images/anykey_.pcx|./projects/t/first.prj|1|first extra\r\n";
      else if (k == 2) list += "./images/wait_.pcx|./images/default_.pcx|./projects/t/third.prj|1|\r\n";
      else if (k == 3) list += "./images/wait_.pcx|./images/anykey_.pcx|./projects/t/broken.prj|1|\r\n";
      else if (k == 4) list += "./images/wait_.pcx|./images/anykey_.pcx|./projects/t/fifth.prj|1|\r\n";
      else if (k == 5) list += "./images/wait_.pcx|./images/anykey_.pcx|./projects/t/sixth.prj|1|\r\n";
      else list += "./images/wait_.pcx|./images/anykey_.pcx|./projects/myprj/default_.prj|0|\r\n";
    }
    testenv_write(tree + "data/multilev.ini", list);
    testenv_write(tree + "data/curpaths.ini", curpaths_with_title("My Little Game"));
    testenv_write(tree + "zelkoexe/stale.dat", "left from an earlier build");
    testenv_write(tree + "runmode.ini", tree + "projects/t/first.prj\r\n6\r\n0\r\n0\r\n0\r\n");
    ASSERT_EQ(testenv_run(tree, testenv_engine(tree), {}, {}, 120), 0);
  }
  static void TearDownTestSuite() { testenv_remove_tree(tree); }

  // Runs the built copy (no runmode.ini) with globvars.dat preset; returns
  // its status and the panel and runner lines it wrote to stderr.
  static int play(const std::string& preset, std::string* log) {
    testenv_write(out + "globvars.dat", preset);
    testenv_remove_tree(out + "quality.dat");  // each run from the default quality word
    int status = testenv_run(out, "/bin/sh", {"-c", "./My-Little-Game 2> play.log"}, {}, 120);
    *log = testenv_read(out + "play.log");
    return status;
  }
};
std::string BuildPlay::tree, BuildPlay::out;

TEST_F(BuildPlay, FolderHoldsTheLevelsDataFilesAndHashedAspects) {
  EXPECT_FALSE(testenv_exists(out + "stale.dat")) << "the folder is emptied first";
  for (const char* name : {"My-Little-Game", "level001.prj", "level001.col", "level003.prj", "multilev.ini",
                           "wait_.pcx", "anykey_.pcx", "end_.pcx", "font.fnt", "sinus.bin", "sinusbig.bin",
                           "atan.bin", "random.bin", "panels.pcx", "hood0a.x", "hood4b.x", "null_.wav"})
    EXPECT_TRUE(testenv_exists(out + name)) << name;
  EXPECT_FALSE(testenv_exists(out + "level002.prj")) << "entry 1 is off";
  EXPECT_FALSE(testenv_exists(out + "level004.prj")) << "its brain does not compile";
  EXPECT_FALSE(testenv_exists(out + "netmode.ini"));
  EXPECT_EQ(testenv_read(out + "panels.pcx"), testenv_read(tree + "data/panels2.pcx"));
  EXPECT_EQ(testenv_read(out + "end_.pcx"), testenv_read(tree + "data/end_.pcx")) << "copied plainly";

  // Pictures of switched-on entries are scrambled copies (wait_.pcx too).
  for (const char* name : {"wait_.pcx", "anykey_.pcx"}) {
    std::string plain = testenv_read(tree + "images/" + name);
    ASSERT_GT(plain.size(), 8u);
    EXPECT_NE(testenv_read(out + name), plain) << name;
    EXPECT_TRUE(unscramble(testenv_read(out + name)) == plain) << name;
  }

  std::vector<std::string> list = lines_of(testenv_read(out + "multilev.ini"));
  ASSERT_EQ(list.size(), 500u);
  EXPECT_EQ(list[0], "wait_.pcx|anykey_.pcx|first extra");
  EXPECT_EQ(list[1], "||");
  EXPECT_EQ(list[2], "wait_.pcx|default_.pcx|");
  EXPECT_EQ(list[3], "wait_.pcx|anykey_.pcx|") << "a left-out project keeps its line";
  EXPECT_EQ(list[499], "||");

  // Levels: scrambled projects whose aspects and sounds point at copies.
  std::string level1 = unscramble(testenv_read(out + "level001.prj"));
  std::string sprite = hashed(tree + "sprites/default_.pcx");
  EXPECT_NE(level1.find("|./" + sprite + "|"), std::string::npos) << level1;
  EXPECT_NE(level1.find("|./null_.wav|"), std::string::npos);
  EXPECT_EQ(level1.find(tree), std::string::npos) << "no path of the build machine is left";
  EXPECT_NE(level1.find("exit(global(7))"), std::string::npos) << "brains stay embedded";
  std::string picture = testenv_read(tree + "sprites/default_.pcx");
  EXPECT_TRUE(unscramble(testenv_read(out + sprite)) == picture) << "two elements, one copy";
  std::string level3 = unscramble(testenv_read(out + "level003.prj"));
  std::string missing = hashed(tree + "sprites/nothere.pcx");
  EXPECT_NE(level3.find("|./" + missing + "|"), std::string::npos);
  EXPECT_TRUE(unscramble(testenv_read(out + missing)) == picture) << "a missing aspect becomes its default";
}

TEST_F(BuildPlay, EngineCopyCarriesTheChosenWindowName) {
  std::string engine = testenv_read(out + "My-Little-Game");
  std::string original = testenv_read(tree + "engine.dll");
  ASSERT_EQ(engine.size(), original.size());
  std::string old_field = "Zelko 3.2" + std::string(23, ' ');
  std::string new_field = "My Little Game" + std::string(18, ' ');
  EXPECT_NE(original.find(old_field), std::string::npos);
  EXPECT_EQ(engine.find(old_field), std::string::npos);
  EXPECT_NE(engine.find(new_field), std::string::npos);
  size_t differing = 0;
  for (size_t i = 0; i < engine.size(); ++i) differing += engine[i] != original[i];
  EXPECT_LE(differing, 32u * 2) << "only the title field changes";
}

TEST_F(BuildPlay, BuiltCopyPlaysLevelsByTheExitRequest) {
  struct Case {
    const char* what;
    int32_t exit_of_level1, save;
    bool level3_played, missing_message, end_picture;
    int32_t last_count, complete_pictures;
  } cases[] = {
      {"exit to level 3, which ends with the end picture", 3, 0, true, false, true, 5, 1},
      {"exit to a level that is not there", 2, 0, false, true, true, 5, 1},
      {"exit to the operating system", -3, 0, false, false, false, 5, 1},
      {"exit to the end screen", -2, 0, false, false, true, 5, 1},
      {"level 0 does not exist: end picture, no message", 0, 0, false, false, true, 5, 1},
      // Four ticks and one loop step per level; the resumed slot counts on
      // from 1, and the resumed load shows no load-complete picture.
      {"saved in level 1, resumed from level 5", 5, 1, false, false, true, 6, 2},
      // Level 6's brain never returns: stopped after two seconds, the game ends.
      {"a brain that does not finish", 6, 0, false, false, false, 5, 2},
  };
  // Level 3's load-complete picture becomes DEFAULT_.pcx, a real picture
  // under the skip name in another case: it is still skipped.
  std::string list = testenv_read(out + "multilev.ini");
  std::string mixed = list;
  size_t at = mixed.find("wait_.pcx|default_.pcx|");
  ASSERT_NE(at, std::string::npos);
  mixed.replace(at, 23, "wait_.pcx|DEFAULT_.pcx|");
  testenv_write(out + "multilev.ini", mixed);
  testenv_write(out + "DEFAULT_.pcx", testenv_read(out + "anykey_.pcx"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string log;
    testenv_remove_tree(out + "curr0.dat");
    const int32_t quality = 0x30E;  // the default without the hardware bit
    ASSERT_EQ(play(globvars({{7, c.exit_of_level1}, {8, c.save}, {6, -1}, {22, -1}, {23, quality},
                             {100, 12345}}), &log), 0);
    std::string g = testenv_read(out + "globvars.dat");
    ASSERT_EQ(g.size(), 8192u);
    EXPECT_EQ(global_at(g, 5), 42) << "written by level 1";
    EXPECT_EQ(global_at(g, 100), 12345) << "globals start from globvars.dat";
    EXPECT_EQ(global_at(g, 6), c.level3_played ? 43 : -1) << "level 3 reads what level 1 left";
    EXPECT_EQ(global_at(g, 22), c.level3_played ? quality : -1) << "the engine value set in level 1";
    if (c.level3_played) EXPECT_EQ(global_at(testenv_read(out + "quality.dat"), 0), quality);
    EXPECT_EQ(log.find("Sub-project 002 not found, error!") != std::string::npos, c.missing_message) << log;
    EXPECT_EQ(log.find("RUNNER: end picture shown") != std::string::npos, c.end_picture) << log;
    EXPECT_EQ(global_at(g, 21), c.last_count);
    EXPECT_EQ(testenv_exists(out + "curr0.dat"), c.save == 1);
    size_t shown = 0;
    for (size_t at = log.find("load-complete picture"); at != std::string::npos;
         at = log.find("load-complete picture", at + 1))
      ++shown;
    EXPECT_EQ(shown, (size_t)c.complete_pictures) << log;
    EXPECT_EQ(log.find("Sub-project 001"), std::string::npos);
    EXPECT_FALSE(testenv_exists(out + "temp.tmp")) << "the unpack file is deleted";
    EXPECT_FALSE(testenv_exists(out + "e0.bra")) << "brain working copies are removed";
    // The built copy holds no brain texts: the message names the line by its number.
    EXPECT_EQ(log.find("PANEL: Brain of 'looper' did not finish (line 3). The run was stopped.") !=
                  std::string::npos, c.exit_of_level1 == 6) << log;
  }
  testenv_write(out + "multilev.ini", list);
}

TEST_F(BuildPlay, PlayRecordsEachLevelAndReplaysItFromTheRecording) {
  // Recorded with level 1 exiting to level 3; replayed with a globvars.dat
  // that says otherwise: the levels take the recorded globals, so level 3
  // is played again and the game leaves what it left then.
  auto run = [&](const std::string& preset, const std::string& options) {
    testenv_write(out + "globvars.dat", preset);
    testenv_remove_tree(out + "quality.dat");
    return testenv_run(out, "/bin/sh", {"-c", "./My-Little-Game " + options + " 2> play.log"}, {}, 120);
  };
  ASSERT_EQ(run(globvars({{7, 3}, {6, -1}, {100, 12345}}), "--record play.rep"), 0);
  std::string recorded = testenv_read(out + "globvars.dat");
  EXPECT_EQ(global_at(recorded, 6), 43) << "level 3 was played";
  EXPECT_EQ(testenv_read(out + "play.rep").rfind("zelko-replay 1\n", 0), 0u);
  EXPECT_TRUE(testenv_exists(out + "play.rep.2")) << "the second level played";
  EXPECT_FALSE(testenv_exists(out + "play.rep.3"));
  ASSERT_EQ(run(globvars({{7, -3}, {6, -1}, {100, 999}}), "--replay play.rep"), 0);
  EXPECT_EQ(testenv_read(out + "globvars.dat"), recorded);
  for (const char* f : {"play.rep", "play.rep.2"}) testenv_remove_tree(out + f);
}

TEST_F(BuildPlay, CopyWithoutItsFirstLevelReportsIt) {
  std::string copy = tree + "nofirst/";
  testenv_write(copy + "My-Little-Game", testenv_read(out + "My-Little-Game"));
  ASSERT_EQ(testenv_run(copy, "/bin/sh", {"-c", "chmod +x My-Little-Game && ./My-Little-Game 2> play.log"}, {}, 60), 0);
  std::string log = testenv_read(copy + "play.log");
  EXPECT_NE(log.find("Sub-project 001 not found, error!"), std::string::npos) << log;
  EXPECT_NE(log.find("RUNNER: end picture shown"), std::string::npos) << log;
}

}  // namespace

namespace {

TEST_F(BuildPlay, PictureNamesLeavingTheCopyAreNotFollowed) {
  std::string list = testenv_read(out + "multilev.ini");
  std::string changed = list;
  size_t at = changed.find("wait_.pcx|anykey_.pcx|first extra");
  ASSERT_NE(at, std::string::npos);
  changed.replace(at, 21, "wait_.pcx|../outside.pcx");
  testenv_write(out + "multilev.ini", changed);
  testenv_write(tree + "outside.pcx", testenv_read(out + "anykey_.pcx"));  // a real scrambled picture
  std::string log;
  EXPECT_EQ(play(globvars({{7, -3}}), &log), 0);
  EXPECT_EQ(log.find("load-complete picture"), std::string::npos) << log;
  testenv_write(out + "multilev.ini", list);
}

}  // namespace
