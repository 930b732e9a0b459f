// chooser_test.cpp -- the Compiler's project chooser under scripted input:
// nothing to choose ends at once, empty kits are passed over, projects are
// ordered by their description, a click chooses, Down moves to the next kit.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "builder/compiler.h"
#include "core/engine.h"
#include "testenv.h"
#include "ui/browser.h"

namespace {

// A non-zero scan makes the entry a key press and x and y go unused; with scan 0 it is a mouse
// click at (x, y).
struct Click {
  int x, y, scan;
};

// Runs the chooser on a script and returns the chosen path relative to wf, or an empty string when
// nothing was chosen. The input queue is cleared before and after, so events one case leaves
// unread can't reach the next.
std::string choose(const std::string& wf, const std::vector<Click>& script) {
  tool_input_clear();
  for (const Click& c : script) {
    if (c.scan) {
      tool_input_push(0, 0, 0, 0, c.scan);
    } else {
      tool_input_push(c.x, c.y, 1, 0, 0);
      tool_input_push(c.x, c.y, 0, 0, 0);
    }
  }
  std::string chosen = text_cstr(compiler_choose_project());
  tool_input_clear();
  // The chosen path has to start with wf, because its first wf.size() characters are cut off
  // unchecked.
  return chosen.empty() ? "" : chosen.substr(wf.size());
}

TEST(CompilerChooser, KitsProjectsAndChoices) {
  engine_memory_init();
  ENGINE.headless = 1;
  char pattern[] = "/tmp/zelko-chooser-XXXXXX";
  std::string wf = std::string(mkdtemp(pattern)) + "/";
  text_set(ENGINE.working_folder, wf.c_str());
  // Rows are 14 pixels apart from y = 34, and the extra 2 puts the click inside the row: 36 for
  // the first, 50 for the second.
  const int row0 = 34 + 2, row1 = 34 + 14 + 2;

  COMPILER.kit = 0;
  EXPECT_EQ(choose(wf, {{20, row0, 0}}), "") << "no projects folder";
  testenv_write(wf + "projects/empty1/readme.txt", "no project here");
  testenv_write(wf + "projects/empty2/descrptn.txt", "nothing");
  EXPECT_EQ(choose(wf, {{20, row0, 0}}), "") << "kits without projects";

  // Kit "racing": descriptions order the list, not the file names.
  testenv_write(wf + "projects/racing/zeta.prj", ";Alpha track\r\n; second line ;x\r\n1\r\n");
  testenv_write(wf + "projects/racing/alpha.prj", ";Beta track\r\n1\r\n");
  testenv_write(wf + "projects/racing/descrptn.txt", "Cars\r\n");
  testenv_write(wf + "projects/space/orbit.prj", ";Orbit\r\n1\r\n");
  struct Case {
    const char* what;
    std::vector<Click> script;
    const char* chosen;
  } cases[] = {
      {"first row of the first kit with projects", {{20, row0, 0}}, "projects/racing/zeta.prj"},
      {"second row", {{20, row1, 0}}, "projects/racing/alpha.prj"},
      {"Down: next kit", {{0, 0, 80}, {20, row0, 0}}, "projects/space/orbit.prj"},
      {"the kit is remembered; Up goes back", {{0, 0, 72}, {20, row1, 0}}, "projects/racing/alpha.prj"},
      {"a row without a project, then Esc", {{20, 34 + 14 * 5, 0}, {0, 0, 1}}, ""},
      {"nothing scripted: leaves like Esc", {}, ""},
  };
  // The cases share COMPILER.kit and depend on their order: the third moves on to "space", and the
  // fourth starts there and goes back up.
  COMPILER.kit = 0;
  for (const Case& c : cases) EXPECT_EQ(choose(wf, c.script), c.chosen) << c.what;
  testenv_remove_tree(wf);
}

}  // namespace
