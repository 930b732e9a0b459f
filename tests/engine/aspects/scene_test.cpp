// scene_test.cpp -- the built-ins on a scene drawn headless (offscreen GL):
// the pointer pick through the shown cameras, rays from an element, frame
// colours and recoloured copies, light values, fog and background colour,
// the hoods' colour.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "../render/render_fixture.h"
#include "brain/builtins/aspect.h"
#include "brain/builtins/builtins.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "core/testrun.h"
#include "platform/surface.h"
#include "project/aspects.h"
#include "project/project.h"
#include "project/slot.h"
#include "render/camera.h"
#include "render/display.h"
#include "render/frame.h"
#include "render/layer2d.h"
#include "render/scene.h"
#include "render/scene_run.h"
#include "text/text.h"

namespace {

struct Rgb { int r, g, b; };

Rgb pixel(int x, int y) {
  uint16_t p = SURFACE.back[y * (SURFACE.pitch / 2) + x];
  return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3};
}
bool near(Rgb p, int r, int g, int b, int tol = 12) {
  return abs(p.r - r) <= tol && abs(p.g - g) <= tol && abs(p.b - b) <= tol;
}

int32_t* slot(int e) { return BLOCKS.slots + e * SLOT_WORDS; }
int32_t addr(int e) { return (int32_t)(uintptr_t)slot(e); }

int32_t call(const char* name, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0, int32_t a5 = 0) {
  int32_t row = builtin_find(name, (int32_t)strlen(name));
  EXPECT_GE(row, 0) << name;
  if (row < 0) return 0;
  return BUILTINS[row].handler(slot(0), a1, a2, a3, a4, a5);
}

class AspectScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_memory_init();
    static bool tables = false;
    if (!tables) {
      text* folder = text_set(text_new(), ZELKO_ROOT "/data/");
      engine_tables_load(folder);
      text_release(folder);
      tables = true;
    }
    rfix_folder();
    text_set(ENGINE.data_folder, "data/");  // the hood files of the fresh folder
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    memset(BLOCKS.instances, 0, BLOCK_INSTANCES);
    for (int i = 0; i < INSTANCE_COUNT; i++) ASPECTS.share_of[i] = i;
    PROJECT.visibility = Visibility();
    PROJECT.visibility.clip_distance = 1000;
    PROJECT.visibility.closeness = 100;
    PROJECT.visibility.fog_colour = 0;
    PROJECT.background.length = 0;
    PROJECT.last = 9;
    LAYER2D.element_count = 10;
    DISPLAY.quality = QUALITY_DEFAULT & ~QUALITY_BACKGROUND;
    TICK.picked = 0;
    next = 0;
    if (!display_start()) GTEST_SKIP() << "no offscreen OpenGL here: " << display_error();
    surface_fill(0);
    solid("red", 1, 255, 0, 0);
    solid("green", 1, 0, 255, 0);
  }
  void TearDown() override {
    scene_teardown();
    scene_release_aspects();
    LAYER2D.element_count = 0;
  }
  int instance_for(int e, int frames = 1) {
    int i = next;
    next += frames;
    slot(e)[W_INSTANCE] = slot(e)[W_FIRST_INSTANCE] = (int32_t)(intptr_t)(BLOCKS.instances + i * 64);
    slot(e)[W_FRAMES] = frames;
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
  void visual(int e, const std::string& name, float x, float y, float z, int frames = 1) {
    int i = instance_for(e, frames);
    text* t = text_new();
    for (int f = 1; f <= frames; f++) aspect_load_visual(e, text_set(t, ("v/" + name + ".v3d").c_str()), i + f - 1, f);
    text_release(t);
    place(e, x, y, z);
  }
  void place(int e, float x, float y, float z) {
    slot(e)[W_POS_X] = (int32_t)(x * 512000);
    slot(e)[W_POS_Y] = (int32_t)(y * 512000);
    slot(e)[W_POS_Z] = (int32_t)(z * 512000);
  }
  void light(int e, const char* settings) {
    int i = instance_for(e);
    text* t = text_new();
    aspect_load_light(e, text_set(t, settings), i);
    text_release(t);
  }
  void solid(const std::string& name, float half, int r, int g, int b) {
    rfix_write("m/" + name + ".3ds", rfix_3ds(rfix_box(half, half, half)));
    rfix_write("v/" + name + ".v3d", rfix_part(1, "", "m/" + name + ".3ds", 0, 1, 0, r, g, b) +
                                         rfix_part(2, "", "m/" + name + ".3ds", 0, 1, 0, r, g, b));
  }
  void draw() {
    surface_fill(0);
    frame_draw();
  }
  int32_t pointer(int x, int y) {
    TEXTRT.mouse_x = x;
    TEXTRT.mouse_y = y;
    return call("visual_picked_get");
  }
  int next;
};

