// ground_test.cpp -- ground maps: the builder on a small authored mesh (file
// layout, facing, grid completeness), when it rebuilds, the checksum, the
// loader's fallbacks for missing and damaged maps, the grid lookup, and the
// boundary and collision call points of a real set-up.
#include "sim_env.h"

#include "project/aspects.h"
#include "sim/collide.h"
#include "sim/ground.h"

namespace {

uint32_t word(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | (uint8_t)s[at + k];
  return v;
}
void word_put(std::string* s, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) (*s)[at + k] = (char)(v >> (8 * k));
}

// Half of a 20 m floor at height 0 (x <= z), a raised triangle 2 m up, and a
// wall standing on the line z = -5 m (no area seen from above).
const std::vector<float> FIELD = {
    -10, 0, -10, -10, 0, 10, 10, 0, 10,
    1, 2, 1, 3, 2, 1, 1, 2, 3,
    -5, 0, -5, -5, 3, -5, 5, 0, -5,
};
const int32_t FIELD_THOUSANDTHS[3][9] = {
    {-10000, 0, -10000, -10000, 0, 10000, 10000, 0, 10000},
    {1000, 2000, 1000, 3000, 2000, 1000, 1000, 2000, 3000},
    {-5000, 0, -5000, -5000, 3000, -5000, 5000, 0, -5000},
};

class Ground : public SimTest {
 protected:
  std::string mesh, map_path;
  void SetUp() override {
    SimTest::SetUp();
    mesh = dir + "grndmaps/field.3ds";
    map_path = dir + "grndmaps/field.m3d";
    spit(mesh, mesh3ds(FIELD));
  }
  // Loads a project of one boundary element (plus any others given).
  void load_boundary(int face_option, const std::vector<std::string>& more = {}) {
    std::vector<std::string> records = {
        element_record("Ground", "./grndmaps/field.m3d", TYPE_BOUNDARY, {{F_FACE_OPTION, std::to_string(face_option)}})};
    records.insert(records.end(), more.begin(), more.end());
    spit(dir + "projects/g.prj", project_text(records));
    ASSERT_EQ(project_load(tx(dir + "projects/g.prj")), 1);
  }
  static bool lists(const int32_t* cell, int32_t offset) {
    for (int32_t k = 1; cell && k <= cell[0]; ++k)
      if (cell[k] == offset) return true;
    return false;
  }
};

// The x-z projection of t contains (x, z), edges included.
bool contains(const int32_t* t, int64_t x, int64_t z) {
  int64_t s[3];
  for (int e = 0; e < 3; ++e) {
    const int32_t* a = t + 3 * e;
    const int32_t* b = t + 3 * ((e + 1) % 3);
    s[e] = ((int64_t)b[0] - a[0]) * (z - a[2]) - ((int64_t)b[2] - a[2]) * (x - a[0]);
  }
  return (s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0);
}

TEST_F(Ground, BuildWritesHeaderTrianglesAndAGridThatListsEveryTriangleOverACell) {
  for (int flip = 1; flip >= 0; --flip) {
    testenv_remove_tree(map_path);  // the face option alone never asks for a rebuild
    load_boundary(flip);
    ground_build_all();
    const std::string m = slurp(map_path);
    ASSERT_GE(m.size(), 64u + 3 * 36 + 65536) << "flip " << flip;
    EXPECT_EQ(m.substr(0, 4), "d3m.");
    EXPECT_EQ(word(m, 8) - word(m, 4), 3u * 36);
    EXPECT_EQ(word(m, 12), 20000u);  // twice the largest |x| or |z|
    EXPECT_EQ(word(m, 16), ground_checksum(tx(mesh)));
    for (int k = 5; k < 16; ++k) EXPECT_EQ(word(m, 4 * k), 0u);
    for (int t = 0; t < 3; ++t)
      for (int v = 0; v < 3; ++v) {
        const int from = flip && v ? 3 - v : v;  // flipped: second and third vertex swapped
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ((int32_t)word(m, 64 + 36 * t + 12 * v + 4 * k), FIELD_THOUSANDTHS[t][3 * from + k])
              << "flip " << flip << " triangle " << t << " vertex " << v;
      }
  }

  ASSERT_EQ(ground_map_load(tx(map_path), 7), 1);
  const int32_t* map = (const int32_t*)instance_entry(7);
  EXPECT_EQ(memcmp(map, "d3m.", 4), 0);
  EXPECT_EQ(map[GM_EXTENT], 20000);
  // Over the raised triangle and the floor's missing half: only the raised one.
  const int32_t* cell = ground_cell(map, 2000, 1200);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell[0], 1);
  EXPECT_EQ(cell[1], 36);
  EXPECT_EQ(ground_triangle(map, cell[1])[1], 2000);
  EXPECT_EQ(ground_cell(map, 9000, -9000), nullptr);  // nothing over this cell

  // Every triangle over a point is in the point's cell; the wall never is.
  for (int32_t x = -10000; x < 10000; x += 137)
    for (int32_t z = -10000; z < 10000; z += 131) {
      const int32_t* c = ground_cell(map, x, z);
      for (int t = 0; t < 2; ++t)
        if (contains(FIELD_THOUSANDTHS[t], x, z)) ASSERT_TRUE(lists(c, 36 * t)) << x << "," << z << " t" << t;
      ASSERT_FALSE(lists(c, 72)) << x << "," << z;
    }
}

