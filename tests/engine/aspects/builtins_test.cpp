// builtins_test.cpp -- the aspect, scale, 2D, fog and light built-ins called
// through their table rows on real slots and instance entries, without a
// drawn scene: frame arithmetic, animate's wraps, boxes from the unscaled
// box, bottom, kinds, clip rectangles, fog units and colour forms.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "brain/builtins/aspect.h"
#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "core/testrun.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "render/camera.h"
#include "render/scene.h"
#include "text/text.h"
#include "ui/panel.h"

namespace {

// Runs built-ins by name on hand-made elements and compares their results and the memory they
// change. A test first points an element's slot at instance entries of some kind with show, then
// passes the slot's address to call, which finds the table row and invokes its handler. The
// fixture zeroes slots, instances and unscaled boxes before each test, but PANEL, FOG and the
// project's visibility settings are shared, so tests set those themselves.
int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }
int32_t addr(int32_t i) { return (int32_t)(uintptr_t)slot(i); }
int32_t* entry(int32_t i) { return (int32_t*)(BLOCKS.instances + 64 * i); }
int32_t entry_addr(int32_t i) { return (int32_t)(uintptr_t)entry(i); }

int32_t call(const char* name, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0, int32_t a5 = 0) {
  // An unknown name fails the test and returns 0 here, since a negative row must not index
  // BUILTINS. Slot 0 is passed as the first argument of every handler.
  int32_t row = builtin_find(name, (int32_t)strlen(name));
  EXPECT_GE(row, 0) << name;
  if (row < 0) return 0;
  return BUILTINS[row].handler(slot(0), a1, a2, a3, a4, a5);
}

// Element e shows instance `first` of `frames` consecutive entries of a kind.
void show(int32_t e, int32_t first, int32_t frames, const char* tag) {
  // Copies the four tag characters without the terminating zero; they are the first word of the
  // entry.
  for (int32_t k = 0; k < frames; k++) memcpy(entry(first + k), tag, 4);
  // Word 0 is the shown entry and word 1 the first one; equal words mean frame 1.
  slot(e)[W_INSTANCE] = slot(e)[W_FIRST_INSTANCE] = entry_addr(first);
  slot(e)[W_FRAMES] = frames;
  slot(e)[W_STATUS] = STATUS_ON | STATUS_SHOWN;
  slot(e)[W_SCALE_X] = slot(e)[W_SCALE_Y] = slot(e)[W_SCALE_Z] = 1000;
}

int32_t frame(int32_t e) { return call("animation_frame", addr(e)); }

class Builtins : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_memory_init();
    // The tables are loaded once per process, while the blocks below are cleared for each test.
    static bool tables = false;
    if (!tables) {
      text* folder = text_set(text_new(), ZELKO_ROOT "/data/");
      engine_tables_load(folder);
      text_release(folder);
      tables = true;
    }
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    memset(BLOCKS.instances, 0, BLOCK_INSTANCES);
    memset(SETUP.unscaled_box, 0, sizeof SETUP.unscaled_box);
    PROJECT.last = 7;
    scene_reset();  // no scene: lights fall back to their entries
  }
};

TEST_F(Builtins, FrameNumbersFollowWordsZeroAndOne) {
  show(1, 10, 5, "d3v.");
  EXPECT_EQ(frame(1), 1);
  EXPECT_EQ(call("last_animation_frame", addr(1)), 5);
  struct Case { int32_t n, expected; };
  // Numbers outside 1 to 5 select the last frame, except INT_MIN, which selects the first.
  const Case cases[] = {{3, 3}, {5, 5}, {0, 5}, {6, 5}, {-1, 5}, {1, 1}, {INT_MIN, 1}};
  for (const Case& c : cases) {
    call("animation_frame_set", addr(1), c.n);
    EXPECT_EQ(frame(1), c.expected) << "set " << c.n;
    // Frame n is n - 1 entries past the first, so setting 3 must leave word 0 at entry 12.
    EXPECT_EQ(slot(1)[W_INSTANCE], entry_addr(10 + c.expected - 1)) << "set " << c.n;
  }
  // Word 0 moved by hand below word 1 reads as frame 0 and less.
  slot(1)[W_INSTANCE] = entry_addr(9);
  // Entry 9 lies one entry below the first, entry 10, and so counts as frame 1 - 1 = 0.
  EXPECT_EQ(frame(1), 0);
  // The animation speed word is read and written for any kind.
  call("h_animation_speed_set", addr(1), -250);
  EXPECT_EQ(call("h_animation_speed", addr(1)), -250);
  EXPECT_EQ(slot(1)[W_ANIM_SPEED], -250);
}

