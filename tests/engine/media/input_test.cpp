// input_test.cpp -- the input built-ins: keys by scan code through the
// window layer's event queue, any_input from keys, mouse buttons and
// joystick buttons, the mouse, and the joystick arithmetic on set states.
#include <SDL.h>

#include "media/input.h"
#include "media/joystick.h"
#include "media_env.h"
#include "platform/window.h"

using namespace media;

namespace {

// Key and mouse tests take the path of real events: key() and mouse() post them, pump_messages
// hands them to the engine, and call() reads the result. Joystick tests write the JOYSTICK records
// directly.
class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_memory_init();
    memset(&JOYSTICK, 0, sizeof JOYSTICK);
    JOYSTICK.set_up = 1;  // no devices unless a test asks
    pump_messages();
  }
  void TearDown() override {
    memset(&JOYSTICK, 0, sizeof JOYSTICK);
    // A test may end with input still held, as TwoKeysHeldTogether does with scan code 32, so the
    // codes 1 to 93 and both buttons are released, and the pump at the end makes that take effect.
    for (int32_t scan = 1; scan <= 93; ++scan) window_key_inject(scan, 0);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    pump_messages();
  }
  void key(int32_t scan, int32_t down) {
    window_key_inject(scan, down);
    pump_messages();
  }
  // Only queues the event; unlike key() it leaves the pumping to the caller. The event carries the
  // current pointer position, so that a click does not move the mouse.
  void mouse(Uint32 type, int button) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = type;
    e.button.button = (Uint8)button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = TEXTRT.mouse_x;
    e.button.y = TEXTRT.mouse_y;
    SDL_PushEvent(&e);
  }
};

TEST_F(Input, KeyboardByScanCode) {
  struct Case {
    const char* what;
    int32_t scan;
    bool counts_for_any;  // Shift, Ctrl and Alt alone are no input
  };
  const Case cases[] = {
      {"Esc", 1, true},        {"digit 1", 2, true},   {"digit 0", 11, true}, {"Backspace", 14, true},
      {"Q", 16, true},         {"A", 30, true},        {"Enter", 28, true},   {"Space", 57, true},
      {"F1", 59, true},        {"Up arrow", 72, true}, {"left Ctrl", 29, false},
      {"left Shift", 42, false}, {"right Shift", 54, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call("keyboard", c.scan), 0) << c.what << " before";
    key(c.scan, 1);
    EXPECT_EQ(call("keyboard", c.scan), -1) << c.what;
    EXPECT_EQ(call("keyboard", c.scan == 30 ? 31 : 30), 0) << c.what << ": another key";
    EXPECT_EQ(call("any_input"), c.counts_for_any ? -1 : 0) << c.what;
    // The expected code is mapped to a virtual key and back, so the check also holds for a key
    // whose way back ends at a different scan code.
    if (c.counts_for_any) EXPECT_EQ(input_any_key(), keymap_vk_to_scan(keymap_scan_to_vk(c.scan))) << c.what;
    key(c.scan, 0);
    EXPECT_EQ(call("keyboard", c.scan), 0) << c.what << " released";
    EXPECT_EQ(call("any_input"), 0) << c.what << " released";
  }
  // Codes outside 1 to 93 must read as not held, negative and very large ones included.
  for (int32_t scan : {0, -1, 94, 255, 100000}) EXPECT_EQ(call("keyboard", scan), 0) << scan;
}

TEST_F(Input, TwoKeysHeldTogether) {
  key(30, 1);
  key(32, 1);
  EXPECT_EQ(call("keyboard", 30), -1);
  EXPECT_EQ(call("keyboard", 32), -1);
  key(30, 0);
  EXPECT_EQ(call("keyboard", 30), 0);
  EXPECT_EQ(call("keyboard", 32), -1);
  EXPECT_EQ(input_any_key(), 32);
}

