// collide_test.cpp -- the pair list built from a collision map, the colours
// of the codes, radii completed at set-up, the sphere test at its limits,
// the rotated-box test and the masks and colours each step records.
#include "sim_env.h"

#include "sim/collide.h"

namespace {

class Collide_ : public SimTest {
 protected:
  uint8_t* map = nullptr;
  void SetUp() override {
    SimTest::SetUp();
    map = BLOCKS.collision_map;
  }
  static int32_t address(int32_t e) { return (int32_t)(uintptr_t)slot(e); }
};

TEST_F(Collide_, ColourCodesInTheDisplaysPixelFormat) {
  const struct { int32_t code; uint16_t rgb565; } cases[] = {
      {0, 0xF800},  // (255, 0, 0)
      {1, 0xBA00},  // (191, 64, 0)
      {3, 0x3E00},  // (63, 192, 0)
      {4, 0x07E0},  // (0, 255, 0)
      {6, 0x03F0},  // (0, 127, 128)
      {8, 0x001F},  // (0, 0, 255)
      {11, 0xC007}, // (192, 0, 63)
      {12, 0}, {255, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(collision_colour(c.code), c.rgb565) << "code " << c.code;
}

TEST_F(Collide_, PairListTakesTheUpperTriangleRowByRowUpToTheLastElement) {
  PROJECT.last = 5;
  map[256 * 0 + 3] = 1;
  map[256 * 4 + 1] = 2;   // below the diagonal: not listed
  map[256 * 2 + 2] = 5;   // the diagonal: not listed
  map[256 * 1 + 5] = 4;
  map[256 * 0 + 1] = 11;
  map[256 * 3 + 7] = 1;   // element 7 is beyond the last
  map[256 * 4 + 5] = 12;  // listed, black
  BLOCKS.arena_fill = 10;
  collision_list_build();
  const int32_t expected[][3] = {{0, 1, 11}, {0, 3, 1}, {1, 5, 4}, {4, 5, 12}};
  ASSERT_EQ(COLLIDE.pairs, (int32_t*)(BLOCKS.arena + 12));
  EXPECT_EQ(COLLIDE.count, 4);
  const int32_t* e = COLLIDE.pairs;
  for (const auto& p : expected) {
    EXPECT_EQ(e[0], address(p[1]));
    EXPECT_EQ(e[1], address(p[0]));
    EXPECT_EQ(e[2], collision_colour(p[2]));
    EXPECT_EQ(e[3], 0);
    e += PAIR_WORDS;
  }
  EXPECT_EQ(e[0], -1);
  EXPECT_EQ(BLOCKS.arena_fill, 12u + PAIR_RESERVE_BYTES);

  // A brain's change of the map lists the new pair in its place.
  collision_map_store(5, 2, 3);
  EXPECT_EQ(collision_map_value(2, 5), 3);
  EXPECT_EQ(collision_map_value(5, 2), 3);
  collision_list_rebuild();
  ASSERT_EQ(COLLIDE.count, 5);
  EXPECT_EQ(COLLIDE.pairs[3 * PAIR_WORDS + 0], address(5));
  EXPECT_EQ(COLLIDE.pairs[3 * PAIR_WORDS + 1], address(2));
  EXPECT_EQ(COLLIDE.pairs[5 * PAIR_WORDS], -1);
}

TEST_F(Collide_, EveryPairOf256ElementsIsListedAndAShortArenaListsWhatFits) {
  PROJECT.last = 255;
  for (int i = 0; i < 256; ++i)
    for (int j = i + 1; j < 256; ++j) map[256 * i + j] = (uint8_t)(1 + (i + j) % 11);
  collision_list_build();
  EXPECT_EQ(COLLIDE.count, PAIR_MOST);
  EXPECT_EQ(COLLIDE.dropped, 0);
  EXPECT_EQ(COLLIDE.pairs[(PAIR_MOST - 1) * PAIR_WORDS + 0], address(255));
  EXPECT_EQ(COLLIDE.pairs[(PAIR_MOST - 1) * PAIR_WORDS + 1], address(254));
  EXPECT_EQ(COLLIDE.pairs[PAIR_MOST * PAIR_WORDS], -1);
  EXPECT_EQ(BLOCKS.arena_fill, (uint32_t)PAIR_BYTES * (PAIR_MOST + 1));

  // Room for eleven entries: ten pairs and the end mark, nothing beyond.
  BLOCKS.arena_fill = BLOCK_ARENA - 11 * PAIR_BYTES;
  collision_list_build();
  EXPECT_EQ(COLLIDE.count, 10);
  EXPECT_EQ(COLLIDE.dropped, PAIR_MOST - 10);
  EXPECT_EQ(COLLIDE.pairs[10 * PAIR_WORDS], -1);
  EXPECT_EQ(BLOCKS.arena_fill, (uint32_t)BLOCK_ARENA);

  // No room at all: nothing is listed and a step is harmless.
  collision_list_build();
  EXPECT_EQ(COLLIDE.count, 0);
  EXPECT_EQ(COLLIDE.pairs[0], -1);
  collision_step();
}

TEST_F(Collide_, SetUpCompletesRadiiFromTheBox) {
  const struct {
    int32_t radius, box[6];  // max x, y, z, min x, y, z
    int32_t want_radius, want_largest, tolerance;
    const char* what;
  } cases[] = {
      {0, {500, 500, 500, -500, -500, -500}, 500, 707, 8, "radius 0: the mean half-size"},
      {0, {300, 500, 400, -600, -500, -800}, 516, 1000, 10, "largest of the four corners"},
      {-5, {500, 500, 500, -500, -500, -500}, 500, 707, 8, "a negative radius is not above 0"},
      {1200, {500, 500, 500, -500, -500, -500}, 1200, 707, 8, "a given radius stays"},
      {700, {40000, 10, 10, -10, -10, -10}, 700, 700, 0, "a square above 2^30 - 1 keeps the radius"},
      {0, {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX}, 2147483647, 2147483647, 0,
       "an empty box does not overflow"},
  };
  PROJECT.last = (int32_t)(sizeof cases / sizeof cases[0]) - 1;
  for (int e = 0; e <= PROJECT.last; ++e) {
    place(e, 0, 0, 0, cases[e].radius, 1);
    for (int k = 0; k < 6; ++k) slot(e)[W_BOX_MAX_X + k] = cases[e].box[k];
    slot(e)[W_COLLISION] = 77;
  }
  collision_setup();
  for (int e = 0; e <= PROJECT.last; ++e) {
    EXPECT_NEAR(slot(e)[W_RADIUS], cases[e].want_radius, 1) << cases[e].what;
    EXPECT_NEAR(slot(e)[W_LARGEST_RADIUS], cases[e].want_largest, cases[e].tolerance) << cases[e].what;
    EXPECT_EQ(slot(e)[W_COLLISION], 0) << cases[e].what;
  }
}

TEST_F(Collide_, SphereTestAtTheLimit) {
  const struct { int32_t ra, rb, dx, dy, dz, ax; bool touch; } cases[] = {
      {1000, 1000, 1900, 0, 0, 0, true},     // 1.9 m apart on x
      {1000, 1000, 2000, 0, 0, 0, false},    // 2.0 m: the limit is exclusive on each axis
      {1000, 1000, -1900, 0, 0, 0, true},
      {1000, 1000, 0, 2000, 0, 0, false},
      {1000, 1000, 0, 0, 1999, 0, true},     // just inside on z
      {1000, 1000, 1500, 0, 1500, 0, false}, // each axis inside, the distance (2121) not
      {1000, 1000, 1300, 0, 1300, 0, true},  // 1838 apart
      {300, 700, 950, 0, 0, 0, true},
      {300, 700, 0, 0, 1000, 0, false},
      {1000, 1000, 1900, 0, 0, -1000, true}, // a negative position
      {0, 0, 0, 0, 0, 0, false},             // no radius: nothing is below 0
      {2000000, 2000000, 0, 0, 100000, 0, false},  // a square beyond 32 bits counts as far
  };
  for (const auto& c : cases) {
    place(0, c.ax, 0, 0, c.ra, 1);
    place(1, c.ax + c.dx, c.dy, c.dz, c.rb, 2);
    const bool got = collision_touch(slot(0), slot(1)) != 0;
    EXPECT_EQ(got, c.touch) << c.ra << "+" << c.rb << " at " << c.dx << "," << c.dy << "," << c.dz;
    EXPECT_EQ(collision_check(slot(1), slot(0)), c.touch ? -1 : 0);
  }
}

TEST_F(Collide_, BoxCornersTurnWithTheElementAroundTheVerticalAxis) {
  int32_t* s = slot(0);
  memset(s, 0, SLOT_BYTES);
  s[W_POS_X] = mm(1000);
  s[W_POS_Z] = mm(2000);
  s[W_BOX_MAX_X] = 300; s[W_BOX_MIN_X] = 100;
  s[W_BOX_MAX_Z] = 50;  s[W_BOX_MIN_Z] = -50;
  const struct { int32_t rotation; int32_t corners[8]; } cases[] = {
      {0, {100, 50, 300, 50, 300, -50, 100, -50}},
      {46080, {-50, 100, -50, 300, 50, 300, 50, 100}},   // a quarter turn: x' = -z, z' = x
      {92160, {-100, -50, -300, -50, -300, 50, -100, 50}},
      {63, {100, 50, 300, 50, 300, -50, 100, -50}},      // below one table step: unturned
  };
  for (const auto& c : cases) {
    s[W_ROT_Y] = c.rotation;
    int32_t got[8];
    collision_box_corners(s, got);
    for (int k = 0; k < 8; ++k)
      EXPECT_NEAR(got[k], c.corners[k] + (k % 2 ? 2000 : 1000), 1) << "rotation " << c.rotation << " word " << k;
  }
}

TEST_F(Collide_, RotatedBoxTest) {
  // Two 2 m cubes unless a case shapes them; both with box collisions.
  struct Box { int32_t x0, x1, z0, z1; };
  const Box cube = {-1000, 1000, -1000, 1000};
  const struct {
    int32_t dx, dy, rot_a, rot_b;
    Box a, b;
    int32_t radius;  // element radius (0: from the box)
    bool a_box, b_box, touch;
    const char* what;
  } cases[] = {
      {1900, 0, 0, 0, cube, cube, 0, true, true, true, "overlapping cubes"},
      {2100, 0, 0, 0, cube, cube, 0, true, true, false, "apart although the spheres of the corners meet"},
      {2300, 0, 0, 23040, cube, cube, 0, true, true, true, "b turned 45 degrees reaches into a"},
      {2300, 0, 23040, 0, cube, cube, 0, true, true, true, "a turned 45 degrees reaches into b"},
      {2300, 0, 0, 0, cube, cube, 0, true, true, false, "unturned at 2.3 m"},
      {0, 2100, 0, 0, cube, cube, 0, true, true, false, "no vertical overlap"},
      {0, 1900, 0, 0, cube, cube, 0, true, true, true, "vertical overlap"},
      {0, 0, 0, 0, {-2000, 2000, -200, 200}, {-200, 200, -2000, 2000}, 0, true, true, false,
       "crossing rectangles without a corner inside"},
      {0, 0, 0, 46080, {-2000, 2000, -200, 200}, {-200, 200, -2000, 2000}, 0, true, true, true,
       "the same turned a quarter: edges meet"},
      {1500, 0, 0, 0, cube, cube, 100, true, true, true, "largest radii with both box switches"},
      {1500, 0, 0, 0, cube, cube, 100, true, false, false, "plain radii with one box switch"},
      {500, 0, 0, 0, {0, 0, -1000, 1000}, cube, 0, true, true, true, "a flat a: its corners lie on b"},
      {1500, 0, 0, 0, {0, 0, -1000, 1000}, cube, 1000, true, true, false,
       "a flat a holds nothing and its corners miss b"},
  };
  for (const auto& c : cases) {
    place(0, 0, 0, 0, c.radius, 1, 1000);
    place(1, c.dx, c.dy, 0, c.radius, 2, 1000);
    const Box* box[2] = {&c.a, &c.b};
    for (int e = 0; e < 2; ++e) {
      int32_t* s = slot(e);
      s[W_BOX_MIN_X] = box[e]->x0; s[W_BOX_MAX_X] = box[e]->x1;
      s[W_BOX_MIN_Z] = box[e]->z0; s[W_BOX_MAX_Z] = box[e]->z1;
      s[W_ROT_Y] = e == 0 ? c.rot_a : c.rot_b;
      if (e == 0 ? c.a_box : c.b_box) s[W_STATUS] |= STATUS_BOX;
      collision_radii(s);
    }
    EXPECT_EQ(collision_touch(slot(0), slot(1)) != 0, c.touch) << c.what;
    EXPECT_EQ(collision_touch(slot(1), slot(0)) != 0, c.touch) << c.what << " (reversed)";
  }
}

TEST_F(Collide_, EachStepRecordsTheIdsOfTouchingElementsAndThePairColours) {
  PROJECT.last = 3;
  place(0, 0, 0, 0, 500, 1);
  place(1, 100, 0, 0, 500, 4);
  place(2, 0, 0, 100, 500, 2);
  place(3, 0, 0, 0, 500, 8);   // touches everyone, but no pair of it is declared
  map[256 * 0 + 2] = 1;
  map[256 * 1 + 2] = 6;
  collision_setup();
  collision_step();
  EXPECT_EQ(slot(2)[W_COLLISION], 5);  // ids 1 and 4
  EXPECT_EQ(slot(0)[W_COLLISION], 2);
  EXPECT_EQ(slot(1)[W_COLLISION], 2);
  EXPECT_EQ(slot(3)[W_COLLISION], 0);
  EXPECT_EQ(collision_colour_listed(collision_colour(1)), -1);
  EXPECT_EQ(collision_colour_listed(collision_colour(6)), -1);
  EXPECT_EQ(collision_colour_listed(collision_colour(9)), 0);

  // Apart next step: the masks and the pair's colour of the step are cleared.
  slot(0)[W_POS_X] = mm(5000);
  collision_step();
  EXPECT_EQ(slot(2)[W_COLLISION], 4);
  EXPECT_EQ(slot(0)[W_COLLISION], 0);
  EXPECT_EQ(COLLIDE.pairs[3], 0);
  EXPECT_EQ(COLLIDE.pairs[PAIR_WORDS + 3], collision_colour(6));
  EXPECT_EQ(collision_colour_listed(collision_colour(1)), 0);

  // Only switched-on elements that take part in the pass are tested.
  const struct { int32_t status; int32_t want; } switches[] = {
      {STATUS_ON | STATUS_COLLIDES, 2},
      {STATUS_ON, 0},
      {STATUS_COLLIDES, 0},
      {STATUS_ON | STATUS_COLLIDES | STATUS_BOX, 2},  // box only with both switches
  };
  for (const auto& s : switches) {
    slot(1)[W_STATUS] = s.status;
    collision_step();
    EXPECT_EQ(slot(1)[W_COLLISION], s.want) << "status " << s.status;
    EXPECT_EQ(slot(2)[W_COLLISION], s.want ? 4 : 0) << "status " << s.status;
  }
}

}  // namespace
