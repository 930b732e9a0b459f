// Virtual editor: the write-back's written forms, the name, help and readout
// lines, menu items, group drags, undo, the axis views' camera, and the real
// engine's run mode 3 writing the edited starting condition back.
#include <gtest/gtest.h>

#include <unistd.h>

#include "../uitools/uitools_support.h"
#include "core/startup.h"
#include "platform/surface.h"
#include "render/scene.h"
#include "platform/window.h"
#include "project/slot.h"
#include "testenv.h"
#include "tools/virtual_editor.h"

namespace {

// Words of element e's slot, with no range check on e. The tests clear n * 1024 bytes for n
// elements, so they count on a slot being 1024 bytes long.
int32_t* slot(int e) { return BLOCKS.slots + e * SLOT_WORDS; }

// The editor works on globals (slots, VIRTUAL, SETTINGS, key states), so every test starts from
// the same reset. Tests that loop over cases clear the slots, and often VIRTUAL, again themselves,
// since SetUp runs once per test and not once per case.
struct Virtual : ::testing::Test {
  void SetUp() override {
    tools_setup();
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    memset(&VIRTUAL, 0, sizeof VIRTUAL);
    // Must follow the memset: 0 would name element 0 as the camera. Tests that clear VIRTUAL
    // themselves therefore end up with camera 0, which is why their element 0 is the "cam" record.
    VIRTUAL.camera = -1;
    SETTINGS.view = 0;
    SETTINGS.zoom = 512;
    SETTINGS.velocity_mode = 0;
    SETTINGS.sprite_clipping = 1;
    // Keys keep their state between tests, so all 256 codes are put to 0 here.
    for (int k = 0; k < 256; ++k) window_key_inject(k, 0);
  }
};

// Frames of input through the editor's input step: (x, y, buttons, modifiers, scan).
struct Step { int x, y, buttons, modifiers, scan; };
// Plays each step as one frame: the pointer state goes into TEXTRT, the scan code goes straight to
// virtual_input. Buttons are levels and not events, so a drag takes a step with the button down,
// further steps with it still down at new places, and one with 0 to let go. A drag may go on over
// several calls, because its state lives in VIRTUAL. The result of virtual_input is dropped; tests
// of leaving the editor call it directly.
void run_steps(const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    TEXTRT.mouse_x = s.x;
    TEXTRT.mouse_y = s.y;
    TEXTRT.mouse_buttons = s.buttons;
    TEXTRT.modifiers = s.modifiers;
    virtual_input(s.scan);
  }
}

TEST_F(Virtual, WriteBackGivesTheRecordsWrittenForm) {
  set_elements({{{F_NAME, "shape"}, {F_TYPE, "11"}}, {{F_NAME, "sprite"}, {F_TYPE, "5"}},
                {{F_NAME, "counter"}, {F_TYPE, "8"}}});
  struct W { int word, field; int32_t value; const char* shape, *plain; };
  // Each word has two written forms: scaled with three decimals for the shape, the bare integer
  // for the sprite and the counter. Decimals are cut, not rounded: 511 / 512000 = 0.00099 gives
  // "0.000", and a spin of -1 / 102.4 = -0.0097 gives "-0.009". Angles hold 512 units a degree, so
  // 46080 is 90. Credits and id are integers in both forms.
  const W cases[] = {
      {W_POS_X, 5, 512000, "1.000", "512000"},      {W_POS_Y, 6, -256000, "-0.500", "-256000"},
      {W_POS_Z, 7, 511, "0.000", "511"},            {W_ROT_X, 11, 46080, "90.000", "46080"},
      {W_ROT_Y, 12, 256, "0.500", "256"},           {W_ROT_Z, 13, -512, "-1.000", "-512"},
      {W_VEL_X, 17, 17067, "1.000", "17067"},       {W_VEL_Y, 18, -8534, "-0.500", "-8534"},
      {W_VEL_Z, 19, 2000000000, "117185.211", "2000000000"},
      {W_SPIN_X, 23, 1024, "10.000", "1024"},       {W_SPIN_Y, 24, -1, "-0.009", "-1"},
      {W_SPIN_Z, 25, 0, "0.000", "0"},              {W_CREDITS, 29, 42, "42", "42"},
      {W_ID, 31, -7, "-7", "-7"},                   {W_SCALE_X, 42, 1500, "1.500", "1500"},
      {W_SCALE_Y, 43, 1000, "1.000", "1000"},       {W_SCALE_Z, 44, 250, "0.250", "250"},
  };
  // All three slots get the same values, so a difference in the text can only come from the
  // element's type.
  for (int e = 0; e < 3; ++e)
    for (const W& c : cases) slot(e)[c.word] = c.value;
  virtual_write_back();
  for (const W& c : cases) {
    EXPECT_EQ(field(0, c.field), c.shape) << "field " << c.field;
    EXPECT_EQ(field(1, c.field), c.plain) << "sprite field " << c.field;
    EXPECT_EQ(field(2, c.field), c.plain) << "counter field " << c.field;
  }
  EXPECT_EQ(field(0, F_NAME), "shape");
  EXPECT_EQ(field(0, F_TYPE), "11");
  // The record starts with "0" here. A write-back of even a zero word would leave "0.000" in a
  // shape's field, so an unchanged "0" shows that the field was skipped.
  EXPECT_EQ(field(0, 8), "0") << "range fields are not written";
}

