// ground_test.cpp -- the ground built-ins on a small authored ground map:
// the height chosen among overlapping surfaces, following the ground with
// slope push and tilt, the slope, the rebound at the ground's edge and the
// choice of the ground element.
#include "collbi_env.h"

#include <math.h>

namespace {

// Metres, y up. A 20 m floor 1 m up (two triangles), a platform 3 m up over
// part of it, a ramp from the floor's edge at x = 10 m rising 0.5 m per
// metre to x = 16 m (normals up), and a roof 6 m up away from the floor.
const std::vector<float> FIELD = {
    -10, 1, -10, 10, 1, -10, 10, 1, 10,     // floor A
    -10, 1, -10, 10, 1, 10, -10, 1, 10,     // floor B
    1, 3, 1, 3, 3, 1, 1, 3, 3,              // platform
    10, 1, -10, 10, 1, 10, 16, 4, -10,      // ramp
    16, 4, -10, 10, 1, 10, 16, 4, 10,       // ramp
    -18, 6, -3, -12, 6, -3, -18, 6, 3,      // roof
};

// Heights in position units from thousandths of a metre.
int32_t at(int32_t thousandths) { return thousandths * 512; }

const int32_t E = 3;  // the element under test

class Ground : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    boundary(0, 20, FIELD);
    SETUP.ground_map_slot = 0;
  }
};

TEST_F(Ground, LevelPrefersSurfacesBetweenBaseAndTopThenTheHighestBelow) {
  struct Case {
    const char* what;
    int32_t x, y, z, radius, level;
  };
  const Case cases[] = {
      {"on the floor", -5000, 1500, -2000, 1000, at(1000)},
      {"below the only surface, which lies above the top", -5000, -2000, -2000, 1000, at(1000)},
      {"under the roof, the only surface", -17000, 0, -2000, 1000, at(6000)},
      {"on the floor under the platform", 2000, 1000, 1500, 1000, at(1000)},
      {"platform between base and top", 2000, 2500, 1500, 1000, at(3000)},
      {"platform between base and top of a tall element", 2000, 1200, 1500, 2000, at(3000)},
      {"above the platform", 2000, 4000, 1500, 1000, at(3000)},
      {"below floor and platform", 2000, -5000, 1500, 1000, 0},
      {"on the ramp", 13000, 2000, 0, 1000, at(2500)},
      {"overlap band past the floor's edge: the ramp is nearer the base", 10050, 1000, 0, 1000, at(1025)},
      {"overlap band from above: the higher surface below", 10050, 1500, 0, 1000, at(1025)},
      {"just past the floor's far edge, within the edge tolerance", 0, 1000, 10050, 1000, at(1000)},
      {"past the edge tolerance", 0, 1000, 10300, 1000, 0},
      {"shared edge of the floor's two triangles", 5000, 1000, 5000, 1000, at(1000)},
      {"no triangle over the point", -15000, 0, 15000, 1000, 0},
      {"outside the grid", 25000, 0, 0, 1000, 0},
      {"outside the grid on the negative side", -19000, 0, 0, 1000, 0},
  };
  for (const Case& c : cases) {
    place(E, c.x, c.y, c.z, c.radius);
    EXPECT_EQ(call("ground_level", addr(E)), c.level) << c.what;
    for (const char* name : {"above_ground_level", "agl", "aglevel"})
      EXPECT_EQ(call(name, addr(E)), mm(c.y) - c.level) << name << ": " << c.what;
  }
}

TEST_F(Ground, SlopeOfTheChosenTriangle) {
  struct Case {
    const char* what;
    int32_t x, y, z, slope;
  };
  const Case cases[] = {
      {"ramp: 46,080 x sin(atan 0.5)", 13000, 2000, 0, 20607},
      {"overlap band: the ramp", 10050, 1000, 0, 20607},
      {"floor/ramp edge: the first triangle on a tie", 10000, 1500, 0, 0},
      {"floor", -5000, 1500, 0, 0},
      {"roof above the top: no triangle taken", -17000, 0, -2000, 0},
      {"no triangle", -15000, 0, 15000, 0},
  };
  for (const Case& c : cases) {
    place(E, c.x, c.y, c.z);
    EXPECT_EQ(call("ground_slope", addr(E)), c.slope) << c.what;
  }
  EXPECT_EQ(call("ground_color", addr(E)), 0);
}

