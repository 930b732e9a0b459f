// motion_test.cpp -- the motion built-ins called directly on real slots, with
// expected values worked out here: cardinal angles by hand, other angles
// from the table files read by the test itself.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <fstream>
#include <vector>

#include "brain/builtins/motion.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "project/project.h"
#include "project/slot.h"
#include "text/files.h"
#include "text/text.h"

namespace {

// The signature shared by the built-ins: the running element's slot, then five 32-bit arguments,
// of which a built-in may use fewer.
typedef int32_t (*handler)(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t);

// Reads a table of little-endian 32-bit words, put together byte by byte so that the host's byte
// order does not matter. The top byte is widened to unsigned first, because shifting it as an int
// could run into the sign bit. One to three bytes left at the end are dropped.
std::vector<int32_t> read_words(const char* name) {
  std::ifstream in(std::string(ZELKO_ROOT) + "/data/" + name, std::ios::binary);
  std::vector<int32_t> v;
  uint8_t b[4];
  while (in.read((char*)b, 4)) v.push_back((int32_t)(b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24));
  return v;
}

// The coarse table holds signed bytes; read as unsigned, its negative entries would turn into
// large positive factors.
std::vector<int8_t> read_bytes(const char* name) {
  std::ifstream in(std::string(ZELKO_ROOT) + "/data/" + name, std::ios::binary);
  return std::vector<int8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The test's own reading of the tables.
struct Ref {
  // One entry covers 64 angle units, so a turn of 184320 has 2880 entries. The cosine is read 720
  // entries, a quarter turn, further on, which reaches index 3599.
  std::vector<int32_t> sine = read_words("sinusbig.bin");
  std::vector<int32_t> atan = read_words("atan.bin");
  std::vector<int8_t> coarse = read_bytes("sinus.bin");
  // The second remainder brings negative angles into 0..184319: -46080 becomes 138240. The 64-bit
  // argument leaves room for sums beyond 32 bits.
  int32_t norm(int64_t a) const { return (int32_t)(((a % 184320) + 184320) % 184320); }
  // y-axis turn of (x, z), products shifted one by one.
  void ry(int32_t a, int32_t& x, int32_t& z) const {
    int32_t i = norm(a) / 64;
    // Angles below 64 units after normalising fall on entry 0 and leave the vector exactly as it
    // was.
    if (!i) return;
    int64_t s = sine[i], c = sine[i + 720];
    // Both inputs are saved because x is overwritten before z is worked out.
    int32_t x0 = x, z0 = z;
    // Shifting the sum instead could differ by one: two products of half a unit give 0 + 0 here,
    // but 1 if added first. A positive quarter turn takes (0, 1000) to (-1000, 0).
    x = (int32_t)((c * x0) >> 15) - (int32_t)((s * z0) >> 15);
    z = (int32_t)((s * x0) >> 15) + (int32_t)((c * z0) >> 15);
  }
  // The same turn with y in the place of x, so a positive pitch takes forward z toward -y.
  void rx(int32_t a, int32_t& y, int32_t& z) const { ry(a, y, z); }
  // The largest table index whose tangent does not pass r; the bisection
  // stops one short of the last entry.
  int32_t atan_index(int32_t r) const {
    // A linear scan over an ascending table. An entry equal to r is accepted, and the result is at
    // most 718.
    int32_t k = 0;
    while (k + 1 < 719 && atan[k + 1] <= r) ++k;
    return k;
  }
};

class Motion : public ::testing::Test {
 protected:
  // Runs once for the whole suite: the memory blocks must exist and the tables be loaded before a
  // built-in is called. The folder text is needed for the load and released afterwards.
  static void SetUpTestSuite() {
    engine_memory_init();
    text* folder = text_set(text_new(), ZELKO_ROOT "/data/");
    engine_tables_load(folder);
    text_release(folder);
  }
  // Tests also call this in mid-test or once per case, to start again from zeroed slots, tick 0
  // and the default rebound factor.
  void SetUp() override {
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    PROJECT.last = MAX_ELEMENTS - 1;  // every slot belongs to the running project
    TICK.count = 0;
    MOTION.rebound_factor = 250;
  }
  static int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }
  // An element as the built-ins receive it: its slot's address in a 32-bit argument. This works as
  // long as the slots lie in the low 4 GB of the address space.
  static int32_t at(int32_t i) { return (int32_t)(uintptr_t)slot(i); }
  // Slot 0 is the running element in each call, so the tests mostly put the elements they act on
  // in slots 1 and up.
  static int32_t call(handler h, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0,
                      int32_t a5 = 0) {
    return h(slot(0), a1, a2, a3, a4, a5);
  }
  // Writes x, y and z to three consecutive words; word is the index of the first, such as W_POS_X.
  static void put3(int32_t i, int32_t word, int32_t x, int32_t y, int32_t z) {
    slot(i)[word] = x;
    slot(i)[word + 1] = y;
    slot(i)[word + 2] = z;
  }
  static std::vector<int32_t> get3(int32_t i, int32_t word) {
    return {slot(i)[word], slot(i)[word + 1], slot(i)[word + 2]};
  }
  Ref ref;
};

typedef std::vector<int32_t> V;

// ---- accessors -----------------------------------------------------------------

struct AccessorCase {
  const char* what;
  handler h;
  // Index of the tested word within the slot.
  int32_t word;
  int32_t before;
  int32_t argument;
  int32_t after;       // the word afterwards
  int32_t result;      // checked for getters only
  bool getter;
};

TEST_F(Motion, AccessorsGetAddSet) {
  const AccessorCase cases[] = {
      {"position_x", motion_position_x, W_POS_X, -7, 0, -7, -7, true},
      {"position_y_add", motion_position_y_add, W_POS_Y, 100, -250, -150, 0, false},
      {"position_z_set", motion_position_z_set, W_POS_Z, 5, 99, 99, 0, false},
      {"velocity_x_add", motion_velocity_x_add, W_VEL_X, 1, 2, 3, 0, false},
      {"velocity_y", motion_velocity_y, W_VEL_Y, -17067, 0, -17067, -17067, true},
      {"velocity_z_set", motion_velocity_z_set, W_VEL_Z, 1, -4, -4, 0, false},
      {"spin_x_set", motion_spin_x_set, W_SPIN_X, 0, 102, 102, 0, false},
      {"spin_y_add", motion_spin_y_add, W_SPIN_Y, 10, 10, 20, 0, false},
      {"spin_z", motion_spin_z, W_SPIN_Z, -3, 0, -3, -3, true},
      // rotation getters normalise, setters store the value as it is
      {"rotation_x of -46080", motion_rotation_x, W_ROT_X, -46080, 0, -46080, 138240, true},
      {"rotation_y beyond a turn", motion_rotation_y, W_ROT_Y, 184320 + 5, 0, 184325, 5, true},
      {"rotation_z of -1", motion_rotation_z, W_ROT_Z, -1, 0, -1, 184319, true},
      {"rotation_z of two turns", motion_rotation_z, W_ROT_Z, 368640, 0, 368640, 0, true},
      {"rotation_x_add not normalised", motion_rotation_x_add, W_ROT_X, 184000, 1000, 185000, 0, false},
      {"rotation_y_set negative kept", motion_rotation_y_set, W_ROT_Y, 0, -500, -500, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    slot(1)[c.word] = c.before;
    int32_t r = call(c.h, at(1), c.argument);
    // For getters the expected word equals the old one, so normalising may change only the
    // returned value: -46080 stays stored while 138240 comes back.
    EXPECT_EQ(slot(1)[c.word], c.after) << c.what;
    if (c.getter) EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(slot(0)[c.word], 0) << c.what << ": the running slot is untouched";
  }
}

TEST_F(Motion, CopiesMoveThreeWordsAndRotationOffsets) {
  put3(1, W_POS_X, 1, 2, 3);
  put3(1, W_VEL_X, 4, 5, 6);
  put3(1, W_SPIN_X, 7, 8, 9);
  put3(1, W_ROT_X, 100, 200, 300);
  call(motion_position_copy, at(1), at(2));
  call(motion_velocity_copy, at(1), at(2));
  call(motion_spin_copy, at(1), at(2));
  call(motion_rotation_copy, at(1), at(2));
  EXPECT_EQ(get3(2, W_POS_X), V({1, 2, 3}));
  EXPECT_EQ(get3(2, W_VEL_X), V({4, 5, 6}));
  EXPECT_EQ(get3(2, W_SPIN_X), V({7, 8, 9}));
  EXPECT_EQ(get3(2, W_ROT_X), V({100, 200, 300}));
  // With status bit 3 the source's rotation offsets are added.
  slot(1)[W_STATUS] = STATUS_EXTRA_ROT;
  put3(1, W_EXTRA_ROT_X, 1, -1, 184320);
  call(motion_rotation_copy, at(1), at(3));
  // The sums are stored without normalising: 300 + 184320 stays 184620, although that is more than
  // a turn.
  EXPECT_EQ(get3(3, W_ROT_X), V({101, 199, 184620}));
}

TEST_F(Motion, SpeedsRoundTheirSquareRootsOfShiftedComponents) {
  // Components are shifted right by 9 before squaring, which rounds down: 511 becomes 0, but -1
  // becomes -1 and counts as a full unit.
  struct { int32_t vx, vy, vz, velocity, velocity_xz; } cases[] = {
      {3 * 512, 4 * 512, 0, 5, 3},
      {-3 * 512, 0, -4 * 512, 5, 5},
      {3 * 512, 100 * 512, 4 * 512, 100, 5},  // sqrt(10025) = 100.12
      {-1, 0, 0, 1, 1},                       // -1 >> 9 is -1, not 0
      {511, 511, 511, 0, 0},
      {0, 0, 0, 0, 0},
      {512, 512, 0, 1, 1},                    // sqrt(2) rounds to 1
      {3 * 512, 3 * 512, 0, 4, 3},            // sqrt(18) = 4.24
  };
  for (const auto& c : cases) {
    put3(1, W_VEL_X, c.vx, c.vy, c.vz);
    EXPECT_EQ(call(motion_velocity, at(1)), c.velocity) << c.vx << "," << c.vy << "," << c.vz;
    // The speed is the rounded root times 512, so the fraction is lost: sqrt(18) gives 4 * 512 =
    // 2048, not 2172.
    EXPECT_EQ(call(motion_speed, at(1)), c.velocity * 512);
    EXPECT_EQ(call(motion_velocity_xz, at(1)), c.velocity_xz);
    EXPECT_EQ(call(motion_speed_xz, at(1)), c.velocity_xz * 512);
  }
}

TEST_F(Motion, UpdatesAddVelocityAndSpin) {
  put3(1, W_POS_X, 10, 20, 30);
  put3(1, W_VEL_X, -1, 0, 5);
  put3(1, W_ROT_X, 184000, 0, -10);
  put3(1, W_SPIN_X, 1000, -1, 0);
  // One step of motion: the velocity is added to the position word by word (30 + 5 = 35), and the
  // spin to the rotation in the same way.
  call(motion_velocity_update, at(1));
  call(motion_spin_update, at(1));
  EXPECT_EQ(get3(1, W_POS_X), V({9, 20, 35}));
  EXPECT_EQ(get3(1, W_ROT_X), V({185000, -1, -10}));  // not normalised
}

// ---- speed along the element's axes ------------------------------------------------

struct AimCase {
  int32_t rx, ry, rz;
  int32_t s;
  V velocity;
};

TEST_F(Motion, SpeedSetAndThrustTurnTheForwardAxis) {
  // The row with both angles fixes the order of the turns. Pitch comes first and takes z to -y,
  // which yaw then leaves alone; with yaw first the result would be (-1000, 0, 0).
  const AimCase cases[] = {
      {0, 0, 0, 1000, {0, 0, 1000}},
      {0, 46080, 0, 1000, {-1000, 0, 0}},
      {0, -46080, 0, 1000, {1000, 0, 0}},           // negative angle
      {0, 184320 + 46080, 0, 1000, {-1000, 0, 0}},  // beyond one turn
      {0, 92160, 0, 1000, {0, 0, -1000}},
      {46080, 0, 0, 1000, {0, -1000, 0}},           // nose down... pitch turns z into -y
      {46080, 46080, 0, 1000, {0, -1000, 0}},
      {0, 63, 0, 1000, {0, 0, 1000}},               // below one table step: no turn
      {0, 0, 0, 0, {0, 0, 0}},                      // zero vector
  };
  for (const auto& c : cases) {
    SetUp();
    put3(1, W_ROT_X, c.rx, c.ry, c.rz);
    call(motion_speed_set, at(1), c.s);
    EXPECT_EQ(get3(1, W_VEL_X), c.velocity) << c.rx << " " << c.ry;
    // A known velocity shows that thrust adds the turned vector to what is there, while speed_set
    // replaced it.
    put3(1, W_VEL_X, 1, 2, 3);
    call(motion_thrust, at(1), c.s);
    EXPECT_EQ(get3(1, W_VEL_X), V({c.velocity[0] + 1, c.velocity[1] + 2, c.velocity[2] + 3}));
  }
  // 30 degrees from the table read here.
  SetUp();
  // 15360 is a twelfth of a turn. The sine of one half gives exactly -500; the cosine part is
  // allowed one unit for the shift.
  slot(1)[W_ROT_Y] = 15360;
  call(motion_speed_set, at(1), 1000);
  int32_t x = 0, z = 1000;
  ref.ry(15360, x, z);
  EXPECT_EQ(get3(1, W_VEL_X), V({x, 0, z}));
  EXPECT_EQ(x, -500);
  EXPECT_NEAR(z, 866, 1);
}

TEST_F(Motion, SpeedLzIsTheForwardComponent) {
  // The result is the velocity measured along the element's own forward axis. After a quarter turn
  // forward is -x, so vx = -1000 gives +1000, and purely sideways motion gives 0.
  struct { int32_t ry; int32_t vx, vz; int32_t expected; } cases[] = {
      {0, 0, 700, 700}, {46080, -1000, 0, 1000}, {46080, 1000, 0, -1000},
      {92160, 0, 300, -300}, {-46080, 1000, 0, 1000}, {0, 500, 0, 0},
  };
  for (const auto& c : cases) {
    put3(1, W_ROT_X, 0, c.ry, 0);
    put3(1, W_VEL_X, c.vx, 0, c.vz);
    EXPECT_EQ(call(motion_speed_lz, at(1)), c.expected) << c.ry;
  }
}

TEST_F(Motion, SpeedXzSetAndThrustXzUseTheCoarseTable) {
  // The angles include negative ones and one beyond a turn, since the table index must be taken
  // from the normalised angle.
  for (int32_t ry : {0, 46080, 15360, -15360, 100000, 184320 + 512 * 45}) {
    SetUp();
    // The coarse table works in whole degrees of 512 units, with rows 256 bytes apart: 15360 / 512
    // reads row 30. The fraction of a degree is dropped.
    int32_t d = ref.norm(ry) / 512;
    int32_t cx = ref.coarse[d * 256 + 1], cz = ref.coarse[d * 256 + 23295];
    slot(1)[W_ROT_Y] = ry;
    slot(1)[W_VEL_Y] = 77;
    call(motion_speed_xz_set, at(1), 1000);
    // The table factors count in 128ths, hence the shift by 7. The vertical speed of 77 must
    // survive, as this built-in sets x and z alone.
    EXPECT_EQ(get3(1, W_VEL_X), V({(cx * 1000) >> 7, 77, (cz * 1000) >> 7})) << ry;
    call(motion_thrust_xz, at(1), 256);
    EXPECT_EQ(slot(1)[W_VEL_X], ((cx * 1000) >> 7) + ((cx * 256) >> 7)) << ry;
    EXPECT_EQ(slot(1)[W_VEL_Z], ((cz * 1000) >> 7) + ((cz * 256) >> 7)) << ry;
  }
  // Straight ahead the coarse cosine is 127 of 128.
  SetUp();
  call(motion_speed_xz_set, at(1), 128);
  EXPECT_EQ(get3(1, W_VEL_X), V({0, 0, 127}));
}

TEST_F(Motion, SpeedXzLimit) {
  // Speed and limit are compared in whole units of 512. (30, 40) has length 50, so a limit of 10
  // scales by 10 / 50: 30 * 512 / 5 = 3072. A limit below 512 comes to 0 and leaves the velocity
  // as it is.
  struct { int32_t vx, vz, m; int32_t ex, ez; } cases[] = {
      {30 * 512, 40 * 512, 10 * 512, 3072, 4096},       // 50 mm per step cut to 10
      {30 * 512, 40 * 512, 60 * 512, 30 * 512, 40 * 512},  // under the limit
      {30 * 512, 40 * 512, 100, 30 * 512, 40 * 512},    // m / 512 is 0
      {-30 * 512, 40 * 512, 25 * 512, -7680, 10240},
  };
  for (const auto& c : cases) {
    put3(1, W_VEL_X, c.vx, 9, c.vz);
    call(motion_speed_xz_limit, at(1), c.m);
    EXPECT_EQ(get3(1, W_VEL_X), V({c.ex, 9, c.ez})) << c.m;
  }
}

// ---- forces --------------------------------------------------------------------------

TEST_F(Motion, GravityAddsItsThreeComponents) {
  put3(1, W_VEL_X, 1, 2, 3);
  // The three arguments are added as given, so gravity may point in any direction and a zero
  // component changes nothing.
  call(motion_gravity, at(1), 10, -20, 0);
  EXPECT_EQ(get3(1, W_VEL_X), V({11, -18, 3}));
}

TEST_F(Motion, FrictionScalesWithRoundingTowardZero) {
  // The factor is k / 512. -5 * 256 / 512 is -2.5 and gives -2, where a shift would give -3. In
  // the last row 5120000000 wraps to 825032704, and dividing by 512 gives 1611392.
  struct { int32_t v, k, expected; } cases[] = {
      {1000, 512, 1000}, {1000, 0, 0}, {-5, 256, -2}, {5, 256, 2}, {-1000, 384, -750},
      {7, 100, 1}, {-7, 100, -1}, {10000000, 512, 1611392},  // 32-bit product wraps
  };
  for (const auto& c : cases) {
    put3(1, W_VEL_X, c.v, c.v, c.v);
    call(motion_friction, at(1), c.k);
    EXPECT_EQ(get3(1, W_VEL_X), V({c.expected, c.expected, c.expected})) << c.v << " " << c.k;
  }
  // The partial variants touch only their components.
  put3(1, W_VEL_X, 100, 100, 100);
  put3(1, W_SPIN_X, 100, 100, 100);
  call(motion_friction_xz, at(1), 256);
  EXPECT_EQ(get3(1, W_VEL_X), V({50, 100, 50}));
  call(motion_friction_y, at(1), 0);
  EXPECT_EQ(get3(1, W_VEL_X), V({50, 0, 50}));
  call(motion_friction_xr, at(1), 128);
  call(motion_friction_yr, at(1), 256);
  // A negative factor is applied like any other: -512 reverses the spin at full size.
  call(motion_friction_zr, at(1), -512);
  EXPECT_EQ(get3(1, W_SPIN_X), V({25, 50, -100}));
}

TEST_F(Motion, DragMovesEveryComponentByAtLeastTen) {
  // Drag works against the sign of the component, and zero counts as positive: 0 becomes -10.
  // Speeds below ten pass through zero, as 5 does to -5, so a resting element does not stay at
  // rest.
  struct { int32_t v, k, expected; } cases[] = {
      {5, 1000, -5}, {0, 0, -10}, {-5, 77, 5}, {10, 0, 0},
      {409600, 8192, 409600 - 10010},   // s = 100: s^2 * k / 8192 + 10
      {-409600, 8192, -409600 + 10010},
      {409600, 100, 409600 - 132},      // 10000 * 100 / 8192 = 122
  };
  for (const auto& c : cases) {
    put3(1, W_VEL_X, c.v, c.v, c.v);
    call(motion_drag, at(1), c.k);
    EXPECT_EQ(get3(1, W_VEL_X), V({c.expected, c.expected, c.expected})) << c.v;
  }
  // A component whose square passes 32 bits halves all three and stops:
  // x was already dragged, z not.
  put3(1, W_VEL_X, 5, 46341 << 12, 5);
  call(motion_drag, at(1), 1);
  // 46341 is the first whole number whose square exceeds 2^31 - 1. By then x has gone from 5 to
  // -5, and the halving shift makes it -3; z goes straight from 5 to 2.
  EXPECT_EQ(get3(1, W_VEL_X), V({-3, (46341 << 12) >> 1, 2}));
  put3(1, W_VEL_X, 5, 5, 5);
  call(motion_drag_xz, at(1), 1);
  EXPECT_EQ(get3(1, W_VEL_X), V({-5, 5, -5}));
  call(motion_drag_y, at(1), 1);
  EXPECT_EQ(get3(1, W_VEL_X), V({-5, -5, -5}));
}

TEST_F(Motion, AttractPushesInTheLargestAxisNorm) {
  // Each component of the offset is scaled by f over the largest absolute one: (1000, -2000, 500)
  // with f = 100 gives 1000 * 100 / 2000 = 50, then -100 and 25. The xz and y variants leave the
  // other axes out of that maximum, so 99999 in y has no effect on them.
  struct { handler h; V target; int32_t f; V expected; } cases[] = {
      {motion_attract, {1000, -2000, 500}, 100, {50, -100, 25}},
      {motion_attract, {1, 3, 0}, 1, {0, 1, 0}},               // truncating
      {motion_attract, {-1, 3, 0}, 1, {0, 1, 0}},              // toward zero
      {motion_attract, {0, 0, 0}, 100, {0, 0, 0}},             // same place: nothing
      {motion_attract_xz, {1000, 99999, -4000}, 100, {25, 0, -100}},
      {motion_attract_xz, {0, 5000, 0}, 100, {0, 0, 0}},
      {motion_attract_y, {99, -300, 99}, 7, {0, -7, 0}},
      {motion_attract_y, {99, 0, 99}, 7, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    put3(2, W_POS_X, c.target[0], c.target[1], c.target[2]);
    call(c.h, at(1), at(2), c.f);
    EXPECT_EQ(get3(1, W_VEL_X), c.expected) << c.target[0] << "," << c.target[1];
  }
  SetUp();
  put3(1, W_POS_X, 1000, 1000, 1000);
  // The target is given as coordinates instead of an element. The offset (-1000, 0, 2000) with f =
  // 60 gives -30 and 60.
  call(motion_attract_point, at(1), 0, 1000, 3000, 60);
  EXPECT_EQ(get3(1, W_VEL_X), V({-30, 0, 60}));
}

TEST_F(Motion, AttractAngleSpinsTheShortWay) {
  // Both angles are normalised before the shorter way is chosen: -500 stands for 183820, which is
  // 510 units below 10, so the spin is negative.
  struct { int32_t rotation, a, expected_spin; } cases[] = {
      {1000, 500, -3}, {1000, 2000, 3},
      {10, 184000, -3}, {184000, 10, 3},                    // across zero
      {10, -500, -3}, {185000, 500, -3},                    // negative and beyond a turn
      {500, 500, -3},                                       // equal: d = 0 counts as >= 0
  };
  handler hs[3] = {motion_attract_xr, motion_attract_yr, motion_attract_zr};
  for (int32_t axis = 0; axis < 3; ++axis)
    for (const auto& c : cases) {
      SetUp();
      // The x, y and z words are consecutive, so adding the axis number to the x word selects the
      // matching rotation and spin.
      slot(1)[W_ROT_X + axis] = c.rotation;
      call(hs[axis], at(1), c.a, 3);
      EXPECT_EQ(slot(1)[W_SPIN_X + axis], c.expected_spin) << axis << " " << c.rotation << " " << c.a;
    }
}

TEST_F(Motion, BoingStepsBackAndReverses) {
  handler hs[3] = {motion_boing_x, motion_boing_y, motion_boing_z};
  for (int32_t axis = 0; axis < 3; ++axis) {
    SetUp();
    slot(1)[W_POS_X + axis] = 1000;
    slot(1)[W_VEL_X + axis] = 100;
    call(hs[axis], at(1));
    // The position goes back by four times the velocity, 1000 - 4 * 100 = 600, and then the
    // velocity changes sign.
    EXPECT_EQ(slot(1)[W_POS_X + axis], 600);
    EXPECT_EQ(slot(1)[W_VEL_X + axis], -100);
  }
}

TEST_F(Motion, ReboundExchangesVelocityAlongTheLine) {
  // Along x: the x velocities swap, y and z stay.
  put3(1, W_VEL_X, 100, 7, 3);
  // Positions count 512 to the millimetre, so 512000 puts the second element one metre away along
  // x.
  put3(2, W_POS_X, 512000, 0, 0);
  put3(2, W_VEL_X, -100, 8, 4);
  call(motion_rebound, at(1), at(2));
  EXPECT_EQ(get3(1, W_VEL_X), V({-100, 7, 3}));
  EXPECT_EQ(get3(2, W_VEL_X), V({100, 8, 4}));
  // Along z: the z velocities swap, through two quarter turns.
  SetUp();
  put3(1, W_VEL_X, 0, 0, 100);
  put3(2, W_POS_X, 0, 0, 512000);
  put3(2, W_VEL_X, 0, 0, -100);
  call(motion_rebound, at(1), at(2));
  EXPECT_EQ(get3(1, W_VEL_X), V({0, 0, -100}));
  EXPECT_EQ(get3(2, W_VEL_X), V({0, 0, 100}));
  // Along z, sideways motion in x is kept by each.
  SetUp();
  put3(1, W_VEL_X, 50, 0, 100);
  put3(2, W_POS_X, 0, 0, 512000);
  put3(2, W_VEL_X, -20, 0, 0);
  call(motion_rebound, at(1), at(2));
  // Only the part along the line between the two is exchanged: the first hands over its 100 in z
  // and takes 0, while 50 and -20 in x stay where they were.
  EXPECT_EQ(get3(1, W_VEL_X), V({50, 0, 0}));
  EXPECT_EQ(get3(2, W_VEL_X), V({-20, 0, 100}));
}

TEST_F(Motion, ReboundYrReplacesTheSpin) {
  // The size is the speed divided by the factor, truncated: 5120 / 250 = 20. The sign comes from
  // the side on which the other element passes, and a product of 0 takes the minus sign.
  struct { V b_pos; V b_vel; int32_t factor; int32_t expected; } cases[] = {
      {{512000, 0, 0}, {0, 0, 1000}, 250, -4},      // product 0: not negative
      {{0, 0, 512000}, {5120, 0, 0}, 250, -20},
      {{0, 0, 512000}, {-5120, 0, 0}, 250, 20},
      {{0, 0, 512000}, {-5120, 0, 0}, 7, 731},      // 5120 / 7
  };
  for (const auto& c : cases) {
    SetUp();
    // A spin set beforehand shows that the result replaces it and is not added to it.
    slot(1)[W_SPIN_Y] = 777;
    put3(2, W_POS_X, c.b_pos[0], c.b_pos[1], c.b_pos[2]);
    put3(2, W_VEL_X, c.b_vel[0], c.b_vel[1], c.b_vel[2]);
    // The factor is a shared setting that lasts until it is changed or reset, so it has to be set
    // after SetUp has put back 250.
    call(motion_rebound_yr_factor, c.factor);
    call(motion_rebound_yr, at(1), at(2));
    EXPECT_EQ(slot(1)[W_SPIN_Y], c.expected) << c.factor;
  }
  // A zero factor leaves the spin alone instead of dividing by zero.
  call(motion_rebound_yr_factor, 0);
  call(motion_rebound_yr, at(1), at(2));
  // 731 is still the spin from the last case, 5120 / 7.
  EXPECT_EQ(slot(1)[W_SPIN_Y], 731);
  motion_settings_reset();
  EXPECT_EQ(MOTION.rebound_factor, 250);
}

TEST_F(Motion, LiftFromTheAngleOfAttack) {
  // No speed over the ground: no lift, no change (zero vector).
  put3(1, W_VEL_X, 0, -5000, 0);
  EXPECT_EQ(call(motion_lift, at(1), 512, 46080), 0);
  EXPECT_EQ(get3(1, W_VEL_X), V({0, -5000, 0}));
  // Level flight: alpha 0 gives no lift.
  put3(1, W_VEL_X, 0, 0, 51200);
  EXPECT_EQ(call(motion_lift, at(1), 512, 46080), 0);
  EXPECT_EQ(get3(1, W_VEL_X), V({0, 0, 51200}));
  // Sinking at 10 mm per step while flying 100: alpha from the table here.
  int32_t k = ref.atan_index(10 * 1024 / 100);
  int32_t alpha = -k * 64;
  // Lift is the angle in table steps times the speed over the ground times the factor over 512.
  // The angle is negative when sinking, and the leading minus turns the lift upward.
  int32_t lift = -((((alpha >> 6) * 100) * 512) >> 9);
  int32_t ly = lift, lz = 0;
  // The lift vector is turned by the same angle, so a part of it ends up in z and changes the
  // forward speed too.
  ref.rx(alpha, ly, lz);
  put3(1, W_VEL_X, 0, -5120, 51200);
  EXPECT_EQ(call(motion_lift, at(1), 512, 46080), lift);
  EXPECT_GT(lift, 0);
  EXPECT_EQ(get3(1, W_VEL_X), V({0, -5120 + ly, 51200 + lz}));
  // Past the stall angle by more than the angle itself: nothing.
  put3(1, W_VEL_X, 0, -5120, 51200);
  // A third of the angle as the stall limit puts the angle at three times the limit, beyond the
  // point where lift ends.
  EXPECT_EQ(call(motion_lift, at(1), 512, -alpha / 3), 0);
  EXPECT_EQ(get3(1, W_VEL_X), V({0, -5120, 51200}));
  // Between the stall angle and twice it: the angle is mirrored back.
  int32_t stall = (-alpha) * 2 / 3;
  // In sizes this is twice the stall angle less the angle: at an angle of 6 with a stall of 4,
  // being 2 past the limit counts like an angle of 2.
  int32_t mirrored = -stall - (alpha + stall);
  int32_t lift2 = -((((mirrored >> 6) * 100) * 512) >> 9);
  put3(1, W_VEL_X, 0, -5120, 51200);
  EXPECT_EQ(call(motion_lift, at(1), 512, stall), lift2);
}

// ---- steering and orientation -----------------------------------------------------------

TEST_F(Motion, SteerKeepsTheWheelPartAndGripsTheRest) {
  // The velocity is split into a part along the wheel, kept whole, and a sideways part scaled by
  // grip / 512: 25600 * 256 / 512 = 12800. The result is the speed along the wheel, with its sign.
  struct { V vel; int32_t grip; V expected; int32_t result; } cases[] = {
      {{0, 0, 51200}, 512, {0, 0, 51200}, 51200},
      {{0, 0, -51200}, 512, {0, 0, -51200}, -51200},     // backwards: negative speed
      {{25600, 0, 51200}, 0, {0, 0, 51200}, 51200},      // no grip: the slide is gone
      {{25600, 0, 51200}, 512, {25600, 0, 51200}, 51200},
      {{25600, 0, 51200}, 256, {12800, 0, 51200}, 51200},
      {{0, 0, 0}, 512, {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    put3(1, W_VEL_X, c.vel[0], c.vel[1], c.vel[2]);
    EXPECT_EQ(call(motion_steer, at(1), 0, c.grip), c.result) << c.vel[0] << " " << c.grip;
    EXPECT_EQ(get3(1, W_VEL_X), c.expected);
    EXPECT_EQ(slot(1)[W_ROT_Y], 0);
  }
  // Turning the wheel by a turns the element by (a * 85 >> 8) * d >> 10.
  SetUp();
  put3(1, W_VEL_X, 0, 0, 51200);
  // 2048 * 85 >> 8 = 680. The quarter turn added next makes the turn back lay the wheel's
  // direction on the x axis.
  int32_t a = 2048, a_ = (a * 85) >> 8;
  int32_t t = a_ + 46080;
  int32_t x1 = 0, z1 = 51200;
  ref.ry(184320 - t, x1, z1);
  // After the turn back, x1 is the speed along the wheel and z1 the slide. They are turned forward
  // again separately, because grip applies to the slide alone.
  int32_t px = x1, pz = 0, qx = 0, qz = z1;
  ref.ry(t, px, pz);
  ref.ry(t, qx, qz);
  // The length is taken from whole millimetres and rounded, so the returned speed is a multiple of
  // 512.
  int32_t d = (int32_t)llround(sqrt((double)(px >> 9) * (px >> 9) + (double)(pz >> 9) * (pz >> 9)));
  EXPECT_EQ(call(motion_steer, at(1), a, 512), d * 512);
  // With d close to 100, the element turns by roughly 680 * 100 / 1024 = 66 units in this step.
  EXPECT_EQ(slot(1)[W_ROT_Y], (a_ * d) >> 10);
  EXPECT_EQ(slot(1)[W_VEL_X], px + ((qx * 512) >> 9));
  EXPECT_EQ(slot(1)[W_VEL_Z], pz + ((qz * 512) >> 9));
  // Backwards the turn goes the other way round.
  SetUp();
  put3(1, W_VEL_X, 0, 0, -51200);
  call(motion_steer, at(1), a, 512);
  // The small negative turn is stored normalised, just below a full turn, and so lies in the upper
  // half of the range.
  EXPECT_GT(slot(1)[W_ROT_Y], 92160);
}

TEST_F(Motion, DirectionAndAngleHeadings) {
  // Headings here run from minus to plus half a turn: +z is 0, +x is minus a quarter and -x plus a
  // quarter. Height plays no part.
  struct { V target; int32_t expected; } cases[] = {
      {{0, 0, 512000}, 0},        {{512000, 0, 0}, -46080}, {{-512000, 0, 0}, 46080},
      {{0, 0, -512000}, 92160},   {{512000, 0, 512000}, -23040},
      {{-512000, 0, -512000}, 69120}, {{0, 512000, 0}, 0},  // straight above: no offset
  };
  for (const auto& c : cases) {
    put3(2, W_POS_X, c.target[0], c.target[1], c.target[2]);
    EXPECT_EQ(call(motion_direction_xz, at(1), at(2)), c.expected) << c.target[0] << "," << c.target[2];
  }
  EXPECT_EQ(call(motion_direction_xz, at(2), at(2)), 0);  // the same element
  // The table is searched with the ratio times 512, so (2, -1) looks up 256. The quadrant adds to
  // the index or mirrors it, and 720 entries are taken off to make +z the zero direction.
  struct { int32_t u, v, expected; } angles[] = {
      {0, 5, 0}, {3, 0, -46080}, {-3, 0, 46080}, {0, -5, 92160}, {0, 0, 0},
      {1, 1000, 0},                                      // ratio of 512,000: a right angle
      {1, 999, (ref.atan_index(999 * 512) - 720) * 64},  // just under it
      {-1, -1, (ref.atan_index(512) + 1440 - 720) * 64},
      {2, -1, (2880 - ref.atan_index(256) - 720) * 64},
  };
  for (const auto& c : angles) EXPECT_EQ(call(motion_angle, c.u, c.v), c.expected) << c.u << "," << c.v;
}

TEST_F(Motion, FullTurnHeadingStaysWithinOneTurn) {
  // The sideways component comes first, and its sign is opposite to motion_angle: 5 to the side
  // gives +46080 here, while 3 gives -46080 there.
  struct { int32_t v, u, expected; } cases[] = {
      {0, 5, 0},          {5, 0, 46080},  {0, -5, 92160},  {-5, 0, 138240},
      {-1, 100000, 0},    // a tiny negative side: a whole turn is angle 0
      {1, 100000, 0},     {-1, -1, (ref.atan_index(1024) + 1440) * 64},
  };
  for (const auto& c : cases) {
    int32_t a = motion_heading_full(c.v, c.u);
    EXPECT_EQ(a, c.expected) << c.v << "," << c.u;
    EXPECT_GE(a, 0);
    // A full turn must come out as 0, since 184320 itself would lie outside the range.
    EXPECT_LT(a, ANGLE_TURN);
  }
}

TEST_F(Motion, TrackAimsPitchAndYaw) {
  struct { V target; int32_t rx, ry; } cases[] = {
      {{0, 512000, 512000}, -23040, 0},     // 45 degrees up ahead: negative pitch
      {{0, -512000, 512000}, 23040, 0},
      {{0, 512000, 0}, -46080, 0},          // straight above
      {{0, -512000, 0}, 46080, 0},          // straight below
      {{-512000, 0, 0}, 0, 46080},
  };
  for (const auto& c : cases) {
    SetUp();
    // The starting value 5 shows which words are written: pitch and yaw are replaced, and roll
    // keeps its 5.
    put3(1, W_ROT_X, 5, 5, 5);
    put3(2, W_POS_X, c.target[0], c.target[1], c.target[2]);
    call(motion_track, at(1), at(2));
    EXPECT_EQ(slot(1)[W_ROT_X], c.rx) << c.target[1];
    EXPECT_EQ(slot(1)[W_ROT_Y], c.ry);
    EXPECT_EQ(slot(1)[W_ROT_Z], 5);
    slot(1)[W_ROT_X] = 9;
    call(motion_track_yr, at(1), at(2));
    EXPECT_EQ(slot(1)[W_ROT_X], 9);
    EXPECT_EQ(slot(1)[W_ROT_Y], c.ry);
  }
  SetUp();
  put3(1, W_ROT_X, 7, 7, 7);
  // Aimed at itself the element has no offset to follow, so pitch and yaw become 0 and roll stays.
  call(motion_track, at(1), at(1));
  EXPECT_EQ(get3(1, W_ROT_X), V({0, 0, 7}));
}

TEST_F(Motion, TrackSmoothTakesAShiftedStepTheShortWay) {
  put3(2, W_POS_X, 0, 512000, 512000);  // pitch -23040, yaw 0
  // 185320 is normalised to 1000 first; half of the way back to 0 then gives 500. The pitch takes
  // the short way down, -23040 >> 1 = -11520.
  put3(1, W_ROT_X, 0, 184320 + 1000, 0);
  call(motion_track_smooth, at(1), at(2), 1);
  EXPECT_EQ(slot(1)[W_ROT_X], -11520);
  EXPECT_EQ(slot(1)[W_ROT_Y], 500);
  // Across zero the step goes up and is stored without normalising.
  put3(2, W_POS_X, -512000, 0, 0);  // yaw 46080
  put3(1, W_ROT_X, 0, 184000, 0);
  call(motion_track_yr_smooth, at(1), at(2), 2);
  // The way up across zero is 46080 + 184320 - 184000 = 46400; a quarter of it, 11600, leads to
  // 195600, more than a turn.
  EXPECT_EQ(slot(1)[W_ROT_Y], 184000 + ((46080 + 184320 - 184000) >> 2));
  EXPECT_EQ(slot(1)[W_ROT_X], 0);
  // A negative wrapped step shifts arithmetically.
  put3(1, W_ROT_X, 0, 46081, 0);
  call(motion_track_yr_smooth, at(1), at(2), 1);
  // The difference is -1, and -1 >> 1 is still -1, so the aim is reached; a truncating division
  // would leave it one unit off.
  EXPECT_EQ(slot(1)[W_ROT_Y], 46080);
}

TEST_F(Motion, OrientStraightAndForward) {
  put3(1, W_VEL_X, 0, 0, 51200);
  // The element is turned to face along its velocity, the two arguments are added to pitch and
  // yaw, and roll is cleared.
  call(motion_orient_straight, at(1), 100, 200);
  EXPECT_EQ(get3(1, W_ROT_X), V({100, 200, 0}));
  put3(1, W_VEL_X, -51200, 0, 0);
  call(motion_orient_straight, at(1), 0, 0);
  EXPECT_EQ(get3(1, W_ROT_X), V({0, 46080, 0}));
  // Standing still: the point is the element itself, straight down.
  put3(1, W_VEL_X, 0, 0, 0);
  call(motion_orient_straight, at(1), 0, -5);
  EXPECT_EQ(get3(1, W_ROT_X), V({46080, -5, 0}));
  // orient_forward with k = 0 snaps like orient_straight.
  SetUp();
  put3(1, W_VEL_X, 0, 0, 51200);
  call(motion_orient_forward, at(1), 0, 1000, 0, 256);
  EXPECT_EQ(get3(1, W_ROT_X), V({0, 1000, 0}));
  // With k the rotation stays and spins toward the aim, then friction.
  SetUp();
  put3(1, W_VEL_X, 0, 0, 51200);
  call(motion_orient_forward, at(1), 0, 1000, 10, 256);
  EXPECT_EQ(get3(1, W_ROT_X), V({0, 0, 0}));
  // Pitch is already on its aim, but a difference of 0 counts as one side, so it gets -10 and yaw
  // +10. Friction of 256 / 512 then halves both.
  EXPECT_EQ(get3(1, W_SPIN_X), V({-5, 5, 0}));
}

TEST_F(Motion, SteerAngleToIsClampedAndNeedsBothOn) {
  put3(2, W_POS_X, -512000, 0, 0);  // direction 46080
  // Status starts at zero, so neither element is on and the answer is 0, even though there is an
  // angle to steer.
  EXPECT_EQ(call(motion_steer_angle_to, at(1), at(2), 100000), 0);  // both off
  slot(1)[W_STATUS] = STATUS_ON;
  slot(2)[W_STATUS] = STATUS_ON;
  EXPECT_EQ(call(motion_steer_angle_to, at(1), at(2), 100000), 46080);
  EXPECT_EQ(call(motion_steer_angle_to, at(1), at(2), 1000), 1000);
  slot(1)[W_ROT_Y] = 100000;
  // The result is the heading to the target less the element's own yaw, -53920 here; the last
  // argument limits its size in both directions.
  EXPECT_EQ(call(motion_steer_angle_to, at(1), at(2), 100000), 46080 - 100000);
  EXPECT_EQ(call(motion_steer_angle_to, at(1), at(2), 500), -500);
}

// ---- following and carrying ---------------------------------------------------------------

TEST_F(Motion, FollowMovesAFractionTowardTheOffsetPoint) {
  slot(2)[W_ROT_Y] = 46080;  // the offset 2 m ahead of the target points to -x
  call(motion_follow, at(1), at(2), 512 * 1000, 512 * 2000, 32);
  // The last argument counts in 128ths: 32 covers a quarter of the way, so 2000 * 512 becomes 2000
  // * 128. A value of 128 goes all the way.
  EXPECT_EQ(get3(1, W_POS_X), V({-2000 * 128, 1000 * 128, 0}));
  SetUp();
  slot(2)[W_ROT_Y] = 46080;
  call(motion_follow, at(1), at(2), 512 * 1000, 512 * 2000, 128);
  EXPECT_EQ(get3(1, W_POS_X), V({-1024000, 512000, 0}));
}

TEST_F(Motion, JoinCopiesStateAndOffsetsUnlessACamera) {
  // Each word from position to spin gets a value of its own, so a skipped or swapped word would
  // show.
  for (int32_t w = W_POS_X; w <= W_SPIN_Z; ++w) slot(1)[w] = w * 11;
  slot(1)[W_STATUS] = STATUS_EXTRA_ROT;
  put3(1, W_EXTRA_ROT_X, 1, 2, 3);
  uint8_t* entries = BLOCKS.instances;
  // The first four bytes of an instance entry hold the file extension backwards, and "d30." marks
  // the camera.
  memcpy(entries, "d3v.", 4);
  memcpy(entries + 64, "d30.", 4);
  slot(1)[W_INSTANCE] = (int32_t)(uintptr_t)entries;
  call(motion_join, at(1), at(2));
  for (int32_t w = W_POS_X; w <= W_SPIN_Z; ++w) EXPECT_EQ(slot(2)[w], w * 11);
  EXPECT_EQ(get3(2, W_EXTRA_ROT_X), V({1, 2, 3}));
  EXPECT_TRUE(slot(2)[W_STATUS] & STATUS_EXTRA_ROT);
  slot(1)[W_INSTANCE] = (int32_t)(uintptr_t)(entries + 64);  // a camera
  call(motion_join, at(1), at(3));
  EXPECT_EQ(get3(3, W_EXTRA_ROT_X), V({0, 0, 0}));
  EXPECT_FALSE(slot(3)[W_STATUS] & STATUS_EXTRA_ROT);
  call(motion_join_pos, at(1), at(4));
  EXPECT_EQ(get3(4, W_POS_X), get3(1, W_POS_X));
  EXPECT_EQ(get3(4, W_VEL_X), get3(1, W_VEL_X));
  // join_pos carries over position and velocity but leaves the rotation alone.
  EXPECT_EQ(get3(4, W_ROT_X), V({0, 0, 0}));
}

TEST_F(Motion, ChildPositionAndRotation) {
  put3(2, W_POS_X, 512000, 0, 0);
  put3(2, W_ROT_X, 0, 46080, 0);
  call(motion_child_pos, at(1), at(2), 0, 0, 1000);
  // The offset is turned with the parent: 1000 ahead points to -x after the quarter turn, so x is
  // 512000 - 1000.
  EXPECT_EQ(get3(1, W_POS_X), V({511000, 0, 0}));
  call(motion_child_rot, at(1), at(2), 10, 20, 30);
  // The child takes the parent's rotation unchanged; the arguments go to its rotation offsets, and
  // the status bit that makes them count is set.
  EXPECT_EQ(get3(1, W_ROT_X), V({0, 46080, 0}));
  EXPECT_EQ(get3(1, W_EXTRA_ROT_X), V({10, 20, 30}));
  EXPECT_TRUE(slot(1)[W_STATUS] & STATUS_EXTRA_ROT);
}

TEST_F(Motion, OscillateFollowsTheTickCount) {
  // The value is a times the cosine of tick * f + ph. With f = 15360, tick 3 reaches a quarter
  // turn and gives 0, tick 6 half a turn and gives -a.
  struct { uint32_t tick; int32_t a, f, ph, expected; } cases[] = {
      {0, 1000, 0, 0, 1000}, {0, 1000, 0, 92160, -1000}, {0, 1000, 0, 46080, 0},
      {3, 1000, 15360, 0, 0}, {6, 1000, 15360, 0, -1000}, {0, -1000, 5, 0, -1000},
      {0, 1000, 0, -184320, 1000},  // a whole turn back
  };
  for (const auto& c : cases) {
    TICK.count = c.tick;
    EXPECT_EQ(call(motion_oscillate, c.a, c.f, c.ph), c.expected) << c.tick << " " << c.ph;
  }
}

TEST_F(Motion, InterpolateWithoutClamping) {
  // Points outside x1..x2 continue the line: x = 15 gives 150. Equal ends give 0 instead of a
  // division by zero. The row with 2000000000 needs an intermediate product wider than 32 bits.
  struct { int32_t x, x1, x2, y1, y2, expected; } cases[] = {
      {5, 0, 10, 0, 100, 50}, {15, 0, 10, 0, 100, 150}, {5, 5, 5, 1, 2, 0},
      {1, 0, 3, 0, 10, 3}, {-1, 0, 3, 0, 10, -3}, {1000000, 0, 2000000, 0, 2000000000, 1000000000},
      {0, 10, 0, 7, 9, 9},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(motion_interpolate, c.x, c.x1, c.x2, c.y1, c.y2), c.expected) << c.x;
}

// ---- geometry ---------------------------------------------------------------------------------

TEST_F(Motion, DistancesInMillimetresTimes512) {
  // As with speeds, components are cut to whole millimetres before squaring: -1 counts as a
  // millimetre and 511 as none.
  struct { V b; int32_t distance, distance_xz; } cases[] = {
      {{3 * 512, 0, 4 * 512}, 2560, 2560}, {{0, 5 * 512, 0}, 2560, 0},
      {{-1, 0, 0}, 512, 512}, {{511, 0, 0}, 0, 0}, {{0, 0, 0}, 0, 0},
      {{-3 * 512, 4 * 512, 12 * 512}, 13 * 512, (int32_t)llround(sqrt(153.0)) * 512},
  };
  for (const auto& c : cases) {
    put3(2, W_POS_X, c.b[0], c.b[1], c.b[2]);
    EXPECT_EQ(call(motion_distance, at(1), at(2)), c.distance);
    EXPECT_EQ(call(motion_distance_xz, at(1), at(2)), c.distance_xz);
  }
}

TEST_F(Motion, DimensionsRadiiAndAreas) {
  put3(1, W_BOX_MAX_X, -1500, 2000, 0);
  slot(1)[W_RADIUS] = 750;
  slot(1)[W_LARGEST_RADIUS] = 900;
  // Axis numbers start at 1 for x. The box is kept in plain millimetres, so the size is made
  // positive and multiplied by 512.
  EXPECT_EQ(call(motion_dimension_abs, at(1), 1), 1500 * 512);
  EXPECT_EQ(call(motion_dimension_abs, at(1), 2), 2000 * 512);
  EXPECT_EQ(call(motion_dimension_abs, at(1), 3), 0);
  EXPECT_EQ(call(motion_dimension_abs, at(1), 100000), 0);  // outside the slot: nothing read
  EXPECT_EQ(call(motion_radius, at(1)), 750 * 512);
  EXPECT_EQ(call(motion_radius_max, at(1)), 900 * 512);
  put3(1, W_POS_X, 100, 0, -50);
  // Bounds are inclusive, and a hit is -1. Reversed bounds, as in the last row, are not exchanged
  // and match nothing.
  struct { int32_t x1, x2, z1, z2, expected; } areas[] = {
      {100, 100, -50, -50, -1}, {0, 200, -100, 0, -1}, {101, 200, -100, 0, 0},
      {0, 99, -100, 0, 0}, {0, 200, -49, 0, 0}, {200, 0, -100, 0, 0},
  };
  for (const auto& c : areas)
    EXPECT_EQ(call(motion_inside_area_xz, at(1), c.x1, c.x2, c.z1, c.z2), c.expected) << c.x1;
}

TEST_F(Motion, NearestElementAmongOnesThatAreOnAndMatch) {
  EXPECT_EQ(call(motion_nearest_element, at(0), -1), 0);  // every other one is off
  // The second argument of the call is a mask on the id, so id 3 answers to both 1 and 2. Of two
  // elements equally near, the lower slot wins.
  struct { int32_t pos, id, status; } others[] = {
      {0, 0, 0},                  // slot 0: the asking element
      {5000, 1, STATUS_ON},       // slot 1
      {1000, 2, STATUS_ON},       // slot 2: nearest, other id bit
      {3000, 3, STATUS_ON},       // slot 3
      {-3000, 1, STATUS_ON},      // slot 4: as near as slot 3, later
      {100, 1, 0},                // slot 5: off
  };
  for (int32_t i = 1; i < 6; ++i) {
    slot(i)[W_POS_X] = others[i].pos * 512;
    slot(i)[W_ID] = others[i].id;
    slot(i)[W_STATUS] = others[i].status;
  }
  EXPECT_EQ(call(motion_nearest_element, at(0), 1), at(3));
  EXPECT_EQ(call(motion_nearest_element, at(0), 2), at(2));
  EXPECT_EQ(call(motion_nearest_element, at(0), 4), 0);
  slot(3)[W_STATUS] = 0;
  EXPECT_EQ(call(motion_nearest_element, at(0), 1), at(4));
  // Slot 3 shares the bit but was turned off above, which leaves the asking element alone, and the
  // answer is 0.
  EXPECT_EQ(call(motion_nearest_element, at(2), 2), 0);  // itself does not count
}

TEST_F(Motion, RandomPositionStaysInItsBounds) {
  for (int32_t n = 0; n < 200; ++n) {
    call(motion_random_position_xz, at(1), -1000, 1000, 5000, 4000);  // z bounds swapped
    EXPECT_GE(slot(1)[W_POS_X], -1000);
    EXPECT_LE(slot(1)[W_POS_X], 1000);
    EXPECT_GE(slot(1)[W_POS_Z], 4000);
    EXPECT_LE(slot(1)[W_POS_Z], 5000);
  }
  // Equal bounds leave a single possible value, and y keeps the 0 it had.
  call(motion_random_position_xz, at(1), 7, 7, -3, -3);
  EXPECT_EQ(get3(1, W_POS_X), V({7, 0, -3}));
}

TEST_F(Motion, SightAlongTheForwardRay) {
  // The target is a sphere whose radius is in plain millimetres: 900 to the side still touches a
  // radius of 1000, while 5000 does not.
  struct { V eye_rot; V target_mm; int32_t radius; int32_t expected; bool offsets; } cases[] = {
      {{0, 0, 0}, {0, 0, 5000}, 1000, 1, false},       // straight ahead, in range
      {{0, 0, 0}, {0, 0, -5000}, 1000, -1, false},     // behind the ray's start
      {{0, 0, 0}, {0, 0, 20000}, 1000, -1, false},     // beyond the range
      {{0, 0, 0}, {5000, 0, 5000}, 1000, -1, false},   // off to the side
      {{0, 0, 0}, {900, 0, 5000}, 1000, 1, false},     // grazing the sphere
      {{0, 46080, 0}, {-5000, 0, 0}, 1000, 1, false},  // turned a quarter
      {{0, 46080, 0}, {0, 0, 5000}, 1000, -1, false},
      {{0, 46080, 0}, {-5000, 0, 0}, 1000, 1, true},   // the quarter from the offsets
  };
  for (const auto& c : cases) {
    SetUp();
    slot(1)[W_STATUS] = STATUS_ON;
    slot(2)[W_STATUS] = STATUS_ON;
    if (c.offsets) {
      slot(1)[W_STATUS] |= STATUS_EXTRA_ROT;
      // The ordinary rotation stays zero in this case, so a hit shows that the offsets turn the
      // ray.
      put3(1, W_EXTRA_ROT_X, c.eye_rot[0], c.eye_rot[1], c.eye_rot[2]);
    } else {
      put3(1, W_ROT_X, c.eye_rot[0], c.eye_rot[1], c.eye_rot[2]);
    }
    put3(2, W_POS_X, c.target_mm[0] * 512, c.target_mm[1] * 512, c.target_mm[2] * 512);
    slot(2)[W_RADIUS] = c.radius;
    EXPECT_EQ(call(motion_sight, at(1), at(2), 512 * 10000, 128), c.expected)
        << c.target_mm[0] << "," << c.target_mm[2] << " " << c.offsets;
  }
  SetUp();
  put3(2, W_POS_X, 0, 0, 512 * 5000);
  slot(2)[W_STATUS] = STATUS_ON;
  EXPECT_EQ(call(motion_sight, at(1), at(2), 512 * 10000, 128), -1);  // the eye is off
}

TEST_F(Motion, ElementArgumentsOutsideTheSlotsTouchNothing) {
  std::vector<int32_t> before(BLOCKS.slots, BLOCKS.slots + SLOT_WORDS * MAX_ELEMENTS);
  // Zero, an arbitrary number, an address inside a slot but not at its start, one before the first
  // slot, and one in another block.
  int32_t bad[] = {0, 12345, at(1) + 4, at(0) - 1024, (int32_t)(uintptr_t)BLOCKS.instances};
  for (int32_t b : bad) {
    call(motion_position_x_set, b, 99);
    call(motion_gravity, b, 1, 2, 3);
    // Here the source is valid and the target is not; in child_rot below the child is the bad one.
    // Neither may write through the bad address.
    call(motion_join, at(1), b);
    call(motion_child_rot, b, at(1), 1, 2, 3);
    call(motion_speed_set, b, 1000);
  }
  // Comparing the whole block also catches a write that lands in a slot other than the ones named.
  EXPECT_EQ(std::vector<int32_t>(BLOCKS.slots, BLOCKS.slots + SLOT_WORDS * MAX_ELEMENTS), before);
}

}  // namespace