// Camera 0 (full screen, e = 8) looks along +z at red 1 (z = 10) in front of
// green 2 (z = 20, shifted right); a front face at depth 9 spans about 38
// pixels each way from the centre.
TEST_F(AspectScene, PointerPickFindsTheNearestElementUnderThePointer) {
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "red", 0, 0, 10);
  visual(2, "green", 2, 0, 20);
  scene_build();
  draw();
  struct Case { int x, y, element; };
  const Case cases[] = {{320, 240, 1}, {345, 240, 1}, {300, 260, 1}, {365, 240, 2}, {370, 235, 2},
                        {380, 240, 0}, {250, 240, 0}, {10, 10, 0}, {639, 479, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(pointer(c.x, c.y), c.element ? addr(c.element) : 0) << c.x << "," << c.y;
  // Hidden or switched-off elements are not drawn and not picked; the
  // farther one is found through them.
  for (int32_t status : {STATUS_ON, STATUS_SHOWN}) {
    slot(1)[W_STATUS] = status;
    frame_update_scene();
    EXPECT_EQ(pointer(345, 240), addr(2)) << status;
  }
  slot(1)[W_STATUS] = STATUS_ON | STATUS_SHOWN;
  frame_update_scene();
  // A camera that is not shown does not pick.
  slot(0)[W_STATUS] = STATUS_ON;
  EXPECT_EQ(pointer(320, 240), 0);
}

TEST_F(AspectScene, PointerPickTriesTheCamerasInElementOrder) {
  // Camera 0 sees only the upper-left quarter of the screen and looks away
  // (down the -z axis); camera 3 sees the whole screen and looks at red 1.
  camera(0, "0/0/319/239/0/0&0/8");
  slot(0)[W_ROT_Y] = 92160;
  camera(3, "0/0/639/479/0/0&0/8");
  visual(1, "red", 0, 0, 10);
  visual(2, "green", 0, 0, -10);
  scene_build();
  draw();
  // Camera 0's ray through (160, 120), the centre of its rectangle, meets
  // green 2 behind; the pointer need not be inside a camera's rectangle.
  EXPECT_EQ(pointer(160, 120), addr(2));
  // At the screen centre camera 0's ray passes below and right of green 2;
  // camera 3 then finds red 1.
  EXPECT_EQ(pointer(330, 250), addr(1));
  // Picking through the brain tick's call point gives the same element,
  // and visual_picked compares with the element the tick picked.
  TEXTRT.mouse_x = 330;
  TEXTRT.mouse_y = 250;
  TICK.picked = pick_update();
  EXPECT_EQ(TICK.picked, addr(1));
  EXPECT_EQ(call("visual_picked", addr(1)), -1);
  EXPECT_EQ(call("visual_picked", addr(2)), 0);
}

TEST_F(AspectScene, RaysFromAnElementFindWhatItFaces) {
  visual(1, "red", 0, 0, 10);     // ahead
  visual(2, "green", -10, 0, 0);  // to the left (-x)
  visual(3, "green", 0, -10, 0);  // below
  instance_for(4);                // the eye: a particle-like element
  instance_for(5);                // receives the hit point
  slot(4)[W_INSTANCE] = 0;
  scene_build();
  frame_update_scene();
  struct Case { int32_t rx, ry, rz, extra_x, extra_y, extra_bit, element; float hit[3]; };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 1, {0, 0, 9}},
      {0, 46080, 0, 0, 0, 0, 2, {-9, 0, 0}},                     // a quarter turn about y: +z becomes -x
      {46080, 0, 0, 0, 0, 0, 3, {0, -9, 0}},                     // nose down about x
      {0, 0, 0, 0, 46080, STATUS_EXTRA_ROT, 2, {-9, 0, 0}},      // the extra rotation adds
      {0, 0, 0, 0, 46080, 0, 1, {0, 0, 9}},                      // only with status bit 3
      {0, 92160, 0, 0, 0, 0, 0, {0, 0, 0}},                      // behind: nothing
  };
  for (const Case& c : cases) {
    slot(4)[W_ROT_X] = c.rx; slot(4)[W_ROT_Y] = c.ry; slot(4)[W_ROT_Z] = c.rz;
    slot(4)[W_EXTRA_ROT_X] = c.extra_x; slot(4)[W_EXTRA_ROT_Y] = c.extra_y;
    slot(4)[W_STATUS] = STATUS_ON | c.extra_bit;
    for (int k = 0; k < 3; k++) slot(5)[W_POS_X + k] = 777;
    EXPECT_EQ(call("visual_ray", addr(4), addr(5)), c.element ? addr(c.element) : 0) << c.rx << " " << c.ry;
    for (int k = 0; k < 3; k++) {
      if (c.element) EXPECT_NEAR(slot(5)[W_POS_X + k], c.hit[k] * 512000, 600) << c.rx << " " << c.ry << " axis " << k;
      else EXPECT_EQ(slot(5)[W_POS_X + k], 777) << "no hit writes nothing";
    }
  }
  // out = 0: only the element.
  slot(4)[W_ROT_X] = slot(4)[W_ROT_Y] = 0;
  slot(4)[W_STATUS] = STATUS_ON;
  EXPECT_EQ(call("visual_ray", addr(4), 0), addr(1));
}