TEST_F(Ground, OverGroundStopsVerticalMotionAndPushesDownTheSlope) {
  struct Case {
    const char* what;
    const char* name;
    int32_t x, h, g, y_after, vx_after;
  };
  const Case cases[] = {
      {"ramp", "over_ground", 13000, 700, 0, at(2500) + 700, 40},
      {"ramp, pushed downhill by g sin(tilt)", "over_ground_g", 13000, 700, 1000, at(2500) + 700, 40 - 447},
      {"ramp, pushed uphill", "over_ground_g", 13000, 0, -2000, at(2500), 40 + 894},
      {"ramp, no push", "over_ground_g", 13000, 0, 0, at(2500), 40},
      {"level floor: no push", "over_ground_g", -4000, -300, 5000, at(1000) - 300, 40},
  };
  for (const Case& c : cases) {
    place(E, c.x, 2600, 0);
    slot(E)[W_VEL_X] = 40;
    slot(E)[W_VEL_Y] = -900;
    slot(E)[W_VEL_Z] = 60;
    call(c.name, addr(E), c.h, c.g);
    EXPECT_EQ(slot(E)[W_POS_Y], c.y_after) << c.what;
    EXPECT_EQ(slot(E)[W_VEL_X], c.vx_after) << c.what;
    EXPECT_EQ(slot(E)[W_VEL_Y], 0) << c.what;
    EXPECT_EQ(slot(E)[W_VEL_Z], 60) << c.what;
  }
}

// The box of 1 m half sides probes 898 mm (460/512 of it) to each side.
TEST_F(Ground, OverGroundSlopeTiltsTheElementToTheGroundUnderItsBox) {
  struct Case {
    const char* what;
    int32_t rot_y, g, y_after, rot_x, rot_z, vx_after;
  };
  // Probe heights (mm) on the ramp for the element at x = 13 m:
  // heading 0: front 2499, right 2949, back 2499, left 2050;
  // heading 90 degrees: front 2051, right 2500, back 2949, left 2500.
  const int32_t tilt = 212 * 64;  // atan 0.5 read from the table: 26.5 degrees
  const Case cases[] = {
      {"heading 0: tilted about z", 0, 0, 500 + 9997 * 128, 0, tilt, 40},
      {"heading 90 degrees: tilted about x", 46080, 0, 500 + 10000 * 128, tilt, 0, 40},
      {"with the slope push", 0, 1000, 500 + 9997 * 128, 0, tilt, 40 - 447},
  };
  for (const Case& c : cases) {
    place(E, 13000, 2600, 0);
    int32_t* s = slot(E);
    s[W_ROT_Y] = c.rot_y;  // the probes turn with the current rotation
    s[W_SPIN_X] = 5; s[W_SPIN_Y] = 6; s[W_SPIN_Z] = 7;
    s[W_VEL_X] = 40; s[W_VEL_Y] = -900;
    call("over_ground_slope", addr(E), 500, c.g);
    EXPECT_EQ(s[W_POS_Y], c.y_after) << c.what;
    EXPECT_EQ(s[W_ROT_X], c.rot_x) << c.what;
    EXPECT_EQ(s[W_ROT_Y], c.rot_y) << c.what;
    EXPECT_EQ(s[W_ROT_Z], c.rot_z) << c.what;
    EXPECT_EQ(s[W_SPIN_X], 0) << c.what;
    EXPECT_EQ(s[W_SPIN_Y], 6) << c.what;
    EXPECT_EQ(s[W_SPIN_Z], 0) << c.what;
    EXPECT_EQ(s[W_VEL_X], c.vx_after) << c.what;
    EXPECT_EQ(s[W_VEL_Y], -900) << c.what;  // left alone
  }
}

TEST_F(Ground, WithoutAGroundElementHeightsAreZeroAndElementsStandAtH) {
  struct Case {
    const char* what;
    int32_t ground;  // SETUP.ground_map_slot
    const char* shown;  // kind the ground element shows instead of its map
  };
  const Case cases[] = {{"no ground element", -1, 0}, {"ground element showing a visual", 0, "d3v."}};
  for (const Case& c : cases) {
    SETUP.ground_map_slot = c.ground;
    if (c.shown) show_instance(0, 30, c.shown);
    place(E, 13000, 2600, 0);
    int32_t* s = slot(E);
    EXPECT_EQ(call("ground_level", addr(E)), 0) << c.what;
    EXPECT_EQ(call("agl", addr(E)), mm(2600)) << c.what;
    EXPECT_EQ(call("ground_slope", addr(E)), 0) << c.what;
    s[W_VEL_X] = 40; s[W_VEL_Y] = -900; s[W_VEL_Z] = 60;
    EXPECT_EQ(call("boundary_rebound", addr(E), 512000), 0) << c.what;
    EXPECT_EQ(s[W_VEL_X], 40) << c.what;
    EXPECT_EQ(s[W_VEL_Z], 60) << c.what;
    call("over_ground", addr(E), 1000);
    EXPECT_EQ(s[W_POS_Y], 1000) << c.what;
    EXPECT_EQ(s[W_VEL_Y], 0) << c.what;
    call("over_ground_g", addr(E), 2000, 1000);
    EXPECT_EQ(s[W_POS_Y], 2000) << c.what;
    EXPECT_EQ(s[W_VEL_X], 40) << c.what;
    s[W_ROT_X] = 999; s[W_ROT_Z] = 777;
    call("over_ground_slope", addr(E), 3000, 1000);
    EXPECT_EQ(s[W_POS_Y], 3000) << c.what;
    EXPECT_EQ(s[W_ROT_X], 0) << c.what;
    EXPECT_EQ(s[W_ROT_Z], 0) << c.what;
  }
}

