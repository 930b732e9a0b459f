// layer_builtins_test.cpp -- the 2D layer built-ins called from compiled
// brains in real runs: a sprite placed where a 3D point appears in a
// camera's view, and the frame refresh counters.
#include <gtest/gtest.h>

#include "runkit.h"
#include "testenv.h"

namespace {

// Runs small projects in which a brain calls a 2D layer built-in on neighbouring elements, then
// checks the sprite positions or the counter values that the brain read back. The brains name the
// other elements by displacement from their own place, so the order of each element list is part
// of the test.
const char* CAMERA_AREA = "0/0/639/479/0/20&40/7";

// Each pair in the braces sets one numbered field of the project record as text; field 7 takes z.
RunElement camera_at(double z) {
  return {"camera", "", 1, 0, {{2, "./cameras/default_.03d"}, {36, "0"}, {7, std::to_string(z)}, {37, CAMERA_AREA}}};
}

TEST(LayerBuiltins, SpriteFollowsAPointInTheCameraView) {
  std::string tree = testenv_fresh_tree();
  std::vector<RunElement> elements = {
      camera_at(-10),
      {"at origin", ""},
      {"five metres right", "", 1, 0, {{5, "5"}}},
      {"sprite on origin", "sprite_3d_pos(element,element#-2,element#-3,5,7)\n", 1, 0,
       {{2, "./sprites/default_.pcx"}, {36, "5"}, {37, "0/0/639/479"}}},
      {"sprite on x=5", "sprite_3d_pos(element,element#-2,element#-4,0,0)\n", 1, 0,
       {{2, "./sprites/default_.pcx"}, {36, "5"}, {37, "0/0/639/479"}}},
  };
  std::string project = runkit_write(tree, elements);
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--window", "--project", project, "--steps", "2"}, &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), elements.size());
  // The origin appears at the middle of the view, 320, 240, and the call's last two arguments, 5
  // and 7, are added to it.
  EXPECT_EQ(dump.elements[3].position[0], 325);
  EXPECT_EQ(dump.elements[3].position[1], 247);
  // This point is off to the side, so its column comes from the projection and may be one pixel
  // out; its height is unchanged, so the row is exact.
  EXPECT_NEAR(dump.elements[4].position[0], 405, 1);
  EXPECT_EQ(dump.elements[4].position[1], 240);
  testenv_remove_tree(tree);
}

TEST(LayerBuiltins, FrameRefreshSetsTheFrameCounter) {
  std::string tree = testenv_fresh_tree();
  std::vector<RunElement> elements = {
      {"frame", "", 1, 0, {{2, "./frames/default_.pcx"}, {36, "6"}}},
      {"refresher",
       "var one=0\nvar all=0\nregister_set(element#-1,15,0)\nframe_refresh(element#-1)\n"
       "one=register(element#-1,15)\nregister_set(element#-1,15,0)\nframe_refresh_all()\n"
       "all=register(element#-1,15)\n"},
  };
  std::string project = runkit_write(tree, elements);
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--steps", "1"}, &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), 2u);
  // Word 15 is set to 0 before each of the two calls, so each 4 comes from the call just before
  // the read.
  EXPECT_EQ(dump.elements[1].variable(0), 4) << "frame_refresh(element#1)";
  EXPECT_EQ(dump.elements[1].variable(1), 4) << "frame_refresh_all()";
  testenv_remove_tree(tree);
}

}  // namespace
