// setup_values_test.cpp -- values the run start takes from the project, as
// compiled brains see them in headless runs: rotations kept as converted
// (the getters and every turn through the tables normalise), and the
// project's own quality word for that run only.
#include <gtest/gtest.h>

#include "runkit.h"
#include "testenv.h"

namespace {

TEST(SetupValues, RotationIsStoredAsConvertedAndReadNormalised) {
  const char* brain = "var r=0\nr=rotation_y(element)\nthrust(element,1000)\n";
  std::vector<RunElement> elements = {
      {"minus ninety", brain, 1, 0, {{12, "-90"}}},
      {"two seventy", brain, 1, 0, {{12, "270"}}},
      {"four fifty", brain, 1, 0, {{12, "450"}}},
  };
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, elements);
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--steps", "1"}, &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), 3u);
  const auto& d = dump.elements;
  EXPECT_EQ(d[0].rotation[1], -46080) << "-90 degrees as converted";
  EXPECT_EQ(d[1].rotation[1], 138240);
  EXPECT_EQ(d[2].rotation[1], 230400) << "450 degrees as converted";
  EXPECT_EQ(d[0].variable(0), 138240) << "rotation_y normalises";
  EXPECT_EQ(d[2].variable(0), 46080);
  // thrust turns (0, 0, 1000) through the sine table: -90 and 270 degrees
  // push the same way.
  EXPECT_NE(d[0].velocity[0], 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(d[0].velocity[k], d[1].velocity[k]) << "axis " << k;
  testenv_remove_tree(tree);
}

TEST(SetupValues, ProjectQualityWordHoldsForItsRunOnly) {
  const struct { int32_t project, seen; } cases[] = {
      {0x30B, 0x30B},  // test-mode display for this run
      {0, 0x2AF},      // 0: the engine keeps its own
  };
  for (const auto& c : cases) {
    std::string tree = testenv_fresh_tree();
    std::string project = runkit_write(tree, {{"asks", "var q=0\nq=engine_get()\n"}});
    runkit_write_col(tree, 0xFF182838u, c.project);
    testenv_write(tree + "quality.dat", std::string("\xAF\x02\0\0", 4));  // the engine's word 0x2AF
    Dump dump;
    ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--steps", "1"}, &dump), 0);
    ASSERT_TRUE(dump.read);
    EXPECT_EQ(dump.elements[0].variable(0), c.seen) << std::hex << c.project;
    EXPECT_EQ(testenv_read(tree + "quality.dat"), std::string("\xAF\x02\0\0", 4)) << std::hex << c.project;
    testenv_remove_tree(tree);
  }
}

}  // namespace