TEST_F(Input, Mouse) {
  call("mouse_set", 100, 200);
  pump_messages();
  EXPECT_EQ(call("mouse_x"), 100);
  EXPECT_EQ(call("mouse_y"), 200);
  // The position is clamped: 900 becomes 639 and -5 becomes 0.
  call("mouse_set", 900, -5);
  pump_messages();
  EXPECT_EQ(call("mouse_x"), 639);
  EXPECT_EQ(call("mouse_y"), 0);
  call("mouse_off");
  call("mouse_on");
  EXPECT_EQ(call("mouse_x"), 639) << "mouse_on and mouse_off change nothing";

  struct Step {
    Uint32 type;
    int button;
    int32_t click;
  };
  // The steps build on each other, as buttons stay down between them. Left counts 1 and right 2,
  // so both give 3; the middle button adds nothing, and once the right one is up the result is 0
  // although the middle is still held.
  const Step steps[] = {
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1},  {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2},    {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 2},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0},   {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 0},
  };
  for (const Step& s : steps) {
    mouse(s.type, s.button);
    pump_messages();
    EXPECT_EQ(call("mouse_click"), s.click);
    EXPECT_EQ(call("any_input"), s.click ? -1 : 0);
  }
}

TEST_F(Input, NoJoystickReadsTheZeroState) {
  // Clears the set_up flag that SetUp had set, so that joystick_poll does its real set-up.
  memset(&JOYSTICK, 0, sizeof JOYSTICK);
  joystick_poll();  // sets up: no joystick is attached here
  ASSERT_EQ(JOYSTICK.set_up, 1);
  if (JOYSTICK.present[0] || JOYSTICK.present[1]) GTEST_SKIP() << "a joystick is attached";
  // Stale values in the records must not show through.
  for (JoystickState& s : JOYSTICK.state) {
    s.x = s.y = s.z = 1000;
    s.rx = s.ry = s.rz = 7;
    s.buttons = 0xFFFFFFFF;
    for (int32_t& p : s.pov) p = 9000;
  }
  for (const char* j : {"joy1_", "joy2_"}) {
    std::string p(j);
    EXPECT_EQ(call((p + "b").c_str(), -1), 0) << j;
    // A missing joystick reads as a centred axis, so the result is the middle of the given range:
    // 0 for -100 to 100, and 500 for 0 to 1000.
    for (const char* axis : {"x", "y", "z"}) {
      EXPECT_EQ(call((p + axis).c_str(), -100, 100), 0) << p + axis;
      EXPECT_EQ(call((p + axis).c_str(), 0, 1000), 500) << p + axis;
    }
    // Directions give 0 here and not the -1 of a released control, because the zero state holds a
    // pov of 0.
    for (const char* r : {"xr", "yr", "zr", "dir1", "dir2", "dir3", "dir4"})
      EXPECT_EQ(call((p + r).c_str()), 0) << p + r;
  }
  EXPECT_EQ(call("joy_b", -1), 0);
  EXPECT_EQ(joystick_any_button(), 0);
  EXPECT_EQ(call("any_input"), 0);
}

TEST_F(Input, AxisArithmetic) {
  struct Case {
    int32_t v, a, b, expected;
  };
  // The values fit a + (1000 - v) * (b - a) / 2000 with the fraction dropped, so -1000 gives b and
  // 1000 gives a. For v = 1 between 0 and 3 that is 999 * 3 / 2000 = 1.
  const Case cases[] = {
      {-1000, -100, 100, 100}, {1000, -100, 100, -100}, {0, -100, 100, 0},
      {-1000, 100, -100, -100}, {1000, 100, -100, 100}, {0, 100, -100, 0},
      {500, 0, 1000, 250},      {-1000, 0, 1000, 1000}, {1000, 0, 1000, 0},
      {1, 0, 3, 1},             {999, 0, 3, 0},         {-1000, 5, 5, 5},
      {-1000, -2000000000, 2000000000, 2000000000},  // the product needs 64 bits
  };
  for (const Case& c : cases) EXPECT_EQ(input_axis_map(c.v, c.a, c.b), c.expected) << c.v << " " << c.a << " " << c.b;

  JOYSTICK.present[0] = JOYSTICK.present[1] = 1;
  JOYSTICK.state[0].x = -1000;
  JOYSTICK.state[0].y = 1000;
  JOYSTICK.state[0].z = 0;
  JOYSTICK.state[1].x = 1000;
  EXPECT_EQ(call("joy1_x", -100, 100), 100);
  EXPECT_EQ(call("joy1_y", -100, 100), -100);
  EXPECT_EQ(call("joy1_z", -100, 100), 0);
  EXPECT_EQ(call("joy2_x", -100, 100), -100);
  EXPECT_EQ(call("joy2_y", -100, 100), 0);
}

