// runtime_test.cpp -- ordering and sorting, clamping and wrapping, the
// square root, the typed-character queue, the pump counter and the timer.
#include <gtest/gtest.h>
#include <math.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <vector>

#include "text_support.h"

// Checks the runtime services around the texts: ordering, sorting, number helpers, typed keys,
// message pumping and the timer. Case tables pin exact results, while sweeps and seeded random
// data check general rules. The input tests share the queue and TEXTRT with the rest of the
// process, so they clear the queue first and compare the pump counter with an earlier reading.
// read_typed_char answers in two places, the returned text and TEXTRT.last_scan_code, so the code
// is checked before the next read replaces it.
TEST(Runtime, TextOrder) {
  text_env();
  struct { const char* a; const char* b; int32_t want; } cases[] = {
      {"abc", "abc", 0},  {"ABC", "abc", 0},   {"abd", "abc", 1},  {"abc", "abd", -1},
      {"", "", 0},        {"", "a", -1},       {"a", "", 1},       {"ab", "abc", -1},
      {"abc", "ab", 1},   {"b", "abc", 1},     {"Zed", "apple", 1}, {"[", "a", -1},
      {"\xe9", "z", 1},   // bytes compare unsigned
      {"a_", "aB", -1},   // '_' (95) sorts below 'b' (98), not below 'B' (66)
  };
  for (auto& c : cases)
    EXPECT_EQ(text_order(T(c.a), T(c.b)), c.want) << c.a << " vs " << c.b;
}

TEST(Runtime, SortTextsSortsARangeInPlace) {
  text_env();
  std::mt19937 rng(7);
  for (int size : {0, 1, 2, 3, 17, 200}) {
    // Two entries more than are sorted: the first and last stand outside the range and must not
    // move. storage owns the texts, array only points at them.
    std::vector<text> storage(size + 2);
    std::vector<text*> array(size + 2);
    for (int i = 0; i < size + 2; ++i) {
      std::string s;
      // Up to three letters out of four allow just 85 different texts, so the run of 200 is sure
      // to contain equal ones.
      int len = (int)(rng() % 4);
      for (int k = 0; k < len; ++k) s += "aBcD"[rng() % 4];
      text_copy(&storage[i], T(s));
      array[i] = &storage[i];
    }
    std::vector<text*> before = array;
    sort_texts(array.data(), 1, size);  // entries 1..size, as the listing does
    EXPECT_EQ(array[0], before[0]);
    EXPECT_EQ(array[size + 1], before[size + 1]);
    for (int i = 2; i <= size; ++i)
      EXPECT_LE(text_order(array[i - 1], array[i]), 0) << "size " << size << " at " << i;
    std::vector<text*> a(array.begin() + 1, array.begin() + 1 + size);
    std::vector<text*> b(before.begin() + 1, before.begin() + 1 + size);
    // Sorting both lists by address makes them comparable as sets, whatever order the texts ended
    // in.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "only the addresses move, none is lost";
  }
}

TEST(Runtime, ClampAndWrap) {
  struct { int32_t v, lo, hi, want; } clamps[] = {
      {5, 0, 9, 5}, {-1, 0, 9, 0}, {9, 0, 9, 9}, {10, 0, 9, 9}, {0, 0, 9, 0},
  };
  for (auto& c : clamps) EXPECT_EQ(clamp_value(c.v, c.lo, c.hi), c.want) << c.v;

  // Both bounds belong to the range, so its width is hi - lo + 1: 12 in 5..7 is 7 past the low
  // end, 7 % 3 is 1, giving 6. A low bound above the high one gives the high one. The full 32-bit
  // range has a width that no longer fits in 32 bits.
  struct { int32_t v, lo, hi, want; } wraps[] = {
      {-10, 0, 9, 0},  {10, 0, 9, 0},  {5, 3, 3, 3},   {-1, 0, 9, 9},   {5, 0, 9, 5},
      {19, 0, 9, 9},   {20, 0, 9, 0},  {-11, 0, 9, 9}, {7, 9, 2, 2},    {12, 5, 7, 6},
      {4, 5, 7, 7},    {0, 5, 7, 6},   {INT32_MAX, 0, 9, 7},  {INT32_MIN, 0, 9, 2},
      {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX},  {3, INT32_MIN, 0, INT32_MIN + 2},
  };
  for (auto& c : wraps)
    EXPECT_EQ(wrap_value(c.v, c.lo, c.hi), c.want) << c.v << " in [" << c.lo << "," << c.hi << "]";
}

