// scene_test.cpp -- real frames drawn headless (offscreen GL on Mesa) and
// checked pixel by pixel: placement by the field of view, hidden faces, fog,
// translucency, wraps, two viewports, light colour, picking, bad files.
#include <gtest/gtest.h>
#include <string.h>
#include "render_fixture.h"
#include "testenv.h"
#include "core/engine.h"
#include "platform/surface.h"
#include "project/aspects.h"
#include "project/project.h"
#include "project/slot.h"
#include "render/camera.h"
#include "render/display.h"
#include "render/frame.h"
#include <math.h>
#include "render/pick.h"
#include "render/scene.h"
#include "render/scene_run.h"

namespace {

struct Rgb { int r, g, b; };

Rgb pixel(int x, int y) {
  uint16_t p = SURFACE.back[y * (SURFACE.pitch / 2) + x];
  return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3};
}

int32_t* slot(int e) { return BLOCKS.slots + e * SLOT_WORDS; }

class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_memory_init();
    rfix_folder();
    memset(BLOCKS.slots, 0, 256 * 1024);
    memset(BLOCKS.instances, 0, 4096 * 64);
    for (int i = 0; i < INSTANCE_COUNT; i++) ASPECTS.share_of[i] = i;
    PROJECT.visibility = Visibility();
    PROJECT.visibility.clip_distance = 1000;
    PROJECT.visibility.closeness = 100;
    PROJECT.visibility.fog_colour = 0;
    PROJECT.background.length = 0;
    DISPLAY.quality = QUALITY_DEFAULT & ~QUALITY_BACKGROUND;
    next = 0;
    if (!display_start()) GTEST_SKIP() << "no offscreen OpenGL here: " << display_error();
    surface_fill(0);
  }
  void TearDown() override { scene_teardown(); scene_release_aspects(); }

  // Element e shows a new instance; the slot is on and shown.
  int instance_for(int e) {
    int i = next++;
    slot(e)[W_INSTANCE] = slot(e)[W_FIRST_INSTANCE] = (int32_t)(intptr_t)(BLOCKS.instances + i * 64);
    slot(e)[W_STATUS] = STATUS_ON | STATUS_SHOWN;
    slot(e)[W_SCALE_X] = slot(e)[W_SCALE_Y] = slot(e)[W_SCALE_Z] = 1000;
    return i;
  }
  void camera(int e, const char* area) {
    int i = instance_for(e);
    text* t = text_new();
    aspect_load_camera(e, text_set(t, "cameras/none.03d"), i);
    camera_view_set(e, text_set(t, area));
    text_release(t);
  }
  void visual(int e, const std::string& path, float x, float y, float z) {
    int i = instance_for(e);
    text* t = text_new();
    aspect_load_visual(e, text_set(t, path.c_str()), i, 1);
    text_release(t);
    slot(e)[W_POS_X] = (int32_t)(x * 512000); slot(e)[W_POS_Y] = (int32_t)(y * 512000); slot(e)[W_POS_Z] = (int32_t)(z * 512000);
  }
  void light(int e, const char* settings) {
    int i = instance_for(e);
    text* t = text_new();
    aspect_load_light(e, text_set(t, settings), i);
    text_release(t);
  }
  void solid(const std::string& name, float half, int r, int g, int b, int quality = 1, int translucent = 0) {
    rfix_write("m/" + name + ".3ds", rfix_3ds(rfix_box(half, half, half)));
    rfix_write("v/" + name + ".v3d", rfix_part(1, "", "m/" + name + ".3ds", 0, quality, translucent, r, g, b));
  }
  void draw() { scene_build(); frame_draw(); }
  int next;
};

// Channel values after the /256 colour rule and the 16-bit read-back.
bool near(Rgb p, int r, int g, int b, int tol = 9) { return abs(p.r - r) <= tol && abs(p.g - g) <= tol && abs(p.b - b) <= tol; }

