// sceneshot_test.cpp -- the whole road from a project file to a picture:
// the sceneshot tool runs the demo project's test run in a fresh copy of
// the installation folder (load, aspect and slot passes, scene build, draw
// frames) and the PNG it writes shows the demo's scene.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <string>
#include "testenv.h"

namespace {

TEST(SceneShot, DemoProjectShowsItsCubesUnderTheSky) {
  std::string tool = std::string(ZELKO_BINARY) + "/tools/sceneshot/sceneshot";
  ASSERT_TRUE(testenv_exists(tool)) << "build the sceneshot tool first";
  std::string tree = testenv_fresh_tree();
  int status = testenv_run(tree, tool, {"projects/demo/demo.prj", "shot.png", "10"},
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"});
  if (status == 5) GTEST_SKIP() << "no offscreen OpenGL here";
  ASSERT_EQ(status, 0);
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load((tree + "/shot.png").c_str(), &w, &h, &n, 3);
  ASSERT_TRUE(px) << "the picture is a PNG";
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // Pixels of the red and the blue cube, and the sky of the 3D background
  // above the horizon.
  int red = 0, blue = 0, sky = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const unsigned char* p = px + (y * w + x) * 3;
      if (p[0] > 120 && p[1] < 70 && p[2] < 70) red++;
      if (p[2] > 120 && p[0] < 70 && p[1] < 120) blue++;
      if (y < 120 && p[2] > p[0] && p[2] > 150) sky++;
    }
  stbi_image_free(px);
  EXPECT_GT(red, 200) << "the red cube";
  EXPECT_GT(blue, 200) << "the blue cube";
  EXPECT_GT(sky, 640 * 120 / 2) << "sky above";
  testenv_remove_tree(tree);
}

// The video demo: its last element, the red cube, has moved off the centre
// and turned, while the background video shows its bars in the top right.
TEST(SceneShot, VideoDemoShowsItsVideoAndItsMovingLastElement) {
  std::string tool = std::string(ZELKO_BINARY) + "/tools/sceneshot/sceneshot";
  std::string tree = testenv_fresh_tree();
  int status = testenv_run(tree, tool, {"projects/video/video.prj", "shot.png", "45"},
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"});
  if (status == 5) GTEST_SKIP() << "no offscreen OpenGL here";
  ASSERT_EQ(status, 0);
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load((tree + "/shot.png").c_str(), &w, &h, &n, 3);
  ASSERT_TRUE(px);
  long red = 0, red_x = 0;
  bool bars[3] = {false, false, false};
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const unsigned char* p = px + (y * w + x) * 3;
      bool in_video = x >= 368 && x < 624 && y >= 16 && y < 208;
      if (!in_video && p[0] > 120 && p[1] < 70 && p[2] < 70) { red++; red_x += x; }
      if (in_video && y == 112) {
        if (p[0] > 200 && p[1] < 60 && p[2] < 60) bars[0] = true;
        if (p[1] > 200 && p[0] < 60 && p[2] < 60) bars[1] = true;
        if (p[2] > 200 && p[0] < 60 && p[1] < 60) bars[2] = true;
      }
    }
  stbi_image_free(px);
  ASSERT_GT(red, 500) << "the red cube";
  EXPECT_GT((double)red_x / red, 340) << "the cube has moved right of the centre";
  for (int k = 0; k < 3; k++) EXPECT_TRUE(bars[k]) << "bar " << k << " of the video";
  testenv_remove_tree(tree);
}

}  // namespace
