// xreader_test.cpp -- a .x file that makes the importer library crash: the
// real engine goes on with the default X-visual and names the file once,
// also when the file is one of the engine's own marker meshes.
#include <gtest/gtest.h>

#include <string>

#include "testenv.h"

namespace {

// data/cross.x with a stray vertex line after the material index list.
std::string crashing_x(const std::string& tree) {
  std::string x = testenv_read(tree + "data/cross.x");
  size_t list = x.find("MeshMaterialList");
  size_t end = x.find('\n', x.find("0,0,0", list));  // the line of material indices
  EXPECT_NE(end, std::string::npos);
  return x.insert(end + 1, "1.00000;-0.02000;-0.02000;,\n");
}

std::string record(const std::string& name, int type, const std::string& aspect) {
  std::string r = name + "|" + aspect + "|./sounds/null_.wav|-";
  for (int f = 5; f <= 31; ++f) r += "|0";
  return r + "|1|1|0|0|" + std::to_string(type) + "|0|0/1|4096/2/50/0|0";
}

int run(const std::string& tree, const std::string& command) {
  return testenv_run(tree, "/bin/sh", {"-c", "exec ./engine.dll " + command + " 2> err.txt"},
                     {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null", "ZELKO_HEADLESS=1",
                      "ZELKO_TOOL_INPUT=" + tree + "script.txt"}, 60);
}

size_t count(const std::string& s, const std::string& part) {
  size_t n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

TEST(XReader, CrashingFileGivesTheDefaultAndOneMessage) {
  const std::string tree = testenv_fresh_tree();
  testenv_write(tree + "xvisuals/bad.x", crashing_x(tree));
  testenv_write(tree + "projects/x/x.prj", ";v1.0\r\n2\r\n" + record("Camera", 0, "./cameras/default_.03d") + "\r\n" +
                                               record("Bad", 13, "./xvisuals/bad.x") + "\r\n|1|\r\n@0\r\n@1\r\n");
  testenv_write(tree + "script.txt", "");
  for (const char* mode : {"--headless", "--window"}) {
    ASSERT_EQ(run(tree, std::string(mode) + " --project projects/x/x.prj --steps 3"), 0) << mode;
    std::string err = testenv_read(tree + "err.txt");
    EXPECT_EQ(count(err, "xvisuals/bad.x]"), 1u) << err;
    EXPECT_NE(err.find("xvisuals/bad.x] unusable X-visual, using xvisuals/default_.x"), std::string::npos) << err;
  }
  // The virtual editor's marker meshes go the same way.
  testenv_write(tree + "data/cross.x", crashing_x(tree));
  testenv_write(tree + "runmode.ini", tree + "projects/x/x.prj\r\n3\r\n0\r\n0\r\n0\r\n");
  ASSERT_EQ(run(tree, ""), 0);
  std::string err = testenv_read(tree + "err.txt");
  EXPECT_EQ(count(err, "data/cross.x] the .x reader failed on this file"), 1u) << err;
  testenv_remove_tree(tree);
}

}  // namespace
