// routines_test.cpp -- the engine routines of the string instructions (the
// globals file, program start, video), saving and resuming game states,
// hardware ports through a stand-in, and execute() on hand-written brains.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "brain/brainfile.h"
#include "brain/builtins/builtins.h"
#include "brain/builtins/globals.h"
#include "brain/builtins/state.h"
#include "brain/compiler.h"
#include "core/engine.h"
#include "core/testrun.h"
#include "platform/codemem.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "project/project.h"
#include "project/slot.h"
#include "testenv.h"
#include "text/text.h"

namespace {

int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }
int32_t addr(int32_t i) { return (int32_t)(uintptr_t)slot(i); }
int32_t lit(const char* s) { return (int32_t)(uintptr_t)s; }

int32_t routine(int32_t which, int32_t a1, int32_t a2 = 0) {
  return BRAIN_ROUTINES[which](slot(0), a1, a2, 0, 0, 0);
}

int32_t call(const char* name, int32_t a1 = 0, int32_t a2 = 0) {
  int32_t row = builtin_find(name, (int32_t)strlen(name));
  EXPECT_GE(row, 0) << name;
  return row < 0 ? 0 : BUILTINS[row].handler(slot(0), a1, a2, 0, 0, 0);
}

// Each test works in a folder of its own, which is also the working folder.
class Routines : public ::testing::Test {
 protected:
  std::string folder, previous;
  void SetUp() override {
    engine_memory_init();
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    memset(BLOCKS.globals, 0, GLOBALS_COUNT * 4);
    PROJECT.last = 3;
    char here[4096];
    previous = getcwd(here, sizeof here) ? here : "/";
    char name[] = "/tmp/zelko-state-XXXXXX";
    folder = std::string(mkdtemp(name)) + "/";
    ASSERT_EQ(chdir(folder.c_str()), 0);
    mkdir((folder + "temp").c_str(), 0755);
    if (ENGINE.working_folder) text_set(ENGINE.working_folder, folder.c_str());
  }
  void TearDown() override {
    if (chdir(previous.c_str()) != 0) {
    }
    testenv_remove_tree(folder);
    call("globals_io_set", 0, 0);
  }
};

TEST_F(Routines, GlobalsFileCoversTheInputOutputRange) {
  BLOCKS.globals[9] = 1;
  BLOCKS.globals[10] = -5;
  BLOCKS.globals[11] = 0;
  BLOCKS.globals[12] = INT_MIN;
  BLOCKS.globals[13] = 2;
  call("globals_io_set", 10, 12);
  EXPECT_EQ(routine(ROUTINE_GLOBALS_SAVE, lit("temp/g.txt")), -1);
  EXPECT_EQ(testenv_read(folder + "temp/g.txt"), "-5\r\n0\r\n-2147483648\r\n");

  for (int32_t g = 9; g <= 13; ++g) BLOCKS.globals[g] = 77;
  EXPECT_EQ(routine(ROUTINE_GLOBALS_LOAD, lit("temp/g.txt")), -1);
  const int32_t want[] = {77, -5, 0, INT_MIN, 77};
  for (int32_t g = 9; g <= 13; ++g) EXPECT_EQ(BLOCKS.globals[g], want[g - 9]) << "global " << g;

  // A shorter file and a missing one; the failures are reported in message
  // boxes, answered at once in a headless engine.
  ENGINE.headless = 1;
  testenv_write(folder + "temp/short.txt", "4\r\n");
  EXPECT_EQ(routine(ROUTINE_GLOBALS_LOAD, lit("temp/short.txt")), -1);
  EXPECT_EQ(BLOCKS.globals[10], 4);
  BLOCKS.globals[10] = 3;
  EXPECT_EQ(routine(ROUTINE_GLOBALS_LOAD, lit("temp/none.txt")), 0);
  EXPECT_EQ(BLOCKS.globals[10], 3);
  EXPECT_EQ(routine(ROUTINE_GLOBALS_SAVE, lit("no/such/folder/g.txt")), 0);
  EXPECT_EQ(routine(ROUTINE_GLOBALS_SAVE, lit("")), 0);
  ENGINE.headless = 0;
}

