// fuzz_test.cpp -- seeded random and mutated brain texts: the compiler never
// crashes, hangs or writes past its limits, and every brain that compiles
// runs (in a child process) without changing anything outside its own
// variables and the temporaries.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "brain/codegen.h"
#include "brain_support.h"
#include "platform/codemem.h"
#include "project/project.h"

namespace {

const char* SEEDS[] = {
    "var a=1\nvar b=2\nvar c=0\nc = a + b * 3\nif c > 2\nc = -c\nelse\nc = [a - -b] / 2\nendif\n",
    "userint speed=10\nuserdeg turn=90\nvar n=0\nloop:\nn = n + 1\nif n < 5\ngoto loop\nendif\n"
    "position_x_set(element, speed)\nrotation_y_add(element#1, -turn)\n",
    "var x=0\nx = abs(sum(x, 1) + 2) and 7 or 8 xor 1\nx = 10*3/4\nx = x <= 3\nend if\n",
    "var e=0\ne = element#2\nfollow(e, 1, 2, [3+4], element#-1)\nx:\ngoto x\n",
    "var t=0\nt = -f(1)+1\nt = 2*-[t+1]\nt = t=t\nrun(\"prog\")\nplay(\"./x.avi\")\n",
};

const char* TOKENS[] = {
    "a", "b", "c", "x", "n", "speed", "element", "element#1", "element#-2", "element#300",
    "0", "1", "-1", "7", "2147483647", "-2147483648", "0x1f", "1.5mt", "-2dg", "3ms", "60rm", "1.5",
    "@0", "@7", "@1023", "@1024", "@-1", "@99999999999",
    "+", "-", "*", "/", "=", "<", ">", "<=", ">=", "<>", "=<", "=>", " and ", " or ", " xor ",
    "(", ")", "[", "]", ",", " ", "\t", ";", "\"", ":", "#", "#-", "\\", "./",
    "abs(", "sum(", "divide(", "follow(", "year()", "position_x(", "visual_picked(", "foo(",
    "if ", "else", "endif", "end if", "goto ", "lbl", "lbl:", "var ", "userint ", "userele ",
    "run(\"", "play(\"", "globals_save(\"", ") editor", "\xF5", "\xF8", "\xA3", "\xD1", "$", "!",
};

std::string random_line(std::mt19937& r) {
  std::string s;
  int n = 1 + r() % 12;
  for (int i = 0; i < n; ++i) {
    if (r() % 16 == 0) s += (char)(r() % 256);
    else s += TOKENS[r() % (sizeof TOKENS / sizeof *TOKENS)];
  }
  return s;
}

std::string random_brain(std::mt19937& r) {
  std::string s = "var a=1\nvar b=2\nvar c=3\nvar x=0\nvar n=0\nuserint speed=4\n";
  if (r() % 2) {
    s = SEEDS[r() % (sizeof SEEDS / sizeof *SEEDS)];
    int edits = 1 + r() % 6;
    for (int e = 0; e < edits && !s.empty(); ++e) {
      size_t at = r() % s.size();
      switch (r() % 4) {
        case 0: s[at] = (char)(r() % 256); break;
        case 1: s.erase(at, 1 + r() % 4); break;
        case 2: s.insert(at, TOKENS[r() % (sizeof TOKENS / sizeof *TOKENS)]); break;
        case 3: s.insert(at, s.substr(r() % s.size(), 1 + r() % 20)); break;
      }
    }
    return s;
  }
  int lines = 1 + r() % 10;
  for (int i = 0; i < lines; ++i) s += random_line(r) + (r() % 4 ? "\n" : "\r\n");
  return s;
}

int32_t CHECKED_SELF_FAULTS;
int32_t* RUNNING_SLOT;
int32_t checking_handler(int32_t* self, int32_t a1, int32_t, int32_t, int32_t, int32_t) {
  if (self != RUNNING_SLOT) CHECKED_SELF_FAULTS++;
  return a1 ^ 0x5A5A;
}

// Runs the compiled brain in a child; 0 ok, 1 changed memory it must not
// touch, 2 crashed, 3 ran past the time limit.
int run_in_child(const compiled& c) {
  pid_t pid = fork();
  if (pid == 0) {
    for (int i = 0; i < BUILTIN_COUNT; ++i) BUILTINS[i].handler = checking_handler;
    for (int i = 0; i < ROUTINE_COUNT; ++i) BRAIN_ROUTINES[i] = checking_handler;
    int32_t* slot = slot_of(1);
    RUNNING_SLOT = slot;
    slot[W_BRAIN] = (int32_t)c.entry;
    std::vector<int32_t> before(BLOCKS.slots, BLOCKS.slots + 256 * 256);
    ualarm(100000, 0);  // a brain looping on goto is stopped here
    brain_call(1);
    for (int i = 0; i < 256 * 256; ++i) {
      bool own_variable = i >= 256 + 129 && i < 512;
      if (!own_variable && BLOCKS.slots[i] != before[i]) _exit(1);
    }
    _exit(CHECKED_SELF_FAULTS ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGALRM ? 3 : 2;
  return WEXITSTATUS(status);
}

TEST(Fuzz, RandomAndMutatedBrains) {
  engine_memory_init();
  int32_t saved_last = PROJECT.last;
  PROJECT.last = 3;
  for (int i = 0; i < 4 * 256; ++i) BLOCKS.slots[i] = (int32_t)(i * 2654435761u);
  std::mt19937 r(20240611);
  int compiled_ok = 0, ran = 0;
  for (int iteration = 0; iteration < 30000; ++iteration) {
    std::string src = random_brain(r);
    compiled c = compile_text(src, r() % 8 == 0);
    ASSERT_LE(CODEGEN.write, (uint32_t)CODE_AREA_BYTES) << src;
    if (!c.ok) {
      EXPECT_FALSE(c.message.empty()) << src;
      continue;
    }
    ++compiled_ok;
    ASSERT_EQ(c.code.back(), 0xC3) << src;
    if (ran >= 600) continue;
    brain_compile_end();
    ++ran;
    int result = run_in_child(c);
    bool may_loop = src.find("goto") != std::string::npos;
    EXPECT_TRUE(result == 0 || (result == 3 && may_loop)) << "result " << result << " for\n" << src;
  }
  EXPECT_GT(compiled_ok, 300);
  EXPECT_GT(ran, 300);
  PROJECT.last = saved_last;
}

// Lines near the text capacity, deep brackets and many statements stay in bounds.
TEST(Fuzz, LargeInputsStopAtTheLimits) {
  std::string deep = "var x=0\nx=";
  for (int i = 0; i < 500; ++i) deep += "[";
  deep += "1";
  for (int i = 0; i < 500; ++i) deep += "]";
  compiled d = compile_text(deep + "\n");
  EXPECT_TRUE(d.ok) << d.message.substr(0, 200);
  std::string wide = "var x=0\nx=";
  for (int i = 0; i < 600; ++i) wide += "-[1]";  // grows while reducing
  compiled w = compile_text(wide + "\n");
  EXPECT_TRUE(w.ok || !w.message.empty());
  // a brain far larger than the code area stops with a message
  std::string big = "var x=0\n";
  for (int i = 0; i < CODE_AREA_BYTES / 25 + 1000; ++i) big += "x=x+1\n";  // 25 bytes each
  compiled b = compile_text(big);
  EXPECT_FALSE(b.ok);
  EXPECT_NE(b.message.find("|Brain code area full!"), std::string::npos) << b.message;
  EXPECT_LE(CODEGEN.write, (uint32_t)CODE_AREA_BYTES);
  // gotos fill the area 16 bytes at a time (or the brain's table of gotos first)
  std::string jumps = "l:\n";
  for (int i = 0; i < CODE_AREA_BYTES / 16 + 1000; ++i) jumps += "goto l\n";
  compiled j = compile_text(jumps);
  EXPECT_FALSE(j.ok);
  EXPECT_NE(j.message.find("Brain code area full!"), std::string::npos) << j.message;
}

}  // namespace
