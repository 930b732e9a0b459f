// The 3D model editor as the user sees it: the visual chooser with its
// title, the editor's screen, its save prompt in the normal font with every
// line above the field, and the frame-list editor with its title.
#include <gtest/gtest.h>

#include "pictures_support.h"

namespace {

const std::string PRJ = "projects/demo/demo.prj";
const std::string TILE0 = "120 140";              // the first tile of the chooser
const int FRAME_LINE_Y = 292 + 2 * 11 + 4;        // the property list's frame line

std::string hover(int n) { return script_rest(n, 600, 470); }

TEST(ModelEditorPictures, ChooserEditorAndSavePrompt) {
  std::string tree = pictures_tree();
  // 0-1 the chooser; 2-3 pick the first visual; 4-6 the editor; Esc: the
  // save prompt (8-9); Esc there leaves without saving.
  ToolRun run = pictures_run(tree, PRJ, 7, 0,
                             hover(2) + TILE0 + " 1\n" + TILE0 + " 0\n" + hover(3) + "600 470 0 27 1\n" + hover(2) +
                                 "600 470 0 27 1\n");
  ASSERT_EQ(run.status, 0);
  // The headless input box takes no scripted entries: it is the last picture.
  Picture chooser = run.at_entry(1), editor = run.at_entry(5), prompt = run.last_drawn();
  ASSERT_FALSE(chooser.empty());
  EXPECT_GT(picture_title_pixels(chooser), 150) << "Select a visual to edit";
  EXPECT_EQ(picture_check("visual_chooser", chooser, 0, 0, {{0, 24, 639, 479}}), "");
  EXPECT_EQ(picture_check("model_editor", editor), "");
  ASSERT_FALSE(prompt.empty());
  // The prompt's three lines in the normal font stand above the field: the
  // rows of message text end before the field's first row.
  int field_top = -1, last_text = -1;
  for (int y = 0; y < 480; ++y) {
    if (field_top < 0 && picture_count(prompt, 100, y, 540, y, {255, 255, 255}, 3) > 300) field_top = y;
    if (picture_count(prompt, 100, y, 540, y, {14, 14, 22}, 8) > 0) last_text = y;
  }
  ASSERT_GT(field_top, 0);
  EXPECT_LT(last_text, field_top) << "no prompt line under the field";
  // Three lines of text: three bands of rows holding message text.
  int bands = 0;
  bool in_band = false;
  for (int y = field_top - 58; y < field_top; ++y) {
    bool text_row = picture_count(prompt, 140, y, 500, y, {14, 14, 22}, 8) > 0;
    if (text_row && !in_band) ++bands;
    in_band = text_row;
  }
  EXPECT_EQ(bands, 3) << "the prompt's three lines are all visible";
  EXPECT_EQ(picture_check("model_editor_save", prompt), "");
  testenv_remove_tree(tree);
}

TEST(ModelEditorPictures, FrameListEditorShowsItsTitle) {
  std::string tree = pictures_tree();
  const std::string frame = "350 " + std::to_string(FRAME_LINE_Y);
  ToolRun run = pictures_run(tree, PRJ, 7, 0,
                             hover(2) + TILE0 + " 1\n" + TILE0 + " 0\n" + hover(2) + frame + " 1\n" + frame + " 0\n" +
                                 hover(3) + "600 470 0 27 1\n" + hover(2) + "600 470 0 27 1\n" + hover(1) +
                                 "600 470 0 27 1\n");
  ASSERT_EQ(run.status, 0);
  Picture list = run.at_entry(8);
  ASSERT_FALSE(list.empty());
  EXPECT_GT(picture_count(list, 0, 470, 478, 479, {255, 255, 255}, 8), 150) << "the title's letters";
  EXPECT_EQ(picture_check("frame_list_editor", list), "");
  testenv_remove_tree(tree);
}

}  // namespace
