// handlers_test.cpp -- the state, signal, globals, pocket, time, maths and
// element built-ins called through their table rows on real slots.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <time.h>

#include <set>
#include <string>

#include "brain/builtins/builtins.h"
#include "brain/builtins/globals.h"
#include "brain/builtins/pocket.h"
#include "brain/builtins/state.h"
#include "brain/builtins/time_clock.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "core/testrun.h"
#include "project/project.h"
#include "project/slot.h"
#include "text/text.h"

namespace {

// Start of slot i. The index is not range-checked, which lets tests look at slot 6, just beyond
// the last element.
int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }
// Built-ins take an element as a 32-bit integer address, so this cast loses nothing only while the
// slot block lies in the low 4 GB.
int32_t addr(int32_t i) { return (int32_t)(uintptr_t)slot(i); }

// Calls the table row of that name, as a brain would.
int32_t call(const char* name, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0,
             int32_t a5 = 0) {
  // The lookup goes by name and length, so a test depends on the table's spelling of a built-in
  // and not on its row number.
  int32_t row = builtin_find(name, (int32_t)strlen(name));
  EXPECT_GE(row, 0) << name;
  // The expectation above does not stop the test, so this return keeps a missing name from
  // indexing the table with a negative row.
  if (row < 0) return 0;
  // Slot 0 is passed as the running element in each call. Elements a test wants to act on go in as
  // addresses through a1 and later.
  return BUILTINS[row].handler(slot(0), a1, a2, a3, a4, a5);
}

// Gives each test zeroed slots and globals and a project of six elements. The position stack, tick
// counter, clock, globals range and engine settings are not reset here, so a test that changes
// them has to set or restore them itself.
class Handlers : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_memory_init();
    // The flag is static because a new fixture object is made for each test, while the tables need
    // loading only once per process.
    static bool tables = false;
    if (!tables) {  // sine and random-number tables of the installation
      text* folder = text_set(text_new(), ZELKO_ROOT "/data/");
      engine_tables_load(folder);
      text_release(folder);
      tables = true;
    }
    // BLOCK_SLOTS is a size in bytes, while GLOBALS_COUNT counts words and needs the factor 4.
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    memset(BLOCKS.globals, 0, GLOBALS_COUNT * 4);
    // Searches and on_list stop at this index, so slot 6 is memory that exists but belongs to no
    // element.
    PROJECT.last = 5;  // elements 0..5
  }
};

