// run_test.cpp -- compiled brains executed on real slots: expression values
// against values worked out by hand, built-in argument passing and order,
// control flow, and division faults that the engine survives.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "brain_support.h"
#include "platform/codemem.h"
#include "project/project.h"

namespace {

// x, a, b, c, d, m, z declared in this order: x is variable 0.
const char* VARS = "var x=0\nvar a=0\nvar b=0\nvar c=0\nvar d=0\nvar m=0\nvar z=0\n";

void preset(int32_t* s) {
  var_of(s, 0) = 12345;   // x: overwritten by every case
  var_of(s, 1) = 7;       // a
  var_of(s, 2) = 3;       // b
  var_of(s, 3) = 5;       // c
  var_of(s, 4) = -5;      // d
  var_of(s, 5) = INT_MIN; // m
  var_of(s, 6) = 0;       // z
}

struct value_case {
  const char* statement;
  int32_t x;
};

TEST(Run, ExpressionValues) {
  const value_case cases[] = {
      // binding order: / * - + first, then comparisons, then or, and, xor
      {"x=10*3/4", 0},               // 3/4 first
      {"x=a*c/b", 7},                // a*(c/b)
      {"x=20/b/2", 3},
      {"x=a-b+c", 9},
      {"x=a+b-c", 5},                // a+(b-c)
      {"x=a-b-c", -1},
      {"x=a+b*c", 22},
      {"x=-a+b", -4},
      {"x=a/-b", -2},                // truncation toward zero
      {"x=d/b", -1},
      // negation marks
      {"x=a - -b", 10},
      {"x=a+-b", 4},
      {"x=a*-b", -21},
      {"x=a-[-b]", 10},
      {"x=2*-[a+b]", -20},
      {"x=-[a]*2", -14},
      {"x=[a+b]*[c-b]", 20},
      {"x=a*[b+c]", 56},
      {"x=-7", -7},
      // bitwise words, with negated right operands
      {"x=a or b and c", 5},         // (a or b) and c
      {"x=a and b or c", 7},         // a and (b or c)
      {"x=a xor b", 4},
      {"x=a xor b and c", 6},        // a xor (b and c)
      {"x=a and -b", 7 & -3},
      {"x=a or -b", 7 | -3},
      {"x=a xor -b", 7 ^ -3},
      {"x=a and [b+c]", 7 & 8},
      // comparisons give 1 or 0
      {"x=a>b", 1}, {"x=a<b", 0}, {"x=a>=7", 1}, {"x=a=>8", 0}, {"x=a<=6", 0}, {"x=a=<7", 1},
      {"x=a<>7", 0}, {"x=a><6", 1},
      {"x=d<-b", 1},                 // -5 < -3, computed as 5 > 3
      {"x=b>-d", 0},                 // 3 > 5
      {"x=a<=-d", 0}, {"x=a>=-d", 1},
      {"x=a<>-d", 1}, {"x=c<>-d", 0},
      {"x=[a+b]>[c*2]", 0},
      {"x=a+1>b", 1},                // arithmetic before comparison
      // assignment takes the text up to a second "="
      {"x=a=b", 7},
      // units and plain numbers
      {"x=1.5mt", 768000}, {"x=90dg", 46080}, {"x=1ms", 17067}, {"x=60rm", 6144},
      {"x=-0.5mt", -256000}, {"x=0x10", 0}, {"x=007", 7},
      // division faults do not end the engine
      {"x=a/0", 0}, {"x=a/z", 0}, {"x=m/-1", INT_MIN}, {"x=[a/z]+b", 3},
  };
  for (const value_case& c : cases) {
    int32_t* slot = nullptr;
    compiled r = run_text(std::string(VARS) + c.statement + "\n", [&](int32_t* s) { preset(s); slot = s; });
    ASSERT_TRUE(r.ok) << c.statement << ": " << r.message;
    EXPECT_EQ(var_of(slot, 0), c.x) << c.statement;
    EXPECT_EQ(var_of(slot, 1), 7) << c.statement;  // operands untouched
  }
  EXPECT_GT(codemem_division_faults(), 0u);
}

TEST(Run, ElementReferenceIsTheSlotAddress) {
  int32_t* slot = nullptr;
  compiled r = run_text("var x=0\nvar y=0\nvar z=0\nx=element\ny=element#3\nz=element#-1+4\n",
                        [&](int32_t* s) { slot = s; });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ((uint32_t)var_of(slot, 0), (uint32_t)(uintptr_t)slot);
  EXPECT_EQ((uint32_t)var_of(slot, 1), (uint32_t)(uintptr_t)(slot + 3 * 256));
  EXPECT_EQ((uint32_t)var_of(slot, 2), (uint32_t)(uintptr_t)slot - 1024 + 4);
}

// A recording handler stands in for real built-ins.
struct call_record {
  int32_t* self;
  int32_t a[5];
  int row;
};
std::vector<call_record> CALLS;

template <int ROW>
int32_t recorder(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  CALLS.push_back({self, {a1, a2, a3, a4, a5}, ROW});
  return ROW * 100 + a1;  // distinguishes the callee and its first argument
}

TEST(Run, CallsPassArgumentsInRegistersAndNestInnermostFirst) {
  handler_swap f("sum", recorder<1>);        // f(x, y): 2 parameters
  handler_swap g("abs", recorder<2>);        // g(x): 1
  handler_swap h("follow", recorder<3>);     // 5 parameters
  CALLS.clear();
  int32_t* slot = nullptr;
  compiled r = run_text(std::string(VARS) +
                            "x=sum(abs(a),b+1)\n"              // b+1, then abs(a), then sum
                            "c=-abs(b)+1\n"                     // the call is negated once
                            "follow(element#1,a,-b,[a*b],element)\n"
                            "d=abs(a)+abs(b)\n",                // fresh loads each call
                        [&](int32_t* s) { preset(s); slot = s; });
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(CALLS.size(), 6u);
  EXPECT_EQ(CALLS[0].row, 2); EXPECT_EQ(CALLS[0].a[0], 7);
  EXPECT_EQ(CALLS[1].row, 1); EXPECT_EQ(CALLS[1].a[0], 207); EXPECT_EQ(CALLS[1].a[1], 4);
  EXPECT_EQ(var_of(slot, 0), 100 + 207);
  EXPECT_EQ(var_of(slot, 3), -(200 + 3) + 1);
  const call_record& five = CALLS[3];
  EXPECT_EQ(five.row, 3);
  EXPECT_EQ(five.self, slot);
  EXPECT_EQ((uint32_t)five.a[0], (uint32_t)(uintptr_t)(slot + 256));
  EXPECT_EQ(five.a[1], 7);
  EXPECT_EQ(five.a[2], -3);
  EXPECT_EQ(five.a[3], 21);
  EXPECT_EQ((uint32_t)five.a[4], (uint32_t)(uintptr_t)slot);
  EXPECT_EQ(var_of(slot, 4), 207 + 203);
  for (const call_record& c : CALLS) EXPECT_EQ(c.self, slot);
}

TEST(Run, ResultOfAnyBuiltinCanBeAssigned) {
  struct fixed {
    static int32_t handler(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) { return 1999; }
  };
  handler_swap y("year", fixed::handler);  // returns field 0 in the table; still gives EAX
  int32_t* slot = nullptr;
  compiled r = run_text("var x=0\nx=year()\n", [&](int32_t* s) { slot = s; });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(var_of(slot, 0), 1999);
}

struct flow_case {
  const char* brain;
  int32_t x, y;
};

TEST(Run, ControlFlow) {
  const flow_case cases[] = {
      {"if a>b\nx=1\nelse\nx=2\nendif\n", 1, 0},
      {"if a<b\nx=1\nelse\nx=2\nendif\n", 2, 0},
      {"if a<b\nx=1\nendif\ny=5\n", 0, 5},
      {"if a>b\nif b>c\nx=1\nelse\nx=2\nend if\nelse\nx=3\nendif\n", 2, 0},
      {"goto skip\nx=1\nskip:\ny=2\n", 0, 2},                                  // forwards
      {"loop:\nx=x+1\nif x<10\ngoto loop\nendif\ny=x*2\n", 10, 20},            // backwards
      {"x=a and [b>1]\n", 7 & 1, 0},
  };
  for (const flow_case& c : cases) {
    int32_t* slot = nullptr;
    compiled r = run_text(std::string("var x=0\nvar y=0\nvar a=7\nvar b=3\nvar c=5\n") + c.brain,
                          [&](int32_t* s) {
                            var_of(s, 0) = 0; var_of(s, 1) = 0;
                            var_of(s, 2) = 7; var_of(s, 3) = 3; var_of(s, 4) = 5;
                            slot = s;
                          });
    ASSERT_TRUE(r.ok) << c.brain << ": " << r.message;
    EXPECT_EQ(var_of(slot, 0), c.x) << c.brain;
    EXPECT_EQ(var_of(slot, 1), c.y) << c.brain;
  }
}

TEST(Run, CallPreservesRegistersAndTheStack) {
  // A brain whose handler checks the stack alignment it was called with.
  static int32_t aligned;
  struct probe {
    static int32_t handler(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
      aligned = ((uintptr_t)__builtin_frame_address(0) + 8) % 16 == 0;
      return 0;
    }
  };
  handler_swap p("pause", probe::handler);
  aligned = -1;
  int32_t* slot = nullptr;
  compiled r = run_text("var x=0\npause()\nx=41+1\n", [&](int32_t* s) { slot = s; });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(aligned, 1);
  EXPECT_EQ(var_of(slot, 0), 42);
  // the area is executable, not writable, while brains run
  EXPECT_FALSE(codemem_is_writable());
}

TEST(Run, BrainCallRefusesAddressesOutsideTheCode) {
  engine_memory_init();
  compiled c = compile_text("var x=0\nx=1\n");
  brain_compile_end();
  int32_t* slot = slot_of(1);
  slot[W_BRAIN] = 0;
  EXPECT_EQ(brain_call(1), 0);
  slot[W_BRAIN] = (int32_t)(c.entry + (uint32_t)c.code.size() + 64);
  EXPECT_EQ(brain_call(1), 0);
  slot[W_BRAIN] = (int32_t)c.entry;
  EXPECT_EQ(brain_call(1), 1);
  EXPECT_EQ(var_of(slot, 0), 1);
}

TEST(Run, SlotCheckedGivesADummyForBadAddresses) {
  engine_memory_init();
  int32_t saved_last = PROJECT.last;
  PROJECT.last = 3;  // four elements
  uint32_t base = (uint32_t)(uintptr_t)BLOCKS.slots;
  EXPECT_EQ(slot_checked((int32_t)base), BLOCKS.slots);
  int32_t* dummy = slot_checked((int32_t)(base + 4));
  EXPECT_TRUE(dummy < BLOCKS.slots || dummy >= BLOCKS.slots + 256 * 256);
  dummy[5] = 99;  // writes go to the dummy, which starts zeroed again
  EXPECT_EQ(slot_checked(0)[5], 0);
  EXPECT_EQ(slot_checked((int32_t)(base + 1024u * 300)), slot_checked(-1));
  EXPECT_EQ(slot_index((int32_t)(base + 3 * 1024)), 3);
  EXPECT_EQ(slot_index((int32_t)(base + 4 * 1024)), 4);  // a copy of the last element
  EXPECT_EQ(slot_index((int32_t)(base + 256 * 1024)), -1);  // past the block
  EXPECT_EQ(slot_index((int32_t)(base - 1024)), -1);
  EXPECT_TRUE(slot_is_valid((int32_t)(base + 1024)));
  PROJECT.last = saved_last;
}

// Faults outside brain code keep their default action, and the area is
// never writable and executable at once.
TEST(Run, FaultsOutsideBrainCodeAreNotSwallowed) {
  compiled c = compile_text("var x=0\nx=1/0\n");
  brain_compile_end();
  ASSERT_TRUE(c.ok);
  struct fault_case {
    const char* name;
    void (*action)(uint32_t entry);
    int signal;  // 0: exits normally
  } cases[] = {
      {"division in brain code", [](uint32_t entry) {
         slot_of(2)[W_BRAIN] = (int32_t)entry;
         brain_call(2);
       }, 0},
      {"division elsewhere", [](uint32_t) {
         volatile int zero = 0;
         volatile int r = 5 / zero;
         (void)r;
       }, SIGFPE},
      {"write into running code", [](uint32_t entry) { *(volatile uint8_t*)(uintptr_t)entry = 0x90; },
       SIGSEGV},
      {"write past the area", [](uint32_t) {  // the guard page after the last page
         BRAINC.area[(CODE_AREA_BYTES + 4095) / 4096 * 4096] = 1;
       }, SIGSEGV},
      {"write before the area", [](uint32_t) { BRAINC.area[-1] = 1; }, SIGSEGV},
  };
  for (const fault_case& f : cases) {
    pid_t pid = fork();
    if (pid == 0) {
      signal(SIGSEGV, SIG_DFL);
      f.action(c.entry);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (f.signal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == f.signal) << f.name;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << f.name;
    }
  }
}

}  // namespace