TEST_F(Scene, CubeLandsWhereTheFieldOfViewSays) {
  solid("red", 1, 255, 0, 0);
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "v/red.v3d", 0, 0, 10);
  draw();
  // e = 8: field 240/256 at the front distance, across the 640 pixels; the
  // front face (z = 9) spans 320 * (1/9) / (240/256) = 37.9 pixels each way.
  struct Probe { int x, y; bool inside; };
  const Probe probes[] = {{320, 240, true}, {320 + 35, 240, true}, {320 - 36, 240, true}, {320, 240 + 35, true},
                          {320 + 41, 240, false}, {320 - 42, 240, false}, {320, 240 - 42, false}, {10, 10, false}};
  for (const Probe& p : probes) {
    Rgb c = pixel(p.x, p.y);
    if (p.inside) EXPECT_TRUE(near(c, 248, 0, 0)) << p.x << "," << p.y << " " << c.r << " " << c.g << " " << c.b;
    else EXPECT_TRUE(near(c, 0, 0, 0)) << p.x << "," << p.y;
  }
  // Moving the element moves the picture: one unit right at depth 10.
  slot(1)[W_POS_X] = 512000 * 2;
  frame_draw();
  EXPECT_TRUE(near(pixel(320 + 68, 240), 248, 0, 0));
  EXPECT_TRUE(near(pixel(320 - 20, 240), 0, 0, 0));
  // Switching it off (status bit 0 or 6) hides it in the same frame.
  for (int32_t bit : {STATUS_ON, STATUS_SHOWN}) {
    slot(1)[W_STATUS] = (STATUS_ON | STATUS_SHOWN) & ~bit;
    surface_fill(0);
    frame_draw();
    EXPECT_TRUE(near(pixel(320 + 68, 240), 0, 0, 0)) << "bit " << bit;
  }
}

TEST_F(Scene, NearerFacesHideFartherOnes) {
  solid("green", 0.5f, 0, 255, 0);
  solid("red", 2, 255, 0, 0);
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "v/green.v3d", 0, 0, 8);   // slot order does not decide: depth does
  visual(2, "v/red.v3d", 0, 0, 14);
  draw();
  EXPECT_TRUE(near(pixel(320, 240), 0, 252, 0));
  EXPECT_TRUE(near(pixel(320 + 40, 240), 248, 0, 0));
}

TEST_F(Scene, FogDarkensWithDistanceAndFollowsTheQualityBit) {
  solid("white", 1, 255, 255, 255);
  PROJECT.visibility.fog_start = 5;
  PROJECT.visibility.fog_end = 40;
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "v/white.v3d", -3, 0, 10);
  visual(2, "v/white.v3d", 6, 0, 30);
  DISPLAY.quality |= QUALITY_FOG;
  draw();
  int nearer = pixel(320 - 96, 240).r, farther = pixel(320 + 64, 240).r;
  EXPECT_GT(nearer, farther + 60) << nearer << " vs " << farther;
  EXPECT_GT(farther, 10);
  DISPLAY.quality &= ~QUALITY_FOG;
  draw();
  EXPECT_TRUE(near(pixel(320 + 64, 240), 248, 252, 248));
}

TEST_F(Scene, TranslucentPartsBlendBackToFront) {
  solid("blue", 4, 0, 0, 255);
  solid("glass", 1, 255, 0, 0, 1, 1);
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "v/glass.v3d", 0, 0, 8);
  visual(2, "v/blue.v3d", 0, 0, 20);
  draw();
  Rgb c = pixel(320, 240);
  // Alpha 0x80 red over blue: about half of each.
  EXPECT_NEAR(c.r, 128, 12);
  EXPECT_NEAR(c.b, 127, 12);
  EXPECT_TRUE(near(pixel(320 + 70, 240), 0, 0, 248));
}

