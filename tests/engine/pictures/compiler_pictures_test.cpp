// The Compiler's screens as the user sees them: the list screen with its
// title and buttons, the picture chooser with its title, the project
// chooser, and a click that picks a saved list reaching nothing behind it.
#include <gtest/gtest.h>

#include "pictures_support.h"

namespace {

const std::string PRJ = "projects/demo/demo.prj";

TEST(CompilerPictures, ListScreenShowsItsTitleAndFittingButtons) {
  std::string tree = pictures_tree();
  ToolRun run = pictures_run(tree, PRJ, 6, 0, "300 45 0\n300 45 0\n300 45 0 27 1\n");
  ASSERT_EQ(run.status, 0);
  Picture p = run.at_entry(1);
  ASSERT_FALSE(p.empty());
  EXPECT_GT(picture_title_pixels(p), 150) << "SELF-EXECUTABLE EDITOR is visible";
  // Button labels stay inside their frames: the columns right of them
  // (x 628-631, up to the window's edge) hold only the panel's colour.
  Rgb panel = p.at(630, 300);
  EXPECT_EQ(picture_count(p, 628, 40, 631, 230, panel, 4), 4 * 191) << "nothing spills right of the buttons";
  // The labels (message text colour) stay off the frames' right edges and
  // the gap beyond (x 624-631).
  const Rgb label = {8, 12, 16};  // the message colour on the screen
  EXPECT_GT(picture_count(p, 456, 40, 623, 230, label, 2), 500) << "the labels";
  EXPECT_EQ(picture_count(p, 624, 40, 631, 230, label, 2), 0) << "no label crosses its frame's edge";
  EXPECT_EQ(picture_check("compiler", p), "");
  testenv_remove_tree(tree);
}

TEST(CompilerPictures, PictureAndProjectChoosers) {
  // A click on entry 1's loading picture opens the picture chooser, one on
  // its project the project chooser; Esc leaves it and then the screen.
  struct Chooser { const char* name; int x; bool titled; };
  for (const Chooser& c : {Chooser{"picture_chooser", 100, true}, Chooser{"project_chooser", 320, false}}) {
    std::string tree = pictures_tree();
    const std::string at = std::to_string(c.x) + " 45";
    ToolRun run = pictures_run(tree, PRJ, 6, 0,
                               at + " 0\n" + at + " 1\n" + at + " 0\n" + at + " 0\n" + at + " 0 27 1\n" + at +
                                   " 0\n" + at + " 0 27 1\n");
    ASSERT_EQ(run.status, 0) << c.name;
    Picture p = run.at_entry(3);
    ASSERT_FALSE(p.empty()) << c.name;
    if (c.titled) EXPECT_GT(picture_title_pixels(p), 150) << "Choose a .pcx cutscene is visible";
    EXPECT_EQ(picture_check(c.name, p), "");
    testenv_remove_tree(tree);
  }
}

}  // namespace

