// The Compiler's screens as the user sees them: the list screen with its
// title and buttons, the picture chooser with its title, the project
// chooser, and a click that picks a saved list reaching nothing behind it.
#include <gtest/gtest.h>

#include "pictures_support.h"

namespace {

const std::string PRJ = "projects/demo/demo.prj";
// The title band of a full-screen panel window and its colour.
const int BAND_Y1 = 4, BAND_Y2 = 22;

// Pixels of the title band (x 132-594) that are not the band's colour.
int title_text_pixels(const Picture& p) {
  Rgb band = p.at(600, 12);
  int n = 0;
  for (int y = BAND_Y1; y <= BAND_Y2; ++y)
    for (int x = 132; x <= 594; ++x) {
      Rgb c = p.at(x, y);
      n += abs(c.r - band.r) + abs(c.g - band.g) + abs(c.b - band.b) > 60;
    }
  return n;
}

TEST(CompilerPictures, ListScreenShowsItsTitleAndFittingButtons) {
  std::string tree = pictures_tree();
  ToolRun run = pictures_run(tree, PRJ, 6, 0, "300 45 0\n300 45 0\n300 45 0 27 1\n");
  ASSERT_EQ(run.status, 0);
  Picture p = run.at_entry(1);
  ASSERT_FALSE(p.empty());
  EXPECT_GT(title_text_pixels(p), 150) << "SELF-EXECUTABLE EDITOR is visible";
  // Button labels stay inside their frames: the columns right of them
  // (x 628-631, up to the window's edge) hold only the panel's colour.
  Rgb panel = p.at(630, 300);
  EXPECT_EQ(picture_count(p, 628, 40, 631, 230, panel, 4), 4 * 191) << "nothing spills right of the buttons";
  EXPECT_EQ(picture_check("compiler", p), "");
  testenv_remove_tree(tree);
}

TEST(CompilerPictures, PictureChooserShowsItsTitle) {
  std::string tree = pictures_tree();
  // A click on entry 1's loading picture opens the chooser; Esc leaves it
  // and then the screen.
  ToolRun run = pictures_run(tree, PRJ, 6, 0,
                             "100 45 0\n100 45 1\n100 45 0\n100 45 0\n100 45 0 27 1\n100 45 0\n100 45 0 27 1\n");
  ASSERT_EQ(run.status, 0);
  Picture p = run.at_entry(3);
  ASSERT_FALSE(p.empty());
  EXPECT_GT(title_text_pixels(p), 150) << "Choose a .pcx cutscene is visible";
  EXPECT_EQ(picture_check("picture_chooser", p), "");
  testenv_remove_tree(tree);
}

TEST(CompilerPictures, ProjectChooserButtonsAreWhole) {
  std::string tree = pictures_tree();
  ToolRun run = pictures_run(tree, PRJ, 6, 0,
                             "320 45 0\n320 45 1\n320 45 0\n320 45 0\n320 45 0 27 1\n320 45 0\n320 45 0 27 1\n");
  ASSERT_EQ(run.status, 0);
  Picture p = run.at_entry(3);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(picture_check("project_chooser", p), "");
  testenv_remove_tree(tree);
}

}  // namespace
