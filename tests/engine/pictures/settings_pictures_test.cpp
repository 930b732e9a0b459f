// The settings screens and the small tools as the user sees them: the
// visibility menu, the fog colour picker (one picture a pass, never the
// blank panel screen), the hood editor, the engine settings, the input box.
#include <gtest/gtest.h>

#include "pictures_support.h"

namespace {

const std::string PRJ = "projects/demo/demo.prj";

std::string hover(int n) { return script_rest(n, 300, 200); }
std::string key(int scan, int character = 0) { return script_key(scan, character, 300, 200); }

bool all_black(const Picture& p) {
  for (uint8_t v : p.rgb)
    if (v) return false;
  return true;
}

TEST(SettingsPictures, FogColourPickerShowsOnePicturePerPass) {
  std::string tree = pictures_tree();
  // F3: "Set fog color"; the picker; Esc; Esc leaves the menu.
  ToolRun run = pictures_run(tree, PRJ, 12, 0, hover(2) + key(61) + hover(6) + key(1, 27) + hover(1) + key(1, 27));
  ASSERT_EQ(run.status, 0);
  // The menu waits for its key before it is drawn: its picture follows the
  // F3 entry's.
  EXPECT_EQ(picture_check("visibility_menu", run.frame(run.entry_frame.at(2) + 1)), "");
  for (int entry = 4; entry <= 7; ++entry) {
    EXPECT_EQ(run.entry_frame.at(entry + 1) - run.entry_frame.at(entry), 1) << "one picture a pass, entry " << entry;
    Picture p = run.at_entry(entry + 1);
    ASSERT_FALSE(p.empty());
    EXPECT_FALSE(all_black(p)) << "entry " << entry;
    // The panel background never shows between the picker's pictures.
    Rgb panel = {184, 188, 198};
    EXPECT_LT(picture_count(p, 0, 0, 639, 479, panel, 2), 2000) << "entry " << entry;
  }
  EXPECT_EQ(picture_check("fog_colour_picker", run.at_entry(6), 0, 0), "");
  testenv_remove_tree(tree);
}

TEST(SettingsPictures, HoodEditorEngineSettingsAndInputBox) {
  std::string tree = pictures_tree();
  ToolRun hood = pictures_run(tree, PRJ, 12, 0, hover(2) + key(63) + hover(3) + key(1, 27) + hover(1) + key(1, 27));
  ASSERT_EQ(hood.status, 0);
  EXPECT_EQ(picture_check("hood_editor", hood.at_entry(5)), "");
  ToolRun clip = pictures_run(tree, PRJ, 12, 0, hover(2) + key(59) + hover(3) + key(1, 27) + hover(1) + key(1, 27));
  ASSERT_EQ(clip.status, 0);
  EXPECT_EQ(picture_check("input_box", clip.at_entry(5)), "");
  ToolRun engine = pictures_run(tree, PRJ, 11, 0, hover(3) + key(1, 27) + hover(1) + key(1, 27));
  ASSERT_EQ(engine.status, 0);
  EXPECT_EQ(picture_check("engine_settings", engine.frame(engine.entry_frame.at(3) + 1)), "");  // drawn once Esc is fed
  testenv_remove_tree(tree);
}

}  // namespace
