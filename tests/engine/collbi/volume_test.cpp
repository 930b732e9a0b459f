// volume_test.cpp -- the volume built-ins on an authored closed box: the
// inside test with its margins, the volume element, the eight probes (by
// distance and by the element's turned box), rebounding off the box and
// sliding along it.
#include "collbi_env.h"

#include <math.h>

#include "brain/builtins/volume.h"
#include "text/text.h"

namespace {

// Metres, y up: the top (normal up) and bottom (normal down) of a box from
// -2 to 2 m on x and z and 0 to 3 m high, and a small far triangle that
// widens the grid to 20 m.
const std::vector<float> BOX = {
    -2, 3, -2, -2, 3, 2, 2, 3, -2,   2, 3, 2, 2, 3, -2, -2, 3, 2,     // top
    -2, 0, -2, 2, 0, -2, -2, 0, 2,   2, 0, 2, -2, 0, 2, 2, 0, -2,     // bottom
    9, -50, 9, 10, -50, 9, 9, -50, 10,
};

const int32_t E = 3;          // the element under test
const int32_t METRE = 512000;  // position units

class Volumes : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    boundary(0, 20, BOX);
    VOLUME.element = 0;
  }
  void TearDown() override {
    VOLUME.element = -1;
    BuiltinTest::TearDown();
  }
  // Element E at (x, y, z) mm moving with (vx, vy, vz).
  int32_t* mover(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz) {
    place(E, x, y, z);
    int32_t* s = slot(E);
    s[W_VEL_X] = vx; s[W_VEL_Y] = vy; s[W_VEL_Z] = vz;
    return s;
  }
};

// The horizontal speed as the built-ins measure it.
int32_t speed(int32_t vx, int32_t vz) {
  return (int32_t)approx_sqrt((uint32_t)((vx >> 9) * (vx >> 9) + (vz >> 9) * (vz >> 9))) * 512;
}

