// fuzz_test.cpp -- seeded random and mutated project files: loading never
// crashes or writes outside the tables, and load -> save -> load -> save
// gives the same file twice.
#include "project_env.h"

#include <random>

namespace {

// Each round writes a damaged or made-up project, loads and saves it, then clears the tables,
// loads that save and saves again. The two saves are compared with each other, not with the input:
// the first load may change damaged text, the second must find nothing more to change.
class ProjectFuzz : public ProjectTest {};

std::string mutate(std::string s, std::mt19937& rng) {
  // The modulus 17 below must match the length of this list. The NUL is built by count because a
  // plain "\0" literal would convert to an empty string.
  static const std::string pieces[] = {"|", "||||", "@", "@0\r\n", "\r\n", "\r", "\n", "./", ".\\", "\\",
                                       ";", "-", "0.5", "99999999999", "/", "&", std::string(1, '\0')};
  int edits = 1 + (int)(rng() % 12);
  for (int k = 0; k < edits && !s.empty(); ++k) {
    // May equal the size: insert, erase and resize accept the end position, only the overwrite
    // needs its own check.
    size_t at = rng() % (s.size() + 1);
    switch (rng() % 6) {
      case 0: s.insert(at, pieces[rng() % 17]); break;
      case 1: if (at < s.size()) s[at] = (char)(rng() & 255); break;
      case 2: s.erase(at, rng() % 40); break;
      case 3: s.resize(at); break;                                   // truncated
      case 4: s.insert(at, std::string(rng() % 1500, (char)('a' + rng() % 26))); break;  // long line
      case 5: { size_t n = rng() % 200; if (at + n <= s.size()) s.insert(at, s.substr(at, n)); } break;
    }
  }
  return s;
}

std::string random_file(std::mt19937& rng) {
  std::string s;
  int lines = (int)(rng() % 30);
  for (int l = 0; l < lines; ++l) {
    int fields = (int)(rng() % 60);
    for (int f = 0; f < fields; ++f) {
      if (f) s += '|';
      int n = (int)(rng() % 6);
      for (int c = 0; c < n; ++c) s += "0123456789.-/@;abc\\"[rng() % 19];
    }
    s += rng() % 8 ? "\r\n" : "\n";
  }
  return s;
}

TEST_F(ProjectFuzz, LoadNeverFailsAndSavingIsStable) {
  std::mt19937 rng(20241218);
  const std::string seeds[] = {fixture("three.prj"), fixture("editor.prj"), fixture("parts.ele")};
  for (int round = 0; round < 400; ++round) {
    // Round 5 mutates seeds[2]; round 7 gets a random file.
    std::string input = round % 4 == 3 ? random_file(rng) : mutate(seeds[round % 3], rng);
    spit(dir + "f/in.prj", input);
    // Between these rounds the last map stays in place, and its length may fall on either side of
    // 65536.
    if (round % 5 == 0) spit(dir + "f/in.col", std::string(rng() % 70000, (char)(rng() & 255)));
    project_clear();
    // The result is ignored because damaged input may be refused; the table limits must hold
    // either way.
    project_load(tx(dir + "f/in.prj"));
    ASSERT_GE(PROJECT.last, -1) << round;
    ASSERT_LE(PROJECT.last, 255) << round;
    for (int e = 0; e <= 256; ++e) ASSERT_LE(ELEMENT_RECORDS[e]->length, TEXT_CAPACITY);
    ASSERT_EQ(project_save(tx(dir + "f/a.prj")), 1);
    project_clear();
    ASSERT_EQ(project_load(tx(dir + "f/a.prj")), 1) << round;
    ASSERT_EQ(project_save(tx(dir + "f/b.prj")), 1);
    std::string a = slurp(dir + "f/a.prj"), b = slurp(dir + "f/b.prj");
    ASSERT_EQ(a, b) << "round " << round << " input:\n" << input;
    ASSERT_EQ(slurp(dir + "f/a.col"), slurp(dir + "f/b.col")) << round;
    // The brains folder only ever gains working copies.
    testenv_remove_tree(dir + "f/brains");
  }
}

}  // namespace