// An X-visual keeps its meshes in child frames of its instance frame: the
// pointer pick (which looks at the frame under the root) finds it, the ray
// (which looks at the frame holding the mesh) gives 0 but writes the point.
TEST_F(AspectScene, XVisualsArePickedByPointerButNotNamedByRays) {
  rfix_write("x/quad.x",
             "xof 0302txt 0032\r\nFrame Root {\r\n Frame A {\r\n  Mesh Quad {\r\n   4;\r\n"
             "   -2.0;2.0;0.0;,\r\n   2.0;2.0;0.0;,\r\n   2.0;-2.0;0.0;,\r\n   -2.0;-2.0;0.0;;\r\n"
             "   2;\r\n   3;0,1,2;,\r\n   3;0,2,3;;\r\n  }\r\n }\r\n}\r\n");
  camera(0, "0/0/639/479/0/0&0/8");
  int i = instance_for(1);
  text* t = text_set(text_new(), "x/quad.x");
  aspect_load_xvisual(1, t, i, 1);
  text_release(t);
  place(1, 0, 0, 10);
  instance_for(2);
  slot(2)[W_INSTANCE] = 0;
  instance_for(3);
  scene_build();
  draw();
  EXPECT_EQ(pointer(320, 240), addr(1));
  EXPECT_EQ(call("visual_ray", addr(2), addr(3)), 0);
  EXPECT_NEAR(slot(3)[W_POS_Z], 10 * 512000, 600);
  EXPECT_NEAR(slot(3)[W_POS_X], 0, 600);
}

TEST_F(AspectScene, FrameColourOverridesAndRestoresOneAnimationFrame) {
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "red", 0, 0, 10, 2);
  scene_build();
  draw();
  EXPECT_TRUE(near(pixel(320, 240), 248, 0, 0));
  call("visual_color_set", addr(1), 0, 0, 255);
  draw();
  EXPECT_TRUE(near(pixel(320, 240), 0, 0, 248));
  // Frame 2 keeps its own colours.
  call("animation_frame_set", addr(1), 2);
  draw();
  EXPECT_TRUE(near(pixel(320, 240), 248, 0, 0));
  call("animation_frame_set", addr(1), 1);
  call("visual_color_set", addr(1), -1, 0, 0);
  draw();
  Rgb c = pixel(320, 240);
  EXPECT_TRUE(near(c, 248, 0, 0)) << c.r << " " << c.g << " " << c.b;
}

TEST_F(AspectScene, RecolouredCopyBlendsAndLeavesPicking) {
  camera(0, "0/0/639/479/0/0&0/8");
  visual(1, "red", 0, 0, 10);
  visual(2, "green", 0, 0, 20);
  scene_build();
  draw();
  EXPECT_EQ(pointer(320, 240), addr(1));
  int32_t instance = (int32_t)(((uintptr_t)(uint32_t)slot(1)[W_INSTANCE] - (uintptr_t)BLOCKS.instances) / 64);
  int32_t old_frame = SCENE.instance_frame[instance];
  call("visual_rgba_set", addr(1), 0, 0, 255, 128);
  int32_t copy = SCENE.instance_frame[instance];
  ASSERT_NE(copy, old_frame);
  EXPECT_EQ(SCENE.frames[copy].root, SCENE_ROOT_TRANSLUCENT);
  EXPECT_FALSE(SCENE.frames[old_frame].used);
  draw();
  Rgb c = pixel(320, 240);  // half blue over the green behind
  EXPECT_TRUE(c.b > 100 && c.g > 100 && c.r < 20) << c.r << " " << c.g << " " << c.b;
  // The pointer and rays go through it to the green cube.
  EXPECT_EQ(pointer(320, 240), addr(2));
  // A second call recolours the same copy; it moves with its element.
  size_t frames = SCENE.frames.size(), meshes = SCENE.meshes.size();
  call("visual_rgba_set", addr(1), 255, 255, 255, 255);
  EXPECT_EQ(SCENE.frames.size(), frames);
  EXPECT_EQ(SCENE.meshes.size(), meshes);
  EXPECT_EQ(SCENE.instance_frame[instance], copy);
  place(1, 0, 0, 5);
  draw();
  EXPECT_TRUE(near(pixel(320, 240), 248, 252, 248));
  EXPECT_TRUE(near(pixel(320 + 60, 240), 248, 252, 248));  // nearer: bigger
}

