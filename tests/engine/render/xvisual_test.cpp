// xvisual_test.cpp -- X-visuals drawn headless: animation sets advanced per
// drawn frame by slot word 36, open and closed sets, key interpolation,
// texture orientation, alpha from a companion .pcx, the .x texture cache.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "render_fixture.h"
#include "testenv.h"
#include "builder/scramble.h"
#include "core/engine.h"
#include "platform/surface.h"
#include "project/aspects.h"
#include "project/project.h"
#include "project/slot.h"
#include "render/camera.h"
#include "render/display.h"
#include "render/frame.h"
#include "render/pcx.h"
#include "render/scene.h"
#include "render/scene_run.h"

namespace {

struct Rgb { int r, g, b; };

Rgb pixel(int x, int y) {
  uint16_t p = SURFACE.back[y * (SURFACE.pitch / 2) + x];
  return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3};
}

int32_t* slot(int e) { return BLOCKS.slots + e * SLOT_WORDS; }

// A square of half-size h in the z = 0 plane facing -z (towards a camera at
// the origin looking along +z), with texture coordinates 0..1 from its top
// left corner, and a white material naming `texture` when one is given.
std::string xquad(float h, const std::string& texture) {
  char s[1024];
  snprintf(s, sizeof s,
           "  Mesh Quad {\r\n   4;\r\n   %.3f;%.3f;0.0;,\r\n   %.3f;%.3f;0.0;,\r\n   %.3f;%.3f;0.0;,\r\n   %.3f;%.3f;0.0;;\r\n"
           "   2;\r\n   3;0,1,2;,\r\n   3;0,2,3;;\r\n"
           "   MeshTextureCoords { 4; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;; }\r\n"
           "   MeshMaterialList { 1; 2; 0,0;\r\n    Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;%s%s%s }\r\n   }\r\n  }\r\n",
           -h, h, h, h, h, -h, -h, -h, texture.empty() ? "" : " TextureFilename { \"", texture.c_str(),
           texture.empty() ? "" : "\"; }");
  return s;
}

// A file whose frame "Mover" carries a quad and is moved by `animation` (the
// text of an AnimationSet's body).
std::string xmover(const std::string& animation, const std::string& texture = "") {
  return "xof 0302txt 0032\r\nFrame Root {\r\n Frame Mover {\r\n" + xquad(0.5f, texture) + " }\r\n}\r\n" +
         (animation.empty() ? "" : "AnimationSet Go {\r\n Animation {\r\n  { Mover }\r\n" + animation + " }\r\n}\r\n");
}

// Position keys: x from -2 at time 0 to +2 at time 8.
const char* kSlide = "  AnimationKey { 2; 2; 0;3;-2.0,0.0,0.0;;, 8;3;2.0,0.0,0.0;;; }\r\n";

class XVisual : public ::testing::Test {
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
    DISPLAY.quality = QUALITY_DEFAULT & ~(QUALITY_BACKGROUND | QUALITY_FILTERING);
    next = 0;
    if (!display_start()) GTEST_SKIP() << "no offscreen OpenGL here: " << display_error();
    surface_fill(0);
  }
  void TearDown() override { scene_teardown(); scene_release_aspects(); }

  int instance_for(int e) {
    int i = next++;
    slot(e)[W_INSTANCE] = slot(e)[W_FIRST_INSTANCE] = (int32_t)(intptr_t)(BLOCKS.instances + i * 64);
    slot(e)[W_STATUS] = STATUS_ON | STATUS_SHOWN;
    slot(e)[W_SCALE_X] = slot(e)[W_SCALE_Y] = slot(e)[W_SCALE_Z] = 1000;
    return i;
  }
  // Camera at the origin looking along +z, the whole screen; an ambient
  // white light so the lit meshes show their own colours.
  void stage() {
    text* t = text_new();
    int i = instance_for(0);
    aspect_load_camera(0, text_set(t, "cameras/none.03d"), i);
    camera_view_set(0, text_set(t, "0/0/639/479/0/0&0/8"));
    i = instance_for(1);
    aspect_load_light(1, text_set(t, "0/255-255-255/0"), i);
    text_release(t);
  }
  void xvisual(int e, const std::string& path, float x, float y, float z, int speed) {
    int i = instance_for(e);
    text* t = text_new();
    aspect_load_xvisual(e, text_set(t, path.c_str()), i, 1);
    text_release(t);
    slot(e)[W_POS_X] = (int32_t)(x * 512000);
    slot(e)[W_POS_Y] = (int32_t)(y * 512000);
    slot(e)[W_POS_Z] = (int32_t)(z * 512000);
    slot(e)[W_ANIM_SPEED] = speed;
  }
  // Element e shares the entry of an earlier instance, as the aspect pass
  // sets it up for a second element naming the same file.
  void xshared(int e, int source_instance, float x, float y, float z, int speed) {
    int i = instance_for(e);
    memcpy(BLOCKS.instances + i * 64, BLOCKS.instances + source_instance * 64, 64);
    ASPECTS.share_of[i] = source_instance;
    slot(e)[W_POS_X] = (int32_t)(x * 512000);
    slot(e)[W_POS_Y] = (int32_t)(y * 512000);
    slot(e)[W_POS_Z] = (int32_t)(z * 512000);
    slot(e)[W_ANIM_SPEED] = speed;
  }
  int next;
};

