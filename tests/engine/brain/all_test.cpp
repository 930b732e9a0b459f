// all_test.cpp -- compiling every element's brain: sharing by content,
// failed brains becoming a single return with their message box, the error
// flag, the picking flag and the tick count.
#include <gtest/gtest.h>

#include "brain/tick.h"
#include "brain_support.h"
#include "project/project.h"
#include "testenv.h"

namespace {

void element_set(int i, const std::string& name, const std::string& brain) {
  std::string record = name + "|||" + brain;
  for (int f = 5; f <= 50; ++f) record += "|0";
  text_set(ELEMENT_RECORDS[i], record.c_str());
}

TEST(CompileAll, SharingFailuresAndFlags) {
  engine_memory_init();
  ENGINE.headless = 1;
  std::string dir = testenv_fresh_tree();
  const std::string counter = "var x=0\r\nx=x+1\r\n";
  // "ab" and "ba" words: equal checksums, different brains
  const std::string left = "var x=0\nx=x+1\n;ab;;ba;\n", right = "var x=0\nx=x+2\n;ba;;ab;\n";
  testenv_write(dir + "brains/a.bra", counter);
  testenv_write(dir + "brains/b.bra", counter);                 // same content as a
  testenv_write(dir + "brains/bad.bra", "var x=0\r\nx=y\r\n");
  testenv_write(dir + "brains/pick.bra", "visual_picked(element)\n");
  testenv_write(dir + "brains/left.bra", left);
  testenv_write(dir + "brains/right.bra", right);
  const char* names[] = {"a", "b", "bad", "pick", "left", "right", "missing"};
  for (int i = 0; i < 7; ++i) element_set(i, std::string("el_") + names[i], dir + "brains/" + names[i] + ".bra");
  element_set(7, "el_none", "-");  // no brain file of its own: the empty brain, no box
  int32_t saved_last = PROJECT.last;
  PROJECT.last = 7;
  BRAINC.error_flag = 0;
  TICK.count = 77;

  testing::internal::CaptureStderr();
  int32_t failed = brains_compile_all();
  std::string boxes = testing::internal::GetCapturedStderr();

  EXPECT_EQ(failed, 2);
  EXPECT_EQ(BRAINC.error_flag, 1);
  EXPECT_EQ(TICK.picking, 1);
  EXPECT_EQ(TICK.count, 0u);
  EXPECT_NE(boxes.find("'el_bad' brain ERROR!|x=y (2)|Unknown symbol 'y'!"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("'el_missing' brain ERROR!|Brain not found (missing.bra)!"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("[ OK ]"), std::string::npos) << boxes;
  EXPECT_EQ(boxes.find("el_none"), std::string::npos) << boxes;

  int32_t* s[7];
  for (int i = 0; i < 7; ++i) s[i] = slot_of(i);
  EXPECT_EQ(s[1][W_BRAIN], s[0][W_BRAIN]);   // identical brains share
  EXPECT_NE(s[5][W_BRAIN], s[4][W_BRAIN]);   // equal checksum, other content: own code
  EXPECT_EQ(*(uint8_t*)(uintptr_t)s[2][W_BRAIN], 0xC3);  // failed: a single return
  EXPECT_EQ(*(uint8_t*)(uintptr_t)s[6][W_BRAIN], 0xC3);
  EXPECT_EQ(brain_call(7), 1);
  EXPECT_EQ((uint32_t)s[3][W_BRAIN], (uint32_t)s[2][W_BRAIN] + 1);  // the next brain follows it

  for (int i = 0; i < 7; ++i) var_of(s[i], 0) = 10 * i;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 7; ++i) EXPECT_EQ(brain_call(i), 1) << i;
  EXPECT_EQ(var_of(s[0], 0), 0 + 2);    // shared code, own variables
  EXPECT_EQ(var_of(s[1], 0), 10 + 2);
  EXPECT_EQ(var_of(s[2], 0), 20);       // the empty brain does nothing
  EXPECT_EQ(var_of(s[4], 0), 40 + 2);
  EXPECT_EQ(var_of(s[5], 0), 50 + 4);
  for (int i = 0; i < MAX_ELEMENTS; ++i) EXPECT_EQ(BRAINC.owner[i], i);

  // A second compilation starts again at the start of the area.
  PROJECT.last = 0;
  EXPECT_EQ(brains_compile_all(), 0);
  EXPECT_EQ((uint32_t)s[0][W_BRAIN], (uint32_t)(uintptr_t)BRAINC.area);
  EXPECT_EQ(TICK.picking, 0);
  PROJECT.last = saved_last;
  testenv_remove_tree(dir);
}

// A missing brain file and the "-" of an element without a brain both give a
// zero checksum; the missing one must still fail with its box and the error
// flag, whichever of the two comes first.
TEST(CompileAll, MissingBrainNeverSharesTheEmptyBrainOfNoFile) {
  engine_memory_init();
  ENGINE.headless = 1;
  std::string dir = testenv_fresh_tree();
  const struct { const char* first; const char* second; } orders[] = {
      {"-", "missing"}, {"missing", "-"}};
  for (const auto& order : orders) {
    const char* paths[2] = {order.first, order.second};
    for (int i = 0; i < 2; ++i) {
      std::string brain = std::string(paths[i]) == "-" ? "-" : dir + "brains/missing.bra";
      element_set(i, std::string("el_") + (brain == "-" ? "none" : "missing"), brain);
    }
    int32_t saved_last = PROJECT.last;
    PROJECT.last = 1;
    BRAINC.error_flag = 0;
    testing::internal::CaptureStderr();
    int32_t failed = brains_compile_all();
    std::string boxes = testing::internal::GetCapturedStderr();
    PROJECT.last = saved_last;
    EXPECT_EQ(failed, 1) << order.first;
    EXPECT_EQ(BRAINC.error_flag, 1) << order.first;
    EXPECT_NE(boxes.find("'el_missing' brain ERROR!|Brain not found (missing.bra)!"), std::string::npos)
        << order.first << ": " << boxes;
    EXPECT_EQ(boxes.find("el_none"), std::string::npos) << boxes;
  }
  testenv_remove_tree(dir);
}

TEST(CompileAll, StringInstructionsLoadTheirTextAndCallTheirRoutine) {
  engine_memory_init();
  std::string dir = testenv_fresh_tree();
  testenv_write(dir + "movie.avi", "not really a movie");
  text_set(&PROJECT.folder, dir.c_str());
  struct seen_call { int32_t a1, a2; std::string literal; };
  static std::vector<seen_call> seen;
  struct rec {
    static int32_t h(int32_t*, int32_t a1, int32_t a2, int32_t, int32_t, int32_t) {
      seen.push_back({a1, a2, std::string((const char*)(uintptr_t)a1)});
      return 0;
    }
  };
  builtin_handler saved[ROUTINE_COUNT];
  for (int i = 0; i < ROUTINE_COUNT; ++i) { saved[i] = BRAIN_ROUTINES[i]; BRAIN_ROUTINES[i] = rec::h; }
  seen.clear();
  compiled c = run_text(
      "run(\"Tool.EXE\" \" -x\") ; case goes, quotes join\n"
      "run_task(\"tool\")\n"
      "play(\"./movie.avi\")\n"
      "play_task(\".\\movie.avi\")\n"
      "globals_save(\"./saved.txt\")\n"
      "globals_load(\"c:\\g.txt\")\n",
      [](int32_t*) {});
  for (int i = 0; i < ROUTINE_COUNT; ++i) BRAIN_ROUTINES[i] = saved[i];
  ASSERT_TRUE(c.ok) << c.message;
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].literal, "tool.exe -x"); EXPECT_EQ(seen[0].a2, 0);
  EXPECT_EQ(seen[1].literal, "tool");        EXPECT_EQ(seen[1].a2, 1);
  EXPECT_EQ(seen[2].literal, dir + "movie.avi"); EXPECT_EQ(seen[2].a2, 0);
  EXPECT_EQ(seen[3].literal, dir + "movie.avi"); EXPECT_EQ(seen[3].a2, 1);
  EXPECT_EQ(seen[4].literal, dir + "saved.txt");
  EXPECT_EQ(seen[5].literal, "c:/g.txt");
  // layout: B8 addr32, BB wait, E8 rel32 (run/play); B8 addr32, E8 rel32 (globals)
  EXPECT_EQ(c.code[0], 0xB8);
  EXPECT_EQ(c.code[5], 0xBB);
  EXPECT_EQ(c.code[10], 0xE8);
  int32_t rel;
  memcpy(&rel, &c.code[11], 4);
  EXPECT_EQ(c.entry + 15 + (uint32_t)rel, routine_entry(ROUTINE_RUN_PROGRAM));
  size_t g = 4 * 15;
  EXPECT_EQ(c.code[g], 0xB8);
  EXPECT_EQ(c.code[g + 5], 0xE8);
  memcpy(&rel, &c.code[g + 6], 4);
  EXPECT_EQ(c.entry + (uint32_t)g + 10 + (uint32_t)rel, routine_entry(ROUTINE_GLOBALS_SAVE));
  EXPECT_EQ(c.code.size(), 4 * 15 + 2 * 10 + 1u);
  PROJECT.folder.length = 0;
  testenv_remove_tree(dir);
}

}  // namespace