TEST_F(Input, ButtonsRotationAxesAndDirections) {
  JOYSTICK.present[0] = JOYSTICK.present[1] = 1;
  struct ButtonCase {
    uint32_t word;
    int32_t mask, expected;
  };
  // The word is rotated left by four bits before the mask applies: 0xF0000001 becomes 0x1F, and
  // bit 27 ends up as bit 31.
  const ButtonCase buttons[] = {
      {1u << 0, 1 << 4, 1 << 4},          // the first button is mask bit 4
      {1u << 0, 1 << 0, 0},
      {1u << 28, 1 << 0, 1 << 0},         // buttons 29..32 are mask bits 0..3
      {1u << 31, 1 << 3, 1 << 3},
      {0xF0000001u, -1, 0x1F},
      {1u << 27, (int32_t)(1u << 31), (int32_t)(1u << 31)},
      {0, -1, 0},
  };
  for (const ButtonCase& c : buttons) {
    JOYSTICK.state[0].buttons = c.word;
    JOYSTICK.state[1].buttons = 0;
    EXPECT_EQ(call("joy1_b", c.mask), c.expected) << std::hex << c.word;
    EXPECT_EQ(call("joy_b", c.mask), c.expected) << std::hex << c.word;
    EXPECT_EQ(call("joy2_b", c.mask), 0);
    // any_input takes no mask, so the second case expects -1 although joy1_b gives 0.
    EXPECT_EQ(call("any_input"), c.word ? -1 : 0);
    JOYSTICK.state[1].buttons = c.word;
    EXPECT_EQ(call("joy2_b", c.mask), c.expected) << std::hex << c.word;
  }

  JoystickState& s = JOYSTICK.state[1];
  s.rx = 65535;
  s.ry = 0;
  s.rz = 32768;
  EXPECT_EQ(call("joy2_xr"), 65535);
  EXPECT_EQ(call("joy2_yr"), 0);
  EXPECT_EQ(call("joy2_zr"), 32768);
  EXPECT_EQ(call("joy1_xr"), 0);

  struct PovCase {
    int32_t pov, expected;
  };
  // Stored values are hundredths of a degree, and results have 512 units to the degree: 9000 * 512
  // / 100 = 46080, and 35999 gives 184314 with the fraction dropped. A low word of 0xFFFF means
  // released whatever the upper bits hold, hence -1 for 0x1FFFF too.
  const PovCase povs[] = {
      {-1, -1}, {0xFFFF, -1}, {0x1FFFF, -1}, {0, 0}, {9000, 46080}, {18000, 92160},
      {27000, 138240}, {4500, 23040}, {35999, 184314},
  };
  const char* names[4] = {"joy1_dir1", "joy1_dir2", "joy1_dir3", "joy1_dir4"};
  for (const PovCase& c : povs)
    for (int k = 0; k < 4; ++k) {
      // Only control k may hold a value, so that its neighbour has to read 0.
      memset(JOYSTICK.state[0].pov, 0, sizeof JOYSTICK.state[0].pov);
      JOYSTICK.state[0].pov[k] = c.pov;
      EXPECT_EQ(call(names[k]), c.expected) << names[k] << " " << c.pov;
      EXPECT_EQ(call(names[(k + 1) % 4]), 0) << "the other controls stay apart";
    }
  JOYSTICK.state[1].pov[3] = 9000;
  EXPECT_EQ(call("joy2_dir4"), 46080);
}

TEST_F(Input, AxisScaleWithDeadZone) {
  struct Case {
    int32_t raw, expected;
  };
  // The dead zone reaches to 4915 on both sides, and the rest is stretched over 0 to 1000: 16384
  // gives (16384 - 4915) * 1000 / (32767 - 4915) = 411. The one extra step at -32768 still gives
  // -1000.
  const Case cases[] = {
      {0, 0},        {4915, 0},      {-4915, 0},     {32767, 1000},   {-32768, -1000},
      {-32767, -1000}, {16384, 411}, {-16384, -411}, {6000, 38},      {-6000, -38},
  };
  for (const Case& c : cases) EXPECT_EQ(joystick_axis_scale(c.raw), c.expected) << c.raw;
}

}  // namespace