namespace {

// The list browser of "Load List (L)" over multilev/ holding one saved list.
const int LOAD_X = 540, LOAD_Y = 40 + 2 * 28 + 10;

std::string list_tree() {
  std::string mlv;
  for (int k = 0; k < 500; ++k) mlv += "./images/wait_.pcx|./images/default_.pcx|./projects/demo/demo.prj|0|\r\n";
  return pictures_tree({{"multilev/saved.mlv", mlv}});
}

TEST(CompilerPictures, ListBrowserShowsItsTitleBarAndSurvivesDeviceNotReady) {
  std::string tree = list_tree();
  // Open the browser; a click on drive "A" (no such folder) gives the
  // message; then the browser again; its close box cancels.
  const std::string script = std::to_string(LOAD_X) + " " + std::to_string(LOAD_Y) + " 1\n" +
                             std::to_string(LOAD_X) + " " + std::to_string(LOAD_Y) + " 0\n"
                             "300 300 0\n"      // 2: the browser
                             "300 300 0\n"      // 3
                             "PRESS_A 1\n"      // 4: drive A
                             "PRESS_A 0\n"      // 5
                             "300 300 0\n"      // 6: the browser again
                             "300 300 0\n"      // 7
                             "CLOSE 1\n"        // 8: close box
                             "CLOSE 0\n"
                             "300 300 0\n"      // 10: the Compiler screen
                             "300 300 0 27 1\n";
  // First run: find the browser's layout from its picture.
  ToolRun run = pictures_run(tree, "projects/demo/demo.prj", 6, 0,
                             script.substr(0, script.find("PRESS_A")) + "300 300 0 27 1\n300 300 0 27 1\n");
  Picture browser = run.at_entry(3);
  ASSERT_FALSE(browser.empty());
  const std::vector<Mask> path_line = {{60, 90, 580, 112}};  // the temporary folder's name
  EXPECT_EQ(picture_check("list_browser", browser, 0, 0, path_line), "");
  // The title band and the close box picture are not covered by the
  // heading's fill: the band's colour right of the title picture, the close
  // box's light edge.
  Rgb band = browser.at(300, 0), panel = browser.at(320, 470);
  int band_y = -1, close_x = -1;
  for (int y = 0; y < 240 && band_y < 0; ++y)
    if (picture_count(browser, 300, y, 300, y, {36, 56, 112}, 12) == 1) band_y = y;
  ASSERT_GE(band_y, 0) << "the title band is visible";
  for (int x = 639; x > 320 && close_x < 0; --x)
    if (picture_count(browser, x, band_y + 8, x, band_y + 8, {210, 214, 222}, 12) == 1) close_x = x;
  ASSERT_GE(close_x, 0) << "the close box is visible";
  (void)band;
  (void)panel;
  // Drive "A": the first drive button below "..".
  int a_x = -1, a_y = -1;
  for (int y = band_y + 40; y < 400 && a_y < 0; ++y)
    for (int x = 0; x < 200 && a_y < 0; ++x)
      if (picture_count(browser, x, y, x, y, {210, 214, 222}, 12)) { a_x = x + 8; a_y = y + 40; }
  std::string s = script;
  auto put = [&](const std::string& key, int x, int y) {
    for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), std::to_string(x) + " " + std::to_string(y));
  };
  put("PRESS_A", a_x, a_y);
  put("CLOSE", close_x - 6, band_y + 8);
  run = pictures_run(tree, "projects/demo/demo.prj", 6, 0, s);
  ASSERT_EQ(run.status, 0);
  Picture again = run.at_entry(7), back = run.at_entry(11), box;
  // The message: the picture after drive A's click that is not the browser.
  for (int f = run.entry_frame.at(4) + 1; f <= run.entry_frame.at(7) && box.empty(); ++f)
    if (run.frame(f).rgb != browser.rgb) box = run.frame(f);
  ASSERT_FALSE(box.empty()) << "the message was shown";
  EXPECT_EQ(picture_check("device_not_ready", box, 0, 0, path_line), "");
  // The browser is drawn whole again: the same picture as before.
  EXPECT_EQ(again.rgb == browser.rgb, true) << "the browser after the message";
  // The close box cancelled: the Compiler screen is back.
  ASSERT_FALSE(back.empty());
  EXPECT_LT(picture_count(back, 452, 40, 627, 240, {210, 214, 222}, 12), picture_count(back, 0, 0, 639, 479, {210, 214, 222}, 12));
  testenv_remove_tree(tree);
}

TEST(CompilerPictures, TheClickThatOpensTheListBrowserDoesNotPickInIt) {
  std::string tree = list_tree();
  // "Load List" pressed at its lower edge, right over the browser's first
  // row, and held for a while; then Esc in the browser and on the screen.
  const std::string at = std::to_string(LOAD_X) + " 116";
  ToolRun run = pictures_run(tree, "projects/demo/demo.prj", 6, 0,
                             at + " 1\n" + at + " 1\n" + at + " 1\n" + at + " 0\n300 300 0\n300 300 0 27 1\n"
                             "300 300 0\n300 300 0 27 1\n");
  ASSERT_EQ(run.status, 0);
  std::string list = testenv_read(tree + "data/multilev.ini");
  EXPECT_EQ(list.find("demo.prj"), std::string::npos) << "the saved list was not picked by the opening click";
  EXPECT_NE(list.find("default_.prj"), std::string::npos);
  testenv_remove_tree(tree);
}

}  // namespace
