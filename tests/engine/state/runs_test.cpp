// runs_test.cpp -- compiled brains in headless runs of small projects: the
// element order inside a tick through on and off, signals and globals seen
// by later brains, execute, and the string instructions' routines.
#include <gtest/gtest.h>

#include "../run/runkit.cpp"
#include "testenv.h"

namespace {

const int STEPS = 20;
const int TICKS = STEPS + 4;  // four ticks come before the first frame

TEST(StateRuns, ElementOrderSignalsGlobalsAndRoutines) {
  std::vector<RunElement> elements = {
      // 0: switches 1 on, then itself off: it stops from the next tick.
      {"self off", "var n=0\nn=n+1\non(element#1)\noff(element)\n", 1},
      // 1: off at the start, switched on by the earlier 0: runs in tick 1 already.
      {"on by earlier", "var n=0\nn=n+1\n", 0},
      // 2: switches 0 on again in its third run: 0 runs from the next tick.
      {"later switches on", "var n=0\nn=n+1\nif n=3\non(element#-2)\nendif\n", 1},
      // 3 and 4: signals and globals written by 3 are seen by 4 in the same tick.
      {"signals", "var g=0\nsignal_set(element#1,6)\nglobal_add(2049,2)\ng=global(1)\n", 1},
      {"reads signals", "var s=0\nvar c=0\ns=signal(element,4)\nsignal_reset(element,2)\nc=credits(element)\n"
                        "credits_add(element,signal(element,-1))\n", 1},
      // element#N is the slot N after the running one: 5 runs 6's brain every
      // tick although 6 is off.
      {"executes", "var r=0\nr=execute(element#1)\n", 1},
      {"executed", "var k=0\nk=k+1\n", 0},
      // 7: the globals file and a program, once; a shell would have made a pipe.
      {"routines", "var n=0\nn=n+1\nif n=1\nglobals_io_set(1,1)\nglobals_save(\"temp/g.txt\")\n"
                   "run(\"touch made|by brain\")\nendif\n", 1},
  };
  std::string tree = testenv_fresh_tree();
  runkit_write(tree, elements);
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", tree + "projects/t/t.prj", "--steps",
                              std::to_string(STEPS)}, &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), elements.size());
  const auto& d = dump.elements;

  EXPECT_EQ(d[0].variable(0), 2) << "ran in tick 1 and again after 2 switched it on in tick 3";
  EXPECT_EQ(d[0].runs, 2);
  EXPECT_EQ(d[0].status & 1, 0);
  EXPECT_EQ(d[1].variable(0), TICKS) << "switched on by an earlier brain: runs in the same tick";
  EXPECT_EQ(d[1].status & 1, 1);
  EXPECT_EQ(d[2].variable(0), TICKS);

  EXPECT_EQ(d[3].variable(0), 2 * TICKS);
  ASSERT_GE(dump.globals.size(), 2u);
  EXPECT_EQ(dump.globals[1], 2 * TICKS);
  EXPECT_EQ(d[4].variable(0), 4) << "signal bits set by element 3 earlier in the tick";
  // Credits grow by the signal word left after the reset: 4 per tick.
  EXPECT_EQ(d[4].variable(1), 4 * (TICKS - 1));

  EXPECT_EQ(d[6].variable(0), TICKS) << "executed once per tick by element 5";
  EXPECT_EQ(d[6].runs, 0);
  EXPECT_EQ(d[6].status & 1, 0);

  EXPECT_EQ(testenv_read(tree + "temp/g.txt"), "2\r\n");
  EXPECT_TRUE(testenv_exists(tree + "made|by"));
  EXPECT_TRUE(testenv_exists(tree + "brain"));
  testenv_remove_tree(tree);
}

// random_element(e, mask) draws among the other switched-on elements whose
// identifier shares a bit with the mask; brains that write the one-argument
// form draw with every bit, whatever the code before the call left behind.
TEST(StateRuns, RandomElementWithAndWithoutMask) {
  const char* brain =
      "var c1=0\nvar c2=0\nvar c4=0\nvar other=0\nvar two=0\nvar six2=0\nvar six4=0\nvar none=0\n"
      "var t=0\nvar i=0\nvar k=0\nk=0\nagain:\n"
      "t=1<0\ni=[random_element(element)-first_element()]/1024\n"
      "if i=1\nc1=c1+1\nelse\nif i=2\nc2=c2+1\nelse\nif i=4\nc4=c4+1\nelse\nother=other+1\n"
      "endif\nendif\nendif\n"
      "i=[random_element(element,2)-first_element()]/1024\nif i=2\ntwo=two+1\nendif\n"
      "i=[random_element(element,6)-first_element()]/1024\nif i=2\nsix2=six2+1\nendif\n"
      "if i=4\nsix4=six4+1\nendif\n"
      "if random_element(element,8)=0\nnone=none+1\nendif\n"
      "k=k+1\nif k<4\ngoto again\nendif\n";
  std::vector<RunElement> elements = {
      {"draws", brain, 1, 0}, {"one", "", 1, 1},    {"two", "", 1, 2},
      {"two, off", "", 0, 2}, {"four", "", 1, 4},   {"eight, off", "", 0, 8},
  };
  std::string tree = testenv_fresh_tree();
  runkit_write(tree, elements);
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", tree + "projects/t/t.prj", "--steps",
                              std::to_string(STEPS)}, &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), elements.size());
  const DumpElement& d = dump.elements[0];
  const int draws = 4 * TICKS;
  EXPECT_GT(d.variable(0), 0) << "one argument: element 1 drawn";
  EXPECT_GT(d.variable(1), 0) << "one argument: element 2 drawn";
  EXPECT_GT(d.variable(2), 0) << "one argument: element 4 drawn";
  EXPECT_EQ(d.variable(3), 0) << "one argument: never itself, an element off or one without bits";
  EXPECT_EQ(d.variable(0) + d.variable(1) + d.variable(2), draws);
  EXPECT_EQ(d.variable(4), draws) << "mask 2: only element 2 is on with that bit";
  EXPECT_GT(d.variable(5), 0) << "mask 6: element 2";
  EXPECT_GT(d.variable(6), 0) << "mask 6: element 4";
  EXPECT_EQ(d.variable(5) + d.variable(6), draws);
  EXPECT_EQ(d.variable(7), draws) << "mask 8: the only such element is off";
  testenv_remove_tree(tree);
}

}  // namespace