// Centre of the lit pixels on a screen row between two columns; -1 none.
double lit_centre(int y, int x0 = 0, int x1 = 640) {
  double sum = 0;
  int n = 0;
  for (int x = x0; x < x1; x++) {
    Rgb c = pixel(x, y);
    if (c.r + c.g + c.b > 300) { sum += x; n++; }
  }
  return n ? sum / n : -1;
}

// At depth 10 with zoom exponent 8 one unit is 320 / (10 * 240 / 256) pixels.
const double kPixelsPerUnit = 320.0 / (10 * 240.0 / 256.0);

TEST_F(XVisual, AnimationAdvancesByWord36PerDrawnFrame) {
  // Each drawn frame shows the pose at the current time, then moves the time
  // on by word 36 / 1000 key units; closed sets loop over 0..8, open ones
  // hold at their ends.
  struct Case { int speed, frames; bool open; double x; };
  const Case cases[] = {
      {1000, 1, false, -2.0}, {1000, 5, false, 0.0},  {500, 5, false, -1.0}, {250, 9, false, -1.0},
      {0, 5, false, -2.0},    {2000, 6, false, -1.0}, {2000, 6, true, 2.0},  {-1000, 3, false, 1.0},
      {-1000, 3, true, -2.0}, {3000, 4, true, 2.0},   {1000, 9, false, -2.0},
  };
  rfix_write("x/closed.x", xmover(kSlide));
  rfix_write("x/open.x", xmover(std::string(kSlide) + "  AnimationOptions { 1; 1; }\r\n"));
  for (const Case& c : cases) {
    scene_teardown();
    scene_release_aspects();
    memset(BLOCKS.slots, 0, 256 * 1024);
    memset(BLOCKS.instances, 0, 4096 * 64);
    next = 0;
    stage();
    xvisual(2, c.open ? "x/open.x" : "x/closed.x", 0, 0, 10, c.speed);
    scene_build();
    for (int f = 0; f < c.frames; f++) {
      surface_fill(0);
      frame_draw();
    }
    double at = lit_centre(240);
    ASSERT_GE(at, 0) << "speed " << c.speed << " frames " << c.frames;
    EXPECT_NEAR((at - 319.5) / kPixelsPerUnit, c.x, 0.06)
        << "speed " << c.speed << " frames " << c.frames << (c.open ? " open" : " closed");
  }
}

TEST_F(XVisual, ElementsKeepTheirOwnTimeAndHiddenOnesStand) {
  rfix_write("x/slide.x", xmover(kSlide));
  stage();
  xvisual(2, "x/slide.x", 0, 2, 10, 1000);   // upper row
  xshared(3, next - 1, 0, -2, 10, 500);      // lower row: the same file, shared entry
  xvisual(4, "x/still.x", 0, 0, 10, 1000);   // a missing file: the default X-visual, no animation
  scene_build();
  for (int f = 0; f < 4; f++) frame_draw();
  // Shown times so far: 3 and 1.5.
  int upper = 240 - (int)(2 * kPixelsPerUnit), lower = 240 + (int)(2 * kPixelsPerUnit);
  EXPECT_NEAR((lit_centre(upper) - 319.5) / kPixelsPerUnit, -0.5, 0.06);
  EXPECT_NEAR((lit_centre(lower) - 319.5) / kPixelsPerUnit, -1.25, 0.06);
  EXPECT_NEAR(lit_centre(240), 319.5, 1.0) << "the default X-visual stays centred";
  // A hidden element's animation does not move on.
  slot(2)[W_STATUS] = STATUS_ON;
  for (int f = 0; f < 3; f++) frame_draw();
  slot(2)[W_STATUS] = STATUS_ON | STATUS_SHOWN;
  surface_fill(0);
  frame_draw();  // shows time 4
  EXPECT_NEAR((lit_centre(upper) - 319.5) / kPixelsPerUnit, 0.0, 0.06);
}

