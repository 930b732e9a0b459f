// tick_test.cpp -- the brain tick with hand-written brains in the code area
// (element order, status bits, run counts, tick count, debug value), and a
// whole test run inside this process: what it restores afterwards.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "brain/compiler.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "core/startup.h"
#include "core/testrun.h"
#include "project/project.h"
#include "project/slot.h"
#include "runkit.h"
#include "testenv.h"
#include "ui/panel.h"

namespace {

int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }

// Machine code pieces, run with EDI = the element's slot.
const std::vector<uint8_t> COUNT = {0xFF, 0x87, 0xFC, 0x03, 0x00, 0x00};        // inc dword [edi+1020]
const std::vector<uint8_t> SELF_OFF = {0x83, 0x67, 0x58, 0xFE};                  // and dword [edi+88], -2
const std::vector<uint8_t> NEXT_ON = {0x83, 0x8F, 0x58, 0x04, 0x00, 0x00, 0x01};  // or dword [edi+1112], 1

// Writes each element's brain (pieces followed by ret) into the code area.
void load_brains(const std::vector<std::vector<std::vector<uint8_t>>>& brains) {
  brain_compile_begin();
  for (size_t i = 0; i < brains.size(); ++i) {
    slot((int32_t)i)[W_BRAIN] = (int32_t)(uintptr_t)(BRAINC.area + BRAINC.write);
    brain_entry_add(BRAINC.write);  // standing in for the compiler
    for (const auto& piece : brains[i])
      for (uint8_t b : piece) BRAINC.area[BRAINC.write++] = b;
    BRAINC.area[BRAINC.write++] = 0xC3;  // ret
  }
  brain_compile_end();
}

class Tick : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_memory_init();
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    PROJECT.last = 2;
    TICK.count = 0;
  }
};

TEST_F(Tick, ElementOrderAndStatusBits) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::vector<uint8_t>>> brains;
    int32_t on[3];        // status at the start
    int32_t runs[2][3];   // run counts after tick 1 and after tick 2
  };
  // BACK_ON in element 1 sets element 0's bit 0: displacement -1024 + 88.
  const std::vector<uint8_t> prev_on = {0x83, 0x8F, 0x58, 0xFC, 0xFF, 0xFF, 0x01};
  const Case cases[] = {
      {"switched off by its own brain: runs this tick, not the next",
       {{COUNT, SELF_OFF}, {COUNT}, {COUNT}}, {1, 1, 1}, {{1, 1, 1}, {1, 2, 2}}},
      {"switched on by an earlier brain: runs in the same tick",
       {{COUNT, NEXT_ON}, {COUNT}, {COUNT}}, {1, 0, 0}, {{1, 1, 0}, {2, 2, 0}}},
      {"switched on by a later brain: from the next tick",
       {{COUNT}, {COUNT, prev_on}, {COUNT}}, {0, 1, 0}, {{0, 1, 0}, {1, 2, 0}}},
      {"disabled elements keep their slot but do not run",
       {{COUNT}, {COUNT}, {COUNT}}, {1, STATUS_ON | STATUS_DISABLED, STATUS_DISABLED}, {{1, 0, 0}, {2, 0, 0}}},
  };
  for (const auto& c : cases) {
    SetUp();
    load_brains(c.brains);
    for (int32_t i = 0; i < 3; ++i) slot(i)[W_STATUS] = c.on[i];
    for (int32_t t = 0; t < 2; ++t) {
      brain_tick();
      for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(slot(i)[W_RUN_COUNT], c.runs[t][i]) << c.what << " tick " << t + 1 << " element " << i;
        EXPECT_EQ(slot(i)[W_FIRST_VARIABLE], c.runs[t][i]) << c.what;
      }
    }
    EXPECT_EQ(TICK.count, 2u) << c.what;
  }
}

TEST_F(Tick, ClearsRotationOffsetBitInEverySlotAndCountsTicks) {
  load_brains({{}, {}, {}});
  for (int32_t i = 0; i < MAX_ELEMENTS; ++i) slot(i)[W_STATUS] = STATUS_EXTRA_ROT | STATUS_SHOWN;
  TICK.count = 0xFFFFFFFFu;
  brain_tick();
  for (int32_t i = 0; i < MAX_ELEMENTS; ++i) ASSERT_EQ(slot(i)[W_STATUS], STATUS_SHOWN) << i;
  EXPECT_EQ(TICK.count, 0u);  // 32 bits, wrapping
  // Slots beyond the project's elements never run.
  PROJECT.last = 0;
  load_brains({{COUNT}});
  slot(1)[W_BRAIN] = slot(0)[W_BRAIN];
  slot(0)[W_STATUS] = slot(1)[W_STATUS] = STATUS_ON;
  brain_tick();
  EXPECT_EQ(slot(0)[W_RUN_COUNT], 1);
  EXPECT_EQ(slot(1)[W_RUN_COUNT], 0);
}