TEST_F(Virtual, NameHelpAndReadoutLinesByType) {
  // The degree sign is one byte, as in the DOS code page 437, and not a UTF-8 pair. Keeping it in
  // a string of its own also stops the hex escape from swallowing digits that follow it.
  const std::string deg = "\xf8";
  struct L { int type, view, velocity, clipping; const char* help; std::string readout; };
  const std::string pos = "1.000,-2.500,0.000 meters & 90.000" + deg + ",0.000" + deg + ",1.000" + deg;
  // In the velocity row the length reads 0.959 although the vector is 1.000 long. That fits
  // components cut to steps of 1024 before squaring: 17067 >> 10 = 16, the root of 16 * 16 is 16,
  // 16 << 10 = 16384, and 16384 / 17067 = 0.95998, cut to 0.959.
  const L cases[] = {
      {11, 0, 0, 1, "A,Z,CurKeys = move camera, Mouse = position/rotate element", pos + " (distance: 3.000 m)"},
      {0, 2, 0, 1, "A,Z Keys = zoom, Mouse = position/rotate element", pos + " (distance: 3.000 m)"},
      {10, 0, 1, 1, "Mouse = set element's velocity vector", " (1.000,0.000,0.000 = 0.959 m/sec)"},
      {2, 0, 0, 1, "A,Z,CurKeys = move camera, Ctrl+Mouse = set element position",
       "Position: 1.000,-2.500,0.000, scale: 2.000,0.500"},
      {9, 0, 0, 1, "A,Z,CurKeys = move camera, Mouse set element position",
       "Position: 1.000,-2.500,0.000, scale: 2.000,0.500"},
      {5, 0, 0, 1, "H = show sprite, Ctrl+Mouse = set sprite position (CLIPPED MODE)", "(512000,-1280000)"},
      {5, 0, 0, 0, "H = show sprite, Ctrl+Mouse = set sprite position (UNCLIPPED MODE)", "(512000,-1280000)"},
      {8, 0, 0, 1, "Ctrl+Mouse = set element position", "(512000,-1280000)"},
      {7, 0, 0, 1, "Ctrl+Mouse = set element position", "(512000,-1280000)"},
      {4, 0, 0, 1, "", ""},
      {6, 0, 1, 1, "", ""},
      {12, 0, 0, 1, "", ""},
  };
  for (const L& c : cases) {
    set_elements({{{F_NAME, "cam"}, {F_TYPE, "0"}}, {{F_NAME, "thing"}, {F_TYPE, std::to_string(c.type)}}});
    // Clears just the two slots in use, so that no case sees words set by the one before.
    memset(BLOCKS.slots, 0, 2 * 1024);
    int32_t* s = slot(1);
    s[W_POS_X] = 512000; s[W_POS_Y] = -1280000;
    s[W_ROT_X] = 46080; s[W_ROT_Z] = 512;
    s[W_VEL_X] = 17067;
    s[W_SCALE_X] = 2000; s[W_SCALE_Y] = 500; s[W_SCALE_Z] = 1000;
    s[W_STATUS] = STATUS_ON;
    slot(0)[W_POS_X] = 512000 + 3 * 512000 * 3 / 5;   // 3 m away: (1.8, 2.4, 0)
    slot(0)[W_POS_Y] = -1280000 + 3 * 512000 * 4 / 5;
    // The readout's distance is measured from this element, so the index has to name the "cam"
    // record.
    VIRTUAL.camera = 0;
    SETTINGS.view = c.view;
    SETTINGS.velocity_mode = c.velocity;
    SETTINGS.sprite_clipping = c.clipping;
    EXPECT_EQ(S(virtual_help_line(1)), c.help) << "type " << c.type;
    EXPECT_EQ(S(virtual_readout_line(1)), c.readout) << "type " << c.type;
    EXPECT_EQ(S(virtual_name_line(1)), "thing");
  }
  // Uses the slot left by the last case. The suffix comes from the status word in the slot, not
  // from the record's text.
  slot(1)[W_STATUS] = 0;
  EXPECT_EQ(S(virtual_name_line(1)), "thing (DISABLED, NOT VISIBLE)");
}

TEST_F(Virtual, ScalingReadoutAndVelocityLengthOfFastElements) {
  set_elements({{{F_NAME, "v"}, {F_TYPE, "11"}}});
  slot(0)[W_SCALE_X] = 1250; slot(0)[W_SCALE_Y] = 1000; slot(0)[W_SCALE_Z] = 3;
  // While a scale drag is on, both lines switch to scaling texts whatever the type would give. The
  // flag is set by hand here; the axis view test reaches it by a real drag.
  VIRTUAL.scaling = 1;
  EXPECT_EQ(S(virtual_help_line(0)), "RightMouseClick & drag = scale current visual");
  EXPECT_EQ(S(virtual_readout_line(0)), "Scale: 1.250,1.000,0.003");
  VIRTUAL.scaling = 0;
  SETTINGS.velocity_mode = 1;
  // Components whose squares overflow 32 bits: the length stays the largest.
  slot(0)[W_VEL_X] = slot(0)[W_VEL_Y] = slot(0)[W_VEL_Z] = 2000000000;
  // Each component is 2000000000 >> 10 = 1953125, whose square is far beyond 32 bits. A wrapped
  // sum would show up as a small or negative length, so the test looks for a leading 3 and for no
  // minus sign.
  std::string line = S(virtual_readout_line(0));
  EXPECT_NE(line.find(" = 3"), std::string::npos) << line;   // 65535 << 10 -> 3931.7 m/s
  EXPECT_EQ(line.find(" = -"), std::string::npos) << line;
}