TEST(Runtime, ApproxSqrt) {
  // Results are approximate for large input: the largest value gives 65280, which is 255 * 256,
  // not 65535.
  struct { uint32_t x, want; } cases[] = {
      {0, 0},     {1, 1},         {3, 1},          {4, 2},        {10000, 100},
      {65535, 255}, {65536, 256}, {1u << 30, 32768}, {0xFFFFFFFFu, 65280}, {15, 3},
      {16, 4},    {255, 15},      {1024, 32},
  };
  for (auto& c : cases) EXPECT_EQ(approx_sqrt(c.x), c.want) << c.x;
  // About 8 significant bits everywhere: within 1.5% (plus rounding) of the
  // true root, across every band of the table.
  for (uint64_t x = 1; x < (1ull << 32); x += x / 7 + 1) {
    // x is 64 bits wide so that it can pass the 32-bit limit and end the loop.
    double root = sqrt((double)x);
    EXPECT_NEAR((double)approx_sqrt((uint32_t)x), root, root * 0.015 + 1.0) << x;
  }
}

TEST(Runtime, RandomFractionLiesInTheLowerHalf) {
  for (int i = 0; i < 1000; ++i) {
    double f = random_fraction();
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 0.5);
  }
}

TEST(Input, TypedCharacterQueue) {
  text_env();
  typed_queue_clear();
  EXPECT_EQ(S(read_typed_char()), "");
  EXPECT_EQ(TEXTRT.last_scan_code, 0);

  typed_queue_push('a', 30);
  typed_queue_push(0, 59);  // a key without a character (F1)
  EXPECT_EQ(S(read_typed_char()), "a");
  EXPECT_EQ(TEXTRT.last_scan_code, 30);
  // An empty text alone does not mean an empty queue; here the scan code 59 tells a key was read,
  // where an empty queue gives 0.
  EXPECT_EQ(S(read_typed_char()), "");
  EXPECT_EQ(TEXTRT.last_scan_code, 59);
  EXPECT_EQ(S(read_typed_char()), "");
  EXPECT_EQ(TEXTRT.last_scan_code, 0);

  // 255 unread entries fit; the 256th is dropped; order is kept across the
  // ring's wrap.
  for (int i = 0; i < 256; ++i) typed_queue_push('A' + i % 26, i % 200 + 1);
  for (int i = 0; i < 255; ++i) {
    EXPECT_EQ(S(read_typed_char()), std::string(1, (char)('A' + i % 26)));
    EXPECT_EQ(TEXTRT.last_scan_code, i % 200 + 1);
  }
  EXPECT_EQ(S(read_typed_char()), "");

  typed_queue_push('x', 45);
  typed_queue_clear();
  EXPECT_EQ(S(read_typed_char()), "");
}

TEST(Input, PumpCountsAndReadsTheMouse) {
  text_env();
  uint32_t before = TEXTRT.pump_counter;
  pump_messages();
  present_and_pump();
  wait_mouse_release();
  // Each of the three calls must count exactly once.
  EXPECT_EQ(TEXTRT.pump_counter, before + 3);
  EXPECT_LE(TEXTRT.mouse_x, 639);
  EXPECT_LE(TEXTRT.mouse_y, 479);
  // Only the two lowest button bits may be set.
  EXPECT_EQ(TEXTRT.mouse_buttons & ~3, 0);
  typed_queue_push('q', 16);
  flush_input();  // nothing held: returns, and the queue is empty
  EXPECT_EQ(S(read_typed_char()), "");
  scan_held_key();
  EXPECT_EQ(TEXTRT.held_key, 0);
}

// The monotonic clock is not moved when the system time is set, so differences between readings
// stay true.
static double seconds_now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// 4500 ticks per second: the ticks counted across a sleep lie between the
// rates of the inner and outer wall-clock brackets.
TEST(Input, TimerRunsAt4500TicksPerSecond) {
  timer_init();
  double c0 = seconds_now();
  uint32_t t0 = timer_ticks();
  double c1 = seconds_now();
  timespec pause = {0, 200 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  double c2 = seconds_now();
  uint32_t t1 = timer_ticks();
  double c3 = seconds_now();
  double ticks = (double)(t1 - t0);
  EXPECT_GE(ticks, (c2 - c1) * 4500 * 0.98 - 2);
  EXPECT_LE(ticks, (c3 - c0) * 4500 * 1.02 + 2);
}