TEST_F(Volumes, InsideMeansBetweenTheTopAndTheBottomOrWithinTheMargins) {
  struct Case {
    const char* what;
    int32_t x, y, z, a, b;
    int32_t inside;
  };
  const Case cases[] = {
      {"middle", 0, 1500, 0, 0, 0, 1},
      {"near a corner", 1900, 100, -1900, 0, 0, 1},
      {"above the top", 0, 3500, 0, 0, 0, 0},
      {"below the bottom", 0, -500, 0, 0, 0, 0},
      {"beside it", 2100, 1500, 0, 0, 0, 0},
      {"beside it where the grid has no triangle", 6000, 1500, 6000, 0, 0, 0},
      {"outside the grid", 30000, 1500, 0, 0, 0, 0},
      {"below, the bottom within a", 0, -500, 0, 1000 * 512, 0, 1},
      {"below, the bottom beyond a", 0, -500, 0, 400 * 512, 0, 0},
      {"above, the top within -b", 0, 3500, 0, 0, -1000 * 512, 1},
      {"above, the top beyond -b", 0, 3500, 0, 0, -400 * 512, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(volume_test(mm(c.x), mm(c.z), mm(c.y), c.a, c.b), c.inside) << c.what;
    if (c.a == 0 && c.b == 0) {
      place(E, c.x, c.y, c.z);
      EXPECT_EQ(call("inside_volume", addr(E)), c.inside ? -1 : 0) << c.what;
    }
  }
}

TEST_F(Volumes, VolumeSetChoosesTheVolumeElement) {
  show_instance(1, 21, "d3v.");
  place(E, 0, 1500, 0);
  struct Case {
    int32_t element;
    int32_t inside;
  };
  const Case cases[] = {{0, 0}, {addr(0), -1}, {addr(1), 0}, {addr(0) + 16, 0}, {addr(0), -1}};
  for (const Case& c : cases) {
    call("volume_set", c.element);
    EXPECT_EQ(call("inside_volume", addr(E)), c.inside) << slot_index(c.element);
  }
  // It is not the ground element, and the ground element is not it.
  SETUP.ground_map_slot = -1;
  EXPECT_EQ(call("inside_volume", addr(E)), -1);
  call("volume_set", 0);
  SETUP.ground_map_slot = 0;
  EXPECT_EQ(call("inside_volume", addr(E)), 0);
}

TEST_F(Volumes, ReboundSendsTheElementAwayFromTheMeanDirectionOfTheHits) {
  struct Case {
    const char* what;
    int32_t x, z, vx, vz, r;
    int32_t result, vx_after, vz_after;
  };
  const Case cases[] = {
      {"touching nothing", 6000, 0, -5120, 700, METRE, 0, -5120, 700},
      {"beside the +x wall: hits at 45, 90 and 135 degrees", 2500, 0, -5120, 0, METRE, -1, 5120, 0},
      {"beside the +x wall, moving along it", 2500, 0, 0, -5120, METRE, -1, 5120, 0},
      {"beside the -z wall: hits at 315, 0 and 45 degrees mean 0", 0, -2500, 0, 5120, METRE, -1, 0, -5120},
  };
  for (const Case& c : cases) {
    int32_t* s = mover(c.x, 1500, c.z, c.vx, 100, c.vz);
    EXPECT_EQ(call("volume_rebound", addr(E), c.r, 0, 0), c.result) << c.what;
    EXPECT_EQ(s[W_VEL_X], c.vx_after) << c.what;
    EXPECT_EQ(s[W_VEL_Z], c.vz_after) << c.what;
    EXPECT_EQ(s[W_VEL_Y], c.result ? -100 : 100) << c.what;
    EXPECT_EQ(s[W_POS_X], mm(c.x)) << c.what;
  }
  EXPECT_EQ(speed(5120, 0), 5120);  // the speeds above are exact
}

TEST_F(Volumes, ProbesByDistanceOrByTheTurnedBox) {
  struct Case {
    const char* what;
    int32_t x, rot_y, hx, hz, r;
    int32_t result;
  };
  const Case cases[] = {
      {"box 1 m each side, 1.2 m off the wall", 3200, 0, 1000, 1000, 0, 0},
      {"probes 1.3 m out, 1.2 m off the wall", 3200, 0, 1000, 1000, 1300 * 512, -1},
      {"box 1 m each side, 0.5 m off the wall", 2500, 0, 1000, 1000, 0, -1},
      {"narrow box along z", 2500, 0, 400, 1500, 0, 0},
      {"narrow box turned a quarter: its length now along x", 2500, 46080, 400, 1500, 0, -1},
      {"turned three quarters", 2500, 138240, 400, 1500, 0, -1},
  };
  for (const Case& c : cases) {
    place(E, c.x, 1500, 0, 1000, c.hx, 1000, c.hz);
    slot(E)[W_ROT_Y] = c.rot_y;
    slot(E)[W_VEL_X] = -5120;
    EXPECT_EQ(call("volume_rebound", addr(E), c.r, 0, 0), c.result) << c.what;
    EXPECT_EQ(slot(E)[W_VEL_X], c.result ? 5120 : -5120) << c.what;
  }
}

TEST_F(Volumes, SlideAlongPushesOffTheWallAndKeepsTheSpeedAlongIt) {
  const int32_t s = speed(-2560, -5120);
  struct Case {
    int32_t n, push;
  };
  const Case cases[] = {{0, s},      {1, s >> 1}, {2, s >> 2},  {3, s >> 4},
                        {4, s >> 8}, {5, s >> 16}, {6, s}, {-3, s}};
  for (const Case& c : cases) {
    int32_t* e = mover(2500, 1500, 0, -2560, 100, -5120);
    EXPECT_EQ(call("volume_slide", addr(E), METRE, 0, 0, c.n), -1) << c.n;
    EXPECT_EQ(e[W_POS_X], mm(2500) + c.push) << c.n;
    EXPECT_EQ(e[W_POS_Z], 0) << c.n;
    // Along the wall (z): 120 %; across it: a sixteenth, reversed.
    EXPECT_EQ(e[W_VEL_X], 2560 / 16) << c.n;
    EXPECT_EQ(e[W_VEL_Z], -5120 * 120 / 100) << c.n;
    EXPECT_EQ(e[W_VEL_Y], -100) << c.n;
  }
  int32_t* e = mover(6000, 1500, 0, -2560, 100, -5120);
  EXPECT_EQ(call("volume_slide", addr(E), METRE, 0, 0, 0), 0);
  EXPECT_EQ(e[W_POS_X], mm(6000));
  EXPECT_EQ(e[W_VEL_X], -2560);
  EXPECT_EQ(e[W_VEL_Y], 100);
}

TEST_F(Volumes, SlideBackStepsAwayFromTheWallUnlessThatSpeedsTheElementUp) {
  // Fast toward the wall: the step back (from the hits' centre, about 1.7 m
  // out, towards the element until just inside) slows it and is kept.
  int32_t* e = mover(2500, 1500, 0, -1000000, 100, 3000);
  EXPECT_EQ(call("volume_slide", addr(E), METRE, 0, 0, -1), -1);
  const int32_t step = e[W_POS_X] - mm(2500);
  EXPECT_GE(step, mm(295));
  EXPECT_LE(step, mm(305));
  EXPECT_EQ(e[W_VEL_X], -1000000 + step);
  EXPECT_EQ(e[W_POS_Z], 0);
  EXPECT_EQ(e[W_VEL_Z], 3000);
  EXPECT_EQ(e[W_VEL_Y], -100);

  // Slow toward the wall: the step would speed it up, so it is taken back
  // and the element rebounds (velocity y reversed twice).
  e = mover(2500, 1500, 0, -5120, 100, 0);
  EXPECT_EQ(call("volume_slide", addr(E), METRE, 0, 0, -1), -1);
  EXPECT_EQ(e[W_POS_X], mm(2500));
  EXPECT_EQ(e[W_VEL_X], 5120);
  EXPECT_EQ(e[W_VEL_Z], 0);
  EXPECT_EQ(e[W_VEL_Y], 100);

  // An element already inside does what volume_rebound does, but for
  // velocity y, which the slide reverses once more.
  for (int32_t r : {METRE, 0}) {
    e = mover(1500, 1500, 300, -3000, 100, 7000);
    std::vector<int32_t> start(e, e + SLOT_WORDS);
    EXPECT_EQ(call("volume_rebound", addr(E), r, 0, 0), -1);
    std::vector<int32_t> rebounded(e, e + SLOT_WORDS);
    rebounded[W_VEL_Y] = 100;
    std::copy(start.begin(), start.end(), e);
    EXPECT_EQ(call("volume_slide", addr(E), r, 0, 0, -1), -1);
    EXPECT_EQ(std::vector<int32_t>(e, e + SLOT_WORDS), rebounded) << r;
  }
}

TEST_F(Volumes, WithoutAVolumeElementNothingIsInside) {
  VOLUME.element = -1;
  int32_t* e = mover(1500, 1500, 0, -5120, 100, 0);
  std::vector<int32_t> start(e, e + SLOT_WORDS);
  EXPECT_EQ(call("inside_volume", addr(E)), 0);
  EXPECT_EQ(call("volume_rebound", addr(E), METRE, 0, 0), 0);
  for (int32_t n : {-1, 0, 3}) EXPECT_EQ(call("volume_slide", addr(E), METRE, 0, 0, n), 0);
  EXPECT_EQ(std::vector<int32_t>(e, e + SLOT_WORDS), start);
}

}  // namespace
