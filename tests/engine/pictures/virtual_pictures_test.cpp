// The virtual editor as the user sees it: the status lines stay clean while
// the selection changes, the axis views show the elements over the 3D
// background, and the reviewed pictures of its views.
#include <gtest/gtest.h>

#include "pictures_support.h"

namespace {

const std::string PRJ = "projects/demo/demo.prj";
enum { PGUP = 73, PGDN = 81, F5 = 63, F6 = 64, F7 = 65, F8 = 66, ESC = 1 };

std::string key(int scan) { return script_key(scan, 0, 300, 300); }
std::string hover(int n) { return script_rest(n, 300, 300); }

// The demo project with its camera's view ending at row 399, so the status
// lines stand on the plain picture below it.
std::string short_view_tree() {
  std::string tree = pictures_tree();
  std::string p = testenv_read(tree + PRJ);
  size_t at = p.find("\nCamera|") + 1;
  size_t end = p.find('\r', at);
  std::string line = p.substr(at, end - at);
  size_t f = 0;
  for (int k = 1; k < 37; ++k) f = line.find('|', f) + 1;
  line.replace(f, line.find('|', f) - f, "0/0/639/399/0/20&40/7");
  p.replace(at, end - at, line);
  testenv_write(tree + PRJ, p);
  return tree;
}

// Rows of the status lines at the bottom of the screen.
bool same_rows(const Picture& a, const Picture& b, int y1, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = 0; x < a.w; ++x) {
      Rgb p = a.at(x, y), q = b.at(x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
    }
  return true;
}

TEST(VirtualPictures, StatusLinesStayCleanWhileTheSelectionChanges) {
  std::string tree = short_view_tree();
  std::string script = hover(3);
  for (int i = 0; i < 10; ++i) script += key(i % 2 ? PGUP : PGDN) + hover(1);  // ten changes, back at the start
  script += hover(2) + "300 300 0 27 1\n";
  ToolRun run = pictures_run(tree, PRJ, 3, 5, script);
  ASSERT_EQ(run.status, 0);
  Picture first = run.at_entry(2), other = run.at_entry(4), after = run.at_entry(24);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_FALSE(same_rows(first, other, 440, 479)) << "the other element's lines differ";
  EXPECT_TRUE(same_rows(first, after, 400, 479)) << "the same lines after ten changes, nothing piled up";
  EXPECT_EQ(picture_check("virtual_short_view", after, 8, 400), "");
  testenv_remove_tree(tree);
}

// Pixels of a vivid red (channel 0) or blue (channel 2): the demo's cubes.
int vivid_pixels(const Picture& p, int channel) {
  int n = 0;
  for (int y = 20; y < 420; ++y)
    for (int x = 0; x < 640; ++x) {
      Rgb c = p.at(x, y);
      n += channel == 0 ? c.r > 150 && c.g < 90 && c.b < 90 : c.b > 150 && c.r < 90 && c.g < 120;
    }
  return n;
}
int red_pixels(const Picture& p) { return vivid_pixels(p, 0); }
int blue_pixels(const Picture& p) { return vivid_pixels(p, 2); }

TEST(VirtualPictures, AxisViewsShowTheElementsOverTheBackground) {
  std::string tree = pictures_tree();
  std::string script = hover(3);                                   // 0-2: the free view
  for (int i = 0; i < 10; ++i) script += key(i % 2 ? PGUP : PGDN) + hover(1);  // 3-22: ten changes
  script += hover(2);                                              // 23-24
  script += key(F6) + hover(3) + key(F7) + hover(3) + key(F8) + hover(3);  // 25-40: the axis views
  script += key(F5) + hover(2) + "300 300 0 27 1\n";
  ToolRun run = pictures_run(tree, PRJ, 3, 5, script);
  ASSERT_EQ(run.status, 0);
  Picture first = run.at_entry(2), after = run.at_entry(24);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(after.empty());
  for (int entry : {2, 28, 32}) {  // free, top and back views see both cubes
    Picture p = run.at_entry(entry);
    ASSERT_FALSE(p.empty());
    EXPECT_GT(red_pixels(p), 300) << "entry " << entry;
    EXPECT_GT(blue_pixels(p), 300) << "entry " << entry;
  }
  // The right view looks along x: the blue cube stands in front of the red.
  EXPECT_GT(blue_pixels(run.at_entry(36)), 300);
  EXPECT_EQ(picture_check("virtual_free", first, 8, 400), "");
  EXPECT_EQ(picture_check("virtual_top", run.at_entry(28), 8, 400), "");
  EXPECT_EQ(picture_check("virtual_back", run.at_entry(32), 8, 400), "");
  EXPECT_EQ(picture_check("virtual_right", run.at_entry(36), 8, 400), "");
  testenv_remove_tree(tree);
}

}  // namespace