TEST_F(Virtual, MenuBarItemsAndNames) {
  VIRTUAL.menu_y = 0;
  struct M { int x, y, item; };
  // Items are 16 pixels wide and numbered by x / 16, starting at 352 / 16 = 22 and ending at 639 /
  // 16 = 39. Left of 352 there is no item. Row 18 below menu_y still hits and row 19 does not,
  // though the strip is drawn 20 rows high.
  const M at[] = {{351, 5, 0}, {352, 0, 22}, {639, 18, 39}, {400, 19, 0}, {500, 100, 0}};
  for (const M& m : at) EXPECT_EQ(virtual_menu_item(m.x, m.y), m.item) << m.x << "," << m.y;
  // The hit test follows menu_y: with the bar at the bottom, row 460 hits and row 5, a hit before,
  // gives 0.
  VIRTUAL.menu_y = 460;
  EXPECT_EQ(virtual_menu_item(352, 460), 22);
  EXPECT_EQ(virtual_menu_item(352, 5), 0);
  EXPECT_EQ(S(virtual_menu_name(22)), "Sprites editing mode (Clipped/Unclipped switch)");
  EXPECT_EQ(S(virtual_menu_name(33)), "Reset Y rotation to 0\xf8");
  EXPECT_EQ(S(virtual_menu_name(39)), "Exit Virtual Editor (Esc)");
  EXPECT_EQ(S(virtual_menu_name(21)), "");
}

TEST_F(Virtual, DraggingAGroupMemberMovesTheGroupUnlessShiftIsHeld) {
  struct G { const char* name; int modifiers; bool others_move; };
  const G cases[] = {{"plain drag", 0, true}, {"shift held", 3, false}};
  for (const G& c : cases) {
    set_elements({{{F_NAME, "cam"}, {F_TYPE, "0"}},
                  {{F_NAME, "a"}, {F_TYPE, "11"}, {F_GROUP, "wall"}},
                  {{F_NAME, "b"}, {F_TYPE, "11"}, {F_GROUP, "wall"}},
                  {{F_NAME, "c"}, {F_TYPE, "11"}, {F_GROUP, "wall"}},
                  {{F_NAME, "d"}, {F_TYPE, "11"}, {F_GROUP, "door"}}});
    memset(BLOCKS.slots, 0, 5 * 1024);
    // Every element gets a place of its own, so a group that was gathered onto one spot instead of
    // shifted would fail.
    for (int e = 1; e <= 4; ++e) slot(e)[W_POS_X] = e * 1000000;
    memset(&VIRTUAL, 0, sizeof VIRTUAL);
    VIRTUAL.camera = 0;
    VIRTUAL.selected = 2;
    SETTINGS.view = 1;  // top view: the pointer moves x and z
    // Press, move 30 right and 20 up, release. In the top view upward on the screen is +z, so both
    // differences must come out positive while y stays 0.
    run_steps({{100, 100, 1, c.modifiers, 0}, {130, 80, 1, c.modifiers, 0}, {130, 80, 0, c.modifiers, 0}});
    int32_t dx = slot(2)[W_POS_X] - 2000000, dz = slot(2)[W_POS_Z];
    EXPECT_GT(dx, 0) << c.name;
    EXPECT_GT(dz, 0) << c.name;
    EXPECT_EQ(slot(2)[W_POS_Y], 0) << c.name;
    for (int e : {1, 3}) {
      // The other members move by exactly the selected element's own difference, which keeps the
      // group's spacing.
      EXPECT_EQ(slot(e)[W_POS_X], e * 1000000 + (c.others_move ? dx : 0)) << c.name << " element " << e;
      EXPECT_EQ(slot(e)[W_POS_Z], c.others_move ? dz : 0) << c.name << " element " << e;
    }
    EXPECT_EQ(slot(4)[W_POS_X], 4000000) << c.name << ": another group stays";
    // One undo takes back the whole drag for every element it moved, not just the selected one.
    virtual_undo_last();
    for (int e = 1; e <= 4; ++e) {
      EXPECT_EQ(slot(e)[W_POS_X], e * 1000000) << c.name << ": undo puts back element " << e;
      EXPECT_EQ(slot(e)[W_POS_Z], 0) << c.name;
    }
  }
}