TEST_F(Routines, ProgramsStartFromAnArgumentListNeverAShell) {
  // A shell would split at ';' and run "b" and "c"; here "a;b" is one word.
  EXPECT_EQ(routine(ROUTINE_RUN_PROGRAM, lit("touch a;b  c\t$(d)"), 0), -1);
  EXPECT_TRUE(testenv_exists(folder + "a;b"));
  EXPECT_TRUE(testenv_exists(folder + "c"));
  EXPECT_TRUE(testenv_exists(folder + "$(d)"));
  EXPECT_FALSE(testenv_exists(folder + "a"));

  struct Case {
    const char* line;
    int32_t result;
  };
  const Case cases[] = {
      {"no-such-program-here", 0},
      {"./missing/program", 0},
      {"", 0},
      {"   ", 0},
      {"temp", 0},  // a folder, not a program
      {"true", -1},
      {"/bin/true extra words", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(routine(ROUTINE_RUN_PROGRAM, lit(c.line), 0), c.result) << c.line;
}

TEST_F(Routines, ProgramInTheWorkingFolderAndInTheBackground) {
  testenv_write(folder + "maker", "#!/bin/sh\necho made > \"$1\"\n");
  chmod((folder + "maker").c_str(), 0755);
  EXPECT_EQ(routine(ROUTINE_RUN_PROGRAM, lit("maker out.txt"), 0), -1);
  EXPECT_EQ(testenv_read(folder + "out.txt"), "made\n");

  // run_task: returns at once, the program goes on and is collected later.
  EXPECT_EQ(routine(ROUTINE_RUN_PROGRAM, lit("sleep 1"), 1), -1);
  EXPECT_EQ(process_background_running(), 1);
  for (int i = 0; i < 300 && process_background_running() > 0; ++i) usleep(10000);
  EXPECT_EQ(process_background_running(), 0);
}

TEST_F(Routines, VideoThatCannotBePlayedReturnsAfterAMessage) {
  ENGINE.headless = 1;  // the message boxes are answered at once
  testenv_write(folder + "clip.avi", "not really a video");
  EXPECT_EQ(routine(ROUTINE_PLAY_VIDEO, lit("clip.avi"), 0), 0);
  EXPECT_EQ(routine(ROUTINE_PLAY_VIDEO, lit("clip.avi"), 1), 0);
  EXPECT_EQ(call("play_task_status"), 0);
  EXPECT_EQ(routine(ROUTINE_PLAY_VIDEO, lit("missing.avi"), 1), 0);
  ENGINE.headless = 0;
}

TEST_F(Routines, SaveAndResumeOnlyInStandAlonePlay) {
  int32_t standalone = ENGINE.standalone;
  struct Case {
    int32_t standalone;
    const char* name;
    int32_t arg;
    const char* file;
  };
  const Case cases[] = {{0, "save", 0, 0}, {0, "save_x", 4, 0}, {1, "save", 0, "curr0.dat"},
                        {1, "save_x", 12, "curr12.dat"}};
  for (const auto& c : cases) {
    ENGINE.standalone = c.standalone;
    RUNCTL.current_level = 7;
    RUNCTL.frame_timer_reset = 0;
    slot(2)[5] = 4321;
    BLOCKS.globals[2047] = -9;
    call(c.name, c.arg);
    if (!c.file) {
      EXPECT_FALSE(testenv_exists(folder + "curr0.dat")) << c.name;
      EXPECT_FALSE(testenv_exists(folder + "curr4.dat")) << c.name;
      continue;
    }
    std::string saved = testenv_read(folder + c.file);
    ASSERT_EQ(saved.size(), 270344u) << c.file;
    int32_t level, word, global;
    memcpy(&level, saved.data(), 4);
    memcpy(&word, saved.data() + 8 + 2 * SLOT_BYTES + 20, 4);
    memcpy(&global, saved.data() + 8 + BLOCK_SLOTS + 2047 * 4, 4);
    EXPECT_EQ(level, 7);
    EXPECT_EQ(word, 4321);
    EXPECT_EQ(global, -9);
    EXPECT_EQ(RUNCTL.save_slot, c.arg);
    EXPECT_EQ(RUNCTL.frame_timer_reset, 1) << "the frame timer goes 150 ms ahead";
  }

  // Resume: -4 only when the state file of the slot is there.
  const Case resumes[] = {{0, "resume", 0, 0}, {1, "resume_x", 5, 0}, {1, "resume", 0, "x"},
                          {1, "resume_x", 12, "x"}};
  for (const auto& c : resumes) {
    ENGINE.standalone = c.standalone;
    ENGINE.exit_request = -1;
    call(c.name, c.arg);
    EXPECT_EQ(ENGINE.exit_request, c.file ? -4 : -1) << c.name << " " << c.arg;
  }
  ENGINE.standalone = standalone;
  ENGINE.exit_request = -1;
}

TEST_F(Routines, PauseInAHeadlessRunGoesStraightOn) {
  int32_t fast = TESTRUN.options.fast;
  TESTRUN.options.fast = 1;
  RUNCTL.frame_timer_reset = 0;
  uint32_t before = timer_ticks();
  call("pause");
  EXPECT_EQ(RUNCTL.frame_timer_reset, 1);
  EXPECT_GE(RUNCTL.frame_timer, before + FRAME_TIMER_AHEAD);
  EXPECT_LE(RUNCTL.frame_timer, timer_ticks() + FRAME_TIMER_AHEAD);
  TESTRUN.options.fast = fast;
}

uint32_t fake_value;
std::vector<std::vector<uint32_t>> port_log;

uint32_t fake_read(int32_t port, int32_t bytes) {
  port_log.push_back({0, (uint32_t)port, (uint32_t)bytes});
  return fake_value;
}
void fake_write(int32_t port, int32_t bytes, uint32_t value) {
  port_log.push_back({1, (uint32_t)port, (uint32_t)bytes, value});
}

TEST_F(Routines, HardwarePorts) {
  PORTS.read_hook = fake_read;
  PORTS.write_hook = fake_write;
  struct Case {
    const char* name;
    int32_t port, value;
    uint32_t device;  // what the port gives
    int32_t result;
    std::vector<uint32_t> logged;
  };
  const Case cases[] = {
      {"input_b", 0x378, 0, 0x1F0, -16, {0, 0x378, 1}},  // byte, sign-extended
      {"input_b", 0x10379, 0, 0x7F, 127, {0, 0x379, 1}},  // low 16 bits of the port
      {"input_w", 0x60, 0, 0x1FFFF, 65535, {0, 0x60, 2}},  // word, zero-extended
      {"input_d", 0x3F8, 0, 0xFFFFFFFE, -2, {0, 0x3F8, 4}},
      {"output_b", 0x378, 0x1234, 0, 0, {1, 0x378, 1, 0x34}},
      {"output_w", -1, 0x123456, 0, 0, {1, 0xFFFF, 2, 0x3456}},
      {"output_d", 0x80, -1, 0, 0, {1, 0x80, 4, 0xFFFFFFFF}},
  };
  for (const auto& c : cases) {
    port_log.clear();
    fake_value = c.device;
    int32_t r = call(c.name, c.port, c.value);
    if (c.name[0] == 'i') EXPECT_EQ(r, c.result) << c.name;
    ASSERT_EQ(port_log.size(), 1u) << c.name;
    EXPECT_EQ(port_log[0], c.logged) << c.name;
  }
  PORTS.read_hook = 0;
  PORTS.write_hook = 0;
  // Where the system refused access: reads give 0, writes go nowhere.
  PORTS.granted[0x300] = 2;
  EXPECT_EQ(call("input_b", 0x300), 0);
  call("output_b", 0x300, 1);
}

// Writes each element's brain (bytes, then ret) into the code area.
void load_brains(const std::vector<std::vector<uint8_t>>& brains) {
  brain_compile_begin();
  for (size_t i = 0; i < brains.size(); ++i) {
    slot((int32_t)i)[W_BRAIN] = (int32_t)(uintptr_t)(BRAINC.area + BRAINC.write);
    brain_entry_add(BRAINC.write);  // standing in for the compiler
    for (uint8_t b : brains[i]) BRAINC.area[BRAINC.write++] = b;
    BRAINC.area[BRAINC.write++] = 0xC3;  // ret
  }
  brain_compile_end();
}

std::vector<uint8_t> le32(uint32_t v) {
  return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
}
std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(Routines, ExecuteRunsAnotherBrainNow) {
  int32_t execute_row = builtin_find("execute", 7);
  uint32_t entry = builtin_entry(execute_row);
  // Element 0: eax = element 1; call execute; mov [edi+1020], eax.
  // Element 1: mov dword [edi+1016], 7; mov eax, 42.
  // Element 2: eax = edi; call execute (itself, again and again).
  load_brains({
      join({{0xB8}, le32((uint32_t)addr(1)), {0xE8}, le32(0), {0x89, 0x87, 0xFC, 0x03, 0x00, 0x00}}),
      join({{0xC7, 0x87, 0xF8, 0x03, 0x00, 0x00}, le32(7), {0xB8}, le32(42)}),
      join({{0x89, 0xF8, 0xE8}, le32(0), {0x89, 0x87, 0xFC, 0x03, 0x00, 0x00}}),
  });
  // Patch the call displacements now that the addresses are known.
  codemem_writable();
  for (int32_t e : {0, 2}) {
    uint8_t* code = (uint8_t*)(uintptr_t)(uint32_t)slot(e)[W_BRAIN];
    uint8_t* call_at = code + (e == 0 ? 5 : 2);
    uint32_t rel = entry - (uint32_t)(uintptr_t)(call_at + 5);
    memcpy(call_at + 1, &rel, 4);
  }
  codemem_executable();

  ASSERT_EQ(brain_call(0), 1);
  EXPECT_EQ(slot(0)[255], 42) << "execute gives what the brain left in EAX";
  EXPECT_EQ(slot(1)[254], 7) << "the executed brain ran on its own slot";
  EXPECT_EQ(slot(0)[254], 0) << "and not on the caller's";
  EXPECT_EQ(slot(1)[W_RUN_COUNT], 0);

  // Executing itself ends at the depth limit instead of exhausting the stack.
  slot(2)[255] = -1;
  ASSERT_EQ(brain_call(2), 1);
  EXPECT_EQ(slot(2)[255], 0);
  EXPECT_EQ(RUNCTL.execute_depth, 0);
  // Elements without code, or addresses that are no slot, give 0.
  slot(3)[W_BRAIN] = 0;
  EXPECT_EQ(call("execute", addr(3)), 0);
  EXPECT_EQ(call("execute", addr(1) + 4), 0);
  EXPECT_EQ(call("execute", addr(1)), 42);
}

}  // namespace
