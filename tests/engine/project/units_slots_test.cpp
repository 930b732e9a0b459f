// units_slots_test.cpp -- unit conversions, the aspect pass and the slot
// pass: words filled from records, random ranges, parameters, display
// areas, boxes and the copies beyond the last element.
#include "project_env.h"

#include <set>
#include <vector>

#include "project/aspects.h"
#include "project/slot.h"
#include "project/units.h"

namespace {

// Checks the conversion of written values to engine units, then builds small projects from records
// and checks what aspect_pass and slot_pass make of them. make_record fills in the fields,
// SlotPass::load writes and loads the project, and passes() runs the aspect pass before the slot
// pass, since slots point into the instance table and carry frame counts. Results are read from
// the global slot block, ASPECTS and SETUP. Tests that switch on a SETUP option switch it off
// again before they end.
TEST(Units, ConversionsFromWrittenUnits) {
  // A plain TEST does not run ProjectTest's set-up, so engine memory is prepared here.
  engine_memory_init();
  // Results are cut towards zero, not rounded: a degree is 512 units, so 1.999 gives 1023.488 and
  // stays 1023, and 0.001 gives 0. 4000 metres make 2048000000, just below the 32-bit limit of
  // 2147483647. Unit 0 yields plain thousandths.
  const struct { int32_t unit; const char* written; int32_t engine; } cases[] = {
      {UNIT_METRES, "1.5", 768000},     {UNIT_METRES, "-0.25", -128000}, {UNIT_METRES, "0.001", 512},
      {UNIT_METRES, "4000", 2048000000}, {UNIT_DEGREES, "90", 46080},    {UNIT_DEGREES, "360", 184320},
      {UNIT_DEGREES, "0.001", 0},       {UNIT_DEGREES, "-0.002", -1},    {UNIT_DEGREES, "1.999", 1023},
      {UNIT_VELOCITY, "1", 17067},      {UNIT_VELOCITY, "-1", -17067},   {UNIT_VELOCITY, "0.5", 8533},
      {UNIT_SPIN, "1", 102},            {UNIT_SPIN, "-1", -102},         {UNIT_SPIN, "60", 6144},
      {UNIT_SPIN, "0.009", 0},          {0, "2.5", 2500},
  };
  for (const auto& c : cases) EXPECT_EQ(unit_from_text(c.unit, tx(c.written)), c.engine) << c.unit << " " << c.written;
  // The way back gives thousandths of the written unit: 768000 / 512 = 1500, which is 1.5 m.
  EXPECT_EQ(unit_to_milli(UNIT_METRES, 768000), 1500);
  EXPECT_EQ(unit_to_milli(UNIT_DEGREES, 46080), 90000);
}

// A record from field values 5..50 given as a map of field -> text.
std::string make_record(const std::string& name, int type, std::vector<std::pair<int, std::string>> set) {
  // 51 entries let the index equal the field number, which starts at 1; entry 0 is never written
  // out.
  std::vector<std::string> f(51, "0");
  f[1] = name;
  f[2] = "./none.v3d";
  f[3] = "./sounds/null_.wav";
  f[4] = "-";
  f[35] = "0";
  f[36] = std::to_string(type);
  f[37] = "0";
  f[38] = "0/1/0";
  f[39] = "4096/2/50/0";
  f[41] = "";
  f[49] = "";
  // Applied after the defaults, so a test can replace any field, the aspect path in field 2
  // included.
  for (auto& p : set) f[p.first] = p.second;
  std::string r = f[1];
  for (int i = 2; i <= 50; ++i) r += "|" + f[i];
  return r;
}

class SlotPass : public ProjectTest {
 protected:
  void load(const std::vector<std::string>& records, const std::vector<std::string>& brains = {}) {
    std::string p = ";v1.0\r\n" + std::to_string(records.size()) + "\r\n";
    for (auto& r : records) p += r + "\r\n";
    p += "||\r\n";
    // Writes a block for each record, empty where no brain was given. A brain text passed in has
    // to end with its own line break, or the next "@" would continue its last line.
    for (size_t k = 0; k < records.size(); ++k)
      p += "@" + std::to_string(k) + "\r\n" + (k < brains.size() ? brains[k] : "");
    spit(dir + "s.prj", p);
    ASSERT_EQ(project_load(tx(dir + "s.prj")), 1);
  }
  // Keeps the two passes in the order the tests rely on. After a change to SETUP or PROJECT,
  // calling this again works the slots out anew.
  void passes() {
    aspect_pass();
    slot_pass();
  }
  // A slot is 256 words of four bytes, 1024 bytes in all.
  int32_t* slot(int e) { return BLOCKS.slots + 256 * e; }
};

TEST_F(SlotPass, RecordValuesInEngineUnits) {
  load({make_record("ball", TYPE_VISUAL,
                    {{5, "1.5"}, {6, "-2"}, {7, "0.001"}, {11, "90"}, {12, "-90"}, {13, "450"},
                     {17, "1"}, {18, "-0.5"}, {19, "0"}, {23, "1"}, {24, "-60"}, {25, "0.5"},
                     {29, "5.9"}, {31, "3"}, {32, "-0.75"}, {33, "1"}, {42, "0"}, {43, "2.5"}, {44, ""},
                     {47, "136"}, {48, "2"}, {39, "2048/2/50/1"}}),
        make_record("sprite", TYPE_SPRITE, {{5, "100"}, {6, "-20"}, {11, "90"}, {29, "7"}, {33, "0"},
                                            {37, "0/0/639/479"}, {42, "1.000"}})});
  passes();
  // Some values do not follow from the units alone: credits of 5.9 are cut to 5, a radius of -0.75
  // loses its sign and becomes 750, and a scale that is 0 or empty counts as 1000, the value for
  // 1.0.
  const struct { int e, word; int32_t value; } cases[] = {
      {0, W_POS_X, 768000}, {0, W_POS_Y, -1024000}, {0, W_POS_Z, 512},
      {0, W_ROT_X, 46080}, {0, W_ROT_Y, -46080}, {0, W_ROT_Z, 230400},  // as converted, not normalised
      {0, W_VEL_X, 17067}, {0, W_VEL_Y, -8533}, {0, W_VEL_Z, 0},
      {0, W_SPIN_X, 102}, {0, W_SPIN_Y, -6144}, {0, W_SPIN_Z, 51},
      {0, W_CREDITS, 5}, {0, W_ID, 3}, {0, W_RADIUS, 750},
      {0, W_SCALE_X, 1000}, {0, W_SCALE_Y, 2500}, {0, W_SCALE_Z, 1000},
      {0, W_NET_BITS, 136}, {0, W_OWNER, 2}, {0, W_SOUND_RATE, 2048}, {0, W_FRAMES, 1},
      {1, W_POS_X, 100}, {1, W_POS_Y, -20}, {1, W_ROT_X, 90}, {1, W_CREDITS, 7},  // 2D: plain integers
      {1, W_AREA_LEFT, 0}, {1, W_AREA_TOP, 0}, {1, W_AREA_RIGHT, 639}, {1, W_AREA_BOTTOM, 479},
  };
  for (const auto& c : cases) EXPECT_EQ(slot(c.e)[c.word], c.value) << "element " << c.e << " word " << c.word;
  // Element 0 has 1 in field 33 and as the last item of field 39, where the sprite has 0; the ON
  // and SOUND_ONCE bits are the ones the sprite lacks.
  EXPECT_EQ(slot(0)[W_STATUS], STATUS_ON | STATUS_SOUND_ONCE | STATUS_SHOWN | STATUS_COLLIDES);
  EXPECT_EQ(slot(1)[W_STATUS], STATUS_SHOWN | STATUS_COLLIDES);
  // Slots hold addresses in 32-bit words, so the engine blocks have to lie in the low 4 GB for
  // these to be turned back into pointers.
  EXPECT_EQ(slot(0)[W_INSTANCE], (int32_t)(uintptr_t)BLOCKS.instances);
  EXPECT_EQ(slot(1)[W_INSTANCE], (int32_t)(uintptr_t)(BLOCKS.instances + 64));
  EXPECT_EQ(memcmp(BLOCKS.instances + 64, "d3e.", 4), 0);
}

TEST_F(SlotPass, NonNumericFieldsFollowTheTextRules) {
  // Digits are read up to the first other character; the fraction is the
  // text after the first '.' (three digits); anything else gives 0. Whole
  // numbers are thousandths / 1000, so "3x" (3 thousandths) gives 0 credits.
  load({make_record("odd", TYPE_VISUAL,
                    {{5, "abc"}, {6, "2.5.7"}, {7, "12abc"}, {11, "--5"}, {12, " 90"}, {17, "+1"},
                     {29, "3x"}, {31, ""}, {42, "junk"}, {32, "-"}})});
  passes();
  // "2.5.7" gives 2500 thousandths, and "12abc" only 12 thousandths, as the text breaks off before
  // any point. A leading blank is skipped, but "+1", "--5" and a lone "-" give 0. The scale "junk"
  // also gives 0 and therefore ends up as 1000.
  const struct { int word; int32_t value; } cases[] = {
      {W_POS_X, 0}, {W_POS_Y, 2500 * 512}, {W_POS_Z, 12 * 512}, {W_ROT_X, 0}, {W_ROT_Y, 46080},
      {W_VEL_X, 0}, {W_CREDITS, 0}, {W_ID, 0}, {W_SCALE_X, 1000}, {W_RADIUS, 0}};
  for (const auto& c : cases) EXPECT_EQ(slot(0)[c.word], c.value) << "word " << c.word;
}

TEST_F(SlotPass, DisplayAreasBoxesAndCameraSettings) {
  load({make_record("cam", TYPE_CAMERA, {{37, "160/120/479/359/0/20&40/7"}, {38, "1/1"}, {42, "2"}}),
        make_record("cam2", TYPE_CAMERA, {{37, "0/0/639"}, {38, "1/1"}}),
        make_record("flat", TYPE_FLAT, {{42, "2"}, {43, "0.5"}, {44, "3"}}),
        make_record("bg", TYPE_BACKGROUND, {{37, "10/20/630/470/64x32"}}),
        make_record("count", TYPE_COUNTER, {{37, "5/6/7/8"}})});
  passes();
  EXPECT_NE(slot(0)[W_STATUS] & STATUS_OPTION, 0);
  EXPECT_EQ(field(1, F_ASPECT_STATE), "0");  // a camera without seven items
  // Words 15 to 20 hold a box or an area, depending on the type. The flat element's box of 1000,
  // 1000, 1 times the scales 2, 0.5 and 3 gives 2000, 500, 3 and the same values negated. The
  // counter takes just the first three of its four numbers, so the 8 does not arrive.
  const struct { int e; std::vector<int32_t> words15_20; } cases[] = {
      {0, {500, 250, 250, -500, -250, -250}},       // camera box x scaled by 2
      {2, {2000, 500, 3, -2000, -500, -3}},         // flat box, scaled
      {3, {10, 20, 630, 470, 64, 32}},              // area and tile size, never scaled
      {4, {5, 6, 7, 0, 0, 0}},
  };
  for (const auto& c : cases)
    for (int k = 0; k < 6; ++k) EXPECT_EQ(slot(c.e)[15 + k], c.words15_20[k]) << c.e << " word " << 15 + k;
  // The box before scaling is kept apart: 1000 for the flat element whose slot says 2000, and 250
  // for the camera whose slot says 500.
  EXPECT_EQ(SETUP.unscaled_box[2][0], 1000);
  EXPECT_EQ(SETUP.unscaled_box[0][0], 250);
}

TEST_F(SlotPass, SlotsAfterTheLastElementCopyIt) {
  load({make_record("a", TYPE_VISUAL, {{5, "1"}}), make_record("b", TYPE_VISUAL, {{5, "2"}}),
        make_record("c", TYPE_VISUAL, {{5, "3"}})});
  passes();
  EXPECT_EQ(slot(2)[W_POS_X], 3 * 512000);
  // Compares whole slots, so the 253 unused ones repeat the last element's instance address as
  // well as its position.
  for (int e = 3; e < 256; ++e) ASSERT_EQ(memcmp(slot(e), slot(2), 1024), 0) << e;
}

TEST_F(SlotPass, ParametersFromTheBrainHeader) {
  load({make_record("a", TYPE_VISUAL, {{35, "3/1/2/1020/3/1.5/1016/2/-9/100"}}),
        make_record("b", TYPE_VISUAL, {}), make_record("c", TYPE_VISUAL, {})});
  passes();
  // Byte offset 1020 is word 255. A parameter of type 1 holds an element number, 2 here, and
  // arrives as the address of that element's slot.
  EXPECT_EQ(slot(0)[255], (int32_t)(uintptr_t)slot(2));
  // Offset 1016 is word 254; type 3 is converted as metres, 1.5 * 512000 = 768000.
  EXPECT_EQ(slot(0)[254], 768000);
  // A small offset is moved up by 768 bytes: 100 becomes 868, which is word 217. Type 2 is stored
  // as the plain integer.
  EXPECT_EQ(slot(0)[(100 + 768) / 4], -9);
}

TEST_F(SlotPass, RandomRangesStayInBoundsAndRepeat) {
  engine_tables_load(tx(std::string(ZELKO_ROOT) + "/data/"));
  // Fields 8, 14 and 20 are the ranges around the values in fields 5, 11 and 17, and field 30 is
  // the range around field 29.
  load({make_record("r", TYPE_VISUAL, {{5, "10"}, {8, "0.5"}, {11, "0"}, {14, "10"}, {17, "1"}, {20, "1"},
                                        {29, "5"}, {30, "2"}, {31, "4"}, {32, "1"}}),
        make_record("s", TYPE_SPRITE, {{5, "100"}, {8, "5"}})});
  SETUP.randomise = 1;
  std::vector<std::vector<int32_t>> runs;
  std::set<int32_t> seen;
  for (int run = 0; run < 40; ++run) {
    aspect_pass();
    if (run < 2) {  // the first two runs start from the same random state
      random_reset();
      // Reset together with the random state, so that runs 0 and 1 begin alike and can be compared
      // after the loop.
      TEXTRT.pump_counter = 0;
    }
    slot_pass();
    int32_t* s = slot(0);
    // 10 m give or take 0.5 m: 9.5 * 512000 = 4864000 and 10.5 * 512000 = 5376000.
    EXPECT_GE(s[W_POS_X], 4864000);
    EXPECT_LE(s[W_POS_X], 5376000);
    EXPECT_LE(abs(s[W_ROT_X]), 5120);  // 0 +- 10 degrees, kept as drawn (not normalised)
    EXPECT_GE(s[W_VEL_X], 0);
    EXPECT_LE(s[W_VEL_X], 2 * 17067);
    EXPECT_GE(s[W_CREDITS], 3);
    EXPECT_LE(s[W_CREDITS], 7);
    EXPECT_EQ(s[W_ID], 4);  // ids take no random range
    EXPECT_GE(slot(1)[W_POS_X], 95);
    EXPECT_LE(slot(1)[W_POS_X], 105);
    seen.insert(s[W_POS_X]);
    runs.push_back({s[W_POS_X], s[W_ROT_X], s[W_VEL_X], s[W_CREDITS], slot(1)[W_POS_X]});
  }
  EXPECT_EQ(runs[0], runs[1]);
  // Guards against a range that is ignored: a constant value would pass all the bounds above.
  EXPECT_GT(seen.size(), 5u);
  SETUP.randomise = 0;
  aspect_pass();
  slot_pass();
  // With randomise off, field 8 is still 0.5 but the position is exactly 10 * 512000.
  EXPECT_EQ(slot(0)[W_POS_X], 5120000);
}

TEST_F(SlotPass, AspectPassCountsAndSharesInstances) {
  // The frame numbers before the empty line reach 3, with 1 written twice, and make three
  // instances. The line with 9 comes after the empty line, where reading stops.
  spit(dir + "visuals/two.v3d", "1|a|b\r\n1|a|c\r\n3|a|b\r\n2|a|b\r\n\r\n9|after|empty\r\n");
  spit(dir + "sprites/s.pcx", "x");
  spit(dir + "sprites/s.002", "x");
  spit(dir + "sprites/s.003", "x");
  load({make_record("v", TYPE_VISUAL, {{2, "./visuals/two.v3d"}}),
        make_record("p", TYPE_PARTICLES, {}),
        make_record("s", TYPE_SPRITE, {{2, "./sprites/s.pcx"}}),
        make_record("v2", TYPE_VISUAL, {{2, "./visuals/two.v3d"}}),
        make_record("x", TYPE_XVISUAL, {}), make_record("l", TYPE_LIGHT, {{37, "1/255-0-0/5"}})});
  passes();
  // v2 names the same file as v and shares with element 0, yet still takes three entries of its
  // own, 6 to 8. The particle element takes none, so the sprite after it starts at 3 as well. The
  // sprite's three frames are s.pcx, s.002 and s.003.
  const struct { int e, first, count, shares; } cases[] = {
      {0, 0, 3, 0}, {1, 3, 0, 1}, {2, 3, 3, 2}, {3, 6, 3, 0}, {4, 9, 1, 4}, {5, 10, 1, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(ASPECTS.first[c.e], c.first) << c.e;
    EXPECT_EQ(ASPECTS.count[c.e], c.count) << c.e;
    EXPECT_EQ(ASPECTS.shares[c.e], c.shares) << c.e;
    EXPECT_EQ(str(field_get(record_field(c.e, F_ASPECT_STATE), 2, '/')), std::to_string(c.count)) << c.e;
  }
  // 3 + 0 + 3 + 3 + 1 + 1 entries: shared ones count too.
  EXPECT_EQ(SETUP.instance_counter, 11);
  EXPECT_EQ(ASPECTS.share_of[7], 1);  // v2's second frame copies v's
  EXPECT_EQ(memcmp(BLOCKS.instances + 64 * 7, BLOCKS.instances + 64 * 1, 64), 0);
  EXPECT_EQ(((int32_t*)(BLOCKS.instances + 64 * 2))[4], 3);  // frame number of v's third instance
  EXPECT_EQ(memcmp(BLOCKS.instances + 64 * 10, "d3l.", 4), 0);
  EXPECT_EQ(slot(2)[W_FRAMES], 3);
  // The particle element points at the next entry, as it loads nothing.
  EXPECT_EQ(slot(1)[W_INSTANCE], (int32_t)(uintptr_t)(BLOCKS.instances + 64 * 3));
  SETUP.virtual_editor = 1;
  passes();
  // In the virtual editor the sprite counts one frame, although its three picture files are still
  // there.
  EXPECT_EQ(ASPECTS.count[2], 1);
  SETUP.virtual_editor = 0;
}

TEST_F(SlotPass, InstanceTableNeverOverflows) {
  // 40 visuals of 200 frames each would need 8000 entries.
  std::string v;
  for (int f = 1; f <= 200; ++f) v += std::to_string(f) + "|a|b\r\n";
  std::vector<std::string> records;
  for (int e = 0; e < 40; ++e) {
    spit(dir + "visuals/v" + std::to_string(e) + ".v3d", v);
    records.push_back(make_record("v", TYPE_VISUAL, {{2, "./visuals/v" + std::to_string(e) + ".v3d"}}));
  }
  load(records);
  passes();
  EXPECT_EQ(SETUP.instance_counter, 4096);
  EXPECT_EQ(ASPECTS.table_full, 1);
  // Elements 0 to 19 use 20 * 200 = 4000 entries, so element 20 gets the remaining 96 and the
  // elements after it none.
  EXPECT_EQ(ASPECTS.count[20], 96);
  EXPECT_EQ(ASPECTS.count[21], 0);
  for (int e = 0; e < 40; ++e) {
    // The cast to uint32_t comes before widening, because an address above 2 GB is negative as
    // int32_t and would be sign-extended. Elements without entries are checked too: their address
    // has to stay inside the table and not one past its end.
    uint8_t* w0 = (uint8_t*)(uintptr_t)(uint32_t)slot(e)[W_INSTANCE];
    EXPECT_GE(w0, BLOCKS.instances);
    EXPECT_LT(w0, BLOCKS.instances + 4096 * 64);
  }
}

TEST_F(SlotPass, SynchronisedGlobalsTable) {
  load({make_record("a", TYPE_VISUAL, {{47, "5"}})});
  // The number in brackets goes into the upper 16 bits and is cut to 16 bits, so 65537 becomes 1.
  // The global's number is cut to 11 bits, so 3000 becomes 952. The blank after a comma does no
  // harm.
  text_set(&PROJECT.synced_globals, "12,40(2), 7(65537),3000");
  SETUP.network_active = 1;
  passes();
  SETUP.network_active = 0;
  ASSERT_EQ(SETUP.net_globals_count, 4);
  EXPECT_EQ(SETUP.net_globals[0][0], 12);
  EXPECT_EQ(SETUP.net_globals[1][0], (2 << 16) | 40);
  EXPECT_EQ(SETUP.net_globals[2][0], (1 << 16) | 7);
  EXPECT_EQ(SETUP.net_globals[3][0], 3000 & 2047);
  EXPECT_EQ(SETUP.net_globals[1][1], 0);
  // The check value adds 256 times the 5 from field 47 to the four table entries: 1280 + 12 +
  // 131112 + 65543 + 952 = 198899.
  EXPECT_EQ(SETUP.net_check, 256 * 5 + 12 + ((2 << 16) | 40) + ((1 << 16) | 7) + (3000 & 2047));
}

}  // namespace