TEST_F(Builtins, AnimateStepsWrapsAndReportsTheEndOfACycle) {
  // The result is the frame shown before the step, except that a step which wraps reports the end
  // of the range it ran past.
  struct Step { int32_t first, last, speed, result, frame_after, accumulator_after; };
  struct Case { const char* what; int32_t start_frame, start_acc; std::vector<Step> steps; };
  // Speeds are in 1/256 frame and the accumulator keeps the remainder. At 128 the first call only
  // stores 128; the second reaches 256, moves from frame 4 to 1 and leaves 0. From frame 2, a
  // speed of 768 moves three frames through 3 and 4 to 1 and returns 4. A range beyond the six
  // frames changes neither frame nor accumulator.
  const Case cases[] = {
      {"half speed on the last frame", 4, 0, {{1, 4, 128, 4, 4, 128}, {1, 4, 128, 4, 1, 0}, {1, 4, 128, 1, 1, 128}}},
      {"backwards from the first frame", 1, 0, {{1, 4, -256, 1, 4, 0}, {1, 4, -256, 4, 3, 0}}},
      {"from below the range, no wrap", 1, 0, {{2, 5, 256, 1, 2, 0}, {2, 5, 256, 2, 3, 0}}},
      {"several frames in one call", 2, 0, {{1, 4, 256 * 3, 4, 1, 0}, {1, 4, 256 * 9 + 5, 4, 2, 5}}},
      {"range outside the frames", 2, 7, {{0, 4, 256, 2, 2, 7}, {1, 7, 256, 2, 2, 7}, {7, 1, -256, 2, 2, 7}}},
      {"first above last runs down", 5, 0, {{5, 2, 256, 5, 4, 0}, {5, 2, 512, 4, 2, 0}, {5, 2, 256, 2, 5, 0}}},
      {"single-frame range", 3, 0, {{3, 3, 256, 3, 3, 0}, {3, 3, 1000, 3, 3, 232}}},
  };
  for (const Case& c : cases) {
    show(2, 20, 6, "d3v.");
    call("animation_frame_set", addr(2), c.start_frame);
    // show does not touch the accumulator, so each case has to set it; the steps within a case
    // then build on one another.
    slot(2)[W_ANIM_ACC] = c.start_acc;
    int32_t k = 0;
    for (const Step& s : c.steps) {
      EXPECT_EQ(call("animate", addr(2), s.first, s.last, s.speed), s.result) << c.what << " step " << k;
      EXPECT_EQ(frame(2), s.frame_after) << c.what << " step " << k;
      EXPECT_EQ(slot(2)[W_ANIM_ACC], s.accumulator_after) << c.what << " step " << k;
      ++k;
    }
  }
}

TEST_F(Builtins, ScaleSetsWordsOfItsKindAndTheBoxFromTheUnscaledOne) {
  show(1, 1, 1, "d3v.");
  show(2, 2, 1, "d3b.");
  show(3, 3, 1, "d3e.");
  // Maximum x, y, z come first, then minimum x, y, z. The last two values are not box limits, and
  // only the first six are compared.
  const int32_t box[8] = {400, 300, 200, -100, -50, -1, 777, 888};
  for (int e = 1; e <= 3; e++) {
    memcpy(SETUP.unscaled_box[e], box, sizeof box);
    for (int k = 0; k < 6; k++) slot(e)[W_BOX_MAX_X + k] = box[k];
    slot(e)[W_RADIUS] = 777;
  }
  // Calling twice gives the same box: it is always made from the unscaled one.
  for (int round = 0; round < 2; round++) call("scale_set", addr(1), 2000, 1000, 500);
  const int32_t want[6] = {800, 300, 100, -200, -50, 0};  // -1 * 500 / 1000 truncates to 0
  for (int k = 0; k < 6; k++) EXPECT_EQ(slot(1)[W_BOX_MAX_X + k], want[k]) << "word " << 15 + k;
  EXPECT_EQ(slot(1)[W_RADIUS], 777);  // radii stay
  // Wrong kinds change nothing.
  call("scale_set", addr(2), 3000, 3000, 3000);
  call("flat_scale_set", addr(1), 5, 5);
  call("scale_set", addr(3), 3000, 3000, 3000);
  // Each element keeps the scale it had: scale_set works on the d3v element here but not on d3b or
  // d3e, and flat_scale_set leaves d3v alone.
  EXPECT_EQ(slot(2)[W_SCALE_X], 1000);
  EXPECT_EQ(slot(1)[W_SCALE_X], 2000);
  EXPECT_EQ(slot(3)[W_SCALE_X], 1000);
  call("flat_scale_set", addr(2), 1500, 250);
  // Only x and y are scaled: 400 * 1500 / 1000 = 600, and -50 * 250 / 1000 truncates to -12. The z
  // limits 200 and -1 stay as they were.
  const int32_t flat[6] = {600, 75, 200, -150, -12, -1};
  for (int k = 0; k < 6; k++) EXPECT_EQ(slot(2)[W_BOX_MAX_X + k], flat[k]) << "flat word " << 15 + k;
  EXPECT_EQ(slot(2)[W_SCALE_Z], 1000);
  // The getters read the words of any element.
  slot(3)[W_SCALE_X] = 11; slot(3)[W_SCALE_Y] = 22; slot(3)[W_SCALE_Z] = 33;
  struct Get { const char* name; int32_t expected; };
  const Get gets[] = {{"scale_x", 11}, {"flat_scale_x", 11}, {"scale_y", 22}, {"flat_scale_y", 22}, {"scale_z", 33}};
  for (const Get& g : gets) EXPECT_EQ(call(g.name, addr(3)), g.expected) << g.name;
}