TEST_F(Ground, CellOfAPointAtTheGridsEdges) {
  load_boundary(0);
  ground_build_all();
  ground_map_load(tx(map_path), 0);
  const int32_t* map = (const int32_t*)instance_entry(0);
  const struct { int32_t x, z; bool ground; } cases[] = {
      {-10000, 9999, true},   // column 0, row 127
      {-10100, 9999, true},   // column (-100 x 128) / 20000 truncates to 0
      {-10200, 9999, false},  // column -1
      {-9999, 10000, false},  // row 128
      {-9999, -10200, false},
      {9999, 9999, true},
      {10000, 9999, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ground_cell(map, c.x, c.z) != nullptr, c.ground) << c.x << "," << c.z;
  EXPECT_EQ(ground_cell(nullptr, 0, 0), nullptr);
}

TEST_F(Ground, RebuiltOnlyWhenTheMeshChanged) {
  load_boundary(0);
  // No map yet: built.
  EXPECT_EQ(ground_build_element(0), 1);
  std::string m = slurp(map_path);
  // Unchanged mesh: the map stays as it is (a mark in a spare word survives).
  word_put(&m, 4 * 9, 0x1234);
  spit(map_path, m);
  EXPECT_EQ(ground_build_element(0), 0);
  EXPECT_EQ(word(slurp(map_path), 4 * 9), 0x1234u);
  // The mesh changes: rebuilt with the new checksum.
  std::vector<float> moved = FIELD;
  moved[1] = 1;
  spit(mesh, mesh3ds(moved));
  EXPECT_EQ(ground_build_element(0), 1);
  m = slurp(map_path);
  EXPECT_EQ(word(m, 4 * 9), 0u);
  EXPECT_EQ(word(m, 16), ground_checksum(tx(mesh)));
  EXPECT_EQ((int32_t)word(m, 64 + 4), 1000);
  // Only the map is present: used as it is.
  testenv_remove_tree(mesh);
  EXPECT_EQ(ground_build_element(0), 0);
  EXPECT_EQ(slurp(map_path), m);
  // Neither: nothing is written.
  testenv_remove_tree(map_path);
  EXPECT_EQ(ground_build_element(0), 0);
  EXPECT_FALSE(testenv_exists(map_path));
  // An aspect that is not a ground map is never built.
  spit(mesh, mesh3ds(FIELD));
  spit(dir + "projects/g.prj",
       project_text({element_record("Ground", "./grndmaps/field.3ds", TYPE_BOUNDARY)}));
  ASSERT_EQ(project_load(tx(dir + "projects/g.prj")), 1);
  EXPECT_EQ(ground_build_element(0), 0);
  EXPECT_FALSE(testenv_exists(map_path));
}

TEST_F(Ground, ChecksumIsTheSumOfLittleEndianWords) {
  const struct { std::string bytes; uint32_t sum; } cases[] = {
      {"", 0},
      {"ab", 2},
      {"abc", 3},
      {std::string("\x01\x00\x00\x00", 4), 1},
      {std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8), 3},
      {std::string("\xff\xff\xff\xff\x02\x00\x00\x00", 8), 1},  // modulo 2^32
      {std::string("\x01\x00\x00\x00\x05\x01", 6), 1 + 0x105},  // a last partial word
  };
  for (const auto& c : cases) {
    spit(dir + "sum.bin", c.bytes);
    EXPECT_EQ(ground_checksum(tx(dir + "sum.bin")), c.sum) << c.bytes.size() << " bytes";
  }
  EXPECT_EQ(ground_checksum(tx(dir + "missing.bin")), 0u);
  // A big file is summed across its pieces.
  std::string big(200003, '\0');
  uint32_t want = 0;
  for (size_t k = 0; k < big.size(); ++k) big[k] = (char)(k * 7 + 3);
  for (size_t k = 0; k < big.size(); k += 4) {
    uint32_t w = 0;
    for (size_t b = 0; b < 4 && k + b < big.size(); ++b) w |= (uint32_t)(uint8_t)big[k + b] << (8 * b);
    want += w;
  }
  spit(dir + "sum.bin", big);
  EXPECT_EQ(ground_checksum(tx(dir + "sum.bin")), want);
}

