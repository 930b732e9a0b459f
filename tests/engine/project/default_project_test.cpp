// The shipped default project: projects/myprj/default_.prj is what the
// engine itself saves for a project that does not exist yet (the single
// default camera), with its empty collision map.
#include <gtest/gtest.h>

#include "testenv.h"

TEST(DefaultProject, ShippedFileIsTheEngineDefaultCamera) {
  const std::string tree = testenv_fresh_tree();
  bool shipped = false;
  std::string file = testenv_read(tree + "projects/myprj/default_.prj", &shipped);
  ASSERT_TRUE(shipped) << "projects/myprj/default_.prj is installed";
  EXPECT_EQ(testenv_read(tree + "projects/myprj/default_.col"), std::string(65536, '\0'));
  // The engine's own save of a project that is not there: Esc at once in
  // the visibility settings saves the project back.
  testenv_write(tree + "script.txt", "0 0 0 27 1\n");
  testenv_write(tree + "runmode.ini", tree + "projects/myprj/fresh.prj\r\n12\r\n0\r\n0\r\n0\r\n");
  ASSERT_EQ(testenv_run(tree, testenv_engine(tree), {},
                        {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                         "ZELKO_HEADLESS=1", "ZELKO_TOOL_INPUT=" + tree + "script.txt"}),
            0);
  EXPECT_EQ(testenv_read(tree + "projects/myprj/fresh.prj"), file);
  testenv_remove_tree(tree);
}
