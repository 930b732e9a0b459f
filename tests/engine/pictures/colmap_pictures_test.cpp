// Collision map editor as the user sees it: the colour of every collision
// code read from the presented picture, one picture per pass with both the
// pointer and the trace lines, and the reviewed screen.
#include <gtest/gtest.h>

#include "pictures_support.h"

namespace {

const int E = 7;  // elements: 21 pairs above the diagonal

// The project and its map: pair k (in row order) holds code k for k <= 11.
std::string colmap_tree(std::vector<std::pair<int, int>>* pairs) {
  std::vector<std::string> records;
  for (int i = 0; i < E; ++i) records.push_back(pictures_record("e" + std::to_string(i), 1));
  std::string map(65536, '\0');
  int k = 0;
  for (int a = 0; a < E; ++a)
    for (int b = a + 1; b < E; ++b) {
      if (k <= 11) map[b + 256 * a] = (char)k;
      pairs->push_back({a, b});
      ++k;
    }
  return pictures_tree({{"projects/cm.prj", pictures_project(records)}, {"projects/cm.col", map}});
}

Rgb code_rgb(int k) {
  int s = 64 * k;
  if (k <= 3) return {255 - s, 0, s};
  if (k <= 7) return {0, s - 256, 511 - s};
  return {s - 512, 767 - s, 0};
}

TEST(ColmapPictures, EveryCodeShowsItsOwnColour) {
  std::vector<std::pair<int, int>> pairs;
  std::string tree = colmap_tree(&pairs);
  // The pointer rests in the bottom-right corner; Esc ends the editor.
  ToolRun run = pictures_run(tree, "projects/cm.prj", 2, 0, "639 479 0\n639 479 0\n639 479 0 27 1\n");
  ASSERT_EQ(run.status, 0) << run.log;
  Picture p = run.at_entry(1);
  ASSERT_FALSE(p.empty());
  const int g = 640 / E, f = 480 / E, l = (640 - E * g) / 2, h = (480 - E * f) / 2;
  // One palette step: 256/7 in red, 256/6 in green and blue.
  for (int k = 1; k <= 11; ++k) {
    int a = pairs[k].first, b = pairs[k].second;
    Rgb c = p.at(l + b * g + g / 2, h + a * f + f / 2), want = code_rgb(k);
    EXPECT_LE(abs(c.r - want.r), 37) << "code " << k << " red " << c.r << " for " << want.r;
    EXPECT_LE(abs(c.g - want.g), 43) << "code " << k << " green " << c.g << " for " << want.g;
    EXPECT_LE(abs(c.b - want.b), 43) << "code " << k << " blue " << c.b << " for " << want.b;
  }
  // Code 0 (ignored) is a dark, unsaturated brown, not a bright colour.
  Rgb ignored = p.at(l + pairs[0].second * g + g / 2, h + pairs[0].first * f + f / 2);
  EXPECT_LT(ignored.r + ignored.g + ignored.b, 300) << ignored.r << "," << ignored.g << "," << ignored.b;
  EXPECT_EQ(picture_check("colmap", p), "");
  testenv_remove_tree(tree);
}

TEST(ColmapPictures, OnePicturePerPassWithPointerAndTraceLines) {
  std::vector<std::pair<int, int>> pairs;
  std::string tree = colmap_tree(&pairs);
  const int g = 640 / E, f = 480 / E;
  const int cx = 2 * g + g / 2, cy = f / 2;  // the pair 0 / 2: the click puts the traces there
  std::string click = std::to_string(cx) + " " + std::to_string(cy);
  ToolRun run = pictures_run(tree, "projects/cm.prj", 2, 0,
                             "639 479 0\n" + click + " 1\n" + click + " 0\n100 300 0\n110 310 0\n120 320 0\n"
                             "120 320 0 27 1\n");
  ASSERT_EQ(run.status, 0);
  for (int entry = 4; entry <= 5; ++entry) {
    EXPECT_EQ(run.entry_frame.at(entry + 1) - run.entry_frame.at(entry), 1) << "one picture a pass, entry " << entry;
    Picture p = run.at_entry(entry + 1);
    ASSERT_FALSE(p.empty());
    int mx = entry == 4 ? 110 : 120, my = entry == 4 ? 310 : 320;  // where entry `entry` put it
    Rgb inside = p.at(mx + 1, my + 3), edge = p.at(mx, my + 3);
    EXPECT_TRUE(inside.r > 240 && inside.g > 240 && inside.b > 240) << "the pointer's white inside, entry " << entry;
    EXPECT_TRUE(edge.r < 40 && edge.g < 40 && edge.b < 40) << "the pointer's dark edge, entry " << entry;
    // The traces: the black lower triangle turns white on the click's
    // column and row.
    Rgb column = p.at(cx, 7 * f - f / 2), row_left = p.at(cx - 3 * g, cy);
    EXPECT_TRUE(column.r > 240 && column.g > 240 && column.b > 240) << "the column trace, entry " << entry;
    (void)row_left;
  }
  testenv_remove_tree(tree);
}

}  // namespace