// Pins the 32-bit results at the edges: sums and products wrap, division truncates toward zero,
// and division by zero gives INT_MAX whatever the sign of the dividend.
TEST_F(Handlers, Arithmetic) {
  struct Case {
    const char* name;
    int32_t a, b, c, expected;
  };
  // factor_512 multiplies, keeps the low 32 bits and then divides by 512 rounding down: 1024 x 3 =
  // 3072 gives 6, and -513 gives -2. A quotient of -1 is turned into 0, so -512 gives 0 as well.
  // For multiply, 100000 x 100000 leaves 1410065408 after two times 2^32 is taken off.
  const Case cases[] = {
      {"sum", INT_MAX, 1, 0, INT_MIN},
      {"sum", -7, 3, 0, -4},
      {"subtract", INT_MIN, 1, 0, INT_MAX},
      {"subtract", 3, 10, 0, -7},
      {"multiply", 65536, 65536, 0, 0},  // low 32 bits
      {"multiply", -3, 7, 0, -21},
      {"multiply", 100000, 100000, 0, 1410065408},
      {"divide", 7, 2, 0, 3},
      {"divide", -7, 2, 0, -3},  // toward zero
      {"divide", 7, -2, 0, -3},
      {"divide", 5, 0, 0, INT_MAX},
      {"divide", -5, 0, 0, INT_MAX},
      {"divide", INT_MIN, -1, 0, INT_MIN},
      {"abs", -5, 0, 0, 5},
      {"absolute_value", 5, 0, 0, 5},
      {"abs", INT_MIN, 0, 0, INT_MIN},
      {"factor_512", -1, 1, 0, 0},  // -1 becomes 0
      {"factor_512", -512, 1, 0, 0},
      {"factor_512", -513, 1, 0, -2},
      {"factor_512", 1024, 3, 0, 6},
      {"factor_512", 511, 1, 0, 0},
      {"factor_512", 65536, 65536, 0, 0},
      {"factor_512", 0x10000, 0x8000, 0, -4194304},  // product wraps to INT_MIN first
      {"limit", 5, 0, 10, 5},
      {"limit", -1, 0, 10, 0},
      {"limit", 10, 0, 10, 10},
      {"limit", 11, 0, 10, 10},
      {"between", 0, 0, 10, -1},
      {"between", 10, 0, 10, -1},
      {"between", 11, 0, 10, 0},
      {"between", -1, 0, 10, 0},
      {"between", 5, 10, 0, 0},  // empty range
      {"random", 5, 5, 0, 5},
      {"random", -3, -3, 0, -3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(c.name, c.a, c.b, c.c), c.expected) << c.name << "(" << c.a << ", " << c.b << ", " << c.c << ")";
  // The expected value comes from wrap_value itself, so this ties the table row to that function
  // and its argument order, not to a fixed number.
  EXPECT_EQ(call("wrap", 25, 0, 10), wrap_value(25, 0, 10));
}

// The bounds are given as 4, 1 and the draws must still cover 1..4 with both ends included.
TEST_F(Handlers, RandomTakesBoundsInEitherOrder) {
  std::set<int32_t> seen;
  // With four equally likely values, the chance that 400 draws miss one of them is negligible, so
  // the size check below does not fail by luck.
  for (int i = 0; i < 400; ++i) {
    int32_t v = call("random", 4, 1);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 4u);
}

// Angles are degrees times 512 and results are ratios times 512. 46080 is 90 degrees and its sine
// is 512; 61440 is 120 degrees and its cosine is -256.
TEST_F(Handlers, Trigonometry) {
  struct Case {
    const char* name;
    int32_t a, expected;
  };
  // sqrt_512 takes a plain integer and scales only the result: the root of 2 is 1.41421, times 512
  // is 724.08, cut to 724. Negative input gives 0. The angle 184320 + 46080 is one full turn plus
  // 90 degrees, so it must match the sine of 90.
  const Case cases[] = {
      {"sin_512", 0, 0},          {"sin_512", 46080, 512},     {"sin_512", -46080, -512},
      {"sin_512", 184320 + 46080, 512},  {"sin_512", 15360, 256},  // 30 degrees
      {"cos_512", 0, 512},        {"cos_512", 92160, -512},    {"cos_512", 61440, -256},
      {"tan_512", 0, 0},          {"tan_512", 23040, 512},     {"tan_512", -23040, -512},
      {"atan_512", 0, 0},         {"atan_512", 512, 23040},    {"atan_512", -512, -23040},
      {"atan_512", INT_MAX, 46079},  // toward a right angle: 29,335 x pi / 2
      {"sqrt_512", 0, 0},         {"sqrt_512", 4, 1024},       {"sqrt_512", 2, 724},
      {"sqrt_512", INT_MAX, 23726566},  {"sqrt_512", -4, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.name, c.a), c.expected) << c.name << "(" << c.a << ")";
  // Close to a right angle the tangent grows huge but stays a 32-bit value.
  int32_t steep = call("tan_512", 46079);
  // 46079 is 1/512 of a degree short of 90. The tangent there is about 29,335, or some 15 million
  // after scaling, so the bound leaves wide room for table precision.
  EXPECT_GT(steep, 1000000);
}

// Indices are reduced to 0..2047 by keeping the low 11 bits: 2049 becomes 1, 4096 + 9 becomes 9
// and -1 becomes 2047.
TEST_F(Handlers, GlobalsIndicesWrapAndRangeIsMasked) {
  call("global_set", 5, 99);
  EXPECT_EQ(BLOCKS.globals[5], 99);
  call("global_set", 2049, 7);
  EXPECT_EQ(BLOCKS.globals[1], 7);
  EXPECT_EQ(call("global", 2048 + 5), 99);
  BLOCKS.globals[0] = 11;
  EXPECT_EQ(call("global", 2048), 11);
  BLOCKS.globals[2047] = -3;
  EXPECT_EQ(call("global", -1), -3);
  BLOCKS.globals[9] = INT_MAX;
  // The index wraps to 9 and the sum wraps too, from INT_MAX to INT_MIN.
  call("global_add", 9 + 4096, 1);
  EXPECT_EQ(BLOCKS.globals[9], INT_MIN);

  // Both ends are masked separately: 2050 gives 2 and 4095 gives 2047.
  call("globals_io_set", 2050, 4095);
  EXPECT_EQ(GLOBALS_RANGE.io_low, 2);
  EXPECT_EQ(GLOBALS_RANGE.io_high, 2047);
  // Masking -1 gives 2047, so the low end may lie above the high end. The pair is stored as it is,
  // not swapped.
  call("globals_io_set", -1, 3);
  EXPECT_EQ(GLOBALS_RANGE.io_low, 2047);
  EXPECT_EQ(GLOBALS_RANGE.io_high, 3);
  // SetUp does not touch GLOBALS_RANGE, so the range is put back to zero for the tests that
  // follow.
  call("globals_io_set", 0, 0);
}

// Unlike global and global_set, the sort does not wrap its indices: a negative start, an end above
// 2047 or a reversed range leaves the whole table alone.
TEST_F(Handlers, GlobalsSortOnlyInsideTheTable) {
  struct Case {
    int32_t lo, hi;
    bool sorts;
  };
  const Case cases[] = {{3, 6, true}, {0, 2047, true}, {4, 4, true}, {6, 3, false},
                        {-1, 6, false}, {3, 2048, false}};
  for (const auto& c : cases) {
    // A repeatable scramble with values from -50 to 50 and many duplicates. Entries 3..6 become
    // -28, 13, -47, -6, so even the short range really needs sorting.
    for (int32_t g = 0; g < GLOBALS_COUNT; ++g) BLOCKS.globals[g] = (g * 7919) % 101 - 50;
    int32_t before[GLOBALS_COUNT];
    memcpy(before, BLOCKS.globals, sizeof before);
    call("globals_sort", c.lo, c.hi);
    if (!c.sorts) {
      EXPECT_EQ(memcmp(before, BLOCKS.globals, sizeof before), 0) << c.lo << ".." << c.hi;
      continue;
    }
    // The upper bound is part of the sorted range, so the last pair compared is hi - 1 and hi.
    for (int32_t g = c.lo; g < c.hi; ++g)
      ASSERT_LE(BLOCKS.globals[g], BLOCKS.globals[g + 1]) << c.lo << ".." << c.hi << " at " << g;
    for (int32_t g = 0; g < GLOBALS_COUNT; ++g)
      if (g < c.lo || g > c.hi) ASSERT_EQ(BLOCKS.globals[g], before[g]) << "outside the range " << g;
  }
}

// Locals count down from the end of the slot: local n is word 255 - n, for n from 0 to 127.
// Registers count up and reach all 256 words, so register 255 and local 0 are the same word.
TEST_F(Handlers, LocalsAndRegistersStayInsideTheSlot) {
  int32_t e = addr(2);
  call("local_set", e, 0, 41);
  EXPECT_EQ(slot(2)[255], 41);
  call("local_set", e, 127, 42);
  EXPECT_EQ(slot(2)[128], 42);
  EXPECT_EQ(call("local", e, 127), 42);
  // Word 127 is where local 128 would land, so the marker shows that the refused write changed
  // nothing.
  slot(2)[127] = 5;
  EXPECT_EQ(call("local_set", e, 128, 9), 0);
  EXPECT_EQ(slot(2)[127], 5);
  EXPECT_EQ(call("local", e, 128), 0);
  EXPECT_EQ(call("local", e, -1), 0);

  EXPECT_EQ(call("register_set", e, 255, 77), 77);
  EXPECT_EQ(slot(2)[255], 77);
  EXPECT_EQ(call("register", e, 44), 0);
  slot(3)[0] = 123;
  EXPECT_EQ(call("register", e, 256), 0);  // would be the next slot's word 0
  call("register_set", e, 256, 1);
  // Register -1 would be word 255 of slot 1, which is checked below to be still 0.
  call("register_set", e, -1, 1);
  EXPECT_EQ(slot(3)[0], 123);
  EXPECT_EQ(slot(1)[255], 0);
  // An address that is no slot: reads 0, writes land nowhere.
  call("register_set", e + 4, 0, 9);
  // e + 4 points inside slot 2, where register 0 would be its word 1. Only an address at the start
  // of a slot is accepted.
  EXPECT_EQ(call("register", e + 4, 0), 0);
  EXPECT_EQ(slot(2)[1], 0);
}

// Pocket n is byte 180 + n of the slot, so the valid range is 0..843 and the last one is byte
// 1023.
TEST_F(Handlers, PocketsAreUnsignedBytesInsideTheSlot) {
  int32_t e = addr(1);
  const uint8_t* bytes = (const uint8_t*)slot(1);
  // Only the low byte is stored, and the call returns what was stored: 0x1FF becomes 255.
  EXPECT_EQ(call("pocket_set", e, 0, 0x1FF), 255);
  EXPECT_EQ(bytes[180], 255);
  EXPECT_EQ(call("pocket_add", e, 0, 2), 1);  // wraps modulo 256
  call("pocket_add", e, 3, -1);
  EXPECT_EQ(call("pocket", e, 3), 255);
  call("pocket_set", e, 255, 0x80);
  EXPECT_EQ(bytes[435], 0x80);
  EXPECT_EQ(call("pocket", e, 255), 128);
  call("pocket_set", e, 843, 6);  // the slot's last byte
  EXPECT_EQ(bytes[1023], 6);
  // These words border slot 1 on both sides. Pocket 844 would hit the first byte of slot 2, and
  // pocket -181 the last byte of slot 0.
  slot(2)[0] = 0x01020304;
  slot(0)[255] = 0x05060708;
  call("pocket_set", e, 844, 0xFF);
  call("pocket_add", e, -181, 1);
  EXPECT_EQ(call("pocket", e, 844), 0);
  EXPECT_EQ(slot(2)[0], 0x01020304);
  EXPECT_EQ(slot(0)[255], 0x05060708);
}

// Both names work on W_CREDITS, so a change through one shows through the other: 10 + 5 reads as
// score 15, and -2 + 1 reads as credits -1.
TEST_F(Handlers, CreditsAndScoreAreOneWord) {
  int32_t e = addr(4);
  call("credits_set", e, 10);
  call("score_add", e, 5);
  EXPECT_EQ(slot(4)[W_CREDITS], 15);
  EXPECT_EQ(call("score", e), 15);
  call("score_set", e, -2);
  call("credits_add", e, 1);
  EXPECT_EQ(call("credits", e), -1);
}

TEST_F(Handlers, PositionStackFullAndEmpty) {
  // The stack is outside what SetUp clears, and the counts below hold only from an empty start.
  POSITION_STACK.count = 0;
  int32_t e = addr(1);
  for (int32_t k = 0; k < 130; ++k) {  // the last two find it full
    // The word number stays below 100, so k * 100 + w is different for each entry and word, and a
    // mixed-up entry cannot pass.
    for (int32_t w = 3; w <= 14; ++w) slot(1)[w] = k * 100 + w;
    call("push", e);
  }
  EXPECT_EQ(POSITION_STACK.count, POSITION_STACK_ENTRIES);
  slot(1)[15] = 55;
  // The first entry popped is 127, which shows that a full stack drops the new push and keeps the
  // old entries.
  for (int32_t k = 127; k >= 0; --k) {
    call("pop", e);
    for (int32_t w = 3; w <= 14; ++w) ASSERT_EQ(slot(1)[w], k * 100 + w) << "entry " << k;
  }
  EXPECT_EQ(slot(1)[15], 55);  // only words 3..14 come back
  // Negative markers differ from anything pushed earlier, so a pop that copied an old entry would
  // be noticed.
  for (int32_t w = 3; w <= 14; ++w) slot(1)[w] = -w;
  call("pop", e);  // empty: nothing happens
  for (int32_t w = 3; w <= 14; ++w) EXPECT_EQ(slot(1)[w], -w);
  EXPECT_EQ(POSITION_STACK.count, 0);
}

// The tests return the masked bits, while the set and reset calls return the whole new word.
// Resetting a bit that is set also clears bits 28-31; a reset with mask 0 leaves the other bits as
// they were.
TEST_F(Handlers, SignalAndStateBits) {
  struct Case {
    const char* name;
    int32_t word;  // W_SIGNALS or W_STATUS
    int32_t before, arg, after, result;
  };
  const int32_t high = (int32_t)0xF0000000u;
  // The status rows show the bits in use: 0x01 is on, 0x02 disabled and 0x40 visible. Each call
  // changes its own bit and keeps the others, as off does when 0x43 becomes 0x42.
  const Case cases[] = {
      {"signal", W_SIGNALS, 0x0F, 0x06, 0x0F, 0x06},
      {"signal_set", W_SIGNALS, 0x01, 0x10, 0x11, 0x11},
      {"signal_reset", W_SIGNALS, 0x03, 0x01, 0x02, 0x02},
      {"signal_reset", W_SIGNALS, high | 1, 1, 0, 0},  // bits 28-31 go too
      {"signal_reset", W_SIGNALS, 0x0FFFFFFF, 0, 0x0FFFFFFF, 0x0FFFFFFF},
      {"state", W_STATUS, 0x41, 0x40, 0x41, 0x40},
      {"state_set", W_STATUS, 0x01, 0x20, 0x21, 0x21},
      {"state_reset", W_STATUS, high | 0x21, 0x20, 0x01, 0x01},
      {"status", W_STATUS, 0x41, 0, 0x41, 1},
      {"status", W_STATUS, 0x40, 0, 0x40, 0},
      {"hide", W_STATUS, 0x41, 0, 0x01, -1},  // -1: the element's address
      {"show", W_STATUS, 0x01, 0, 0x41, -1},
      {"disable", W_STATUS, 0x01, 0, 0x03, -2},
      {"enable", W_STATUS, 0x03, 0, 0x01, -2},  // -2: result not checked
      {"off", W_STATUS, 0x43, 0, 0x42, -2},
  };
  for (const auto& c : cases) {
    // Called again by hand because all cases share one test, and a slot word left by one case must
    // not reach the next.
    SetUp();
    slot(3)[c.word] = c.before;
    int32_t r = call(c.name, addr(3), c.arg);
    EXPECT_EQ(slot(3)[c.word], c.after) << c.name << " " << std::hex << c.before << " " << c.arg;
    if (c.result == -1) EXPECT_EQ(r, addr(3)) << c.name;
    else if (c.result != -2) EXPECT_EQ(r, c.result) << c.name << " " << std::hex << c.before;
  }
  // Below the first slot: state and status read 0.
  slot(0)[W_STATUS] = -1;
  // Slot 0 has all status bits set, so an address wrongly moved up to the first slot would give a
  // nonzero answer.
  EXPECT_EQ(call("state", addr(0) - SLOT_BYTES, -1), 0);
  EXPECT_EQ(call("status", addr(0) - SLOT_BYTES), 0);
}

// Switching on sets bit 0 and keeps the visible bit, and it copies W_FIRST_INSTANCE over
// W_INSTANCE, so 1192 goes back to 1000.
TEST_F(Handlers, OnShowsTheFirstFrameAgain) {
  slot(2)[W_FIRST_INSTANCE] = 1000;
  slot(2)[W_INSTANCE] = 1192;
  slot(2)[W_STATUS] = 0x40;
  call("on", addr(2));
  EXPECT_EQ(slot(2)[W_STATUS], 0x41);
  EXPECT_EQ(slot(2)[W_INSTANCE], 1000);
}

// Both calls switch on the first element found off and return its address, or 0 if all those
// visited are on. When there is nothing to visit, because of a zero count, a step below 1 or a
// reversed range, they return the first address and switch nothing.
TEST_F(Handlers, OnListAndOnRange) {
  struct Case {
    const char* what;
    int32_t on[6];
    const char* name;
    int32_t first, a2, a3;
    int32_t expected;        // element index, -1 for 0, -2 for first unchanged
    int32_t switched;        // element now on, -1 none
  };
  // In the case that stops at the last element, 4 and 5 are on and slot 6 is off. Without the
  // limit from PROJECT.last, slot 6 would be switched on.
  const Case cases[] = {
      {"first that is off", {1, 1, 0, 0, 1, 1}, "on_list", 0, 6, 1, 2, 2},
      {"all on", {1, 1, 1, 1, 1, 1}, "on_list", 0, 6, 1, -1, -1},
      {"by steps of two", {1, 0, 1, 0, 1, 0}, "on_list", 0, 3, 2, -1, -1},
      {"by steps of two from one", {1, 1, 1, 0, 1, 0}, "on_list", 1, 3, 2, 3, 3},
      {"step 0", {0, 0, 0, 0, 0, 0}, "on_list", 1, 3, 0, -2, -1},
      {"count 0", {0, 0, 0, 0, 0, 0}, "on_list", 1, 0, 1, -2, -1},
      {"negative step", {0, 0, 0, 0, 0, 0}, "on_list", 4, 3, -1, -2, -1},
      {"stops at the last element", {1, 1, 1, 1, 1, 1}, "on_list", 4, 10, 1, -1, -1},
      {"range excludes its end", {0, 1, 1, 0, 0, 0}, "on_range", 1, 3, 0, -1, -1},
      {"range", {0, 1, 0, 0, 0, 0}, "on_range", 1, 4, 0, 2, 2},
      {"range backwards", {0, 0, 0, 0, 0, 0}, "on_range", 3, 1, 0, -2, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    for (int32_t i = 0; i < 6; ++i) slot(i)[W_STATUS] = c.on[i];
    int32_t a2 = c.a2;
    // on_range takes its end as an address, while on_list takes a plain count in the same place.
    if (strcmp(c.name, "on_range") == 0) a2 = addr(c.a2);
    int32_t r = call(c.name, addr(c.first), a2, c.a3);
    // Turns the table's codes into the returned value: -1 means 0, -2 means the first address,
    // anything else is an element index.
    int32_t want = c.expected == -1 ? 0 : c.expected == -2 ? addr(c.first) : addr(c.expected);
    EXPECT_EQ(r, want) << c.what;
    for (int32_t i = 0; i < 6; ++i)
      EXPECT_EQ(slot(i)[W_STATUS] & 1, i == c.switched ? 1 : c.on[i]) << c.what << " element " << i;
    EXPECT_EQ(slot(6)[W_STATUS], 0) << c.what << ": beyond the last element";
  }
}

TEST_F(Handlers, ElementAddressing) {
  EXPECT_EQ(call("first_element"), addr(0));
  EXPECT_EQ(call("last_element"), addr(5));
  // The offset counts from the given element, not from element 0: 1 + 3 gives 4.
  EXPECT_EQ(call("element_index", addr(1), 3), addr(4));
  EXPECT_EQ(call("element_index", addr(4), -4), addr(0));
  call("element_id_set", addr(2), 0x30);
  EXPECT_EQ(slot(2)[W_ID], 0x30);
  EXPECT_EQ(call("element_id", addr(2)), 0x30);
}

// The sign of mode gives the direction; its size selects any element (1), off only (2) or on only
// (3). The start is not a candidate, nor is the end of the walk: element 5 going forward, 0 going
// back.
TEST_F(Handlers, ElementFind) {
  // Elements 0..5: identifier bits and on/off.
  const int32_t ids[6] = {1, 1, 2, 1, 3, 1};
  const int32_t on[6] = {1, 0, 1, 1, 0, 1};
  // Used only by machine_element_find, which compares its third argument with the owner instead of
  // counting matches.
  const int32_t owner[6] = {0, 2, 2, 1, 2, 2};
  struct Case {
    const char* name;
    int32_t start, mask, n, mode;
    int32_t expected;  // element, -1 for 0, -2 for start
  };
  // For element_find from 0 with mask 1, the matches are 1, 3 and 4, so n = 2 gives 3. Element 4
  // has identifier 3 and matches mask 1 or 2. For machine_element_find, mask 3 with owner 1 gives
  // element 3, the first that fits and is on.
  const Case cases[] = {
      {"element_find", 0, 1, 1, 1, 1},
      {"element_find", 0, 1, 2, 1, 3},
      {"element_find", 0, 1, 3, 1, 4},
      {"element_find", 0, 1, 4, 1, -1},  // element 5 is the end: no candidate
      {"element_find", 0, 1, 1, 2, 1},   // off only
      {"element_find", 0, 1, 2, 2, 4},
      {"element_find", 0, 1, 1, 3, 3},   // on only
      {"element_find", 0, 2, 1, 3, 2},
      {"element_find", 5, 1, 1, -1, 4},  // backwards
      {"element_find", 5, 1, 3, -1, 1},
      {"element_find", 5, 1, 4, -1, -1}, // element 0 is the end going back
      {"element_find", 5, 1, 1, -3, 3},
      {"element_find", 5, 1, 1, -2, 4},
      {"element_find", 2, 1, 0, 1, -2},  // n <= 0: start
      {"element_find", 2, 1, -3, 0, -2},
      {"element_find", 2, 1, 1, 0, -1},  // mode 0
      {"element_find", 2, 0, 1, 1, -1},  // empty mask
      {"element_find", 2, 1, 1, 7, -1},
      {"machine_element_find", 0, 1, 2, 1, 1},
      {"machine_element_find", 0, 1, 2, 3, -1},  // owner 2 and on: only 5, the end
      {"machine_element_find", 0, 3, 1, 3, 3},
      {"machine_element_find", 5, 1, 2, -2, 4},
      {"machine_element_find", 5, 1, 0, -1, -1}, // owner 0 is element 0, the end
      {"machine_element_find", 0, 1, 2, 0, -1},
      {"machine_element_find", 0, 1, 2, 4, -1},
      {"machine_element_find", 0, 1, 2, -4, -1},
  };
  // One setup serves all cases because neither search is expected to change a slot.
  for (int32_t i = 0; i < 6; ++i) {
    slot(i)[W_ID] = ids[i];
    slot(i)[W_STATUS] = on[i];
    slot(i)[W_OWNER] = owner[i];
  }
  for (const auto& c : cases) {
    int32_t want = c.expected == -1 ? 0 : c.expected == -2 ? addr(c.start) : addr(c.expected);
    EXPECT_EQ(call(c.name, addr(c.start), c.mask, c.n, c.mode), want)
        << c.name << "(" << c.start << ", " << c.mask << ", " << c.n << ", " << c.mode << ")";
  }
  // A start that is no slot finds nothing.
  EXPECT_EQ(call("element_find", 12, 1, 1, 1), 0);
}

TEST_F(Handlers, RandomElement) {
  // Nothing else on.
  slot(0)[W_STATUS] = 1;
  // Identifier -1 has all bits set, so element 0 would match any nonzero mask. It is left out only
  // because it is the caller.
  slot(0)[W_ID] = -1;
  EXPECT_EQ(call("random_element", addr(0), -1), 0);
  // Candidates 2 and 4 (on, sharing a bit); 1 is off, 3 has other bits, 0 is the caller.
  for (int32_t i = 1; i < 6; ++i) slot(i)[W_ID] = 4;
  slot(3)[W_ID] = 8;
  slot(2)[W_STATUS] = slot(3)[W_STATUS] = slot(4)[W_STATUS] = 1;
  std::set<int32_t> seen;
  // One shared bit is enough: identifier 4 matches mask 5, identifier 8 does not. With two equally
  // likely candidates, 200 draws practically cannot miss one.
  for (int k = 0; k < 200; ++k) seen.insert(call("random_element", addr(0), 4 | 1));
  EXPECT_EQ(seen, (std::set<int32_t>{addr(2), addr(4)}));
  slot(4)[W_STATUS] = 0;
  EXPECT_EQ(call("random_element", addr(0), 4), addr(2));
  EXPECT_EQ(call("random_element", addr(2), 4), addr(0));  // the caller of before counts now
  slot(0)[W_STATUS] = 0;
  // Element 2 is still on and matches, but as the caller it does not count, so nothing is left.
  EXPECT_EQ(call("random_element", addr(2), 4), 0);
}

// The result is the tag's position in a list of twelve. The last two tags are not in it and give
// -1.
TEST_F(Handlers, TypeFromTheKindTag) {
  const char* tags[] = {"d30.", "d3a.", "d3b.", "d3e.", "d3f.", "d3g.",
                        "d3h.", "d3i.", "d3l.", "d3v.", "d3m.", "d3x.", "d3q.", "abcd"};
  for (int32_t k = 0; k < 14; ++k) {
    // Starts at the second 64-byte step, so no tag is placed at the very start of the instance
    // block.
    uint8_t* entry = BLOCKS.instances + 64 * (k + 1);
    memcpy(entry, tags[k], 4);
    slot(1)[W_INSTANCE] = (int32_t)(uintptr_t)entry;
    EXPECT_EQ(call("type", addr(1)), k < 12 ? k : -1) << tags[k];
  }
  slot(1)[W_INSTANCE] = 0;
  EXPECT_EQ(call("type", addr(1)), -1);
  // Only two bytes are left before the end of the block, so a four-byte tag cannot be read there
  // and the answer is -1.
  slot(1)[W_INSTANCE] = (int32_t)(uintptr_t)(BLOCKS.instances + BLOCK_INSTANCES - 2);
  EXPECT_EQ(call("type", addr(1)), -1);
}

// The timer is the run count word itself, so setting one sets the other.
TEST_F(Handlers, TimersAndEveryTics) {
  call("timer_set", addr(3), 250);
  EXPECT_EQ(slot(3)[W_RUN_COUNT], 250);
  EXPECT_EQ(call("timer", addr(3)), 250);
  uint32_t saved = TICK.count;
  for (uint32_t t = 0; t < 1100; ++t) {
    TICK.count = t;
    // True is -1, as in between. Tick 1000 is a multiple of 8 but gives 0, because the limit is
    // exclusive; the last hit is 992.
    ASSERT_EQ(call("every_tics", 8, 1000), (t % 8 == 0 && t < 1000) ? -1 : 0) << "tick " << t;
  }
  TICK.count = 3000000000u;  // the limit compares unsigned
  // As unsigned, -1 is 4294967295, so the tick is still below the limit. A signed comparison would
  // also let this tick pass the limit of 1000 in the next check, since it would count as negative.
  EXPECT_EQ(call("every_tics", 1, -1), -1);
  EXPECT_EQ(call("every_tics", 1, 1000), 0);
  TICK.count = saved;
}

// A nonzero TIMECLOCK.fixed replaces the current time, so the parts read back can be compared
// exactly. The 1950 case covers a time before 1970, where the value is negative on the usual
// epoch.
TEST_F(Handlers, ClockReadsLocalDateAndTime) {
  struct Case {
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {{1999, 12, 31, 23, 59, 58}, {2000, 1, 1, 0, 0, 0},
                        {1950, 6, 15, 12, 30, 5}, {2037, 2, 28, 7, 8, 9}};
  for (const auto& c : cases) {
    struct tm t = {};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    // Lets mktime decide whether daylight saving applies on that date, so the hour comes back
    // unchanged in any time zone.
    t.tm_isdst = -1;
    TIMECLOCK.fixed = mktime(&t);
    EXPECT_EQ(call("year"), c.year);
    EXPECT_EQ(call("month"), c.month);
    EXPECT_EQ(call("day"), c.day);
    EXPECT_EQ(call("hour"), c.hour);
    EXPECT_EQ(call("minute"), c.minute);
    EXPECT_EQ(call("second"), c.second);
  }
  // Zero brings back the real clock, so only a range of years can be checked.
  TIMECLOCK.fixed = 0;
  int32_t y = call("year");
  EXPECT_GE(y, 2020);
  EXPECT_LE(y, 2049);
}

TEST_F(Handlers, EngineValueAndExemode) {
  call("engine_set", -77);
  EXPECT_EQ(TESTRUN.engine_value, -77);
  EXPECT_EQ(call("engine_get"), -77);
  struct Case {
    int32_t standalone, setting, mask, expected;
  };
  // Bit 0 stands for standalone and bit 1 for the setting, and the mask is applied last: both on
  // with mask 2 gives 2. Only a setting of 1 counts; 2 adds nothing.
  const Case cases[] = {{0, 0, -1, 0}, {1, 0, -1, 1}, {0, 1, -1, 2}, {1, 1, -1, 3},
                        {1, 1, 2, 2},  {1, 1, 1, 1},  {0, 2, -1, 0}, {1, 1, 0, 0}};
  // These are shared by the whole program and not reset by SetUp, so they are saved here and put
  // back after the loop.
  int32_t standalone = ENGINE.standalone, setting = SETTINGS.exemode;
  for (const auto& c : cases) {
    ENGINE.standalone = c.standalone;
    SETTINGS.exemode = c.setting;
    EXPECT_EQ(call("exemode", c.mask), c.expected) << c.standalone << " " << c.setting << " " << c.mask;
  }
  ENGINE.standalone = standalone;
  SETTINGS.exemode = setting;
}

TEST_F(Handlers, VideoSettings) {
  // The only call here that uses all five arguments, so it also checks that they arrive in order.
  call("play_set", 10, 20, 320, 240, 3);
  EXPECT_EQ(VIDEO.x, 10);
  EXPECT_EQ(VIDEO.y, 20);
  EXPECT_EQ(VIDEO.width, 320);
  EXPECT_EQ(VIDEO.height, 240);
  EXPECT_EQ(VIDEO.times, 3);
  video_settings_reset();
  EXPECT_EQ(VIDEO.x, 0);
  EXPECT_EQ(VIDEO.width, 640);
  EXPECT_EQ(VIDEO.height, 480);
  EXPECT_EQ(VIDEO.times, 1);
  EXPECT_EQ(call("play_task_status"), 0);
  // Stopping with no task running must leave the status at 0.
  call("stop_task");
  EXPECT_EQ(call("play_task_status"), 0);
}

}  // namespace
