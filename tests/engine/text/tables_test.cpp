// tables_test.cpp -- the generated lookup tables against their formulas,
// the angle of a direction and the random numbers.
#include <gtest/gtest.h>
#include <math.h>

#include <set>
#include <vector>

#include "testenv.h"
#include "text_support.h"

static const double PI = 3.14159265358979323846;

static std::string data_file(const char* name) {
  return testenv_read(std::string(ZELKO_ROOT) + "/data/" + name);
}

static int32_t le32(const std::string& s, size_t i) {
  return (int32_t)((uint8_t)s[i] | (uint8_t)s[i + 1] << 8 | (uint8_t)s[i + 2] << 16 |
                   (uint32_t)(uint8_t)s[i + 3] << 24);
}

// The formula in long double, rounded to the nearest integer with ties away
// from zero. Only an exact tie (the products with sin = 1/2) comes within
// 1e-9 of a half; it is taken as the exact half it is.
static long nearest(long double x) {
  long double below = floorl(x);
  if (fabsl(x - below - 0.5L) < 1e-9L) return x > 0 ? (long)below + 1 : (long)below;
  return lroundl(x);
}

static const long double PI_L = 3.14159265358979323846264338327950288L;

// Every entry is its formula rounded, checked against the high-precision
// reference above.
TEST(GeneratedTables, MatchTheirFormulas) {
  std::string sine = data_file("sinus.bin");
  ASSERT_EQ(sine.size(), 115200u);
  for (int r = 0; r < 450; ++r)
    for (int c = 0; c < 256; ++c) {
      long want = nearest((c - 128) * sinl(r * PI_L / 180));
      if (want == 128) want = 127;  // the one value past a byte: row 270, column 0
      ASSERT_EQ((int8_t)sine[r * 256 + c], want) << "row " << r << " column " << c;
    }
  // Ties round away from zero in every row where sin is 1/2 or -1/2.
  const int half_rows[] = {30, 150, 210, 330, 390};
  for (int r : half_rows) {
    EXPECT_EQ((int8_t)sine[r * 256 + 129], r == 210 || r == 330 ? -1 : 1) << "row " << r << ": 1 x sin";
    EXPECT_EQ((int8_t)sine[r * 256 + 1], r == 210 || r == 330 ? 64 : -64) << "row " << r << ": -127 x sin";
  }
  EXPECT_EQ((int8_t)sine[270 * 256 + 0], 127);
  // The lookup rules: (row d, column 1) is -127 sin d, (row d+90, column 255) 127 cos d.
  EXPECT_EQ((int8_t)sine[90 * 256 + 1], -127);
  EXPECT_EQ((int8_t)sine[(0 + 90) * 256 + 255], 127);
  EXPECT_EQ((int8_t)sine[(90 + 90) * 256 + 255], 0);

  std::string big = data_file("sinusbig.bin");
  ASSERT_EQ(big.size(), 14400u);
  for (int k = 0; k < 3600; ++k) ASSERT_EQ(le32(big, 4 * k), nearest(sinl(k * PI_L / 1440) * 32768)) << k;
  EXPECT_EQ(le32(big, 4 * 720), 32768);  // sin 90 degrees

  std::string atan_table = data_file("atan.bin");
  ASSERT_EQ(atan_table.size(), 2880u);
  for (int k = 0; k < 720; ++k) {
    ASSERT_EQ(le32(atan_table, 4 * k), nearest(tanl(k * PI_L / 1440) * 1024)) << k;
    if (k > 0) {
      ASSERT_GE(le32(atan_table, 4 * k), le32(atan_table, 4 * k - 4)) << "increasing at " << k;
    }
  }
  EXPECT_EQ(le32(atan_table, 4 * 360), 1024);
}

TEST(GeneratedTables, RandomBytesAreVariedAndReproducible) {
  std::string random = data_file("random.bin");
  ASSERT_EQ(random.size(), 2000u);
  std::set<uint8_t> seen(random.begin(), random.end());
  EXPECT_GE(seen.size(), 200u);

  std::string tree = temp_folder();
  int status = testenv_run(tree, std::string(ZELKO_BINARY) + "/tools/gen_tables", {tree});
  ASSERT_EQ(status, 0);
  EXPECT_EQ(testenv_read(tree + "/data/random.bin"), random);
  EXPECT_EQ(testenv_read(tree + "/data/atan.bin"), data_file("atan.bin"));
  testenv_remove_tree(tree);
}

