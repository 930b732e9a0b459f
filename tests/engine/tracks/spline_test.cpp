// spline_test.cpp -- spline paths through their table rows: keys added,
// replaced and removed, and the closed-path positions checked against a
// Hermite-form evaluation worked out here.
#include <math.h>

#include <vector>

#include "brain/builtins/spline.h"
#include "kit.h"

namespace {

struct Key {
  int32_t time;
  double p[3];
};

// The closed path: period from the first key to the last, the last key at
// the same point of the loop as the first; Catmull-Rom tangents from the
// neighbouring keys around the loop.
double expected_at(const std::vector<Key>& keys, double t, bool linear, int axis) {
  size_t n = keys.size();
  if (n == 1) return keys[0].p[axis];
  double first = keys[0].time, period = keys[n - 1].time - first;
  t = fmod(t - first, period);
  if (t < 0) t += period;
  t += first;
  size_t i = 0;
  while (i + 2 < n && keys[i + 1].time <= t) i++;
  double h = keys[i + 1].time - keys[i].time, u = (t - keys[i].time) / h;
  double p1 = keys[i].p[axis], p2 = keys[i + 1].p[axis];
  if (linear) return p1 * (1 - u) + p2 * u;
  double p0 = i == 0 ? keys[n - 2].p[axis] : keys[i - 1].p[axis];
  double p3 = i + 2 <= n - 1 ? keys[i + 2].p[axis] : keys[i + 2 - (n - 1)].p[axis];
  double m1 = (p2 - p0) / 2, m2 = (p3 - p1) / 2;
  double u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * p1 + (u3 - 2 * u2 + u) * m1 + (-2 * u3 + 3 * u2) * p2 + (u3 - u2) * m2;
}

// Truncation toward zero; where the exact value lies on a whole number the
// two evaluations may land on either side of it.
void expect_coordinate(int32_t got, double want, const std::string& what) {
  int32_t truncated = (int32_t)want;
  if (fabs(want - nearbyint(want)) < 1e-6)
    EXPECT_LE(abs(got - (int32_t)nearbyint(want)), 1) << what;
  else
    EXPECT_EQ(got, truncated) << what;
}

class Splines : public ::testing::Test {
 protected:
  void SetUp() override {
    kit_setup();
    spline_paths_reset();
  }
};

TEST_F(Splines, ClosedPathsThroughTheKeysLinearAndSpline) {
  struct Case {
    const char* what;
    int32_t path;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"closed loop of four", 0,
       {{0, {0, 0, 0}}, {10, {512000.5, 256000, -102400.25}}, {30, {1536000, -256000, 409600}}, {40, {0, 0, 0}}}},
      {"uneven gaps, last key apart from the first", 7,
       {{-20, {-5000.75, 7, 100}}, {-3, {4000, -9, 2000}}, {1, {-300, 11, -9000}}, {50, {1000, 0, 1}}, {90, {20000, 5, 5}}}},
      {"two keys", 49, {{100, {1000, -1000, 0}}, {200, {3000, 1000, 512}}}},
      {"one key", 3, {{5, {-7.9, 12.3, 99}}}},
  };
  const int32_t times[] = {-45, -5, 0, 1, 5, 10, 17, 20, 29, 35, 40, 45, 99, 150, 1000, 100000};
  const int32_t modes[] = {1, 0, 7};
  for (const Case& c : cases) {
    std::vector<Key> keys = c.keys;
    for (Key& k : keys)
      for (double& v : k.p) v = (int32_t)v;  // a brain gives whole numbers
    // Keys given last first, key 1 from an element's position, the rest as numbers.
    for (size_t j = keys.size(); j-- > 0;) {
      if (j == 1) {
        for (int a = 0; a < 3; ++a) slot(2)[W_POS_X + a] = (int32_t)keys[j].p[a];
        call("spline_key_add", c.path, keys[j].time, addr(2));
      } else {
        call("spline_key_set", c.path, keys[j].time, (int32_t)keys[j].p[0], (int32_t)keys[j].p[1],
             (int32_t)keys[j].p[2]);
      }
    }
    for (int32_t mode : modes)
      for (int32_t t : times) {
        std::string what = std::string(c.what) + ", mode " + std::to_string(mode) + ", time " + std::to_string(t);
        double want[3];
        for (int a = 0; a < 3; ++a) want[a] = expected_at(keys, t, mode == 1, a);
        expect_coordinate(call("spline_pos_x", c.path, t, mode), want[0], what + " x");
        expect_coordinate(call("spline_pos_y", c.path, t, mode), want[1], what + " y");
        expect_coordinate(call("spline_pos_z", c.path, t, mode), want[2], what + " z");
        memset(slot(5) + W_POS_X, 0x55, 12);
        call("spline", c.path, t, addr(5), mode);
        for (int a = 0; a < 3; ++a) expect_coordinate(slot(5)[W_POS_X + a], want[a], what + " element");
      }
  }
}

TEST_F(Splines, KeysReplacedAtTheSameTimeAndRemoved) {
  call("spline_key_set", 4, 0, 0, 0, 0);
  call("spline_key_set", 4, 10, 100, 0, 0);
  call("spline_key_set", 4, 20, 0, 0, 0);
  call("spline_key_set", 4, 10, 900, 0, 0);  // replaces the key at 10
  EXPECT_EQ(SPLINES.path[4].count, 3);
  EXPECT_EQ(call("spline_pos_x", 4, 10, 1), 900);
  EXPECT_EQ(call("spline_pos_x", 4, 5, 1), 450);
  call("spline_key_remove", 4, 10);
  EXPECT_EQ(SPLINES.path[4].count, 2);
  EXPECT_EQ(call("spline_pos_x", 4, 5, 1), 0);
  call("spline_key_remove", 4, 11);  // no key there
  EXPECT_EQ(SPLINES.path[4].count, 2);
  slot(1)[W_POS_X] = -512;
  call("spline_key_add", 4, 0, addr(1));  // replaces the key at 0
  EXPECT_EQ(SPLINES.path[4].count, 2);
  EXPECT_EQ(call("spline_pos_x", 4, 0, 1), -512);
  EXPECT_EQ(call("spline_pos_x", 4, 10, 1), -256);
}

TEST_F(Splines, EmptyPathsAndPathNumbersOutsideTheTable) {
  // An empty path leaves its frame where it stood: at the origin at first,
  // later where the last evaluation put it.
  slot(3)[W_POS_X] = 77;
  call("spline", 8, 5, addr(3), 0);
  EXPECT_EQ(slot(3)[W_POS_X], 0);
  call("spline_key_set", 8, 0, 5000, 6000, 7000);
  EXPECT_EQ(call("spline_pos_y", 8, 123, 0), 6000);
  call("spline_key_remove", 8, 0);
  EXPECT_EQ(call("spline_pos_z", 8, 0, 0), 7000);

  for (int32_t n : {50, 51, -1, 1 << 30}) {
    call("spline_key_set", n, 0, 1, 2, 3);
    call("spline_key_set", n, 10, 1, 2, 3);
    slot(3)[W_POS_X] = 77;
    call("spline", n, 5, addr(3), 1);
    EXPECT_EQ(slot(3)[W_POS_X], 77) << n;
    EXPECT_EQ(call("spline_pos_x", n, 5, 1), 0) << n;
  }
  for (int32_t k = 0; k < SPLINE_PATHS; ++k)
    if (k != 8) EXPECT_EQ(SPLINES.path[k].count, 0) << k;
}

}  // namespace
