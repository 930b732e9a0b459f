// sweep_test.cpp -- the collision step's sweep gives the same masks, pair
// colours and brain results as testing every listed pair, over a long run
// of elements that jump about at random, switch collisions and box tests on
// and off, and change the collision map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/startup.h"
#include "core/testrun.h"
#include "project/project.h"
#include "project/slot.h"
#include "sim/collide.h"
#include "testenv.h"
#include "text/files.h"
#include "text/text.h"

namespace {

const int kElements = 96;
const int kSteps = 900;

std::string sweep_project() {
  std::ostringstream p;
  p << ";v1.0\r\n" << kElements << "\r\n";
  for (int i = 0; i < kElements; ++i) {
    p << "e" << i << "|./visuals/default_.v3d|./sounds/null_.wav|-|" << (i % 12) - 6 << ".000|0|"
      << (i / 12) - 4 << ".000";
    for (int f = 8; f <= 30; ++f) p << "|0";
    p << "|" << (1 << (i % 31)) << "|0|1|0|0|11||0/1|4096/2/50/0|0\r\n";
  }
  p << "||\r\n";
  // Jumps within a few metres, so that many pairs touch and many do not;
  // some elements change their switches, one the map, every few steps.
  const char* brain =
      "var h=0\nvar c=0\nvar r=0\n"
      "position_x_set(element,random(-1536000,1536000))\n"
      "position_z_set(element,random(-768000,768000))\n"
      "position_y_set(element,random(-400000,400000))\n"
      "rotation_y_set(element,random(0,184319))\n"
      "r=random(0,40)\n"
      "if r=1\ncollisions_off(element)\nendif\n"
      "if r=2\ncollisions_on(element)\nendif\n"
      "if r>5\nbox_collisions_on(element)\nendif\n"
      "if r=4\nbox_collisions_off(element)\nendif\n"
      "if r=5\ncollision_map_set(element,element#1,random(0,11))\nendif\n"
      "h=h*3+collision(element,-1)\n"
      "c=c*5+collision_color(random(0,11))\n";
  for (int i = 0; i < kElements; ++i) {
    p << "@" << i << "\r\n";
    if (i % 7 == 0) p << "collisions_on(element)\r\n";  // ahead of the rest
    std::istringstream lines(brain);
    std::string line;
    while (std::getline(lines, line)) p << line << "\r\n";
  }
  return p.str();
}

struct Outcome {
  std::vector<int32_t> words;  // every element's mask, status and variables
  std::vector<int32_t> colours;
} outcome;

void take_outcome(void) {
  outcome = {};
  for (int i = 0; i < kElements; ++i) {
    const int32_t* s = BLOCKS.slots + i * SLOT_WORDS;
    for (int w : {(int)W_COLLISION, (int)W_STATUS, (int)W_POS_X, (int)W_FIRST_VARIABLE, W_FIRST_VARIABLE - 1})
      outcome.words.push_back(s[w]);
  }
  for (const int32_t* e = COLLIDE.pairs; e[0] != -1; e += PAIR_WORDS) outcome.colours.push_back(e[3]);
}

Outcome run_with(const std::string& tree, int sweep) {
  ENGINE.headless = 1;
  startup_prepare();
  text_copy(ENGINE.data_folder, ENGINE.working_folder);
  text_append_c(ENGINE.data_folder, "data/");
  text* path = text_set(text_new(), (tree + "projects/t/t.prj").c_str());
  EXPECT_EQ(project_load(path), 1);
  text_release(path);
  COLLIDE_INDEX.sweep = sweep;
  TEXTRT.pump_counter = 0;
  random_reset();
  TESTRUN.options = TestRunOptions{};
  TESTRUN.options.fast = 1;
  TESTRUN.options.step_limit = kSteps;
  TESTRUN.options.after_loop = take_outcome;
  test_run();
  TESTRUN.options = TestRunOptions{};
  COLLIDE_INDEX.sweep = 0;
  return outcome;
}

TEST(CollisionSweep, GivesWhatTestingEveryPairGivesOverALongRandomRun) {
  std::string tree = testenv_fresh_tree();
  testenv_write(tree + "projects/t/t.prj", sweep_project());
  std::string map(BLOCK_COLLISION_MAP, '\0');
  for (int i = 0; i < kElements; ++i)
    for (int j = 0; j < kElements; ++j)
      if (i != j && (i * 7 + j * 3) % 5 != 0) map[256 * i + j] = (char)(1 + (i + j) % 11);
  testenv_write(tree + "projects/t/t.col", map);
  ASSERT_EQ(chdir(tree.c_str()), 0);

  const Outcome pairwise = run_with(tree, -1);
  const Outcome swept = run_with(tree, 1);
  ASSERT_EQ(chdir("/"), 0);
  testenv_remove_tree(tree);

  ASSERT_FALSE(pairwise.colours.empty());
  EXPECT_EQ(swept.words, pairwise.words);
  EXPECT_EQ(swept.colours, pairwise.colours);
  // The run is worth comparing: collisions happened and changed the brains.
  int32_t touched = 0;
  for (size_t k = 3; k < pairwise.words.size(); k += 5) touched += pairwise.words[k] != 0;
  EXPECT_GT(touched, kElements / 2);
}

}  // namespace