TEST_F(XVisual, RotationAndScaleKeysInterpolate) {
  // Rotation about z from none to a quarter turn, scale from 1 to 3, over
  // times 0..2; the set loops. Checked on the animated frame itself.
  rfix_write("x/turn.x", xmover(
      "  AnimationKey { 0; 2; 0;4;1.0,0.0,0.0,0.0;;, 2;4;0.7071068,0.0,0.0,0.7071068;;; }\r\n"
      "  AnimationKey { 1; 2; 0;3;1.0,1.0,1.0;;, 2;3;3.0,3.0,3.0;;; }\r\n"));
  stage();
  xvisual(2, "x/turn.x", 0, 0, 10, 500);
  scene_build();
  int32_t a = SCENE.frames[SCENE.instance_frame[2]].animation;
  ASSERT_GE(a, 0);
  const SceneChannel& ch = SCENE.animations[a].channels.at(0);
  struct Case { double time, degrees, scale; };
  const Case cases[] = {{0, 0, 1}, {0.5, 22.5, 1.5}, {1, 45, 2}, {2, 0, 1}, {3, 45, 2}, {-0.5, 67.5, 2.5}};
  for (const Case& c : cases) {
    SCENE.animations[a].time = c.time;
    scene_animation_pose(a);
    const SceneFrame& f = SCENE.frames[ch.frame];
    double turned = atan2(fabs(f.axis[0][1]), f.axis[0][0]) * 180 / M_PI;
    EXPECT_NEAR(turned, c.degrees, 0.2) << "time " << c.time;
    EXPECT_NEAR(f.axis[0][2], 0, 1e-4) << "the turn stays about z";
    EXPECT_NEAR(f.scale[0], c.scale, 1e-4) << "time " << c.time;
  }
  // Drawing steps the same time: four frames at 500 leave the time at 2.
  SCENE.animations[a].time = 0;
  for (int f = 0; f < 4; f++) frame_draw();
  EXPECT_DOUBLE_EQ(SCENE.animations[a].time, 2.0);
}

// A 2 x 2 .ppm: red, green / blue, white (rows from the top).
const char* kFourColours = "P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255  255 255 255\n";

std::string pcx_of(int w, int h, const std::vector<uint8_t>& index) {
  uint8_t rgb[768];
  for (int i = 0; i < 256; i++) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = (uint8_t)i;
  std::vector<uint8_t> out(65536);
  int32_t n = pcx_encode(out.data(), (int32_t)out.size(), index.data(), w, h, rgb);
  return std::string((const char*)out.data(), (size_t)n);
}

