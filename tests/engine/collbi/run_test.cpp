// run_test.cpp -- a whole headless test run in this process of a small
// project whose brain switches collisions on, changes the collision map and
// reads it back: the change acts during the run and is gone afterwards.
#include <gtest/gtest.h>
#include <string.h>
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
#include "text/text.h"

namespace {

int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }

// A visual element record showing the default visual at x metres, with id.
std::string visual(const std::string& name, const char* x, int id) {
  std::ostringstream r;
  r << name << "|./visuals/default_.v3d|./sounds/null_.wav|-|" << x;
  for (int f = 6; f <= 30; ++f) r << "|0";
  r << "|" << id << "|0|1|0|0|11||0/1|4096/2/50/0|0";
  return r.str();
}

std::string project(const std::vector<std::string>& records, const std::vector<std::string>& brains) {
  std::ostringstream p;
  p << ";v1.0\r\n" << records.size() << "\r\n";
  for (const std::string& r : records) p << r << "\r\n";
  p << "||\r\n";
  for (size_t k = 0; k < records.size(); ++k) {
    p << "@" << k << "\r\n";
    std::istringstream lines(k < brains.size() ? brains[k] : "");
    std::string line;
    while (std::getline(lines, line)) p << line << "\r\n";
  }
  return p.str();
}

// What the brain saw, taken when the loop ended, before the run's ending.
struct Seen {
  int32_t done, map_read, hits, map_byte, pairs;
} seen;
void at_loop_end(void) {
  seen = {slot(0)[W_FIRST_VARIABLE], slot(0)[W_FIRST_VARIABLE - 1], slot(0)[W_FIRST_VARIABLE - 2],
          BLOCKS.collision_map[1], COLLIDE.count};
}

TEST(CollisionRun, ABrainsCollisionMapChangeActsDuringTheRunAndIsGoneAfterIt) {
  std::string tree = testenv_fresh_tree();
  const std::string brain =
      "var done=0\nvar seen=0\nvar hit=0\n"
      "if done=0\ncollisions_on(element)\ncollisions_on(element#1)\n"
      "collision_map_set(element,element#1,7)\ndone=1\nendif\n"
      "seen=collision_map(element#1,element)\nhit=collision(element,-1)\n";
  testenv_write(tree + "projects/t/t.prj",
                project({visual("a", "0", 1), visual("b", "0.5", 4), visual("c", "40", 16)}, {brain}));
  std::string map(BLOCK_COLLISION_MAP, '\0');
  map[2] = map[2 * 256] = 3;  // elements 0 and 2, far apart
  testenv_write(tree + "projects/t/t.col", map);

  ASSERT_EQ(chdir(tree.c_str()), 0);
  ENGINE.headless = 1;
  startup_prepare();
  text_copy(ENGINE.data_folder, ENGINE.working_folder);
  text_append_c(ENGINE.data_folder, "data/");
  text* path = text_set(text_new(), (tree + "projects/t/t.prj").c_str());
  ASSERT_EQ(project_load(path), 1);
  text_release(path);
  ASSERT_EQ(project_element_count(), 3);
  const std::vector<uint8_t> loaded(BLOCKS.collision_map, BLOCKS.collision_map + BLOCK_COLLISION_MAP);
  ASSERT_EQ(loaded[2], 3);
  ASSERT_EQ(loaded[1], 0);

  TESTRUN.options = TestRunOptions{};
  TESTRUN.options.fast = 1;
  TESTRUN.options.step_limit = 5;
  TESTRUN.options.after_loop = at_loop_end;
  seen = {};
  test_run();
  TESTRUN.options = TestRunOptions{};

  EXPECT_EQ(seen.done, 1);
  EXPECT_EQ(seen.map_read, 7);   // both argument orders read the pair
  EXPECT_EQ(seen.map_byte, 7);
  EXPECT_EQ(seen.pairs, 2);      // the list was rebuilt with the new pair
  EXPECT_EQ(seen.hits, 4);       // element b, 0.5 m away, touched a in the pass
  EXPECT_EQ(std::vector<uint8_t>(BLOCKS.collision_map, BLOCKS.collision_map + BLOCK_COLLISION_MAP), loaded);
  ASSERT_EQ(chdir("/"), 0);
  testenv_remove_tree(tree);
}

}  // namespace
