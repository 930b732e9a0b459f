// The other tool screens as the user sees them: the info panel, the brain
// text editor, the explosion generator, the small tools and the standard
// boxes (a question with two buttons, a report with one, a status panel).
#include <gtest/gtest.h>

#include "pictures_support.h"

namespace {

const std::string PRJ = "projects/demo/demo.prj";

std::string hover(int n) { return script_rest(n, 600, 470); }
const std::string ESC = "600 470 0 27 1\n";

TEST(ToolPictures, InfoPanelBrainEditorAndExplosionGenerator) {
  struct Screen { const char* name; int mode, element; std::string script; int entry; std::vector<Mask> masks; };
  const Screen screens[] = {
      {"info_panel", 5, 3, hover(3) + ESC + hover(1) + ESC, 2, {}},
      {"brain_editor", 13, 5, hover(3) + ESC + hover(1) + ESC + hover(1) + ESC, 2, {}},
      // The chooser's tiles show what the folder holds: only the window is compared.
      {"explosion_chooser", 8, 0, hover(3) + ESC + hover(2) + ESC + hover(1) + ESC, 2, {{0, 24, 639, 479}}},
  };
  std::string tree = pictures_tree();
  for (const Screen& s : screens) {
    ToolRun run = pictures_run(tree, PRJ, s.mode, s.element, s.script);
    ASSERT_EQ(run.status, 0) << s.name;
    EXPECT_EQ(picture_check(s.name, run.at_entry(s.entry), 0, 0, s.masks), "");
  }
  testenv_remove_tree(tree);
}

TEST(ToolPictures, SmallTools) {
  std::string tree = pictures_tree();
  ToolRun renamer = pictures_run(tree, PRJ, 9, 0, "0 0 0 0 1\n" + hover(1) + ESC);
  ASSERT_EQ(renamer.status, 0);
  EXPECT_EQ(picture_check("renamer_menu", renamer.last_drawn()), "");
  ToolRun finder = pictures_run(tree, PRJ, 10, 0, hover(2) + "600 470 0 97 30\n" + hover(2) + ESC);
  ASSERT_EQ(finder.status, 0);
  EXPECT_EQ(picture_check("scancode_finder", finder.at_entry(4)), "");
  ToolRun area = pictures_run(tree, PRJ, 14, 0, hover(3) + ESC);
  ASSERT_EQ(area.status, 0);
  EXPECT_EQ(picture_check("display_area", area.at_entry(2)), "");
  testenv_remove_tree(tree);
}

}  // namespace

namespace {

TEST(ToolPictures, QuestionAndStatusBoxes) {
  std::string tree = pictures_tree();
  // "Reset List" asks a question with two buttons (answered by the first in
  // a run without a display).
  const std::string reset = "540 190";
  ToolRun run = pictures_run(tree, PRJ, 6, 0, "300 300 0\n" + reset + " 1\n" + reset + " 0\n300 300 0\n" + ESC);
  ASSERT_EQ(run.status, 0);
  Picture screen = run.at_entry(1), question;
  for (int f = run.entry_frame.at(1) + 1; f <= run.entry_frame.at(3) && question.empty(); ++f)
    if (run.frame(f).rgb != screen.rgb) question = run.frame(f);
  ASSERT_FALSE(question.empty());
  EXPECT_EQ(picture_check("question_box", question), "");
  // The status panel the project load shows first.
  EXPECT_EQ(picture_check("status_panel", run.frame(0)), "");
  testenv_remove_tree(tree);
}

}  // namespace