TEST_F(Scene, TwoCamerasDrawTwoViewportsLaterOnTop) {
  solid("red", 1, 255, 0, 0);
  camera(0, "0/0/319/239/0/0&0/8");
  camera(1, "200/200/519/439/0/0&0/8");
  visual(2, "v/red.v3d", 0, 0, 10);
  PROJECT.visibility.fog_colour = 0x00FF00;  // camera rectangles filled with it
  draw();
  EXPECT_TRUE(near(pixel(160, 120), 248, 0, 0)) << "centre of the first view";
  EXPECT_TRUE(near(pixel(360, 320), 248, 0, 0)) << "centre of the second view";
  EXPECT_TRUE(near(pixel(210, 210), 0, 252, 0)) << "the second view covers the first";
  EXPECT_TRUE(near(pixel(600, 20), 0, 0, 0)) << "outside every view";
}

TEST_F(Scene, LightColourChangesLitFaces) {
  solid("lit", 1, 255, 255, 255, 3);
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "v/lit.v3d", 0, 0, 10);
  light(2, "3/255-0-0/0");       // directional along +z: onto the front face
  draw();
  Rgb red = pixel(320, 240);
  EXPECT_GT(red.r, 150);
  EXPECT_LT(red.g, 20);
  scene_teardown();
  memset(BLOCKS.instances + 2 * 64, 0, 64);
  text* t = text_new();
  aspect_load_light(2, text_set(t, "3/0-0-255/0"), 2);
  text_release(t);
  draw();
  Rgb blue = pixel(320, 240);
  EXPECT_GT(blue.b, 150);
  EXPECT_LT(blue.r, 20);
  // A light whose element is off at the build gives no light.
  slot(2)[W_STATUS] = 0;
  draw();
  EXPECT_LT(pixel(320, 240).b, 20);
}

TEST_F(Scene, FlatProjectionShowsTheTextureWrap) {
  // A 2 x 1 texture: left half red, right half blue, across one unit.
  testenv_write("t/two.ppm", "P3\n2 1\n255\n255 0 0 0 0 255\n");
  rfix_write("m/wall.3ds", rfix_3ds(rfix_box(1, 1, 0.01f)));
  // Flat projection, view 1 (BACK, direction -z, up -y) for every face.
  rfix_write("v/wall.v3d", rfix_part(1, "t/two.ppm", "m/wall.3ds", 2, 1, 0, 0, 0, 0, 1));
  DISPLAY.quality &= ~QUALITY_FILTERING;
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "v/wall.v3d", 0, 0, 6);
  draw();
  // u = su * x + 127.5/256 with su = 25000 * 1000 / 2^28: the texel edge
  // (u = 0.5) sits at x = 0.0235 units, about one pixel right of centre.
  Rgb l = pixel(320 - 20, 240), r = pixel(320 + 20, 240);
  EXPECT_TRUE(l.r > 200 && l.b < 40) << l.r << " " << l.b;
  EXPECT_TRUE(r.b > 200 && r.r < 40) << r.r << " " << r.b;
}

TEST_F(Scene, PickingFindsTheNearestElement) {
  solid("a", 1, 255, 0, 0);
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "v/a.v3d", 0, 0, 10);
  visual(2, "v/a.v3d", 0, 0, 20);
  draw();
  float o[3], d[3];
  ASSERT_TRUE(pick_screen_ray(0, 320, 240, o, d));
  PickHit hit;
  ASSERT_TRUE(pick_ray(SCENE_ROOT_SOLID, o, d, &hit));
  EXPECT_NEAR(hit.point[2], 9, 0.01);
  EXPECT_EQ(pick_instance_element(pick_frame_instance(hit.top_frame)), 1);
  ASSERT_TRUE(pick_screen_ray(0, 10, 10, o, d));
  EXPECT_FALSE(pick_ray(SCENE_ROOT_SOLID, o, d, &hit));
}