TEST_F(Virtual, AxisViewDragsTurnAboutTheViewsAxisAndVelocityDragsScale) {
  set_elements({{{F_NAME, "cam"}, {F_TYPE, "0"}}, {{F_NAME, "v"}, {F_TYPE, "11"}}});
  struct R { int view; int word; };
  const R cases[] = {{1, W_ROT_Y}, {2, W_ROT_Z}, {3, W_ROT_X}};
  for (const R& c : cases) {
    memset(BLOCKS.slots, 0, 2 * 1024);
    memset(&VIRTUAL, 0, sizeof VIRTUAL);
    VIRTUAL.selected = 1;
    SETTINGS.view = c.view;
    // Right drag 10 pixels left and 50 down. Only the horizontal part counts, at one degree (512
    // units) a pixel, and the result is kept within a turn: -10 degrees is stored as ANGLE_TURN -
    // 5120.
    run_steps({{300, 200, 2, 0, 0}, {290, 250, 2, 0, 0}, {290, 250, 0, 0, 0}});
    for (int w = W_ROT_X; w <= W_ROT_Z; ++w)
      EXPECT_EQ(slot(1)[w], w == c.word ? ANGLE_TURN - 10 * 512 : 0) << "view " << c.view << " word " << w;
    EXPECT_EQ(slot(1)[W_POS_X], 0);
  }
  // Ctrl + right drag scales all three axes from the drag's start values.
  memset(BLOCKS.slots, 0, 2 * 1024);
  memset(&VIRTUAL, 0, sizeof VIRTUAL);
  VIRTUAL.selected = 1;
  slot(1)[W_SCALE_X] = 1000; slot(1)[W_SCALE_Y] = 2000; slot(1)[W_SCALE_Z] = 512;
  // The factor is 1 + dx / 512: 256 pixels right give 1.5, so 1000, 2000 and 512 become 1500, 3000
  // and 768. The 200 pixels down have no effect. There is no release yet; the next call carries on
  // with the same drag.
  run_steps({{100, 100, 2, 4, 0}, {356, 300, 2, 4, 0}});
  EXPECT_EQ(VIRTUAL.scaling, 1);
  EXPECT_EQ(slot(1)[W_SCALE_X], 1500);
  EXPECT_EQ(slot(1)[W_SCALE_Y], 3000);
  EXPECT_EQ(slot(1)[W_SCALE_Z], 768);
  // 600 pixels left of the press would make the factor negative (1 - 600 / 512), so the scale
  // stops at 1. The second step lets go, which ends scaling mode.
  run_steps({{-500, 300, 2, 4, 0}, {-500, 300, 0, 4, 0}});
  EXPECT_EQ(slot(1)[W_SCALE_X], 1) << "a scale never reaches 0";
  EXPECT_EQ(VIRTUAL.scaling, 0);
  EXPECT_EQ(slot(1)[W_ROT_Y], 0) << "scaling turns nothing";

  // VIRTUAL is not cleared here, so element 1 is still selected.
  memset(BLOCKS.slots, 0, 2 * 1024);
  slot(1)[W_VEL_X] = 1000; slot(1)[W_VEL_Y] = -2048; slot(1)[W_VEL_Z] = 0;
  SETTINGS.velocity_mode = 1;
  // In velocity mode a left drag stretches the velocity instead of moving the element, again by 1
  // + dx / 512: 256 pixels right turn 1000 into 1500 and -2048 into -3072.
  run_steps({{300, 100, 1, 0, 0}, {556, 140, 1, 0, 0}});
  EXPECT_EQ(slot(1)[W_VEL_X], 1500);
  EXPECT_EQ(slot(1)[W_VEL_Y], -3072);
  // Now 256 pixels left of the press: the factor 0.5 applies to the starting 1000 and gives 500.
  // Applied to the 1500 of the frame before, it would give 750.
  run_steps({{44, 140, 1, 0, 0}, {44, 140, 0, 0, 0}});
  EXPECT_EQ(slot(1)[W_VEL_X], 500) << "each frame starts from the values when the drag began";
  EXPECT_EQ(slot(1)[W_POS_X], 0);
}

TEST_F(Virtual, FreeViewDragsMoveAcrossTheGroundSeenFromTheCamera) {
  set_elements({{{F_NAME, "cam"}, {F_TYPE, "0"}}, {{F_NAME, "v"}, {F_TYPE, "11"}}});
  // Camera at the origin, element 10 m away: 16,000 units a pixel.
  struct D { const char* name; int32_t yaw; int dx, dy, modifiers; int32_t move[3]; };
  // One pixel is the distance / 320: 5120000 / 320 = 16000, so 10 pixels make 160000. Without Ctrl
  // a vertical drag moves along the ground; with Ctrl it changes the height.
  const D cases[] = {
      {"right, camera looking along z", 0, 10, 0, 0, {160000, 0, 0}},
      {"down comes towards the camera", 0, 0, 10, 0, {0, 0, -160000}},
      {"Ctrl: up raises", 0, 0, -10, 4, {0, 160000, 0}},
      {"right, camera turned a quarter", 46080, 10, 0, 0, {0, 0, 160000}},
  };
  for (const D& c : cases) {
    memset(BLOCKS.slots, 0, 2 * 1024);
    memset(&VIRTUAL, 0, sizeof VIRTUAL);
    VIRTUAL.camera = 0;
    VIRTUAL.selected = 1;
    slot(0)[W_ROT_Y] = c.yaw;
    // The element has to lie in front of the camera. At yaw 0 that is +z; after a quarter turn
    // (46080 = 90 * 512) it is -x, and the screen's right becomes +z.
    const int32_t start[3] = {c.yaw ? -5120000 : 0, 0, c.yaw ? 0 : 5120000};
    for (int k = 0; k < 3; ++k) slot(1)[W_POS_X + k] = start[k];
    run_steps({{300, 200, 1, c.modifiers, 0}, {300 + c.dx, 200 + c.dy, 1, c.modifiers, 0},
               {300 + c.dx, 200 + c.dy, 0, c.modifiers, 0}});
    // The tolerance of 2 units leaves room for rounding when the drag is turned by the camera's
    // yaw.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(slot(1)[W_POS_X + k] - start[k], c.move[k], 2) << c.name << " axis " << k;
  }
}

