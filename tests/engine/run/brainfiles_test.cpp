// brainfiles_test.cpp -- brain files as a project names them, in real runs:
// a missing brain file is reported by its own name, once per file, and
// that element's brain fails while the others run; a decimal "var" value
// without a unit starts at a whole number, with a warning from the brain
// editing run; a globals file that cannot be written or read is reported
// with its path.
#include <gtest/gtest.h>

#include "runkit.h"
#include "testenv.h"

namespace {

TEST(BrainFiles, MissingBrainFileIsReportedByItsOwnName) {
  std::string tree = testenv_fresh_tree();
  testenv_write(tree + "brains/here.brn", "var n=0\r\nn=n+1\r\n");
  // Embedded brains go to the elements marked "-" in order: the first block
  // is the embedded element's.
  std::vector<RunElement> elements = {
      {"embedded", "var n=0\nn=n+2\n"},
      {"first", "", 1, 0, {{4, "./brains/gone.brn"}}},
      {"second", "", 1, 0, {{4, "./brains/gone.brn"}}},
      {"third", "", 1, 0, {{4, "./brains/lost.brn"}}},
      {"present", "", 1, 0, {{4, "./brains/here.brn"}}},
  };
  std::string project = runkit_write(tree, elements);
  Dump dump;
  std::string panel = runkit_run_caught(tree, "--headless", project, 3, &dump);
  EXPECT_EQ(runkit_count(panel, "Brain not found (gone.brn)!"), 1u) << panel;
  EXPECT_EQ(runkit_count(panel, "Brain not found (lost.brn)!"), 1u) << panel;
  EXPECT_EQ(runkit_count(panel, "Brain not found"), 2u) << panel;
  EXPECT_NE(panel.find("'first' brain ERROR!"), std::string::npos) << panel;
  EXPECT_NE(panel.find("'third' brain ERROR!"), std::string::npos) << panel;
  EXPECT_EQ(panel.find(".bra"), std::string::npos) << "no working copy is named: " << panel;
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), elements.size());
  EXPECT_EQ(dump.elements[0].variable(0), 14) << "the embedded brain still runs";
  EXPECT_EQ(dump.elements[4].variable(0), 7) << "the present file still runs";
  testenv_remove_tree(tree);
}

TEST(BrainFiles, DecimalVarWithoutUnitWarnsAndStartsWhole) {
  const std::string brain = "var a=1.5\nvar b=0\nvar c=1.5mt ; fine\nb=a\n";
  std::string tree = testenv_fresh_tree();
  // The parameter table (field 35) as the header parse leaves it.
  std::string project = runkit_write(tree, {{"decimal", brain, 1, 0, {{35, "3/7/1.5/1020/7/0/1016/7/1.5mt/1012"}}}});
  Dump dump;
  runkit_run_caught(tree, "--headless", project, 1, &dump);
  ASSERT_TRUE(dump.read);
  EXPECT_EQ(dump.elements[0].variable(0), 1) << "var a=1.5 starts at 1";
  EXPECT_EQ(dump.elements[0].variable(1), 1);
  EXPECT_EQ(dump.elements[0].variable(2), 768000);
  // The brain editing run (mode 13); its editor ends at once without input.
  testenv_write(tree + "runmode.ini", project + "\r\n13\r\n0\r\n0\r\n0\r\n");
  testenv_write(tree + "script.txt", "");
  int status = testenv_run(tree, "/bin/sh", {"-c", "exec ./engine.dll 2>panel.txt"},
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                            "ZELKO_HEADLESS=1", "ZELKO_TOOL_INPUT=" + tree + "script.txt"});
  EXPECT_EQ(status, 0);
  std::string panel = testenv_read(tree + "panel.txt");
  EXPECT_NE(panel.find("Warning:|line 1: var a=1.5: a whole number is used (1); write 1.5mt, 1.5dg ... for units"),
            std::string::npos) << panel;
  EXPECT_EQ(runkit_count(panel, "whole number"), 1u) << "1.5mt is a unit value: " << panel;
  testenv_remove_tree(tree);
}

TEST(BrainFiles, GlobalsFileThatCannotBeWrittenOrReadIsReported) {
  // "./" is the project folder, which has no temp/ folder.
  const char* brain =
      "var n=0\nn=n+1\nif n=1\nglobal_set(0,7)\nglobals_io_set(0,0)\n"
      "globals_save(\"./temp/globvars.dat\")\nglobals_save(\"./kept.dat\")\n"
      "globals_load(\"./missing.dat\")\nendif\n";
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, {{"saver", brain}});
  Dump dump;
  std::string panel = runkit_run_caught(tree, "--headless", project, 2, &dump);
  std::string folder = tree + "projects/t/";
  EXPECT_NE(panel.find("Globals file could not be written:|" + folder + "temp/globvars.dat"), std::string::npos)
      << panel;
  EXPECT_NE(panel.find("Globals file could not be read:|" + folder + "missing.dat"), std::string::npos) << panel;
  EXPECT_EQ(runkit_count(panel, "Globals file"), 2u) << "the file that could be written is not reported: " << panel;
  EXPECT_EQ(testenv_read(folder + "kept.dat"), "7\r\n");
  testenv_remove_tree(tree);
}

}  // namespace
