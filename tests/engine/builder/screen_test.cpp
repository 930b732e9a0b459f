// screen_test.cpp -- the Compiler's list screen driven by scripted input:
// switching entries with the mouse, paging with the keys, leaving with Esc;
// every change reaches data/multilev.ini at once.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "builder/compiler.h"
#include "core/engine.h"
#include "testenv.h"
#include "ui/browser.h"

namespace {

std::string line_of(const std::string& file, int n) {
  size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) at = file.find('\n', at) + 1;
  return file.substr(at, file.find('\r', at) - at);
}

TEST(CompilerScreen, MouseSwitchesEntriesKeysTurnPagesEscLeaves) {
  engine_memory_init();
  char pattern[] = "/tmp/zelko-screen-XXXXXX";
  std::string wf = std::string(mkdtemp(pattern)) + "/";
  text_set(ENGINE.working_folder, wf.c_str());
  ENGINE.headless = 1;
  const int switch_x = 420, row3_y = 40 + 3 * 20 + 5;
  tool_input_clear();
  tool_input_push(switch_x, row3_y, 1, 0, 0);  // entry 3 on
  tool_input_push(switch_x, row3_y, 0, 0, 0);
  tool_input_push(0, 0, 0, 0, 81);             // PgDn: page 2
  tool_input_push(switch_x, row3_y, 1, 0, 0);  // entry 23 on
  tool_input_push(switch_x, row3_y, 0, 0, 0);
  tool_input_push(0, 0, 0, 0, 73);             // PgUp: page 1
  tool_input_push(switch_x, 40 + 5, 1, 0, 0);  // entry 0 off
  tool_input_push(switch_x, 40 + 5, 0, 0, 0);
  tool_input_push(0, 0, 0, 27, 1);             // Esc
  tool_input_push(switch_x, row3_y, 1, 0, 0);  // after Esc: never used
  compiler_screen();
  std::string file = testenv_read(wf + "data/multilev.ini");
  EXPECT_EQ(line_of(file, 0), "./images/wait_.pcx|./images/anykey_.pcx|./projects/myprj/default_.prj|0|");
  EXPECT_EQ(line_of(file, 3), "./images/wait_.pcx|./images/anykey_.pcx|./projects/myprj/default_.prj|1|");
  EXPECT_EQ(line_of(file, 23), "./images/wait_.pcx|./images/anykey_.pcx|./projects/myprj/default_.prj|1|");
  EXPECT_EQ(line_of(file, 4), "./images/wait_.pcx|./images/anykey_.pcx|./projects/myprj/default_.prj|0|");
  EXPECT_EQ(COMPILER.page, 0);
  EXPECT_EQ(tool_input_pending(), 1) << "Esc left the screen";
  EXPECT_FALSE(testenv_exists(wf + "zelkoexe")) << "no build without X";
  tool_input_clear();
  testenv_remove_tree(wf);
}

}  // namespace
