// breaks_test.cpp -- the brain editing run's breakpoints: Ctrl+B, the rows
// that show them, breakpoints that follow inserted and deleted lines and go
// when their line holds no statement, the side file written on leaving,
// Ctrl+Q leaving without writing, the start line of temp/brainline.dat and
// Alt+H's built-in description.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "debugger/debug.h"
#include "platform/window.h"
#include "testenv.h"
#include "texted_support.h"

namespace {

enum { SC_Q = 16, SC_B = 48, SC_SEMICOLON = 39, SC_CTRL = 29 };

struct BrainEditBreaks : ::testing::Test {
  std::string dir, brain, brk;
  void SetUp() override {
    texted_setup();
    char tmpl[] = "/tmp/zelko-breaks-XXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
    mkdir((dir + "temp").c_str(), 0755);
    brain = dir + "brain.bra";
    brk = dir + "game.brk";
    ENGINE.run_mode = 13;
    ENGINE.selected_element = 1;
    text_set(ENGINE.project_path, (dir + "game.prj").c_str());
    text_set(ENGINE.working_folder, dir.c_str());
  }
  void TearDown() override {
    ENGINE.run_mode = 0;
    tool_input_watch(0);
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) abort();
  }
  // Scripted keys, then the editor on the brain.
  int run(const std::vector<Key>& keys) {
    for (const Key& k : keys) tool_input_push(0, 0, 0, k.ch, k.scan);
    return texted_edit(T(brain), TEXTED_EDIT);
  }
};

const char* BRAIN = "var a=0\r\na = a + 1\r\nif a > 2\r\n  a = 0\r\nendif\r\ndebug(a)\r\n";

// The tool script has no modifier field: Ctrl is held by the window layer
// for the whole run; of the keys used only B and Q mean something else
// with it.
TEST_F(BrainEditBreaks, BreakpointsFollowTheLinesAndGoBackToTheSideFile) {
  testenv_write(brain, BRAIN);
  // Element 0's breakpoint stays as it is; element 1's on endif goes.
  testenv_write(brk, "0 2\r\n1 4\r\n1 5\r\n");
  testenv_write(dir + "temp/brainline.dat", "3\r\n");
  window_key_inject(SC_CTRL, 1);
  int r = run({sc(SC_B),                    // line 3: set
               sc(SC_UP), sc(SC_UP),         // line 1
               sc(SC_HOME), sc(SC_ENTER),    // a line above all: 3 -> 4, 4 -> 5
               sc(SC_B),                     // line 2 is "var a=0": no statement, nothing
               sc(SC_BACKSPACE),             // the blank line goes again: 4 -> 3, 5 -> 4
               sc(SC_DOWN), sc(SC_DOWN), sc(SC_DOWN),  // line 4
               sc(SC_HOME), {';', SC_SEMICOLON, 0}});  // "  a = 0" becomes a comment: its breakpoint goes
  window_key_inject(SC_CTRL, 0);
  EXPECT_EQ(r, TEXTED_ESC);
  EXPECT_FALSE(testenv_exists(dir + "temp/brainline.dat"));
  EXPECT_EQ(testenv_read(brk), "0 2\r\n1 3\r\n");
  EXPECT_EQ(testenv_read(brain).substr(0, 40), "var a=0\r\na = a + 1\r\nif a > 2\r\n;  a = 0\r\n");
  // The last screen: line 3's row has the breakpoint background, line 2's
  // (element 0 has one there) has not.
  int red = debug_colour(110, 0, 0);
  EXPECT_EQ(pixel(600, 12 * 2 + 6), red);
  EXPECT_NE(pixel(600, 12 * 1 + 6), red);
  EXPECT_NE(pixel(600, 12 * 3 + 6), red);
}

TEST_F(BrainEditBreaks, CtrlQLeavesWithoutWriting) {
  testenv_write(brain, BRAIN);
  testenv_write(brk, "1 3\r\n");
  testenv_write(dir + "temp/brainline.dat", "3\r\n");
  window_key_inject(SC_CTRL, 1);
  int r = run({sc(SC_B), {'x', 45, 0}, sc(SC_Q)});
  window_key_inject(SC_CTRL, 0);
  EXPECT_EQ(r, TEXTED_QUIT);
  EXPECT_EQ(testenv_read(brain), BRAIN);
  EXPECT_EQ(testenv_read(brk), "1 3\r\n");
}

TEST_F(BrainEditBreaks, AltHDescribesTheBuiltInUnderTheCursor) {
  testenv_write(brain, std::string(BRAIN) + "hide(element)\r\n");
  testenv_write(dir + "builtins.txt",
                "abs|value|the value without its sign|Gives the value without its sign.\r\n"
                "debug|value|value|Shows the value at the bottom of the screen.\r\n"
                "hide|element|none|Hides the element.\r\n");
  text_set(ENGINE.data_folder, dir.c_str());
  testenv_write(dir + "temp/brainline.dat", "6\r\n");
  testing::internal::CaptureStderr();
  window_key_inject(56, 1);  // Alt held for the run
  run({sc(SC_RIGHT), sc(SC_RIGHT), sc(SC_H),               // on "debug"
       sc(SC_END), sc(SC_LEFT), sc(SC_LEFT), sc(SC_H),    // on "a"
       sc(SC_DOWN), sc(SC_HOME), sc(SC_H)});              // on "hide", which gives nothing
  window_key_inject(56, 0);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("debug(value) gives value|Shows the value at the bottom of the screen."), std::string::npos)
      << out;
  EXPECT_NE(out.find("'a' is no built-in function"), std::string::npos) << out;
  EXPECT_NE(out.find("PANEL: hide(element)|Hides the element."), std::string::npos) << out;
}

}  // namespace
