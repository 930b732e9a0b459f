// brains_test.cpp -- real projects run by the real engine in the headless
// run: a table of brains using the motion built-ins, each element checked
// after the run against values worked out here.
#include <gtest/gtest.h>
#include <math.h>

#include <fstream>
#include <functional>

#include "runkit.h"
#include "testenv.h"

namespace {

// Builds one project from a table of brain texts, runs the engine over it once and compares the
// dumped element state with values that the checks work out in C++. A case with a partner takes
// two neighbouring elements, so element#1 in its brain is the partner. Elements run in list order
// within a tick, so a case sees its partner as the previous tick left it, and the expected values
// allow for that lag. The headings test at the end builds a separate project and runs it for one
// step.
const int STEPS = 20;
const int RUNS = STEPS + 4;  // four ticks come before the first frame

// Brings an angle into 0..184319, a full turn being 184320. The inner % keeps the sign of a, so a
// turn is added before the second one: -46080 gives 138240. The 64-bit argument lets callers pass
// products that have not been reduced yet.
int32_t norm(int64_t a) { return (int32_t)(((a % 184320) + 184320) % 184320); }

// Reads 2880 entries for a full turn plus 720 more, a quarter turn, so that turn_y can look up a
// cosine at i + 720 without wrapping the index.
std::vector<int32_t> fine_sine() {
  std::ifstream in(std::string(ZELKO_ROOT) + "/data/sinusbig.bin", std::ios::binary);
  std::vector<int32_t> v(3600);
  in.read((char*)v.data(), 3600 * 4);
  return v;
}

// A y-axis turn of (x, z) through the fine table, as the engine does it.
void turn_y(const std::vector<int32_t>& s, int32_t a, int32_t& x, int32_t& z) {
  // 64 angle units share one entry: 23000 gives entry 359, and the largest index is 2879, which
  // with the 720 added below ends at 3599, the last entry.
  int32_t i = norm(a) / 64;
  if (!i) return;
  int64_t sn = s[i], cs = s[i + 720];
  int32_t x0 = x, z0 = z;
  // Each product is shifted down on its own before the sum. Adding first and shifting once could
  // differ by one and fail the exact comparison.
  x = (int32_t)((cs * x0) >> 15) - (int32_t)((sn * z0) >> 15);
  z = (int32_t)((sn * x0) >> 15) + (int32_t)((cs * z0) >> 15);
}

// Receives the case's element and the one after it, or the same element twice when the case has no
// partner.
typedef std::function<void(const DumpElement& e, const DumpElement& partner)> Check;

struct BrainCase {
  const char* what;
  const char* brain;
  const char* partner;  // brain of the element right after it; 0: none
  Check check;
  int32_t partner_id = 0;
};

// Needs a variable named what in the caller's scope. EXPECT_EQ does not end the test, so a
// mismatch in one component does not hide the others.
#define EXPECT3(v, a, b, c)      \
  do {                           \
    EXPECT_EQ((v)[0], (a)) << what; \
    EXPECT_EQ((v)[1], (b)) << what; \
    EXPECT_EQ((v)[2], (c)) << what; \
  } while (0)

TEST(HeadlessBrains, MotionBuiltInsAfterARun) {
  const std::vector<int32_t> sine = fine_sine();
  // The checks capture this by reference; the last loop sets it before it calls one, so that a
  // failure names the right case.
  const char* what = "";
  // The statements after the var lines run again in each tick, so one-time setup sits behind done.
  // variable(k) counts the var lines from 0 in order of declaration.
  std::vector<BrainCase> cases = {
      {"accessors, rotation beyond turns and negative angles",
       "var done=0\nvar rx=0\nif done=0\nposition_x_set(element,1000)\nposition_y_set(element,-2000)\n"
       "rotation_y_set(element,-46080)\nspin_z_set(element,7)\ndone=1\nendif\n"
       "position_z_add(element,5)\nrotation_x_add(element,100000)\nrx=rotation_x(element)\n",
       0,
       [&](const DumpElement& e, const DumpElement&) {
         EXPECT3(e.position, 1000, -2000, 5 * RUNS);
         // The stored rotation is not reduced: x ends at 2400000 and y stays negative. The value
         // read through rotation_x, checked below, is reduced to 3840.
         EXPECT3(e.rotation, 100000 * RUNS, -46080, 0);
         EXPECT3(e.spin, 0, 0, 7);
         EXPECT_EQ(e.variable(0), 1) << what;
         EXPECT_EQ(e.variable(1), norm(100000LL * RUNS)) << what;
       }},
      {"gravity, velocity_update and spin_update",
       "var done=0\nif done=0\nvelocity_x_set(element,100)\nvelocity_z_set(element,-50)\n"
       "spin_y_set(element,1000)\ndone=1\nendif\ngravity(element,0,-10,0)\n"
       "velocity_update(element)\nspin_update(element)\n",
       0,
       [&](const DumpElement& e, const DumpElement&) {
         EXPECT3(e.velocity, 100, -10 * RUNS, -50);
         // gravity comes before velocity_update, so run k moves y by -10 x k, and the 24 runs add
         // up to -3000.
         EXPECT3(e.position, 100 * RUNS, -10 * RUNS * (RUNS + 1) / 2, -50 * RUNS);
         EXPECT3(e.rotation, 0, 1000 * RUNS, 0);
       }},
      {"friction_xz and drag_y",
       "var done=0\nif done=0\nvelocity_x_set(element,100000)\nvelocity_y_set(element,-100000)\n"
       "velocity_z_set(element,-7)\ndone=1\nendif\nfriction_xz(element,500)\ndrag_y(element,100)\n",
       0,
       [&](const DumpElement& e, const DumpElement&) {
         int32_t vx = 100000, vy = -100000, vz = -7;
         for (int k = 0; k < RUNS; ++k) {
           vx = vx * 500 / 512;
           // Integer division cuts toward zero, so -7 becomes -6 in the first run and reaches 0
           // after seven runs.
           vz = vz * 500 / 512;
           // The shift rounds down: -100000 gives s = -25, then q = 62500 / 8192 + 10 = 17 and vy
           // = -99983.
           int32_t s = vy >> 12;
           int32_t q = s * s * 100 / 8192 + 10;
           vy = s >= 0 ? vy - q : vy + q;
         }
         EXPECT3(e.velocity, vx, vy, vz);
       }},
      {"thrust turned a quarter, speed of the result",
       "var done=0\nvar s=0\nif done=0\nrotation_y_set(element,46080)\ndone=1\nendif\n"
       "thrust(element,10)\ns=speed(element)\n",
       0,
       [&](const DumpElement& e, const DumpElement&) {
         EXPECT3(e.velocity, -10 * RUNS, 0, 0);
         // The speed is counted in whole steps of 512, rounded down before the sign is dropped:
         // -240 becomes -1, so the expected result is 512, not 240.
         int32_t mm = (-10 * RUNS) >> 9;
         EXPECT_EQ(e.variable(1), (mm < 0 ? -mm : mm) * 512) << what;
       }},
      {"attract toward a partner, one push per step",
       "attract(element,element#1,10)\nvelocity_update(element)\n",
       "position_x_set(element,5120)\n",
       [&](const DumpElement& e, const DumpElement&) {
         int32_t x = 0, vx = 0;
         for (int k = 0; k < RUNS; ++k) {
           int32_t target = k == 0 ? 0 : 5120;  // the partner moves in its first run
           int32_t d = target - x;
           // The push is 10 at any distance; a zero distance is skipped because it would be the
           // divisor. The first run gives no push, and the 23 after it end with vx = 230 and x =
           // 2760, still short of 5120.
           if (d) vx += (int32_t)((int64_t)d * 10 / (d < 0 ? -d : d));
           x += vx;
         }
         EXPECT_EQ(e.position[0], x) << what;
         EXPECT_EQ(e.velocity[0], vx) << what;
       }},
      {"track, direction_xz, distance and angle toward a partner above",
       "var d=0\nvar h=0\nvar a=0\ntrack(element,element#1)\nd=distance(element,element#1)\n"
       "h=direction_xz(element,element#1)\na=angle(-3,0)\n",
       "position_x_set(element,-512000)\nposition_y_set(element,512000)\n",
       [&](const DumpElement& e, const DumpElement&) {
         EXPECT3(e.rotation, -23040, 46080, 0);
         // The partner is 1000 x 512 away on both x and y, so the length is 1414.2 and only its
         // whole part is scaled back by 512.
         EXPECT_EQ(e.variable(0), 1414 * 512) << what;
         EXPECT_EQ(e.variable(1), 46080) << what;
         EXPECT_EQ(e.variable(2), 46080) << what;
       }},
      {"steer straight on keeps the speed",
       "var done=0\nvar r=0\nif done=0\nvelocity_z_set(element,51200)\ndone=1\nendif\n"
       "r=steer(element,0,512)\nvelocity_update(element)\n",
       0,
       [&](const DumpElement& e, const DumpElement&) {
         EXPECT3(e.velocity, 0, 0, 51200);
         EXPECT3(e.position, 0, 0, 51200 * RUNS);
         EXPECT_EQ(e.variable(1), 51200) << what;
       }},
      {"follow half of the way per step",
       "follow(element,element#1,0,0,64)\n",
       "position_x_set(element,1024000)\nposition_z_set(element,-512000)\n",
       [&](const DumpElement& e, const DumpElement&) {
         int32_t x = 0, z = 0;
         for (int k = 1; k < RUNS; ++k) {  // the first run saw the partner at 0
           // 64 x 4 is 256 of 512, one half: the first move is 2000 x 256 = 512000. The shift
           // comes first, so a remainder below 512 is dropped.
           x += ((1024000 - x) >> 9) * 64 * 4;
           z += ((-512000 - z) >> 9) * 64 * 4;
         }
         EXPECT3(e.position, x, 0, z);
       }},
      {"child_pos and child_rot on a moving, turning parent",
       "child_pos(element,element#1,0,0,1000)\nchild_rot(element,element#1,10,20,30)\n",
       "position_x_add(element,512)\nrotation_y_add(element,1000)\n",
       [&](const DumpElement& e, const DumpElement& p) {
         // The child runs first in each tick: it sees the parent's state
         // after RUNS - 1 runs.
         int32_t ox = 0, oz = 1000;
         turn_y(sine, 1000 * (RUNS - 1), ox, oz);
         EXPECT3(e.position, 512 * (RUNS - 1) + ox, 0, oz);
         // The offsets 10, 20, 30 do not enter these words, which match the parent's rotation; the
         // call shows in the status bit instead.
         EXPECT3(e.rotation, 0, 1000 * (RUNS - 1), 0);
         EXPECT_TRUE(e.status & 8) << what;  // set during the last tick
         EXPECT3(p.position, 512 * RUNS, 0, 0);
       }},
      {"rotation offsets bit cleared by the next tick",
       "var done=0\nif done=0\nchild_rot(element,element,1,2,3)\ndone=1\nendif\n",
       0,
       [&](const DumpElement& e, const DumpElement&) { EXPECT_FALSE(e.status & 8) << what; }},
      {"oscillate sees the tick count",
       "var o=0\no=oscillate(1000,15360,0)\n",
       0,
       [&](const DumpElement& e, const DumpElement&) {
         // The first run sees tick count 0 and the last sees 23: 15360 x 23 reduces to 168960,
         // which is 330 degrees. Its cosine times 512 rounds to 443, and 1000 x 443 >> 9 gives
         // 865.
         int32_t c = (int32_t)lround(512.0 * cos(norm(15360LL * (RUNS - 1)) / 29335.0));
         EXPECT_EQ(e.variable(0), (1000 * c) >> 9) << what;
       }},
      {"interpolate, random_position_xz and inside_area_xz",
       "var i=0\nvar n=0\ni=interpolate(5,0,10,0,100)\nrandom_position_xz(element,-1000,1000,0,10)\n"
       "n=inside_area_xz(element,-1000,1000,0,10)\n",
       0,
       [&](const DumpElement& e, const DumpElement&) {
         EXPECT_EQ(e.variable(0), 50) << what;
         EXPECT_EQ(e.variable(1), -1) << what;
         // The position is random, so only its limits can be checked, both ends included.
         EXPECT_GE(e.position[0], -1000);
         EXPECT_LE(e.position[0], 1000);
         EXPECT_GE(e.position[2], 0);
         EXPECT_LE(e.position[2], 10);
       }},
      {"orient_straight along a velocity toward -x, and with none",
       "var done=0\nif done=0\nvelocity_x_set(element,-51200)\ndone=1\nendif\n"
       "orient_straight(element,0,0)\norient_straight(element#1,0,7)\n",
       "",
       [&](const DumpElement& e, const DumpElement& p) {
         EXPECT3(e.rotation, 0, 46080, 0);
         EXPECT3(p.rotation, 46080, 7, 0);  // zero velocity: straight down
       }},
      {"nearest_element finds the partner by its id bits",
       "var n=0\nvar p=0\nvar same=0\nn=nearest_element(element,1024)\np=element#1\n"
       "if n=p\nsame=1\nendif\n",
       "",
       [&](const DumpElement& e, const DumpElement&) { EXPECT_EQ(e.variable(2), 1) << what; },
       1024},
  };

  std::vector<RunElement> elements;
  std::vector<size_t> first;
  for (const auto& c : cases) {
    // Partners shift the later cases: the fifth case starts at element 4 and the sixth at element
    // 6, so the index is noted before anything is added.
    first.push_back(elements.size());
    elements.push_back({std::string("case") + std::to_string(elements.size()), c.brain});
    if (c.partner) {
      RunElement partner{"partner", c.partner};
      partner.id = c.partner_id;
      elements.push_back(partner);
    }
  }
  std::string tree = testenv_fresh_tree();
  runkit_write(tree, elements);
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", tree + "projects/t/t.prj", "--steps",
                              std::to_string(STEPS)}, &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), elements.size());
  EXPECT_EQ(dump.steps, STEPS);
  EXPECT_EQ(dump.ticks, (uint32_t)RUNS);
  EXPECT_EQ(dump.exit, -1);
  for (size_t k = 0; k < cases.size(); ++k) {
    what = cases[k].what;
    const DumpElement& e = dump.elements[first[k]];
    // Without a partner the element stands in for it, which also keeps the index inside the list.
    const DumpElement& partner = dump.elements[first[k] + (cases[k].partner ? 1 : 0)];
    EXPECT_EQ(e.runs, RUNS) << what;
    cases[k].check(e, partner);
  }
  EXPECT_EQ(testenv_read(tree + "temp/wasok.dat"), "wasok\r\n");
  testenv_remove_tree(tree);
}

