// mode_save_test.cpp -- the real engine's save at the end of a tool mode:
// '@' typed into a brain, a full disk and a read-only project.
#include "project_env.h"

#include <sys/stat.h>

namespace {

std::string record_line(const std::string& name) {
  std::string r = name + "|./visuals/box.v3d|./sounds/null_.wav|-";
  for (int f = 5; f <= 35; ++f) r += "|0";
  r += "|11";
  for (int f = 37; f <= 40; ++f) r += "|0";
  return r;
}

const std::string PROJECT_TEXT = ";v1.0\r\n3\r\n" + record_line("A") + "\r\n" + record_line("B") + "\r\n" +
                                 record_line("C") + "\r\n|1|\r\n@0\r\na=1\r\n@1\r\nb=2\r\n@2\r\nc=3\r\n; " +
                                 std::string(200, 'c') + "\r\n";

struct ModeRun {
  std::string tree, prj, err;
  int status = 0;
  ModeRun() : tree(testenv_fresh_tree()), prj(tree + "projects/keep.prj") { spit(prj, PROJECT_TEXT); }
  ~ModeRun() {
    chmod(prj.c_str(), 0644);
    testenv_remove_tree(tree);
  }
  // Runs the engine in a run mode; the tool input script types its entries.
  // limit: the largest file the engine may write, in 512-byte blocks (0: none).
  void run(int mode, const std::string& script, int limit = 0) {
    spit(tree + "runmode.ini", prj + "\r\n" + std::to_string(mode) + "\r\n0\r\n0\r\n0\r\n");
    spit(tree + "script.txt", script);
    std::string shell = "trap '' XFSZ; ";
    if (limit) shell += "ulimit -f " + std::to_string(limit) + "; ";
    shell += "exec ./engine.dll 2> err.txt";
    status = testenv_run(tree, "/bin/sh", {"-c", shell},
                         {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                          "ZELKO_HEADLESS=1", "ZELKO_TOOL_INPUT=" + tree + "script.txt"}, 60);
    err = slurp(tree + "err.txt");
  }
};

class ModeSave : public ProjectTest {};

TEST_F(ModeSave, AtTypedIntoABrainKeepsEveryBrainInPlace) {
  ModeRun r;
  r.run(13, "0 0 0 64 3\n");  // '@' typed at the start of element 0's brain
  ASSERT_EQ(r.status, 0) << r.err;
  std::string saved = slurp(r.prj);
  EXPECT_NE(saved.find("\r\n@0\r\n a=1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\n@1\r\nb=2\r\n@2\r\nc=3\r\n"), std::string::npos) << saved;
  text_set(ENGINE.working_folder, r.tree.c_str());
  ASSERT_EQ(project_load(tx(r.prj)), 1);
  ASSERT_EQ(project_element_count(), 3);
  EXPECT_EQ(slurp(str(brain_path(0))).substr(0, 6), " a=1\r\n");  // the editor may add blank lines
  EXPECT_EQ(slurp(str(brain_path(1))), "b=2\r\n");
  EXPECT_EQ(slurp(str(brain_path(2))), "c=3\r\n; " + std::string(200, 'c') + "\r\n");
}

TEST_F(ModeSave, FailedSaveIsReportedAndTheFileKept) {
  {
    ModeRun r;  // the disk takes no file above 512 bytes: the project is larger
    r.run(13, "0 0 0 120 45\n", 1);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("PANEL: Unable to save the project!|keep.prj|The disk is full"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(r.prj), PROJECT_TEXT);
    EXPECT_FALSE(testenv_exists(r.prj + ".saving"));
  }
  {
    ModeRun r;  // read-only, also for root
    chmod(r.prj.c_str(), 0444);
    r.run(13, "0 0 0 120 45\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("PANEL: Unable to save the project!|keep.prj|The file is read-only."), std::string::npos)
        << r.err;
    EXPECT_EQ(slurp(r.prj), PROJECT_TEXT);
    struct stat st;
    ASSERT_EQ(stat(r.prj.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
  }
}

// Engine Settings change nothing in the project: a read-only one is left
// alone with a note, no message box.
TEST_F(ModeSave, EngineSettingsLeaveAReadOnlyProjectAlone) {
  ModeRun r;
  chmod(r.prj.c_str(), 0444);
  r.run(11, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("Unable to save"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("read-only; it was not saved"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(r.prj), PROJECT_TEXT);
}

}  // namespace