TEST_F(Scene, BadFilesFallBackToDefaults) {
  testenv_write("v/bad.v3d", "1|nothing.bmp|m/nothing.3ds|1|3|0|0|0|0|0|0|25000\r\n");
  testenv_write("m/junk.3ds", "MM this is not a model");
  testenv_write("v/junk.v3d", rfix_part(1, "t/junk.bmp", "m/junk.3ds", 1, 1, 0, 0, 0, 0));
  testenv_write("t/junk.bmp", "BM broken");
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "v/bad.v3d", -3, 0, 10);
  visual(2, "v/junk.v3d", 3, 0, 10);
  visual(3, "v/missing.v3d", 0, 2.5f, 10);
  light(4, "0/255-255-255/0");  // the defaults are lit parts
  draw();
  // Each shows the default cube with some texture (the error bitmap or the default).
  const int px[3][2] = {{320 - 96, 240}, {320 + 96, 240}, {320, 240 - 80}};
  for (auto& p : px) {
    int lit = 0;
    for (int y = -10; y < 10; y++)
      for (int x = -10; x < 10; x++) {
        Rgb c = pixel(p[0] + x, p[1] + y);
        if (c.r + c.g + c.b > 40) lit++;
      }
    EXPECT_GT(lit, 100) << p[0] << "," << p[1];
  }
}

TEST_F(Scene, SharedEntriesShowTheFirstElementsAspect) {
  // As the aspect pass does it: element 2 names the same visual as element
  // 1, so its entry is a copy of element 1's and nothing is loaded for it.
  solid("red", 1, 255, 0, 0);
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "v/red.v3d", -3, 0, 10);
  int i = instance_for(2);
  memcpy(BLOCKS.instances + i * 64, BLOCKS.instances + (i - 1) * 64, 64);
  ASPECTS.share_of[i] = i - 1;
  slot(2)[W_POS_X] = 3 * 512000;
  slot(2)[W_POS_Z] = 10 * 512000;
  for (int w = W_BOX_MAX_X; w <= W_BOX_MIN_Z; w++) slot(1)[w] = 100 + w;  // as the slot pass left them
  draw();
  EXPECT_TRUE(near(pixel(320 - 102, 240), 248, 0, 0)) << "the first element";
  EXPECT_TRUE(near(pixel(320 + 102, 240), 248, 0, 0)) << "the sharing element shows the same red cube";
  size_t meshes = SCENE.meshes.size();
  EXPECT_EQ(SCENE.frames[SCENE.instance_frame[i]].meshes, SCENE.frames[SCENE.instance_frame[i - 1]].meshes);
  EXPECT_EQ(meshes, 1u) << "the meshes are built once";
  for (int w = W_BOX_MAX_X; w <= W_BOX_MIN_Z; w++) EXPECT_EQ(slot(2)[w], slot(1)[w]) << "box word " << w;
}

TEST_F(Scene, ScaledVisualsTurnExactlyOthersInTableSteps) {
  // Unscaled elements turn by the fixed-point rules: table steps of 1/8
  // degree, angles below 64 units skipped. A scale word other than 1000
  // switches a visual to exact turns in the same order.
  struct Case { int32_t x, y, z, ex, ey, ez; bool extra; };
  const Case cases[] = {
      {0, 46080, 0, 0, 0, 0, false},          // a quarter turn about y
      {15360, 23040, 7680, 0, 0, 0, false},   // 30, 45 and 15 degrees
      {-46080, 0, 200000, 0, 0, 0, false},    // normalised into one turn
      {15360, 0, 0, 0, 23040, 7680, true},    // the extra rotation comes first
      {0, 0, 0, 23040, 0, 0, false},          // extra words ignored without bit 3
  };
  for (const Case& c : cases) {
    int32_t s[SLOT_WORDS] = {0};
    s[W_ROT_X] = c.x; s[W_ROT_Y] = c.y; s[W_ROT_Z] = c.z;
    s[W_EXTRA_ROT_X] = c.ex; s[W_EXTRA_ROT_Y] = c.ey; s[W_EXTRA_ROT_Z] = c.ez;
    s[W_STATUS] = c.extra ? STATUS_EXTRA_ROT : 0;
    float d[3], u[3], de[3], ue[3];
    frame_orientation(s, d, u);
    frame_orientation_exact(s, de, ue);
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR(d[i], de[i], 2e-3) << c.x << "/" << c.y << "/" << c.z << " direction " << i;
      EXPECT_NEAR(u[i], ue[i], 2e-3) << c.x << "/" << c.y << "/" << c.z << " up " << i;
    }
  }
  int32_t s[SLOT_WORDS] = {0};
  s[W_ROT_Y] = 46080;
  float d[3], u[3];
  frame_orientation(s, d, u);
  EXPECT_NEAR(d[0], -1, 1e-3) << "+z turns to -x";
  // In the scene: a 32-unit turn about y is skipped at scale 1000, kept at 1001.
  solid("red", 1, 255, 0, 0);
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "v/red.v3d", 0, 0, 10);
  slot(1)[W_ROT_Y] = 32;
  scene_build();
  int f = SCENE.instance_frame[0 + 1];
  for (int scale : {1000, 1001}) {
    slot(1)[W_SCALE_X] = scale;
    frame_update_scene();
    double turned = -SCENE.frames[f].axis[2][0];
    EXPECT_NEAR(turned, scale == 1000 ? 0.0 : sin(32 * M_PI / (180 * 512)), 1e-6) << "scale " << scale;
    EXPECT_NEAR(SCENE.frames[f].scale[0], scale / 1000.0, 1e-6);
  }
}