// The whole-degree table at the headings whose sine is 1/2: 127 x 1/2 rounds
// away from zero to 64 in every such row, so speed_xz_set(e, 1280) gives
// exactly 640 along the axis of that half.
TEST(HeadlessBrains, CoarseHeadingsWhereTheSineIsOneHalf) {
  // The longer component follows from the same table: 127 x 0.866 rounds to 110, and as 64 gives
  // 640, 110 gives 1100.
  struct { int degrees, vx, vz; } cases[] = {
      {30, -640, 1100}, {60, -1100, 640}, {150, -640, -1100}, {210, 640, -1100}, {330, 640, 1100},
  };
  std::vector<RunElement> elements;
  for (const auto& c : cases)
    elements.push_back({"heading", "speed_xz_set(element,1280)\n", 1, 0, {{12, std::to_string(c.degrees)}}});
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, elements);
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--steps", "1"}, &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), elements.size());
  for (size_t k = 0; k < elements.size(); ++k) {
    EXPECT_EQ(dump.elements[k].velocity[0], cases[k].vx) << cases[k].degrees << " degrees";
    EXPECT_EQ(dump.elements[k].velocity[2], cases[k].vz) << cases[k].degrees << " degrees";
  }
  testenv_remove_tree(tree);
}

}  // namespace