TEST_F(Ground, GroundSetChoosesTheGroundElement) {
  boundary(2, 21, {-5, 7, -5, 5, 7, -5, 5, 7, 5, -5, 7, -5, 5, 7, 5, -5, 7, 5}, "high.m3d");
  show_instance(1, 22, "d3v.");
  place(E, 0, 8000, 0);
  struct Case {
    int32_t ground;  // element reference given to ground_set
    int32_t level;
  };
  const Case cases[] = {
      {addr(2), at(7000)}, {addr(0), at(1000)}, {0, 0}, {addr(1), 0}, {addr(2), at(7000)}, {addr(0) + 12, 0},
  };
  for (const Case& c : cases) {
    call("ground_set", c.ground);
    EXPECT_EQ(call("ground_level", addr(E)), c.level) << slot_index(c.ground);
  }
}

// Velocity (vx, vz) against the unit direction of probe angle a.
double toward(int32_t a, int32_t vx, int32_t vz) {
  const double r = a / 512.0 * M_PI / 180.0;
  return vx * -sin(r) + vz * cos(r);
}

TEST_F(Ground, BoundaryReboundTurnsTheVelocityBackFromTheEdge) {
  struct Case {
    const char* what;
    int32_t x, z, vx, vz;
    int32_t result;
    int32_t probe;  // angle of the probe that found no ground
  };
  const Case cases[] = {
      {"well inside", 0, -5000, 3000, 2000, 0, 0},
      {"at the far edge, heading over it", 0, 9400, 300, 2000, -1, 0},
      {"at the far edge, heading back", 0, 9400, 300, -2000, -1, 0},
      {"near the left edge, the probe at 45 degrees leaves", -9400, 0, -1000, 0, -1, 23040},
      {"near the left edge, heading away", -9400, 0, 1000, 0, -1, 23040},
  };
  for (const Case& c : cases) {
    place(E, c.x, 1000, c.z);
    slot(E)[W_VEL_X] = c.vx;
    slot(E)[W_VEL_Z] = c.vz;
    EXPECT_EQ(call("boundary_rebound", addr(E), 512000), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(slot(E)[W_VEL_X], c.vx) << c.what;
      EXPECT_EQ(slot(E)[W_VEL_Z], c.vz) << c.what;
      continue;
    }
    const int32_t vx = slot(E)[W_VEL_X], vz = slot(E)[W_VEL_Z];
    EXPECT_LE(toward(c.probe, vx, vz), 2.0) << c.what;
    EXPECT_NEAR(toward(c.probe, vx, vz), -fabs(toward(c.probe, c.vx, c.vz)), 2.0) << c.what;
    EXPECT_NEAR(hypot(vx, vz), hypot(c.vx, c.vz), 3.0) << c.what;
  }
  // Straight ahead no table turn is involved: the z part only changes sign.
  place(E, 0, 1000, 9400);
  slot(E)[W_VEL_X] = 300;
  slot(E)[W_VEL_Z] = 2000;
  call("ground_color_rebound", addr(E), 512000);
  EXPECT_EQ(slot(E)[W_VEL_X], 300);
  EXPECT_EQ(slot(E)[W_VEL_Z], -2000);
  // The reach grows with the speed: 0.3 m of margin finds the edge only when
  // the element moves fast enough.
  for (int32_t speed : {0, 512 * 400}) {
    place(E, 0, 1000, 9500);
    slot(E)[W_VEL_X] = speed;
    EXPECT_EQ(call("boundary_rebound", addr(E), 512 * 300), speed ? -1 : 0) << speed;
  }
}

}  // namespace