TEST_F(XVisual, TexturesShowUprightAndTakeAlphaFromTheCompanionPicture) {
  PROJECT.visibility.fog_colour = 0x000080;  // the camera rectangle is filled with it
  // The quad spans 2 units at depth 5: quadrant centres 34 pixels off centre.
  const int d = 34;
  const int qx[4] = {320 - d, 320 + d, 320 - d, 320 + d}, qy[4] = {240 - d, 240 - d, 240 + d, 240 + d};
  const Rgb colour[4] = {{248, 0, 0}, {0, 252, 0}, {0, 0, 248}, {248, 252, 248}};
  const Rgb backdrop = {0, 0, 128};
  // Alpha per texel from the companion picture, or none when its size or
  // the texture's sides rule it out.
  struct Case { const char* name; int pw, ph; std::vector<uint8_t> index; int alpha[4]; };
  const Case cases[] = {
      {"no companion", 0, 0, {}, {255, 255, 255, 255}},
      {"cut out", 2, 2, {255, 0, 0, 255}, {255, 0, 0, 255}},
      {"half", 2, 2, {128, 128, 255, 255}, {128, 128, 255, 255}},
      {"other size", 4, 4, std::vector<uint8_t>(16, 0), {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    scene_teardown();
    scene_release_aspects();
    memset(BLOCKS.slots, 0, 256 * 1024);
    memset(BLOCKS.instances, 0, 4096 * 64);
    next = 0;
    std::string dir = std::string("x/") + c.name[0] + c.name[1] + "/";
    rfix_write(dir + "skin.ppm", kFourColours);
    if (c.pw) rfix_write(dir + "skin.pcx", pcx_of(c.pw, c.ph, c.index));
    rfix_write(dir + "quad.x", "xof 0302txt 0032\r\nFrame Root {\r\n" + xquad(1, "skin.ppm") + "}\r\n");
    stage();
    xvisual(2, dir + "quad.x", 0, 0, 5, 0);
    scene_build();
    surface_fill(0);
    frame_draw();
    for (int q = 0; q < 4; q++) {
      Rgb p = pixel(qx[q], qy[q]);
      double a = c.alpha[q] / 255.0;
      Rgb want = {(int)(colour[q].r * a + backdrop.r * (1 - a)), (int)(colour[q].g * a + backdrop.g * (1 - a)),
                  (int)(colour[q].b * a + backdrop.b * (1 - a))};
      EXPECT_NEAR(p.r, want.r, 12) << c.name << " quadrant " << q;
      EXPECT_NEAR(p.g, want.g, 12) << c.name << " quadrant " << q;
      EXPECT_NEAR(p.b, want.b, 12) << c.name << " quadrant " << q;
    }
  }
}

TEST_F(XVisual, TexturesNamedInXFilesLoadOncePerBuild) {
  rfix_write("x/skin.ppm", kFourColours);
  rfix_write("x/two.x", "xof 0302txt 0032\r\nFrame Root {\r\n Frame A {\r\n" + xquad(1, "skin.ppm") +
                            " }\r\n Frame B {\r\n" + xquad(0.5f, "SKIN.PPM") + " }\r\n}\r\n");
  // The same name in another folder is another picture.
  rfix_write("y/skin.ppm", "P3\n1 1\n255\n0 255 255\n");
  rfix_write("y/one.x", "xof 0302txt 0032\r\nFrame Root {\r\n" + xquad(1, "skin.ppm") + "}\r\n");
  stage();
  xvisual(2, "x/two.x", -3, 0, 10, 0);
  xvisual(3, "x/two.x", 3, 0, 10, 0);
  xvisual(4, "y/one.x", 0, 3, 10, 0);
  scene_build();
  std::vector<std::string> named;
  for (const SceneTexture& t : SCENE.textures)
    if (t.name.compare(0, 2, "X:") == 0) named.push_back(t.name);
  // x/SKIN.PPM is x/skin.ppm as the file layer finds it.
  ASSERT_EQ(named.size(), 2u) << "x/skin.ppm and y/skin.ppm";
  frame_draw();
  Rgb cyan = pixel(320, 240 - (int)(3 * kPixelsPerUnit));
  EXPECT_TRUE(cyan.g > 200 && cyan.b > 200 && cyan.r < 40) << cyan.r << " " << cyan.g << " " << cyan.b;
  // A rebuild starts with an empty cache.
  scene_build();
  int count = 0;
  for (const SceneTexture& t : SCENE.textures) count += t.name.compare(0, 2, "X:") == 0;
  EXPECT_EQ(count, 2);
}

TEST_F(XVisual, StandAlonePlayLoadsUnpackedCopies) {
  // In stand-alone play every aspect file is unscrambled before it is read:
  // .x files into the engine path's stem + "x.x" (the importer goes by the
  // extension), their textures into the engine path itself.
  // A built copy holds them scrambled.
  auto scrambled = [](std::string bytes) {
    scramble_bytes((uint8_t*)&bytes[0], (int32_t)bytes.size());
    return bytes;
  };
  rfix_write("x/skin.ppm", scrambled(kFourColours));
  rfix_write("x/quad.x", scrambled("xof 0302txt 0032\r\nFrame Root {\r\n" + xquad(1, "skin.ppm") + "}\r\n"));
  remove("tempx.x");
  remove("temp.tmp");
  text* keep = text_new();
  text_copy(keep, ENGINE.engine_path);
  text_set(ENGINE.engine_path, "temp.tmp");
  ENGINE.standalone = 1;
  stage();
  xvisual(2, "x/quad.x", 0, 0, 5, 0);
  scene_build();
  ENGINE.standalone = 0;
  text_copy(ENGINE.engine_path, keep);
  text_release(keep);
  EXPECT_TRUE(testenv_exists("tempx.x")) << "the .x file went through the unpacking";
  EXPECT_TRUE(testenv_exists("temp.tmp")) << "its texture too";
  EXPECT_EQ(testenv_read("tempx.x").substr(0, 16), "xof 0302txt 0032");  // unpacked, not copied
}

}  // namespace