TEST_F(AspectScene, LightBuiltinsActOnTheSceneLight) {
  light(3, "3/255-255-255/1023");
  int32_t instance = (int32_t)(((uintptr_t)(uint32_t)slot(3)[W_INSTANCE] - (uintptr_t)BLOCKS.instances) / 64);
  scene_build();
  int32_t l = SCENE.instance_light[instance];
  ASSERT_GE(l, 0);
  call("light_color_set", addr(3), 51, 102, 255);
  EXPECT_FLOAT_EQ(SCENE.lights[l].colour[0], 0.2f);
  EXPECT_FLOAT_EQ(SCENE.lights[l].colour[1], 0.4f);
  EXPECT_FLOAT_EQ(SCENE.lights[l].colour[2], 1.0f);
  EXPECT_EQ(call("light_color_red", addr(3)), 51);
  EXPECT_EQ(call("light_color_green", addr(3)), 102);
  EXPECT_EQ(call("light_color_blue", addr(3)), 255);
  for (int32_t v = 0; v < 1024; v++) {
    call("light_intensity_set", addr(3), v);
    ASSERT_EQ(call("light_intensity", addr(3)), v);
  }
  call("light_intensity_set", addr(3), 1500);
  EXPECT_FLOAT_EQ(SCENE.lights[l].linear, 1.f - 476 / 1024.f);
  EXPECT_EQ(call("light_intensity", addr(3)), 476);
}

TEST_F(AspectScene, FogAndBackgroundColourReachTheScene) {
  PROJECT.visibility.fog_start = 10;
  PROJECT.visibility.fog_end = 40;
  camera(0, "100/100/299/199/0/0&0/8");
  scene_build();
  call("fog_set", 512000 * 5, 512000 * 30);
  EXPECT_FLOAT_EQ(SCENE.fog_start, 5);
  EXPECT_FLOAT_EQ(SCENE.fog_end, 30);
  call("fog_color_set", 200, 100, 50);
  EXPECT_EQ(SCENE.background_colour, 0xFFC86430u);
  draw();
  // The camera's rectangle is filled with the colour's 16-bit form.
  EXPECT_EQ(SURFACE.back[150 * (SURFACE.pitch / 2) + 200], 0xCB26);
  EXPECT_EQ(SURFACE.back[50 * (SURFACE.pitch / 2) + 50], 0);
  // The run's end puts the project's values back into the scene and the
  // built-ins start from them again.
  FOG.start = PROJECT.visibility.fog_start * 512;
  FOG.end = PROJECT.visibility.fog_end * 512;
  FOG.colour = 0;
  fog_apply();
  EXPECT_FLOAT_EQ(SCENE.fog_start, 10);
  EXPECT_FLOAT_EQ(SCENE.fog_end, 40);
  EXPECT_EQ(SCENE.background_colour, 0xFF000000u);
  EXPECT_EQ(call("fog_end"), 40 * 512000);
}

TEST_F(AspectScene, HoodColourOnlyWithABackground) {
  camera(0, "0/0/639/479/0/0&0/7");
  scene_build();
  ASSERT_FALSE(SCENE.background_drawn);
  size_t meshes = SCENE.meshes.size();
  std::vector<uint32_t> before;
  for (const SceneMesh& m : SCENE.meshes) before.push_back(m.mesh_colour);
  call("3dbg_color_set", 10, 20, 30);
  ASSERT_EQ(SCENE.meshes.size(), meshes);
  for (size_t k = 0; k < meshes; k++) EXPECT_EQ(SCENE.meshes[k].mesh_colour, before[k]);

  DISPLAY.quality |= QUALITY_BACKGROUND;
  text_set(&PROJECT.background, "bckgrnds/sky.bmp");
  PROJECT.repetitions = 1;
  PROJECT.visibility.background_bottom = 479;
  scene_build();
  ASSERT_TRUE(SCENE.background_drawn);
  call("3dbg_color_set", 255, 0, 0);
  int red = 0;
  for (const SceneMesh& m : SCENE.meshes) red += m.has_colour && m.mesh_colour == 0xFFFF0000u;
  EXPECT_GT(red, 0);
  draw();
  Rgb c = pixel(320, 100);  // the sky picture tinted red: no blue or green left
  EXPECT_LT(c.b, 20);
  EXPECT_LT(c.g, 20);
}

}  // namespace