TEST_F(Builtins, BottomIsTheLowestScaledTurnedVertex) {
  // Distinct vertex list (x, y, z in thousandths, y up) of a visual entry.
  static int32_t vertices[] = {1000, -500, 0, -1000, 200, 2000, 0, 1500, -3000};
  show(1, 1, 1, "d3v.");
  // Word 6 is the number of vertices and word 7 the address of their list.
  entry(1)[6] = 3;
  entry(1)[7] = (int32_t)(uintptr_t)vertices;
  struct Case { int32_t sx, sy, sz, rx, rz, expected; };
  // Heights are thousandths times 512, so the lowest y of -500 gives -256000. A half turn is 92160
  // and a quarter 46080; turned upside down, the highest vertex, 1500, becomes the lowest at
  // -1500. Doubling the y scale doubles the result.
  const Case cases[] = {
      {1000, 1000, 1000, 0, 0, -500 * 512},
      {1000, 2000, 1000, 0, 0, -1000 * 512},
      {1000, 1000, 1000, 63, 0, -500 * 512},  // below one table step: no turn
      {1000, 1000, 1000, 92160, 0, -1500 * 512},  // upside down about x
      {1000, 1000, 1000, 0, 46080, -1000 * 512},  // a quarter turn about z: y becomes x
      {1000, 1000, 1000, 46080, 0, -2000 * 512},  // a quarter turn about x: y from z
  };
  for (const Case& c : cases) {
    slot(1)[W_SCALE_X] = c.sx; slot(1)[W_SCALE_Y] = c.sy; slot(1)[W_SCALE_Z] = c.sz;
    slot(1)[W_ROT_X] = c.rx; slot(1)[W_ROT_Z] = c.rz;
    int32_t got = call("bottom", addr(1));
    // The tolerance is two thousandths, leaving room for rounding in the turned cases.
    EXPECT_NEAR(got, c.expected, 512 * 2) << c.rx << " " << c.rz;
  }
  // The last case left a quarter turn about x, which has to go before the turn about y is tried
  // alone.
  slot(1)[W_ROT_X] = slot(1)[W_ROT_Z] = 0;
  slot(1)[W_ROT_Y] = 12345;  // the turn about y never changes heights
  EXPECT_EQ(call("bottom", addr(1)), -500 * 512);
  entry(1)[6] = 0;
  // With no vertices there is no lowest one, and the result is INT_MAX rather than 0.
  EXPECT_EQ(call("bottom", addr(1)), INT_MAX);
  show(2, 2, 1, "d3b.");
  EXPECT_EQ(call("bottom", addr(2)), 0);
}

