// engine_modes_test.cpp -- the real engine on the demo project: run mode 4
// loads it and writes nothing back; a tool mode saves it back unchanged.
#include "project_env.h"

namespace {

TEST(EngineModes, Mode4WritesNothingAndToolModeSavesBackUnchanged) {
  const std::string tree = testenv_fresh_tree();
  const std::string prj = tree + "projects/demo/demo.prj", col = tree + "projects/demo/demo.col";
  const std::string original = slurp(prj), original_col = slurp(col);
  ASSERT_FALSE(original.empty());
  std::remove((tree + "data/zelko.ini").c_str());
  const struct { int mode; bool saves; } cases[] = {{4, false}, {20, false}, {13, true}};
  for (const auto& c : cases) {
    // Line 14 of curpaths.ini names an external brain editor that returns at once.
    std::string paths;
    for (int line = 1; line <= 23; ++line) paths += (line == 14 ? std::string("/bin/true") : "") + "\r\n";
    spit(tree + "data/curpaths.ini", paths);
    spit(tree + "runmode.ini", prj + "\r\n" + std::to_string(c.mode) + "\r\n0\r\n0\r\n0\r\n");
    int status = testenv_run(tree, testenv_engine(tree), {},
                             {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"}, 60);
    EXPECT_EQ(status, 0) << c.mode;
    EXPECT_EQ(slurp(prj), original) << c.mode;
    EXPECT_EQ(slurp(col), original_col) << c.mode;
    EXPECT_EQ(testenv_exists(tree + "data/zelko.ini"), c.saves) << c.mode;
  }
  testenv_remove_tree(tree);
}

}  // namespace