TEST_F(Ground, DamagedOrMissingMapsFallBackToTheDefaultAndThenToNoGround) {
  load_boundary(0);
  ground_build_all();
  const std::string good = slurp(map_path);
  const std::string fallback = slurp(std::string(ZELKO_ROOT) + "/grndmaps/default_.m3d");
  ASSERT_GT(fallback.size(), 65536u);
  spit(dir + "grndmaps/default_.m3d", fallback);
  const uint32_t grid = 64 + 3 * 36;
  auto damaged = [&](size_t at, uint32_t v) {
    std::string s = good;
    word_put(&s, at, v);
    return s;
  };
  const uint32_t first_list = word(good, grid + 4 * (71 * 128 + 76));  // a non-empty cell
  ASSERT_NE(first_list, 0u);
  const struct { std::string file; bool present; int32_t extent; const char* what; } cases[] = {
      {good, true, 20000, "a sound map"},
      {"", false, 200000, "missing"},
      {good.substr(0, 64 + 100), true, 200000, "cut short"},
      {"x3m." + good.substr(4), true, 200000, "another tag"},
      {damaged(4, word(good, 8) + 4), true, 200000, "triangle list end before its start"},
      {damaged(8, word(good, 8) + 1), true, 200000, "list size not whole triangles"},
      {damaged(grid + 4 * 5, (uint32_t)good.size()), true, 200000, "a cell list past the end"},
      {damaged(grid + 4 * 5, 8), true, 200000, "a cell list inside the triangles"},
      {damaged(64 + first_list + 4, 37), true, 200000, "a triangle offset off the records"},
      {damaged(64 + first_list + 4, 3 * 36), true, 200000, "a triangle offset past the list"},
      {damaged(64 + first_list, 1u << 30), true, 200000, "a count past the end"},
  };
  for (const auto& c : cases) {
    if (c.present) spit(map_path, c.file);
    else testenv_remove_tree(map_path);
    ASSERT_EQ(ground_map_load(tx(map_path), 3), 1) << c.what;
    const int32_t* map = (const int32_t*)instance_entry(3);
    EXPECT_EQ(memcmp(map, "d3m.", 4), 0) << c.what;
    EXPECT_EQ(map[GM_EXTENT], c.extent) << c.what;
    EXPECT_NE(ground_cell(map, 0, 0), nullptr) << c.what;
  }
  // The default damaged as well: a map without ground.
  spit(dir + "grndmaps/default_.m3d", "d3m.");
  spit(map_path, "");
  ASSERT_EQ(ground_map_load(tx(map_path), 3), 1);
  const int32_t* map = (const int32_t*)instance_entry(3);
  EXPECT_EQ(memcmp(map, "d3m.", 4), 0);
  for (int32_t x = -20000; x <= 20000; x += 5000) EXPECT_EQ(ground_cell(map, x, x), nullptr);
  ground_reset();
}

TEST_F(Ground, SetUpPassesBuildAndLoadTheGroundAndTheFrameLoopsCollisionPassRecordsTouches) {
  const std::vector<std::pair<int, std::string>> on = {{F_STATUS, "1"}, {F_RADIUS, "1.000"}};
  auto particle = [&](const char* name, const char* id, const char* x) {
    auto f = on;
    f.push_back({F_ID, id});
    f.push_back({F_POS, x});
    return element_record(name, "", TYPE_PARTICLES, f);
  };
  std::string col(65536, '\0');
  col[256 * 1 + 2] = 3;
  spit(dir + "projects/g.col", col);
  load_boundary(0, {particle("A", "2", "0.000"), particle("B", "4", "1.500"), particle("C", "8", "0.500")});
  aspect_pass();
  slot_pass();
  EXPECT_TRUE(testenv_exists(map_path));
  EXPECT_EQ(SETUP.ground_map_slot, 0);
  const int32_t* cell = ground_cell_at(2000, 1200);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell[0], 1);
  EXPECT_EQ(COLLIDE.count, 1);
  EXPECT_EQ(slot(1)[W_RADIUS], 1000);
  collision_pass();
  EXPECT_EQ(slot(1)[W_COLLISION], 4);
  EXPECT_EQ(slot(2)[W_COLLISION], 2);
  EXPECT_EQ(slot(3)[W_COLLISION], 0);  // touches both, but no pair of it is declared
  ground_reset();
}

}  // namespace
