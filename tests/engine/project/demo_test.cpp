// demo_test.cpp -- the bundled demo project: it is in the engine's own
// file format (loads and saves back byte-identical), its header tables and
// signatures match its brains, and every brain compiles.
#include "project_env.h"

#include <vector>

#include "brain/compiler.h"
#include "project/slot.h"

namespace {

class Demo : public ProjectTest {};

TEST_F(Demo, SavesBackByteIdenticalWithConsistentHeaders) {
  const std::string installed = std::string(ZELKO_ROOT) + "/projects/demo/";
  spit(dir + "projects/demo/demo.prj", slurp(installed + "demo.prj"));
  spit(dir + "projects/demo/demo.col", slurp(installed + "demo.col"));
  ASSERT_EQ(slurp(dir + "projects/demo/demo.col").size(), 65536u);
  ASSERT_EQ(project_load(tx(dir + "projects/demo/demo.prj")), 1);
  EXPECT_GE(project_element_count(), 6);
  EXPECT_EQ(PROJECT.visibility.fog_end, 90);
  for (int e = 0; e < project_element_count(); ++e) {
    std::string table = field(e, F_PARAMETERS);
    EXPECT_EQ(brain_header_signature(brain_path(e)), record_field_int(e, F_SIGNATURE)) << field(e, F_NAME);
    brain_parse_header(e);
    EXPECT_EQ(field(e, F_PARAMETERS), table) << field(e, F_NAME);
  }
  ASSERT_EQ(project_save(tx(dir + "projects/demo/again.prj")), 1);
  EXPECT_EQ(slurp(dir + "projects/demo/again.prj"), slurp(installed + "demo.prj"));
  EXPECT_EQ(slurp(dir + "projects/demo/again.col"), slurp(installed + "demo.col"));
}

TEST_F(Demo, EveryBrainCompilesAndTheSlotsAreFilled) {
  const std::string installed = std::string(ZELKO_ROOT) + "/projects/demo/";
  spit(dir + "projects/demo/demo.prj", slurp(installed + "demo.prj"));
  ASSERT_EQ(project_load(tx(dir + "projects/demo/demo.prj")), 1);
  aspect_pass();
  slot_pass();
  EXPECT_EQ(brains_compile_all(), 0);
  for (int e = 0; e < project_element_count(); ++e)
    EXPECT_NE(BLOCKS.slots[256 * e + W_BRAIN], 0) << field(e, F_NAME);
  EXPECT_EQ(BLOCKS.slots[256 * 5 + W_VEL_X], 3 * 17067);  // the ball starts rolling
}

bool power_of_ten(int32_t v) {
  if (v < 1) return false;
  while (v % 10 == 0) v /= 10;
  return v == 1;
}

// A counter shows one digit per power of ten from its first divisor down to
// 1; any other divisor draws sign and separator glyphs in place of digits.
TEST_F(Demo, CountersShowDecimalDigits) {
  const std::string installed = std::string(ZELKO_ROOT) + "/projects/demo/";
  spit(dir + "projects/demo/demo.prj", slurp(installed + "demo.prj"));
  ASSERT_EQ(project_load(tx(dir + "projects/demo/demo.prj")), 1);
  aspect_pass();
  slot_pass();
  int counters = 0;
  for (int e = 0; e < project_element_count(); ++e) {
    if (record_field_int(e, F_TYPE) != 8) continue;
    ++counters;
    const int32_t* slot = BLOCKS.slots + 256 * e;
    EXPECT_TRUE(power_of_ten(slot[W_AREA_LEFT])) << field(e, F_NAME) << " first divisor " << slot[W_AREA_LEFT];
    EXPECT_TRUE(slot[W_AREA_TOP] == 0 || (power_of_ten(slot[W_AREA_TOP]) && slot[W_AREA_TOP] <= slot[W_AREA_LEFT]))
        << field(e, F_NAME) << " separator divisor " << slot[W_AREA_TOP];
  }
  EXPECT_GE(counters, 1);
}

// The demo and every element of the library: each user parameter shows its
// own description in the Info panel (the comment lines after its line), and
// the library's header tables and signatures match their brains.
TEST_F(Demo, EveryUserParameterHasItsOwnDescription) {
  const std::string root = std::string(ZELKO_ROOT) + "/";
  std::vector<std::string> files{"projects/demo/demo.prj"};
  for (const char* kind : {"camera", "light_ambient", "light_point", "light_spot", "light_directional",
                           "light_parallel", "visual", "xvisual", "flat", "sprite", "frame", "background",
                           "counter", "track", "boundary", "particles"})
    files.push_back(std::string("elements/") + kind + ".ele");
  int users = 0;
  for (const std::string& f : files) {
    project_clear();
    const int added = f.find(".ele") != std::string::npos ? resource_load(tx(root + f))
                                                           : project_load(tx(root + f)) * project_element_count();
    ASSERT_GE(added, 1) << f;
    for (int e = 0; e < project_element_count(); ++e) {
      EXPECT_EQ(brain_header_signature(brain_path(e)), record_field_int(e, F_SIGNATURE)) << f;
      const std::string table = field(e, F_PARAMETERS);
      brain_parse_header(e);
      EXPECT_EQ(field(e, F_PARAMETERS), table) << f;
      std::vector<std::string> seen;
      for (int i = 0; i < param_count(e); ++i) {
        if (param_kind(e, i) == 7) continue;
        ++users;
        const std::string d = str(param_description(e, i));
        EXPECT_FALSE(d.empty()) << f << " " << field(e, F_NAME) << " parameter " << i;
        for (const std::string& other : seen) EXPECT_NE(d, other) << f << " parameter " << i;
        seen.push_back(d);
      }
    }
  }
  EXPECT_GT(users, 0);
}

}  // namespace
