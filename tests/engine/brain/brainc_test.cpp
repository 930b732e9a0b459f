// brainc_test.cpp -- the command-line brain checker prints the compiler's
// message, the code bytes or the line map.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <string>

#include "testenv.h"

namespace {

int run_brainc(const std::string& args, std::string* out) {
  std::string cmd = std::string(ZELKO_BINARY) + "/tools/brainc/brainc " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512];
  out->clear();
  while (fgets(buf, sizeof buf, p)) *out += buf;
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Brainc, PrintsCodeOrMessage) {
  std::string dir = testenv_fresh_tree();
  testenv_write(dir + "good.brn", "var speed=0\r\nspeed = 5\r\n");
  testenv_write(dir + "bad.brn", "var speed=0\r\n\r\nspeed = gain\r\n");
  testenv_write(dir + "editor.brn", "var v=1\r\nv=2\r\n");
  std::string out;
  EXPECT_EQ(run_brainc(dir + "good.brn", &out), 0);
  EXPECT_EQ(out, "B8 05 00 00 00 3E 89 87 FC 03 00 00 C3\n");
  EXPECT_EQ(run_brainc(dir + "bad.brn", &out), 1);
  EXPECT_EQ(out, "speed = gain (3)\nUnknown symbol 'gain'!\n");
  EXPECT_EQ(run_brainc("--editor " + dir + "editor.brn", &out), 0);
  EXPECT_EQ(out, "C3\n");  // editor mode: only ") editor" lines give code
  EXPECT_EQ(run_brainc(dir + "none.brn", &out), 1);
  EXPECT_EQ(out, "Brain not found (none.brn)!\n");
  // A decimal var value without a unit: a warning with the line, the code as usual.
  testenv_write(dir + "decimal.brn", "var speed=1.5\r\nspeed = 5\r\n");
  EXPECT_EQ(run_brainc(dir + "decimal.brn", &out), 0);
  EXPECT_EQ(out, "warning: line 1: var speed=1.5: a whole number is used (1); write 1.5mt, 1.5dg \xE2\x80\xA6 for units\n"
                 "B8 05 00 00 00 3E 89 87 FC 03 00 00 C3\n");
  EXPECT_EQ(run_brainc("", &out), 2);
  testenv_remove_tree(dir);
}

// --map: each statement line's first code byte, then the variables;
// --debug: the debug build, which starts with the first line's hook.
TEST(Brainc, PrintsTheLineMap) {
  std::string dir = testenv_fresh_tree();
  testenv_write(dir + "b.brn",
                "var a=0\r\nuserdeg turn=90\r\n\r\na = 5\r\nif a > 2\r\nb:\r\nturn = a + 3\r\nendif\r\ngoto b\r\n");
  std::string out;
  ASSERT_EQ(run_brainc("--map " + dir + "b.brn", &out), 0);
  EXPECT_EQ(out, "line 4 0\nline 5 12\nline 7 51\nline 9 76\nvar a 1020\nvar turn 1016\n");
  ASSERT_EQ(run_brainc("--debug --map " + dir + "b.brn", &out), 0);
  EXPECT_EQ(out, "line 4 0\nline 5 22\nline 7 71\nline 9 106\nvar a 1020\nvar turn 1016\n");
  ASSERT_EQ(run_brainc("--debug " + dir + "b.brn", &out), 0);
  EXPECT_EQ(out.substr(0, 15), "B8 04 00 00 00 ");  // the first hook: mov eax, 4
  testenv_remove_tree(dir);
}

}  // namespace
