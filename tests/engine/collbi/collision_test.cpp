// collision_test.cpp -- the collision built-ins through their table rows on
// real slots: switches and their effect on the collision pass, masks over
// ranges and lists of slots, the collision map read and written by brains
// with the list rebuilt from it, the pair test and the last pass's colours.
#include "collbi_env.h"

#include "sim/collide.h"

namespace {

class Collisions : public BuiltinTest {};

TEST_F(Collisions, SwitchesSetAndClearTheirOwnStatusBit) {
  struct Case {
    const char* name;
    int32_t before, after;
  };
  const int32_t others = 0x7FFFFFFF & ~(STATUS_COLLIDES | STATUS_BOX);
  const Case cases[] = {
      {"collisions_on", others, others | STATUS_COLLIDES},
      {"collisions_on", STATUS_COLLIDES, STATUS_COLLIDES},
      {"collisions_off", -1, ~STATUS_COLLIDES},
      {"collisions_off", others, others},
      {"box_collisions_on", others, others | STATUS_BOX},
      {"box_collisions_off", -1, ~STATUS_BOX},
      {"box_collisions_off", STATUS_COLLIDES, STATUS_COLLIDES},
  };
  for (const Case& c : cases) {
    slot(3)[W_STATUS] = c.before;
    call(c.name, addr(3));
    EXPECT_EQ(slot(3)[W_STATUS], c.after) << c.name << " from " << c.before;
  }
  // A reference that designates no slot changes nothing in the slot area.
  std::vector<int32_t> before(BLOCKS.slots, BLOCKS.slots + SLOT_WORDS * 8);
  call("collisions_on", addr(3) + 4);
  call("box_collisions_on", addr(100));
  EXPECT_EQ(std::vector<int32_t>(BLOCKS.slots, BLOCKS.slots + SLOT_WORDS * 8), before);
}

TEST_F(Collisions, TheSwitchesDecideWhetherThePassTestsAPair) {
  place(0, 0, 0, 0);
  place(1, 1900, 0, 0);
  slot(0)[W_ID] = 1;
  slot(1)[W_ID] = 4;
  collision_map_store(0, 1, 2);
  collision_list_build();
  struct Case {
    bool on0, on1;
    int32_t mask0, mask1;
  };
  const Case cases[] = {{true, true, 4, 1}, {false, true, 0, 0}, {true, false, 0, 0}, {true, true, 4, 1}};
  for (const Case& c : cases) {
    call(c.on0 ? "collisions_on" : "collisions_off", addr(0));
    call(c.on1 ? "collisions_on" : "collisions_off", addr(1));
    collision_step();
    EXPECT_EQ(call("collision", addr(0), -1), c.mask0) << c.on0 << c.on1;
    EXPECT_EQ(call("collision", addr(1), -1), c.mask1) << c.on0 << c.on1;
  }
}

TEST_F(Collisions, MasksOverOneSlotRangesAndLists) {
  for (int32_t e = 0; e < 8; ++e) slot(e)[W_COLLISION] = 1 << e;
  struct Case {
    const char* name;
    int32_t a1, a2, a3, expected;
  };
  const Case cases[] = {
      {"collision", addr(2), -1, 0, 4},
      {"collision", addr(2), 3, 0, 0},
      {"collision", addr(2), 6, 0, 4},
      {"collision", addr(2) + 8, -1, 0, 0},  // not a slot
      {"collision_range", addr(1), addr(3), -1, 2 | 4 | 8},
      {"collision_range", addr(3), addr(3), -1, 8},  // e alone
      {"collision_range", addr(3), addr(1), -1, 8},  // last before first: first alone
      {"collision_range", addr(5), addr(40), -1, 32 | 64 | 128},  // cut to the last element
      {"collision_range", addr(1), addr(3), 4 | 256, 4},
      {"collision_range", addr(1) + 2, addr(3), -1, 0},
      {"collision_list", addr(1), 2, 2, 2 | 8 | 32},  // slots 1, 3, 5
      {"collision_list", addr(1), 0, 1, 2},
      {"collision_list", addr(1), 3, 0, 0},  // no step
      {"collision_list", addr(4), 10, 1, 16 | 32 | 64 | 128},  // cut to the last element
      {"collision_list", addr(6), 3, -2, 64 | 16 | 4 | 1},  // backwards, stopping at the first slot
  };
  for (const Case& c : cases)
    EXPECT_EQ(call(c.name, c.a1, c.a2, c.a3), c.expected)
        << c.name << "(" << slot_index(c.a1) << ", " << c.a2 << ", " << c.a3 << ")";
}

// Elements 0 visual, 1 flat, 2 camera, 3 sprite, 4 X-visual, 5 nothing
// shown, 6 and 7 visuals.
void show_kinds() {
  const char* tags[] = {"d3v.", "d3b.", "d30.", "d3e.", "d3x.", 0, "d3v.", "d3v."};
  for (int32_t e = 0; e < 8; ++e)
    if (tags[e]) show_instance(e, 10 + e, tags[e]);
}

TEST_F(Collisions, MapSetTakesTypesUpToElevenBetweenVisualsFlatsAndCameras) {
  show_kinds();
  struct Case {
    int32_t a, b, t, result, byte;
  };
  const Case cases[] = {
      {0, 1, 5, -1, 5},  {2, 0, 11, -1, 11}, {6, 1, 0, -1, 0},  {7, 2, 1, -1, 1},
      {0, 6, 12, 0, 3},  {0, 6, -1, 0, 3},   {0, 6, 255, 0, 3}, {0, 3, 4, 0, 3},  // sprite
      {4, 0, 4, 0, 3},   {5, 0, 4, 0, 3},    {0, 0, 4, 0, 3},                     // same element
  };
  for (const Case& c : cases) {
    memset(BLOCKS.collision_map, 0, BLOCK_COLLISION_MAP);
    BLOCKS.collision_map[256 * std::min(c.a, c.b) + std::max(c.a, c.b)] = 3;
    collision_list_rebuild();
    EXPECT_EQ(call("collision_map_set", addr(c.a), addr(c.b), c.t), c.result) << c.a << "," << c.b << "," << c.t;
    EXPECT_EQ(call("collision_map", addr(c.a), addr(c.b)), c.byte) << c.a << "," << c.b << "," << c.t;
    EXPECT_EQ(call("collision_map", addr(c.b), addr(c.a)), c.byte) << c.a << "," << c.b << "," << c.t;
  }
  // References that designate no element read 0 and change nothing.
  memset(BLOCKS.collision_map, 9, BLOCK_COLLISION_MAP);
  EXPECT_EQ(call("collision_map", addr(0) + 1, addr(1)), 0);
  EXPECT_EQ(call("collision_map_set", addr(0), addr(9), 4), 0);
  for (int32_t i = 0; i < BLOCK_COLLISION_MAP; ++i) ASSERT_EQ(BLOCKS.collision_map[i], 9) << i;
}

TEST_F(Collisions, MapSetRebuildsTheListInMapOrderAndThePassFollowsIt) {
  show_kinds();
  place(0, 0, 0, 0);
  place(1, 1500, 0, 0);
  place(6, 30000, 0, 0);
  place(7, 0, 0, 1500);
  for (int32_t e : {0, 1, 6, 7}) slot(e)[W_STATUS] |= STATUS_COLLIDES, slot(e)[W_ID] = 1 << e;
  collision_map_store(0, 6, 2);
  collision_map_store(1, 7, 3);
  collision_list_build();
  ASSERT_EQ(COLLIDE.count, 2);
  collision_step();
  EXPECT_EQ(call("collision", addr(0), -1), 0);  // 0 and 1 are not a listed pair yet

  EXPECT_EQ(call("collision_map_set", addr(1), addr(0), 4), -1);
  struct Entry {
    int32_t larger, smaller, code;
  };
  const Entry expected[] = {{1, 0, 4}, {6, 0, 2}, {7, 1, 3}};
  const int32_t* e = COLLIDE.pairs;
  for (const Entry& x : expected) {
    EXPECT_EQ(e[0], addr(x.larger));
    EXPECT_EQ(e[1], addr(x.smaller));
    EXPECT_EQ(e[2], collision_colour(x.code));
    e += PAIR_WORDS;
  }
  EXPECT_EQ(e[0], -1);
  collision_step();
  EXPECT_EQ(call("collision", addr(0), -1), 2);
  EXPECT_EQ(call("collision", addr(1), -1), 1);  // 7 stands 2.1 m from 1: within 2 m on each axis only
  EXPECT_EQ(call("collision_color", collision_colour(4)), -1);

  EXPECT_EQ(call("collision_map_set", addr(0), addr(1), 0), -1);
  EXPECT_EQ(COLLIDE.count, 2);
  collision_step();
  EXPECT_EQ(call("collision", addr(0), -1), 0);
  EXPECT_EQ(call("collision_color", collision_colour(4)), 0);
}

// The visibility settings share the map's last rows; pairs with the last
// elements never write into them.
TEST_F(Collisions, MapSetKeepsTheVisibilitySettingsOfTheLastRows) {
  begin(256);
  for (int32_t e : {0, 3, 35, 254, 255}) show_instance(e, e, "d3v.");
  for (int32_t k = 0; k < 36; ++k) BLOCKS.collision_map[65024 + k] = (uint8_t)(100 + k);
  EXPECT_EQ(call("collision_map_set", addr(3), addr(254), 7), -1);
  EXPECT_EQ(call("collision_map_set", addr(255), addr(35), 8), -1);
  EXPECT_EQ(call("collision_map_set", addr(254), addr(255), 9), -1);
  EXPECT_EQ(call("collision_map_set", addr(0), addr(255), 10), -1);
  for (int32_t k = 0; k < 36; ++k) EXPECT_EQ(BLOCKS.collision_map[65024 + k], 100 + k) << k;
  EXPECT_EQ(call("collision_map", addr(254), addr(3)), 7);
  EXPECT_EQ(call("collision_map", addr(35), addr(255)), 8);
  EXPECT_EQ(call("collision_map", addr(255), addr(254)), 9);
  EXPECT_EQ(call("collision_map", addr(255), addr(0)), 10);
  EXPECT_EQ(COLLIDE.count, 4);
}

TEST_F(Collisions, CheckTestsThePairNowWhateverItsSwitches) {
  struct Case {
    int32_t dx, status0, status1, expected;
  };
  const int32_t on = STATUS_ON | STATUS_COLLIDES;
  const Case cases[] = {
      {1900, on, on, -1}, {2000, on, on, 0}, {1900, 0, 0, -1}, {-1999, 0, on, -1}, {2500, 0, 0, 0},
  };
  for (const Case& c : cases) {
    place(0, 0, 0, 0);
    place(1, c.dx, 0, 0);
    slot(0)[W_STATUS] = c.status0;
    slot(1)[W_STATUS] = c.status1;
    EXPECT_EQ(call("collision_check", addr(0), addr(1)), c.expected) << c.dx;
  }
  // A long box and a short one side by side: their spheres of largest radius
  // touch, their boxes do not until the long one turns a quarter towards
  // the other.
  place(0, 0, 0, 0, 100, 200, 200, 2000);
  place(1, 1000, 0, 0, 100, 200, 200, 100);
  for (int32_t e : {0, 1}) slot(e)[W_STATUS] |= STATUS_BOX, collision_radii(slot(e));
  EXPECT_EQ(call("collision_check", addr(0), addr(1)), 0);
  slot(0)[W_ROT_Y] = 46080;
  EXPECT_EQ(call("collision_check", addr(0), addr(1)), -1);
  EXPECT_EQ(call("collision_check", addr(0), addr(0) + 4), 0);  // not an element
}

TEST_F(Collisions, ColourReadsTheCurrentColoursOfTheLastPass) {
  place(0, 0, 0, 0);
  place(1, 1000, 0, 0);
  place(2, 0, 0, 0);
  place(3, 50000, 0, 0);
  for (int32_t e = 0; e < 4; ++e) slot(e)[W_STATUS] |= STATUS_COLLIDES;
  collision_map_store(0, 1, 2);
  collision_map_store(2, 3, 5);
  collision_list_build();
  EXPECT_EQ(call("collision_color", collision_colour(2)), 0);  // before any pass
  collision_step();
  EXPECT_EQ(call("collision_color", collision_colour(2)), -1);
  EXPECT_EQ(call("collision_color", collision_colour(5)), 0);
  slot(1)[W_POS_X] = mm(9000);
  slot(3)[W_POS_X] = mm(100);
  collision_step();
  EXPECT_EQ(call("collision_color", collision_colour(2)), 0);
  EXPECT_EQ(call("collision_color", collision_colour(5)), -1);
}

}  // namespace