TEST_F(Virtual, AxisViewsPlaceTheCameraAndFreeViewKeepsIt) {
  set_elements({{{F_NAME, "cam"}, {F_TYPE, "0"}}, {{F_NAME, "v"}, {F_TYPE, "11"}}});
  struct C { int view; int32_t pos[3]; int32_t rot[3]; };
  const int32_t x = 700000, y = -300000, z = 900000;
  // The camera takes the element's place on two axes and a fixed 2048000000 (4000 m) on the
  // viewing axis. That value is not added to the element's own coordinate, which would give
  // 2047700000 in the top view. It is already close to the 32-bit limit of 2147483647.
  const C cases[] = {
      {1, {x, 2048000000, z}, {46080, 0, 0}},
      {2, {x, y, -2048000000}, {0, 0, 0}},
      {3, {2048000000, y, z}, {0, 46080, 0}},
  };
  for (const C& c : cases) {
    memset(BLOCKS.slots, 0, 2 * 1024);
    slot(1)[W_POS_X] = x; slot(1)[W_POS_Y] = y; slot(1)[W_POS_Z] = z;
    // A leftover roll that the placing has to clear; each axis view expects 0 in this word.
    slot(0)[W_ROT_Z] = 777;
    VIRTUAL.camera = 0;
    VIRTUAL.selected = 1;
    SETTINGS.view = c.view;
    virtual_place_camera();
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(slot(0)[W_POS_X + k], c.pos[k]) << "view " << c.view << " axis " << k;
      EXPECT_EQ(slot(0)[W_ROT_X + k], c.rot[k]) << "view " << c.view << " axis " << k;
    }
  }
  // The free view keeps the camera where it is and saves it; coming back
  // from an axis view puts the saved place back.
  memset(BLOCKS.slots, 0, 2 * 1024);
  memset(&VIRTUAL, 0, sizeof VIRTUAL);
  VIRTUAL.selected = 1;
  slot(0)[W_POS_Y] = 5000; slot(0)[W_ROT_Y] = 1234;
  // The first free view saves the place, the top view overwrites the camera's slot, and the second
  // free view restores it. Without the save, y would still be 2048000000 at the end.
  for (int view : {0, 1, 0}) {
    SETTINGS.view = view;
    virtual_place_camera();
  }
  EXPECT_EQ(slot(0)[W_POS_Y], 5000);
  EXPECT_EQ(slot(0)[W_ROT_X], 0);
  EXPECT_EQ(slot(0)[W_ROT_Y], 1234);
  EXPECT_EQ(VIRTUAL.free_saved, 1);
  // free_camera holds the position in 0 to 2 and the rotation in 3 to 5, so 1 is the height and 4
  // the turn about y.
  EXPECT_EQ(VIRTUAL.free_camera[1], 5000);
  EXPECT_EQ(VIRTUAL.free_camera[4], 1234);
}

TEST_F(Virtual, KeysAndMenuCommands) {
  set_elements({{{F_NAME, "cam"}, {F_TYPE, "0"}}, {{F_NAME, "v"}, {F_TYPE, "11"}}, {{F_NAME, "s"}, {F_TYPE, "5"}}});
  memset(BLOCKS.slots, 0, 3 * 1024);
  VIRTUAL.selected = 1;
  // Words 9 to 11 of an element's start row are its scales from when the editor began; the S key
  // below copies them back.
  VIRTUAL.start[1][9] = 1000; VIRTUAL.start[1][10] = 2000; VIRTUAL.start[1][11] = 3000;
  int32_t* s = slot(1);
  // Consecutive values make each word recognisable after an undo: y position 101, z rotation 105.
  for (int k = 0; k < 9; ++k) s[W_POS_X + k] = 100 + k;
  s[W_SCALE_X] = s[W_SCALE_Y] = s[W_SCALE_Z] = 7;
  // Clicks a menu item with a press and a release. Row 5 hits only while the bar is at the top, so
  // this works until item 37 has moved it.
  auto menu = [](int item) { run_steps({{item * 16 + 3, 5, 1, 0, 0}, {item * 16 + 3, 5, 0, 0, 0}}); };
  menu(30);
  EXPECT_EQ(s[W_POS_Y], 0);
  menu(34);
  EXPECT_EQ(s[W_ROT_Z], 0);
  run_steps({{300, 300, 0, 0, 31}});  // S
  EXPECT_EQ(s[W_SCALE_X], 1000);
  EXPECT_EQ(s[W_SCALE_Y], 2000);
  EXPECT_EQ(s[W_SCALE_Z], 3000);
  EXPECT_EQ(s[W_POS_X], 100) << "no drag started by a menu click";
  // The U key and item 36 share one history, newest first: the scales return to 7, then the z
  // rotation to 105, then the y position to 101. The order of the changes above matters to these
  // checks.
  run_steps({{300, 300, 0, 0, 22}});  // U
  EXPECT_EQ(s[W_SCALE_Y], 7);
  menu(36);
  EXPECT_EQ(s[W_ROT_Z], 105);
  menu(36);
  EXPECT_EQ(s[W_POS_Y], 101);
  struct K { int scan; int view; int selected; };
  // Each row builds on the one before. Scan codes 64, 66 and 63 (F6, F8, F5) pick a view; 81
  // (PgDn) and 73 (PgUp) step through the three elements and wrap: 1 to 2, 2 to 0, and back from 0
  // to 2.
  const K keys[] = {{64, 1, 1}, {66, 3, 1}, {63, 0, 1}, {81, 0, 2}, {81, 0, 0}, {73, 0, 2}};
  for (const K& k : keys) {
    run_steps({{300, 300, 0, 0, k.scan}});
    EXPECT_EQ(SETTINGS.view, k.view) << k.scan;
    EXPECT_EQ(VIRTUAL.selected, k.selected) << k.scan;
  }
  menu(22);
  EXPECT_EQ(SETTINGS.sprite_clipping, 0);
  menu(27);
  EXPECT_EQ(SETTINGS.view, 2);
  menu(37);
  EXPECT_EQ(VIRTUAL.menu_y, 460);
  // The bar is now at 460, so the exit item is pressed at row 465, and virtual_input is called
  // directly because its result is what counts.
  TEXTRT.mouse_x = 39 * 16 + 2; TEXTRT.mouse_y = 465; TEXTRT.mouse_buttons = 1;
  EXPECT_EQ(virtual_input(0), 1) << "the exit item ends the editor";
  // Forget the held button, so that the next call sees only the Esc key and not the end of a
  // click.
  VIRTUAL.buttons_before = 0; TEXTRT.mouse_buttons = 0;
  EXPECT_EQ(virtual_input(1), 1) << "Esc ends the editor";
  run_steps({{300, 300, 0, 0, 47}});
  EXPECT_EQ(SETTINGS.velocity_mode, 1) << "V switches velocity mode";
}

