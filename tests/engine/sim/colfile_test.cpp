// colfile_test.cpp -- the collision map file beside a project: the round
// trip of the pair values with the visibility settings, the bytes cleared
// before saving, the 3D background's bottom line, and files of a wrong size.
#include "sim_env.h"

namespace {

class ColFile : public SimTest {};

// Reads four bytes, lowest first, so 0F 03 00 00 gives 0x30F. The uint8_t cast stops a byte of
// 0x80 or more from being sign-extended over the higher bits. The caller must keep at + 3 inside
// the string.
uint32_t word(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | (uint8_t)s[at + k];
  return v;
}

TEST_F(ColFile, RoundTripWithTheVisibilitySettings) {
  PROJECT.last = 9;
  // One byte per pair, at 256 * row + column. An entry survives saving if its row or its column is
  // an element, here 0 to 9.
  uint8_t* map = BLOCKS.collision_map;
  map[256 * 3 + 7] = 4;
  map[256 * 3 + 200] = 6;    // row 3 is an element: kept
  map[256 * 200 + 3] = 7;    // column 3 is an element: kept
  map[256 * 12 + 200] = 5;   // both beyond the last element: cleared
  PROJECT.visibility = Visibility{10, 80, 0x00112233, 400, 100, 300, 2, 0x30F, 60, 300};
  const std::string path = dir + "p.col";
  ASSERT_EQ(colfile_save(tx(path)), 1);
  const std::string file = slurp(path);
  ASSERT_EQ(file.size(), 65536u);
  const uint32_t words[9] = {10, 80, 0x00112233, 400, 100, 300, 2, 0x30F, 60};
  // The settings lie inside the 65,536 bytes, over the map from row 254 on (254 * 256 = 65024), as
  // 32-bit words.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(word(file, 65024 + 4 * k), words[k]) << "settings word " << k;
  EXPECT_EQ((uint8_t)file[256 * 12 + 200], 0);

  // Emptying the project first makes the settings checked below come from the file. The map
  // pointer is used again afterwards, so the map must stay at the same address.
  project_clear();
  ASSERT_EQ(colfile_load(tx(path)), 1);
  EXPECT_EQ(map[256 * 3 + 7], 4);
  EXPECT_EQ(map[256 * 3 + 200], 6);
  EXPECT_EQ(map[256 * 200 + 3], 7);
  EXPECT_EQ(map[256 * 12 + 200], 0);
  const Visibility& v = PROJECT.visibility;
  EXPECT_EQ(v.fog_start, 10);
  EXPECT_EQ(v.fog_end, 80);
  EXPECT_EQ(v.fog_colour, 0x00112233);
  EXPECT_EQ(v.clip_distance, 400);
  EXPECT_EQ(v.background_top, 100);
  EXPECT_EQ(v.background_bottom, 300);
  EXPECT_EQ(v.background_hood, 2);
  EXPECT_EQ(v.quality, 0x30F);
  EXPECT_EQ(v.closeness, 60);
}

// The stored bottom line counts only when it is strictly greater than the top: 101 under a top of
// 100 is kept, while 100 reads as 479. An all-zero file therefore gives 479 too.
TEST_F(ColFile, BottomLineNotBelowTheTopReadsAs479) {
  const struct { int32_t top, stored, bottom; } cases[] = {
      {100, 50, 479}, {100, 100, 479}, {100, 101, 101}, {0, 0, 479}, {0, 300, 300},
  };
  for (const auto& c : cases) {
    std::string file(65536, '\0');
    for (int k = 0; k < 4; ++k) {
      // Offsets 65040 and 65044 are settings words 4 and 5, written lowest byte first: 300 becomes
      // 2C 01 00 00.
      file[65040 + k] = (char)((uint32_t)c.top >> (8 * k));
      file[65044 + k] = (char)((uint32_t)c.stored >> (8 * k));
    }
    spit(dir + "b.col", file);
    ASSERT_EQ(colfile_load(tx(dir + "b.col")), 1);
    EXPECT_EQ(PROJECT.visibility.background_bottom, c.bottom) << c.top << "/" << c.stored;
    // The value from the file is kept unchanged beside the corrected one.
    EXPECT_EQ(PROJECT.visibility.background_bottom_stored, c.stored);
  }
}

TEST_F(ColFile, ProjectsWithAColFileOfAWrongSizeOrNoneLoadWhatIsThere) {
  // Only the .prj path is passed to project_load, so the map file has to share its folder and base
  // name to be found.
  const std::string prj = dir + "projects/p.prj", col = dir + "projects/p.col";
  spit(prj, project_text({element_record("A", "", TYPE_PARTICLES), element_record("B", "", TYPE_PARTICLES)}));
  std::string full(70000, '\0');
  full[256 * 0 + 1] = 9;
  full[65024] = 33;            // fog start
  full[65536 + 1] = 1;         // beyond the map: never read
  const struct { std::string file; bool present; int32_t pair, fog_start; const char* what; } cases[] = {
      {full.substr(0, 65536), true, 9, 33, "exact size"},
      {full, true, 9, 33, "longer: the first 65,536 bytes"},
      {full.substr(0, 1000), true, 9, 0, "shorter: the rest cleared"},
      {"", true, 0, 0, "empty"},
      {"", false, 0, 0, "missing"},
  };
  for (const auto& c : cases) {
    // Any byte the load neither reads nor clears stays 0xAA and is counted as stray below.
    memset(BLOCKS.collision_map, 0xAA, 65536);  // the last project's map must not stay
    if (c.present) spit(col, c.file);
    else testenv_remove_tree(col);
    ASSERT_EQ(project_load(tx(prj)), 1) << c.what;
    EXPECT_EQ(project_element_count(), 2) << c.what;
    EXPECT_EQ(BLOCKS.collision_map[1], c.pair) << c.what;
    EXPECT_EQ(PROJECT.visibility.fog_start, c.fog_start) << c.what;
    int stray = 0;
    // Starts after the pair at index 1 and stops where the settings begin. For the 1000-byte file
    // this shows that the rest of the map was zeroed.
    for (int k = 2; k < 65024; ++k) stray += BLOCKS.collision_map[k] != 0;
    EXPECT_EQ(stray, 0) << c.what;
  }
}

}  // namespace