TEST_F(Tick, DebugValueLine) {
  struct { int32_t value; const char* line; } cases[] = {
      {-1, "Debug value: -1 (HEX: 0xFFFFFFFF)"},
      {255, "Debug value: 255 (HEX: 0x000000FF)"},
      {0, "Debug value: 0 (HEX: 0x00000000)"},
      {-2147483647 - 1, "Debug value: -2147483648 (HEX: 0x80000000)"},
  };
  for (const auto& c : cases) EXPECT_STREQ(text_cstr(debug_line(c.value)), c.line);
  TICK.debug_on = 0;
  EXPECT_EQ(builtin_debug(slot(0), 7, 0, 0, 0, 0), 7);
  EXPECT_EQ(builtin_debug(slot(1), -3, 0, 0, 0, 0), -3);  // the last call wins
  EXPECT_EQ(TICK.debug_value, -3);
  EXPECT_EQ(TICK.debug_on, 1);
}

// A whole run in this process, with a hook that plays a brain changing the
// collision map and the fog every step.
int32_t hook_steps = 0;
void change_everything(int32_t) {
  ++hook_steps;
  BLOCKS.collision_map[1234] ^= 0x5A;
  FOG.start += 100;
  FOG.colour = 0x123456;
  SETTINGS.sprite_clipping = 0;
  EXPECT_EQ(PANEL.overlay, 1);
}

TEST(TestRun, RestoresMapFogAndClippingAndLoadsGlobals) {
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, {{"a", "var n=0\nn=n+1\n"}, {"b", "", 0}});
  testenv_write(tree + "temp/globvars.dat", "77\r\n5\r\n");
  ASSERT_EQ(chdir(tree.c_str()), 0);
  ENGINE.headless = 1;
  startup_prepare();
  text_copy(ENGINE.data_folder, ENGINE.working_folder);
  text_append_c(ENGINE.data_folder, "data/");
  text* path = text_set(text_new(), project.c_str());
  project_load(path);
  text_release(path);
  ASSERT_EQ(project_element_count(), 2);

  for (int32_t i = 0; i < BLOCK_COLLISION_MAP; ++i) BLOCKS.collision_map[i] = (uint8_t)(i * 7);
  // The project's fog (metres in the visibility settings) is what the run
  // starts from and what it puts back.
  PROJECT.visibility.fog_start = 2;
  PROJECT.visibility.fog_end = 4;
  PROJECT.visibility.fog_colour = 0x00FF00;
  SETTINGS.sprite_clipping = 5;
  std::vector<uint8_t> map(BLOCKS.collision_map, BLOCKS.collision_map + BLOCK_COLLISION_MAP);

  TESTRUN.options = TestRunOptions{};
  TESTRUN.options.fast = 1;
  TESTRUN.options.step_limit = 9;
  TESTRUN.options.before_step = change_everything;
  test_run();
  TESTRUN.options = TestRunOptions{};

  EXPECT_EQ(hook_steps, 9);
  EXPECT_EQ(TESTRUN.steps, 9);
  EXPECT_EQ(slot(0)[W_RUN_COUNT], 13);
  EXPECT_EQ(slot(1)[W_RUN_COUNT], 0);  // switched off in its record
  EXPECT_EQ(std::vector<uint8_t>(BLOCKS.collision_map, BLOCKS.collision_map + BLOCK_COLLISION_MAP), map);
  EXPECT_EQ(FOG.start, 2 * 512);
  EXPECT_EQ(FOG.end, 4 * 512);
  EXPECT_EQ(FOG.colour, 0x00FF00);
  EXPECT_EQ(FOG.colour16, 0x07E0);
  EXPECT_EQ(SETTINGS.sprite_clipping, 5);
  EXPECT_EQ(PANEL.overlay, 0);
  EXPECT_EQ(ENGINE.exit_request, -1);
  EXPECT_EQ(BLOCKS.globals[0], 77);  // the range is 0..0 at the start of a run
  EXPECT_EQ(BLOCKS.globals[1], 0);
  ASSERT_EQ(chdir("/"), 0);
  testenv_remove_tree(tree);
}

}  // namespace