// The tangent table from its formula, independent of the generated file.
static void load_atan_table(void) {
  text_env();
  for (int k = 0; k < 720; ++k) TABLES.atan[k] = (int32_t)lround(tan(k / 8.0 * PI / 180.0) * 1024.0);
}

TEST(Tables, AngleOfExactDirections) {
  load_atan_table();
  struct { int32_t y, x, want; } cases[] = {
      {1, 0, 46080},       {0, 0, 46080},      {0, 1, 0},          {0, -1, 92160},
      {-1, 0, 138240},     {1, 1, 23040},      {1, -1, 69120},     {-1, -1, 115200},
      {-1, 1, 161280},     {1000, 1, 46080},   {1, 1000, 0},
      {3000000, 3000000, 23040},       // y * 1024 would overflow 32 bits
      {-2000000000, 2000000000, 161280},
  };
  for (auto& c : cases) EXPECT_EQ(angle_of(c.y, c.x), c.want) << "y " << c.y << " x " << c.x;
}

// Every direction: the result lies in [0, 360) degrees and within an eighth
// of a degree of the true angle, in every quadrant.
TEST(Tables, AngleOfFollowsTheDirectionInAllQuadrants) {
  load_atan_table();
  for (int tenth = 0; tenth < 3600; tenth += 7) {
    double deg = tenth / 10.0;
    int32_t x = (int32_t)lround(cos(deg * PI / 180.0) * 100000.0);
    int32_t y = (int32_t)lround(sin(deg * PI / 180.0) * 100000.0);
    double truth = atan2((double)y, (double)x) * 180.0 / PI;
    if (truth < 0) truth += 360.0;
    int32_t a = angle_of(y, x);
    ASSERT_GE(a, 0);
    ASSERT_LT(a, 184320);
    double got = a / 512.0, diff = fabs(got - truth);
    if (diff > 180) diff = 360 - diff;
    EXPECT_LE(diff, 0.126) << "direction " << deg << " degrees gave " << got;
  }
}

static void load_random_table(void) {
  text_env();
  for (int i = 0; i < 2000; ++i) TABLES.random[i] = (uint8_t)(i * 37 + (i >> 3));
}

static uint32_t word_at(int offset) {
  const uint8_t* p = TABLES.random + offset;
  return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

TEST(Tables, RandomBetween) {
  load_random_table();
  random_reset();
  TEXTRT.pump_counter = 0;
  EXPECT_EQ(random_between(5, 5), 5);
  EXPECT_EQ(random_between(9, 2), 9);
  EXPECT_EQ(TABLES.random_cursor, 0) << "equal or reversed bounds draw nothing";

  // The first draw reads the table's first word; the draw mixes in the
  // pump counter as counter * 65537.
  EXPECT_EQ(random_between(0, INT32_MAX), (int32_t)(word_at(0) >> 1));
  random_reset();
  TEXTRT.pump_counter = 3;
  EXPECT_EQ(random_between(0, INT32_MAX), (int32_t)((3u * 65537u + word_at(0)) >> 1));

  // The cursor walks positions 1 .. 1997 and starts again at 1, the last
  // one reading the final four bytes.
  random_reset();
  TEXTRT.pump_counter = 0;
  std::vector<int32_t> first;
  for (int i = 0; i < 1997; ++i) first.push_back(random_between(0, INT32_MAX));
  EXPECT_EQ(first.back(), (int32_t)(word_at(1996) >> 1));
  EXPECT_EQ(TABLES.random_cursor, 1997);
  for (int i = 0; i < 1997; ++i) ASSERT_EQ(random_between(0, INT32_MAX), first[i]) << i;

  struct { int32_t lo, hi; } ranges[] = {{0, 1}, {-5, 5}, {1, 6}, {-1000000, -999990},
                                         {INT32_MIN, INT32_MAX}, {0, 184319}};
  for (auto& r : ranges) {
    std::set<int32_t> values;
    for (int i = 0; i < 3000; ++i) {
      TEXTRT.pump_counter = (uint32_t)i * 2654435761u;
      int32_t v = random_between(r.lo, r.hi);
      ASSERT_GE(v, r.lo);
      ASSERT_LE(v, r.hi);
      values.insert(v);
    }
    if ((int64_t)r.hi - r.lo < 20) {
      EXPECT_EQ((int64_t)values.size(), (int64_t)r.hi - r.lo + 1);
    }
  }
  TEXTRT.pump_counter = 0;
}
