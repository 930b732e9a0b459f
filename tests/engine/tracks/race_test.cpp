// race_test.cpp -- checkpoint segments with their height bands, and a small
// race of three elements: checkpoints passed in order, laps and positions.
#include <limits.h>

#include "brain/builtins/race.h"
#include "kit.h"

namespace {

const int32_t MM = 512;  // position units per millimetre

void place(int32_t element, int32_t x_mm, int32_t z_mm, int32_t y_mm = 0) {
  slot(element)[W_POS_X] = x_mm * MM;
  slot(element)[W_POS_Y] = y_mm * MM;
  slot(element)[W_POS_Z] = z_mm * MM;
}

class Races : public ::testing::Test {
 protected:
  void SetUp() override {
    kit_setup();
    race_tables_reset();
  }
};

TEST_F(Races, CheckpointSegmentsAlongTheAxesAndTurned) {
  struct Case {
    const char* what;
    int32_t x1, z1, x2, z2;  // mm
    int32_t x, z, radius;    // element, mm
    int32_t expected;
  };
  const Case cases[] = {
      {"along z, within reach", 0, 0, 0, 1000, 30, 500, 50, -1},
      {"along z, reach exactly", 0, 0, 0, 1000, -50, 500, 50, -1},
      {"along z, out of reach", 0, 0, 0, 1000, 60, 500, 50, 0},
      {"along z, before the start", 0, 0, 0, 1000, 0, -1, 5000, 0},
      {"along z, at the end", 0, 0, 0, 1000, 0, 1000, 0, -1},
      {"along z, past the end", 0, 0, 0, 1000, 0, 1001, 5000, 0},
      {"along z, ends given downward", 0, 1000, 0, 0, 10, 500, 10, -1},
      {"along z, negative coordinates", -2000, -3000, -2000, -1000, -2000, -2000, 0, -1},
      {"along x, within reach", -500, 200, 500, 200, 0, 210, 10, -1},
      {"along x, out of reach", -500, 200, 500, 200, 0, 211, 10, 0},
      {"along x, beyond the end", -500, 200, 500, 200, 600, 200, 50, 0},
      {"along x, ends given leftward", 500, 200, -500, 200, -499, 190, 10, -1},
      {"both ends equal", 100, 100, 100, 100, 100, 100, 1000, 0},
      {"diagonal, on the segment", 0, 0, 1000, 1000, 500, 500, 10, -1},
      {"diagonal, 14 mm across with 10 mm reach", 0, 0, 1000, 1000, 500, 520, 10, 0},
      {"diagonal, 14 mm across with 20 mm reach", 0, 0, 1000, 1000, 500, 520, 20, -1},
      {"diagonal, past the end", 0, 0, 1000, 1000, 1200, 1200, 20, 0},
      {"diagonal, before the start", 0, 0, 1000, 1000, -100, -100, 20, 0},
      {"diagonal, ends given backward", 1000, 1000, 0, 0, 300, 300, 10, -1},
      {"steep, near the middle", 0, 0, 100, 3000, 50, 1500, 5, -1},
      {"steep, off to the side", 0, 0, 100, 3000, 150, 1500, 20, 0},
      {"falling diagonal", -3000, 1000, -1000, -1000, -2000, 0, 5, -1},
  };
  for (const Case& c : cases) {
    call("checkpoint_reset");
    call("checkpoint_add", c.x1 * MM, c.z1 * MM, c.x2 * MM, c.z2 * MM);
    place(1, c.x, c.z, 123456);  // no height limit
    slot(1)[W_RADIUS] = c.radius;
    EXPECT_EQ(call("checkpoint", addr(1), 0), c.expected) << c.what;
  }
}

TEST_F(Races, HeightBandsAndTheTableLimits) {
  call("checkpoint_add", 0, 0, 0, 1000 * MM);
  call("checkpoint_height_set", 1000 * MM, 0);
  struct Case {
    int32_t y;  // position units
    int32_t expected;
  };
  const Case cases[] = {{500 * MM, -1}, {1000 * MM + 511, -1}, {1001 * MM, 0}, {0, -1}, {-1, 0}, {INT_MIN, 0}};
  place(1, 0, 500);
  for (const Case& c : cases) {
    slot(1)[W_POS_Y] = c.y;
    EXPECT_EQ(call("checkpoint", addr(1), 0), c.expected) << c.y;
  }
  // A new checkpoint keeps the band its table entry had; after a reset
  // that is no limit at all.
  call("checkpoint_reset");
  EXPECT_EQ(RACE.checkpoint_count, 0);
  call("checkpoint_add", 0, 0, 0, 1000 * MM);
  slot(1)[W_POS_Y] = INT_MAX;
  EXPECT_EQ(call("checkpoint", addr(1), 0), -1);
  EXPECT_EQ(RACE.checkpoints[0].top, INT_MAX);
  EXPECT_EQ(RACE.checkpoints[0].bottom, INT_MIN);

  for (int32_t k = 1; k < 1005; ++k) call("checkpoint_add", k * MM, 0, k * MM, MM);
  EXPECT_EQ(RACE.checkpoint_count, CHECKPOINTS_MAX);
  EXPECT_EQ(RACE.checkpoints[999].x1, 999);
  call("checkpoint_height_set", 5 * MM, -5 * MM);
  EXPECT_EQ(RACE.checkpoints[999].top, 5);
  EXPECT_EQ(RACE.checkpoints[999].bottom, -5);
  // Indexes beyond the table read a cleared checkpoint.
  for (int32_t k : {1000, 5000, -1, INT_MAX}) EXPECT_EQ(call("checkpoint", addr(1), k), 0) << k;
}

TEST_F(Races, ThreeRacersPassCheckpointsCountLapsAndRank) {
  call("checkpoint_add", 0, -1000 * MM, 0, 1000 * MM);            // 0: along z at x = 0
  call("checkpoint_add", 2000 * MM, 5000 * MM, 4000 * MM, 5000 * MM);  // 1: along x at z = 5000
  call("checkpoint_add", -3000 * MM, 1000 * MM, -1000 * MM, 3000 * MM);  // 2: diagonal
  const int32_t A = 1, B = 2, C = 3;
  for (int32_t e : {A, B, C}) {
    slot(e)[W_RADIUS] = 50;
    place(e, 9000, 9000);
    call("race_on", addr(e));
  }
  call("race_on", addr(B));  // already racing
  EXPECT_EQ(RACE.racer_count, 3);

  struct Step {
    int32_t ax, az, bx, bz, cx, cz;  // positions before the update, mm
    int32_t a_next, a_lap, b_next, b_lap, c_next, c_lap;
    int32_t a_pos, b_pos, c_pos;
  };
  const Step steps[] = {
      // A touches checkpoint 0, the others are far away.
      {0, 0, 9000, 9000, 9000, 9000, 1, 0, 0, 0, 0, 0, 1, 2, 2},
      // A stays on checkpoint 0: it waits for checkpoint 1 now.
      {0, 0, 9000, 9000, 9000, 9000, 1, 0, 0, 0, 0, 0, 1, 2, 2},
      // A on 1, B on 0.
      {3000, 5000, 0, 500, 9000, 9000, 2, 0, 1, 0, 0, 0, 1, 2, 3},
      // A on the diagonal 2 ends its first lap; C on 0 draws level with B.
      {-2000, 2000, 0, 500, 0, -500, 0, 1, 1, 0, 1, 0, 1, 2, 3},
      // B and C on the same lap and checkpoint: nearer to checkpoint 1's midpoint is ahead.
      {-2000, 2000, 1000, 500, 2500, 4000, 0, 1, 1, 0, 1, 0, 1, 3, 2},
  };
  int32_t k = 0;
  for (const Step& s : steps) {
    place(A, s.ax, s.az);
    place(B, s.bx, s.bz);
    place(C, s.cx, s.cz);
    race_update();
    EXPECT_EQ(call("race_next_checkpoint", addr(A)), s.a_next) << "step " << k;
    EXPECT_EQ(call("race_next_checkpoint", addr(B)), s.b_next) << "step " << k;
    EXPECT_EQ(call("race_next_checkpoint", addr(C)), s.c_next) << "step " << k;
    // race_lap counts the lap under way: one less while the next checkpoint is 0.
    EXPECT_EQ(call("race_lap", addr(A)), s.a_lap - (s.a_next == 0)) << "step " << k;
    EXPECT_EQ(call("race_lap", addr(B)), s.b_lap - (s.b_next == 0)) << "step " << k;
    EXPECT_EQ(call("race_lap", addr(C)), s.c_lap - (s.c_next == 0)) << "step " << k;
    EXPECT_EQ(call("race_position", addr(A)), s.a_pos) << "step " << k;
    EXPECT_EQ(call("race_position", addr(B)), s.b_pos) << "step " << k;
    EXPECT_EQ(call("race_position", addr(C)), s.c_pos) << "step " << k;
    k++;
  }
  EXPECT_EQ(RACE.racers[0].lap, 1);
  EXPECT_EQ(call("race_lap", addr(A)), 0);  // lap 1 done, next checkpoint 0

  // Setting lap and checkpoint; a racer leaving is replaced by the last one.
  EXPECT_EQ(call("race_lap_set", addr(C), 4), 0);
  EXPECT_EQ(call("race_next_checkpoint_set", addr(C), 2), 0);
  EXPECT_EQ(call("race_position", addr(C)), 1);
  call("race_off", addr(A));
  EXPECT_EQ(RACE.racer_count, 2);
  EXPECT_EQ(RACE.racers[0].element, addr(C));
  EXPECT_EQ(RACE.racers[0].lap, 4);
  EXPECT_EQ(RACE.racers[0].next, 2);
  for (const char* name : {"race_lap", "race_next_checkpoint", "race_position"})
    EXPECT_EQ(call(name, addr(A)), -1) << name;
  EXPECT_EQ(call("race_lap_set", addr(A), 3), -1);
  EXPECT_EQ(call("race_next_checkpoint_set", addr(A), 3), -1);
  call("race_off", addr(A));  // not racing: nothing changes
  EXPECT_EQ(RACE.racer_count, 2);

  // A next checkpoint far beyond the table still gives a position.
  EXPECT_EQ(call("race_next_checkpoint_set", addr(B), 50000), 0);
  EXPECT_EQ(call("race_position", addr(B)), 2);  // C is laps ahead
  race_update();
  EXPECT_EQ(call("race_next_checkpoint", addr(B)), 50000);
}

TEST_F(Races, RacerTableLimitAndResets) {
  PROJECT.last = 255;
  for (int32_t e = 0; e <= 255; ++e) call("race_on", addr(e));
  EXPECT_EQ(RACE.racer_count, RACERS_MAX);
  EXPECT_EQ(call("race_lap", addr(255)), -1);
  EXPECT_EQ(call("race_lap", addr(254)), -1);  // lap 0, next checkpoint 0
  EXPECT_EQ(call("race_next_checkpoint", addr(254)), 0);
  call("race_off", addr(10));
  call("race_on", addr(10) + 4);  // not an element's slot
  call("race_on", 0);
  EXPECT_EQ(RACE.racer_count, RACERS_MAX - 1);

  // checkpoint_reset leaves the racers; the run set-up clears both.
  call("checkpoint_add", 0, 0, 0, MM);
  call("checkpoint_reset");
  EXPECT_EQ(RACE.racer_count, RACERS_MAX - 1);
  call("checkpoint_add", 0, 0, 0, MM);
  race_tables_reset();
  EXPECT_EQ(RACE.racer_count, 0);
  EXPECT_EQ(RACE.checkpoint_count, 0);
  EXPECT_EQ(RACE.checkpoints[0].x2, 0);
  EXPECT_EQ(RACE.checkpoints[0].z2, 0);
  EXPECT_EQ(RACE.checkpoints[0].top, INT_MAX);
  EXPECT_EQ(call("race_lap", addr(1)), -1);
}

}  // namespace
