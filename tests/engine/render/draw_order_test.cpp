// draw_order_test.cpp -- projects drawn by the sceneshot tool (the test run's
// set-up passes, then real steps) and read back pixel by pixel: the last
// element of a project moves, hides and looks around like any other, and the
// 2D pre-pass fills frames, backgrounds and camera rectangles in slot order.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <stb_image.h>

#include "../run/runkit.cpp"
#include "testenv.h"

namespace {

struct Picture {
  bool taken = false;
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};

typedef std::vector<std::pair<std::string, std::string>> Files;  // path in the tree, bytes

// Draws the project with the sceneshot tool before loop step `step`.
Picture shoot(const std::vector<RunElement>& elements, int step, const Files& files = {}) {
  Picture p;
  std::string tool = std::string(ZELKO_BINARY) + "/tools/sceneshot/sceneshot";
  std::string tree = testenv_fresh_tree();
  testenv_write(tree + "projects/t/t.prj", runkit_project(elements));
  runkit_write_col(tree);
  for (const auto& f : files) testenv_write(tree + f.first, f.second);
  int status = testenv_run(tree, tool, {"projects/t/t.prj", "shot.png", std::to_string(step)},
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"});
  if (status == 0) {
    int n = 0;
    unsigned char* px = stbi_load((tree + "shot.png").c_str(), &p.width, &p.height, &n, 3);
    if (px) {
      p.rgb.assign(px, px + p.width * p.height * 3);
      p.taken = true;
      stbi_image_free(px);
    }
  }
  // ZELKO_TEST_SHOTS=folder keeps every picture for a look.
  static int shots = 0;
  if (const char* keep = getenv("ZELKO_TEST_SHOTS"))
    testenv_write(std::string(keep) + "/draw_order_" + std::to_string(++shots) + ".png", testenv_read(tree + "shot.png"));
  testenv_remove_tree(tree);
  return p;
}

// The red cube's pixels: their count and mean column.
void red_pixels(const Picture& p, int* count, double* mean_x) {
  *count = 0;
  double sum = 0;
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++) {
      const unsigned char* c = p.at(x, y);
      if (c[0] > 100 && c[1] < 70 && c[2] < 70) { ++*count; sum += x; }
    }
  *mean_x = *count ? sum / *count : -1;
}

const char* AREA = "0/0/639/479/0/20&40/7";

RunElement camera(const std::string& brain = "", const std::string& velocity_x = "0") {
  return {"camera", brain, 1, 0,
          {{2, "./cameras/default_.03d"}, {36, "0"}, {7, "-10"}, {17, velocity_x}, {37, AREA}}};
}
RunElement cube(const std::string& brain = "", const std::string& velocity_x = "0") {
  return {"cube", brain, 1, 0, {{2, "./projects/demo/redcube.v3d"}, {36, "11"}, {17, velocity_x}}};
}
RunElement sun() {
  return {"sun", "", 1, 0, {{2, "./cameras/default_.03d"}, {36, "10"}, {11, "45"}, {12, "30"},
                            {37, "3/255-250-230/0"}}};
}

RunElement cube_at(const std::string& x) {
  RunElement c = cube();
  c.fields.push_back({5, x});
  return c;
}

// At 1.5 m/s for 24 brain runs (20 steps and the four ticks before them) an
// element moves 1.2 m: each moving scene is compared with the same scene
// whose cube stands 1.2 m to the side from the start.
TEST(DrawOrder, TheLastElementMovesHidesAndLooksAround) {
  const std::vector<RunElement> moved_right = {camera(), sun(), cube_at("1.2")};
  const std::vector<RunElement> moved_left = {camera(), sun(), cube_at("-1.2")};
  struct Case {
    const char* what;
    std::vector<RunElement> elements;
    const std::vector<RunElement>* like;  // null: nothing red drawn
  } cases[] = {
      {"a moving cube placed last", {camera(), sun(), cube("velocity_update(element)\n", "1.5")}, &moved_right},
      {"a hidden cube placed last", {camera(), sun(), cube("hide(element)\n")}, nullptr},
      {"a moving camera placed last", {sun(), cube(), camera("velocity_update(element)\n", "1.5")}, &moved_left},
      {"the moving cube not last", {camera(), cube("velocity_update(element)\n", "1.5"), sun()}, &moved_right},
  };
  double reference_right = -1, reference_left = -1;
  for (const Case& c : cases) {
    Picture p = shoot(c.elements, 21);
    if (!p.taken && &c == &cases[0]) GTEST_SKIP() << "no offscreen OpenGL here";
    ASSERT_TRUE(p.taken) << c.what;
    int count;
    double mean_x;
    red_pixels(p, &count, &mean_x);
    if (!c.like) {
      EXPECT_EQ(count, 0) << c.what;
      continue;
    }
    double& reference = c.like == &moved_right ? reference_right : reference_left;
    if (reference < 0) {
      int n;
      red_pixels(shoot(*c.like, 21), &n, &reference);
      ASSERT_GT(n, 100) << "the cube standing 1.2 m aside";
      EXPECT_GT(fabs(reference - 320), 15) << "the reference shows the cube aside";
    }
    EXPECT_GT(count, 100) << c.what;
    // One step more or less moves the cube by under a pixel.
    EXPECT_NEAR(mean_x, reference, 2) << c.what;
  }
}

// A w x h PCX picture of one palette index; palette entry i is (i, 255 - i, i / 2).
std::string uniform_pcx(int w, int h, int index) {
  std::string b(128, '\0');
  auto put = [&](int at, int v) { b[at] = (char)(v & 255); b[at + 1] = (char)(v >> 8); };
  b[0] = 0x0A; b[1] = 5; b[2] = 1; b[3] = 8;
  put(8, w - 1); put(10, h - 1);
  b[65] = 1;
  put(66, w);
  for (int y = 0; y < h; y++)
    for (int left = w; left > 0; left -= 63) {
      b += (char)(0xC0 | (left < 63 ? left : 63));
      b += (char)index;
    }
  b += (char)0x0C;
  for (int i = 0; i < 256; i++) { b += (char)i; b += (char)(255 - i); b += (char)(i / 2); }
  return b;
}

// A colour as the 16-bit back buffer keeps it and the picture widens it.
struct Rgb { int r, g, b; };
Rgb through_565(int r, int g, int b) {
  r >>= 3; g >>= 2; b >>= 3;
  return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

void expect_colour(const Picture& p, int x, int y, Rgb want, const char* what) {
  const unsigned char* c = p.at(x, y);
  EXPECT_NEAR(c[0], want.r, 8) << what;
  EXPECT_NEAR(c[1], want.g, 8) << what;
  EXPECT_NEAR(c[2], want.b, 8) << what;
}

// Without a 3D background each shown camera's rectangle is filled with the
// background colour when its slot comes in the pre-pass: a filled background
// or frame after the camera shows over the fill, one before it is filled over.
TEST(DrawOrder, CameraFillsComeInSlotOrder) {
  std::string panels = testenv_read(std::string(ZELKO_ROOT) + "/data/panels.pcx");
  ASSERT_GT(panels.size(), 768u);
  const unsigned char* global = (const unsigned char*)panels.data() + panels.size() - 768;
  const Rgb background = through_565(global[3 * 200], global[3 * 200 + 1], global[3 * 200 + 2]);
  const Rgb frame = through_565(7, 255 - 7, 7 / 2);
  const Rgb fill = through_565(0x18, 0x28, 0x38);  // the run's background colour (.col)
  const Files files = {{"projects/t/bg.pcx", uniform_pcx(2, 2, 200)},
                       {"projects/t/frame.pcx", uniform_pcx(640, 480, 7)}};
  RunElement filled = {"filled", "", 1, 0,
                       {{2, "./projects/t/bg.pcx"}, {36, "7"}, {37, "500/300/540/320/1x1"}}};
  RunElement picture = {"frame", "frame_refresh(element)\n", 1, 0, {{2, "./projects/t/frame.pcx"}, {36, "6"}}};
  RunElement full_camera = {"camera", "", 1, 0, {{2, "./cameras/default_.03d"}, {36, "0"}, {37, AREA}}};
  struct Case {
    const char* what;
    std::vector<RunElement> elements;
    Rgb inside, outside;  // at (520, 310) and at (100, 100)
  } cases[] = {
      {"filled background after the camera", {full_camera, filled}, background, fill},
      {"filled background before the camera", {filled, full_camera}, fill, fill},
      {"frame after the camera", {full_camera, picture}, frame, frame},
      {"frame before the camera", {picture, full_camera}, fill, fill},
  };
  for (const Case& c : cases) {
    Picture p = shoot(c.elements, 8, files);
    if (!p.taken && &c == &cases[0]) GTEST_SKIP() << "no offscreen OpenGL here";
    ASSERT_TRUE(p.taken) << c.what;
    expect_colour(p, 520, 310, c.inside, c.what);
    expect_colour(p, 100, 100, c.outside, c.what);
  }
}

// play_task's video is drawn over every frame in the play_set rectangle: the
// sample's four colour bars on a row through it, the camera's fill around it.
TEST(DrawOrder, BackgroundVideoShowsInItsRectangle) {
  const Files files = {{"projects/t/sample.avi", testenv_read(std::string(ZELKO_ROOT) + "/videos/sample.avi")}};
  RunElement full_camera = {"camera", "", 1, 0, {{2, "./cameras/default_.03d"}, {36, "0"}, {37, AREA}}};
  RunElement player = {"player", "var n=0\nn=n+1\nif n=1\nplay_set(100,100,320,240,1)\nplay_task(\"./sample.avi\")\nendif\n"};
  Picture p = shoot({full_camera, player}, 10, files);
  if (!p.taken) GTEST_SKIP() << "no offscreen OpenGL here";
  bool seen[4] = {false, false, false, false};
  for (int x = 100; x < 420; x++) {
    const unsigned char* c = p.at(x, 220);
    if (c[0] > 200 && c[1] < 60 && c[2] < 60) seen[0] = true;
    if (c[1] > 200 && c[0] < 60 && c[2] < 60) seen[1] = true;
    if (c[2] > 200 && c[0] < 60 && c[1] < 60) seen[2] = true;
    if (c[0] > 200 && c[1] > 200 && c[2] > 200) seen[3] = true;
  }
  const char* names[4] = {"red", "green", "blue", "white"};
  for (int k = 0; k < 4; k++) EXPECT_TRUE(seen[k]) << names[k] << " bar";
  const Rgb fill = through_565(0x18, 0x28, 0x38);
  expect_colour(p, 50, 50, fill, "outside the video");
  expect_colour(p, 500, 220, fill, "right of the video");
  expect_colour(p, 200, 360, fill, "below the video");
}

}  // namespace