// ---- the real engine ----------------------------------------------------------------

std::string record(const std::string& name, const std::string& aspect, int type, int status,
                   const std::vector<std::pair<int, std::string>>& set) {
  // A full 50-field record with defaults. Field numbers in `set` count from 1, the vector from 0,
  // and the given values go in last so that they win over every default.
  std::vector<std::string> f(50, "0");
  f[0] = name; f[1] = aspect; f[2] = "./sounds/null_.wav"; f[3] = "-";
  for (int k = 5; k <= 28; ++k) f[k - 1] = "0.000";
  f[32] = std::to_string(status);
  f[35] = std::to_string(type);
  f[36] = "0/0/639/479/0/20&40/7";
  f[41] = f[42] = f[43] = "1.000";
  f[48] = "";
  for (auto& p : set) f[p.first - 1] = p.second;
  std::string r;
  for (int k = 0; k < 50; ++k) r += (k ? "|" : "") + f[k];
  return r;
}

std::vector<std::string> fields_of(const std::string& project, const std::string& name) {
  // Looks for the name as a whole first field at the start of a line, so "A" does not match inside
  // another name. An unknown name gives an empty vector, which the callers' size checks report.
  size_t at = project.find("\r\n" + name + "|");
  std::vector<std::string> out;
  if (at == std::string::npos) return out;
  std::string line = project.substr(at + 2, project.find("\r\n", at + 2) - at - 2);
  size_t start = 0;
  // The piece after the last bar is pushed before the loop ends, so empty fields at the end of a
  // record are kept and a full record has 50.
  for (;;) {
    size_t bar = line.find('|', start);
    out.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// Runs the built engine in its own process, with the project and selected element handed over in
// runmode.ini and the input in script.txt. Script lines have the order of tool_input_push: x, y,
// buttons, character, scan. The SDL and ALSOFT settings let it run without a display or a sound
// device.
int run_mode3(const std::string& tree, const std::string& prj, const std::string& script, int selected) {
  testenv_write(tree + "script.txt", script);
  testenv_write(tree + "runmode.ini", prj + "\r\n3\r\n" + std::to_string(selected) + "\r\n0\r\n0\r\n");
  return testenv_run(tree, testenv_engine(tree), {},
                     {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                      "ZELKO_HEADLESS=1", "ZELKO_TOOL_INPUT=" + tree + "script.txt"}, 60);
}

// The project file: records, the settings line, then each element's
// embedded brain (brains[i], lines ending in "\r\n").
std::string project_text(const std::vector<std::string>& records, const std::vector<std::string>& brains = {}) {
  // Each element gets its "@" line even without a brain, so `brains` may be shorter than
  // `records`.
  std::string p = ";v1.0\r\n" + std::to_string(records.size()) + "\r\n";
  for (auto& r : records) p += r + "\r\n";
  p += "||\r\n";
  for (size_t i = 0; i < records.size(); ++i) p += "@" + std::to_string(i) + "\r\n" + (i < brains.size() ? brains[i] : "");
  return p;
}

TEST(VirtualEngine, EscAtOnceWritesTheStartingConditionInWrittenForm) {
  const std::string tree = testenv_fresh_tree();
  const std::string prj = tree + "projects/ve.prj";
  testenv_write(prj, project_text({
      record("Cam", "./cameras/default_.03d", 0, 1, {{6, "2.500"}, {7, "-12.000"}}),
      record("Box", "./visuals/default_.v3d", 11, 1,
             {{5, "1"}, {11, "45.5"}, {17, "2.000"}, {23, "10"}, {29, "5"}, {31, "3"}, {42, "1.5"}}),
      record("Spr", "./sprites/default_.pcx", 5, 1, {{5, "100"}, {6, "50"}, {42, "1000"}, {43, "1000"}, {44, "1000"}}),
  }));
  // The script's only input is Esc, so any change in the file comes from loading and writing back:
  // "45.5" returns as "45.500" and "1" as "1.000", while the sprite's numbers stay plain.
  EXPECT_EQ(run_mode3(tree, prj, "# Esc at once\n0 0 0 27 1\n", 1), 0);
  std::string saved = testenv_read(prj);
  std::vector<std::string> box = fields_of(saved, "Box"), spr = fields_of(saved, "Spr"), cam = fields_of(saved, "Cam");
  ASSERT_EQ(box.size(), 50u) << saved;
  struct F { int n; const char* value; };
  const F expect_box[] = {{5, "1.000"}, {6, "0.000"}, {11, "45.500"}, {17, "2.000"}, {23, "10.000"},
                          {29, "5"},    {31, "3"},    {42, "1.500"},  {43, "1.000"}};
  for (const F& f : expect_box) EXPECT_EQ(box[f.n - 1], f.value) << "Box field " << f.n;
  ASSERT_EQ(spr.size(), 50u);
  EXPECT_EQ(spr[4], "100");
  EXPECT_EQ(spr[5], "50");
  EXPECT_EQ(spr[41], "1000") << "a sprite's scale as a plain integer";
  ASSERT_EQ(cam.size(), 50u);
  EXPECT_EQ(cam[5], "2.500") << "the free camera is put back";
  EXPECT_EQ(cam[6], "-12.000");
  testenv_remove_tree(tree);
}

TEST(VirtualEngine, WithoutACameraNothingIsWrittenBack) {
  const std::string tree = testenv_fresh_tree();
  const std::string prj = tree + "projects/nc.prj";
  const std::string box = record("Box", "./visuals/default_.v3d", 11, 1, {{5, "1"}, {17, "2.000"}});
  // The camera record has status 0, so the editor finds no camera to work with. The Box's "1" is
  // the telltale: a write-back would have turned it into "1.000".
  testenv_write(prj, project_text({record("Cam", "./cameras/default_.03d", 0, 0, {}), box}));
  EXPECT_EQ(run_mode3(tree, prj, "0 0 0 27 1\n", 1), 0);
  std::vector<std::string> saved = fields_of(testenv_read(prj), "Box");
  ASSERT_EQ(saved.size(), 50u);
  EXPECT_EQ(saved[4], "1") << "the record keeps its own text";
  EXPECT_EQ(saved[16], "2.000");
  testenv_remove_tree(tree);
}

TEST(VirtualEngine, TopViewDragMovesTheGroupAndSavesTheView) {
  const std::string tree = testenv_fresh_tree();
  const std::string prj = tree + "projects/gr.prj";
  testenv_write(prj, project_text({
      record("Cam", "./cameras/default_.03d", 0, 1, {}),
      record("A", "./visuals/default_.v3d", 11, 1, {{5, "-2"}, {49, "row"}}),
      record("B", "./visuals/default_.v3d", 11, 1, {{49, "row"}}),
      record("C", "./visuals/default_.v3d", 11, 1, {{5, "2"}, {49, "row"}}),
      record("D", "./visuals/default_.v3d", 11, 1, {{5, "9"}}),
  }));
  // F6, then a left drag of B to the right, then Esc.
  EXPECT_EQ(run_mode3(tree, prj, "300 300 0 0 64\n300 300 1\n340 300 1\n340 300 0\n340 300 0 27 1\n", 2), 0);
  std::string saved = testenv_read(prj);
  double a = atof(fields_of(saved, "A")[4].c_str()), b = atof(fields_of(saved, "B")[4].c_str());
  double c = atof(fields_of(saved, "C")[4].c_str()), d = atof(fields_of(saved, "D")[4].c_str());
  EXPECT_GT(b, 0.0);
  // Each number was cut to three decimals on its own, so the spacing can be off by 0.001. With b
  // at 0.1257 the file holds 0.125 and, for a, -1.874 instead of -1.875.
  EXPECT_NEAR(a, b - 2.0, 0.0011);
  EXPECT_NEAR(c, b + 2.0, 0.0011);
  // D is in no group and must keep its place exactly.
  EXPECT_EQ(d, 9.0);
  EXPECT_EQ(fields_of(saved, "B")[5], "0.000") << "the top view moves no height";
  EXPECT_EQ(fields_of(saved, "Cam")[5], "0.000") << "the camera leaves the top view's place at the end";
  EXPECT_EQ(fields_of(saved, "Cam")[10], "0.000");
  std::string ini = testenv_read(tree + "data/zelko.ini");
  EXPECT_EQ(ini.substr(0, 3), "1\r\n") << "the view is kept for the next run";
  testenv_remove_tree(tree);
}

TEST(VirtualEngine, OnlyEditorStatementsActAndTheCameraFollowsTrackedKinds) {
  // The camera turns towards a selected visual while the editor runs, but
  // a turn the user did not make is not written into its record.
  struct C { const char* name; int selected; bool camera_turns; };
  // The camera turns on screen in the first case only, but the saved record must show no turn in
  // either, hence false twice.
  const C cases[] = {{"a visual selected", 1, false}, {"a sprite selected", 2, false}};
  for (const C& c : cases) {
    const std::string tree = testenv_fresh_tree();
    const std::string prj = tree + "projects/br.prj";
    testenv_write(prj, project_text({record("Cam", "./cameras/default_.03d", 0, 1, {{6, "2.000"}, {7, "-10.000"}}),
                                     record("Box", "./visuals/default_.v3d", 11, 1, {{5, "4"}}),
                                     record("Spr", "./sprites/default_.pcx", 5, 1, {})},
                                    {"", "position_y_add(element,512000) editor\r\nposition_z_add(element,512000)\r\n"}));
    // Three frames with the brain tick, then Esc.
    EXPECT_EQ(run_mode3(tree, prj, "300 300 0\n300 300 0\n300 300 0\n300 300 0 27 1\n", c.selected), 0) << c.name;
    std::string saved = testenv_read(prj);
    std::vector<std::string> box = fields_of(saved, "Box"), cam = fields_of(saved, "Cam");
    ASSERT_EQ(box.size(), 50u) << c.name;
    // The brain belongs to element 1, the Box. Three frames add 512000 units (1 m) each, which
    // gives 3.000; the Esc frame adds nothing more.
    EXPECT_EQ(box[5], "3.000") << c.name << ": the editor statement ran once a frame";
    EXPECT_EQ(box[6], "0.000") << c.name << ": the plain statement did not run";
    ASSERT_EQ(cam.size(), 50u);
    // Fields 11 and 12, the camera's x and y rotation, are where following a selected element
    // would show.
    EXPECT_EQ(cam[10] != "0.000" || cam[11] != "0.000", c.camera_turns) << c.name << " " << cam[10] << " " << cam[11];
    EXPECT_EQ(cam[5], "2.000") << c.name << ": the camera stays in place";
    testenv_remove_tree(tree);
  }
}

// The screen as the editor leaves it after a frame: the menu bar strip over
// the view and the three status lines, the strip at the bottom after "Move
// menu bar".
std::vector<uint16_t> frame_seen[3];
struct MarkerSeen { int enabled[3]; float world[3]; } marker_seen;
// Called when a scripted entry takes effect, before that entry's own frame is drawn, so entry 1
// sees the result of frame 0. The pixels are copied because the editor goes on drawing into the
// same surface. The markers are read at entry 1 only; -1 stands for a marker without a frame.
void keep_frame(int32_t entry) {
  if (entry < 3) frame_seen[entry].assign(SURFACE.back, SURFACE.back + 640 * 480);
  if (entry != 1) return;
  for (int k = 0; k < 3; ++k) {
    int f = SCENE.marker_frames[k];
    marker_seen.enabled[k] = f >= 0 ? SCENE.frames[f].enabled : -1;
  }
  float w[3][4];
  if (SCENE.marker_frames[2] >= 0) scene_frame_world(SCENE.marker_frames[2], w);
  // The last column of the 3x4 matrix is the frame's position in the world.
  for (int k = 0; k < 3; ++k) marker_seen.world[k] = w[k][3];
}

TEST(VirtualScreen, MenuBarAndStatusLinesOverTheView) {
  const std::string tree = testenv_fresh_tree();
  const std::string prj = tree + "projects/sc.prj";
  testenv_write(prj, project_text({record("Cam", "./cameras/default_.03d", 0, 1, {}),
                                   record("Box", "./visuals/default_.v3d", 11, 1, {{5, "4"}})}));
  char* cwd = getcwd(nullptr, 0);
  // startup_prepare takes its folders from the current one, so the test moves into the tree first
  // and returns after the editor ends.
  ASSERT_EQ(chdir(tree.c_str()), 0);
  ENGINE.headless = 1;
  startup_prepare();
  // Has to come before startup_load_data, which reads from this folder.
  text_copy(ENGINE.data_folder, ENGINE.working_folder);
  text_append_c(ENGINE.data_folder, "data/");
  startup_load_data();   // the panel picture and palette of the data folder
  project_load(T(prj));
  ENGINE.selected_element = 1;
  SETTINGS.view = 0;
  tool_input_clear();
  // Set after the queue is cleared and before the first push, in the same order as
  // snapshots_start.
  tool_input_watch(keep_frame);
  tool_input_push(100, 300, 0, 0, 0);          // frame 0 drawn when entry 1 takes effect
  tool_input_push(37 * 16 + 4, 5, 1, 0, 0);    // "Move menu bar"
  tool_input_push(100, 300, 0, 0, 0);
  tool_input_push(100, 300, 0, 0, 0);
  tool_input_push(0, 300, 0, 27, 1);
  virtual_editor();
  // The watch is global; unhook it so that later tests do not call keep_frame.
  tool_input_watch(0);
  ASSERT_EQ(chdir(cwd), 0);
  free(cwd);
  // A frame that was never reached leaves its vector empty, and the row checks below index it
  // without a test of their own.
  ASSERT_EQ(frame_seen[1].size(), 640u * 480u);
  ASSERT_EQ(frame_seen[2].size(), 640u * 480u);
  // Counts the different 16-bit colours in rows y1 to y2, with one flag for each of the 65536
  // values. A blank strip would count 1.
  auto distinct = [](const std::vector<uint16_t>& f, int y1, int y2) {
    std::vector<bool> seen(65536);
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = 0; x < 640; ++x) n += !seen[f[y * 640 + x]], seen[f[y * 640 + x]] = true;
    return n;
  };
  auto same_rows = [](const std::vector<uint16_t>& a, int ya, const std::vector<uint16_t>& b, int yb, int rows) {
    return std::equal(a.begin() + ya * 640, a.begin() + (ya + rows) * 640, b.begin() + yb * 640);
  };
  EXPECT_GE(distinct(frame_seen[1], 0, 19), 6) << "the menu bar's picture at the top";
  EXPECT_GE(distinct(frame_seen[1], 441, 479), 2) << "status lines at the bottom";
  // Rows 460 to 479 of the later frame must equal rows 0 to 19 of the earlier one pixel for pixel,
  // so the strip is moved and not redrawn differently.
  EXPECT_TRUE(same_rows(frame_seen[2], 460, frame_seen[1], 0, 20)) << "the strip moved to the bottom";
  EXPECT_FALSE(same_rows(frame_seen[2], 0, frame_seen[1], 0, 20)) << "and left the top";
  EXPECT_EQ(marker_seen.enabled[0], 0) << "no solid box over the element";
  EXPECT_EQ(marker_seen.enabled[1], 0) << "no solid sphere";
  EXPECT_EQ(marker_seen.enabled[2], 1) << "the cross marks the selected element";
  // World coordinates are in meters: the Box's field 5 is "4", so the cross stands at x = 4.
  EXPECT_FLOAT_EQ(marker_seen.world[0], 4.0f);
  EXPECT_FLOAT_EQ(marker_seen.world[1], 0.0f);
  testenv_remove_tree(tree);
}

}  // namespace