TEST_F(Scene, BackgroundHoodsShowTheSkyAndFollowTheCameraPosition) {
  DISPLAY.quality |= QUALITY_BACKGROUND;
  text_set(&PROJECT.background, "bckgrnds/sky.bmp");
  PROJECT.repetitions = 1;
  PROJECT.visibility.background_top = 0;
  PROJECT.visibility.background_bottom = 479;
  PROJECT.visibility.fog_colour = 0xFF0000;  // would fill the camera rectangle without a background
  camera(0, "0/0/639/479/0/0&0/7");
  scene_build();
  ASSERT_TRUE(SCENE.background_drawn);
  frame_draw();
  // The upper half shows the picture's sky (blue above all), the lower its
  // ground (green above all); nothing is left unfilled or red.
  const int rows[] = {20, 120, 200, 280, 360, 460};
  for (int y : rows)
    for (int x : {10, 320, 630}) {
      Rgb c = pixel(x, y);
      if (y < 240) EXPECT_TRUE(c.b > c.r && c.b > c.g - 20) << x << "," << y << " " << c.r << " " << c.g << " " << c.b;
      else EXPECT_TRUE(c.g > c.r && c.g > c.b) << x << "," << y << " " << c.r << " " << c.g << " " << c.b;
      EXPECT_GT(c.r + c.g + c.b, 120) << x << "," << y;
    }
  // Moving the camera moves the hoods with it: the same picture.
  std::vector<uint16_t> before(SURFACE.back, SURFACE.back + SURFACE.pitch / 2 * 480);
  slot(0)[W_POS_X] = 512000 * 40;
  slot(0)[W_POS_Y] = 512000 * 25;
  slot(0)[W_POS_Z] = -512000 * 60;
  surface_fill(0);
  frame_draw();
  int differ = 0;
  for (size_t i = 0; i < before.size(); i++) differ += before[i] != SURFACE.back[i];
  EXPECT_LT(differ, 200) << "pixels changed by moving the camera";
  // Turning it does not turn the hoods: looking up shows more sky.
  slot(0)[W_ROT_X] = -46080 * 2 / 3;  // 60 degrees up
  surface_fill(0);
  frame_draw();
  Rgb c = pixel(320, 400);
  EXPECT_TRUE(c.b > c.r && c.b > c.g - 20) << c.r << " " << c.g << " " << c.b;
}

TEST_F(Scene, TestModeDisplayDrawsWireframes) {
  solid("red", 1, 255, 0, 0, 3);
  DISPLAY.quality &= ~QUALITY_NORMAL_DISPLAY;
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "v/red.v3d", 0, 0, 10);
  draw();
  EXPECT_TRUE(near(pixel(320, 240), 0, 0, 0)) << "the inside of a wireframe is empty";
  int lit = 0;
  for (int x = 270; x < 370; x++) {
    Rgb c = pixel(x, 240);
    if (c.r + c.g + c.b > 200) lit++;
  }
  EXPECT_GE(lit, 2) << "edges drawn in a light colour";
}

}  // namespace