TEST_F(Builtins, TwoDimensionalWordsAndKinds) {
  show(1, 1, 1, "d3e.");
  // For a d3e entry words 3 and 4 are the picture's width and height; for d3g, word 3 is the
  // background colour.
  entry(1)[3] = 48; entry(1)[4] = 17;
  show(2, 2, 1, "d3g.");
  entry(2)[3] = 201;
  show(3, 3, 1, "d3v.");
  call("sprite_clip_set", addr(3), 10, 100, 20, 200);  // any kind
  // The arguments run left, right, top, bottom, not corner by corner.
  EXPECT_EQ(slot(3)[W_AREA_LEFT], 10);
  EXPECT_EQ(slot(3)[W_AREA_RIGHT], 100);
  EXPECT_EQ(slot(3)[W_AREA_TOP], 20);
  EXPECT_EQ(slot(3)[W_AREA_BOTTOM], 200);
  struct Case { const char* name; int32_t element, expected; };
  // The zeros include getters called on an element of the wrong kind, such as sprite_dim_x on the
  // d3g element, whose word 3 holds 201.
  const Case cases[] = {
      {"sprite_clip_x1", 3, 10}, {"sprite_clip_x2", 3, 100}, {"sprite_clip_y1", 3, 20}, {"sprite_clip_y2", 3, 200},
      {"sprite_dim_x", 1, 48}, {"sprite_dim_y", 1, 17}, {"sprite_dim_x", 2, 0}, {"sprite_dim_y", 3, 0},
      {"background_color", 2, 201}, {"background_color", 1, 0}, {"camera_fov", 1, 0},
      {"sprite_picked", 3, 0}, {"counter_picked", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(call(c.name, addr(c.element)), c.expected) << c.name << " " << c.element;
  // translucent takes bit 0 of its argument only; other status bits stay.
  struct Bit { int32_t on; bool set; };
  const Bit bits[] = {{1, true}, {2, false}, {3, true}, {0, false}, {-1, true}};
  for (const Bit& b : bits) {
    call("translucent", addr(1), b.on);
    EXPECT_EQ((slot(1)[W_STATUS] & STATUS_OPTION) != 0, b.set) << b.on;
    // Checked after each call, so that setting or clearing the option bit cannot disturb its
    // neighbours.
    EXPECT_EQ(slot(1)[W_STATUS] & (STATUS_ON | STATUS_SHOWN), STATUS_ON | STATUS_SHOWN);
  }
}

TEST_F(Builtins, CameraZoomExponentComesFromTheCameraData) {
  show(4, 40, 1, "d30.");
  // The camera data is indexed by instance number: element 4 shows entry 40. Changing the word and
  // asking again shows that the value is read afresh.
  CAMERA_DATA[40][13] = 7;
  EXPECT_EQ(call("camera_fov", addr(4)), 7);
  CAMERA_DATA[40][13] = 11;
  EXPECT_EQ(call("camera_fov", addr(4)), 11);
}

TEST_F(Builtins, BadElementArgumentsAreHarmless) {
  // Null, a small number, an address inside a slot but not at its start, an address in another
  // block, and -1.
  const int32_t bad[] = {0, 12, addr(0) + 4, (int32_t)(uintptr_t)BLOCKS.instances, -1};
  const char* names[] = {"animation_frame", "last_animation_frame", "scale_x", "bottom", "sprite_dim_x",
                         "background_color", "camera_fov", "light_color_red", "light_intensity", "sprite_picked",
                         "counter_picked", "visual_picked", "visual_ray"};
  for (int32_t a : bad) {
    // animation_frame answers 1 for a bad element while the other getters answer 0. Going through
    // std::string compares the characters, not the pointers.
    for (const char* n : names) EXPECT_EQ(call(n, a), n == std::string("animation_frame") ? 1 : 0) << n << " " << a;
    // The setters have no result to check; it is enough that they return.
    call("animation_frame_set", a, 1);
    call("scale_set", a, 1, 2, 3);
    call("sprite_clip_set", a, 1, 2, 3, 4);
    call("light_color_set", a, 1, 2, 3);
    call("visual_rgba_set", a, 1, 2, 3, 4);
  }
}

TEST_F(Builtins, LightsReadBackWhatWasSet) {
  show(5, 50, 1, "d3l.");
  // Word 2 holds the colour as 0xRRGGBB and word 3 the intensity.
  entry(50)[2] = 0x102030;
  entry(50)[3] = 512;
  EXPECT_EQ(call("light_color_red", addr(5)), 0x10);
  EXPECT_EQ(call("light_color_green", addr(5)), 0x20);
  EXPECT_EQ(call("light_color_blue", addr(5)), 0x30);
  call("light_color_set", addr(5), 255, 0, 128);
  EXPECT_EQ(call("light_color_red", addr(5)), 255);
  EXPECT_EQ(call("light_color_green", addr(5)), 0);
  EXPECT_EQ(call("light_color_blue", addr(5)), 128);
  struct Case { int32_t set, expected; };
  // Only the low ten bits are kept: 1500 - 1024 = 476, 1024 becomes 0 and -1 becomes 1023.
  const Case cases[] = {{1500, 476}, {0, 0}, {1023, 1023}, {1024, 0}, {-1, 1023}, {300, 300}};
  for (const Case& c : cases) {
    call("light_intensity_set", addr(5), c.set);
    EXPECT_EQ(call("light_intensity", addr(5)), c.expected) << c.set;
  }
  // Other kinds: getters give 0, setters leave their entries alone.
  show(6, 60, 1, "d3v.");
  // A marker in the word where a light keeps its colour, so a setter that ignored the kind would
  // show up.
  entry(60)[2] = 0x445566;
  call("light_color_set", addr(6), 1, 2, 3);
  EXPECT_EQ(entry(60)[2], 0x445566);
  EXPECT_EQ(call("light_color_red", addr(6)), 0);
  EXPECT_EQ(call("light_intensity", addr(6)), 0);
}

TEST_F(Builtins, FogDistancesInPositionUnits) {
  PROJECT.visibility.fog_start = 10;  // metres
  PROJECT.visibility.fog_end = 50;
  PROJECT.visibility.fog_colour = 0x00FF8040;
  PROJECT.visibility.clip_distance = 300;
  // One metre is 512 * 1000 position units, so 10 metres read back as 5120000.
  EXPECT_EQ(call("fog_start"), 10 * 512 * 1000);
  EXPECT_EQ(call("fog_end"), 50 * 512 * 1000);
  EXPECT_EQ(call("clip_distance"), 300 * 512000);
  struct Case { int32_t start, end, fog_start, fog_end; };
  // Distances lose what is below a thousand, towards zero: 1999 becomes 1000 and -2500 becomes
  // -2000. A start beyond the end is pulled back to it, so 50000 and 20000 give 20000 twice.
  const Case cases[] = {
      {50000, 20000, 20000, 20000}, {1999, 5000, 1000, 5000}, {999, 999, 0, 0},
      {-2500, 4000, -2000, 4000}, {512000 * 3, 512000 * 9, 512000 * 3, 512000 * 9},
  };
  for (const Case& c : cases) {
    call("fog_set", c.start, c.end);
    EXPECT_EQ(call("fog_start"), c.fog_start) << c.start << " " << c.end;
    EXPECT_EQ(call("fog_end"), c.fog_end) << c.start << " " << c.end;
    // FOG.start is kept in thousands of position units, which explains the rounding above.
    EXPECT_EQ(FOG.start, c.fog_start / 1000);
  }
  // A new value in the project's settings is taken up again.
  PROJECT.visibility.fog_start = 2;
  EXPECT_EQ(call("fog_start"), 2 * 512 * 1000);
}

TEST_F(Builtins, FogColourGoesThroughTheScreensPixelForm) {
  PROJECT.visibility.fog_colour = 0;
  struct Case { int32_t r, g, b; uint32_t colour; uint16_t pixel; };
  // Red and blue keep their upper five bits and green its upper six, so 7, 3, 7 vanishes to 0. In
  // the fifth case 272, -1 and 300 become 16, 255 and 44, are cut to 0x10, 0xFC and 0x28, and pack
  // as 0x1000 + 0x07E0 + 5 = 0x17E5.
  const Case cases[] = {
      {255, 255, 255, 0xF8FCF8, 0xFFFF}, {0, 0, 0, 0, 0}, {7, 3, 7, 0, 0},
      {8, 4, 8, 0x080408, 0x0821}, {256 + 16, -1, 300, 0x10FC28, 0x17E5},  // AND 255
      {200, 100, 50, 0xC86430, 0xCB26},
  };
  for (const Case& c : cases) {
    call("fog_color_set", c.r, c.g, c.b);
    EXPECT_EQ((uint32_t)FOG.colour, c.colour) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(FOG.colour16, c.pixel) << c.r << " " << c.g << " " << c.b;
    // The stored colour is already cut down, so converting it again must give the same pixel.
    EXPECT_EQ(fog_pixel16((uint32_t)FOG.colour), FOG.colour16);
  }
}

TEST_F(Builtins, FlashFillsThePanelScreen) {
  memset(BLOCKS.panel_screen, 0, PANEL_W * PANEL_H);
  PANEL.overlay = 1;
  call("flash", 0x1F3);
  // Only the low byte of 0x1F3 is used as the palette index; the first and last pixels stand for
  // the whole screen.
  EXPECT_EQ(BLOCKS.panel_screen[0], 0xF3);
  EXPECT_EQ(BLOCKS.panel_screen[PANEL_W * PANEL_H - 1], 0xF3);
  EXPECT_EQ(PANEL.overlay, 1);  // the run's overlay flag survives
  // SetUp does not reset this flag, so it is put back here for the tests that follow.
  PANEL.overlay = 0;
}

}  // namespace
