// bounds_test.cpp -- built-ins that turn a brain argument into an address or
// a table index, called by compiled brains in a real headless run with
// arguments at and around every limit: none of them crashes the engine or
// reaches outside its slot or table, and values inside the limits work.
#include <gtest/gtest.h>
#include <limits.h>

#include <functional>
#include <sstream>

#include "runkit.h"
#include "testenv.h"

namespace {

// A statement text with X standing for the argument under test.
std::string with_x(const std::string& s) {
  std::string out;
  for (char c : s) out += c == 'X' ? std::string("x") : std::string(1, c);
  return out;
}

struct BoundsCase {
  const char* what;
  const char* before;  // statements run first for each value ("" none)
  const char* result;  // expression whose value is checked
  int32_t low, high;   // the argument's limits
  std::function<bool(int64_t x, int32_t r)> good;  // result expected for x
};

// The brain text for value x: an expression giving exactly x.
std::string constant(int64_t x) {
  if (x == INT_MIN) return "-2147483647-1";
  return std::to_string(x);
}

std::vector<int64_t> values_for(const BoundsCase& c) {
  return {0, 1, -1, (int64_t)c.low - 1, c.low, (int64_t)c.low + 1, (int64_t)c.high - 1, c.high,
          (int64_t)c.high + 1, INT_MIN, INT_MAX, 2147483648LL - 181};
}

std::string case_brain(const BoundsCase& c) {
  std::vector<int64_t> xs = values_for(c);
  std::ostringstream b;
  for (size_t k = 0; k < xs.size(); ++k) b << "var r" << k << "=0\n";
  b << "var x=0\nvar done=0\nif done=0\n";
  for (size_t k = 0; k < xs.size(); ++k) {
    if (xs[k] < INT_MIN || xs[k] > INT_MAX) continue;  // limits at the end of the range
    b << "x=" << constant(xs[k]) << "\n";
    std::istringstream lines(c.before);
    std::string line;
    while (std::getline(lines, line)) b << with_x(line) << "\n";
    b << "r" << k << "=" << with_x(c.result) << "\n";
  }
  b << "done=1\nendif\n";
  return b.str();
}

bool inside(int64_t x, int64_t lo, int64_t hi) { return x >= lo && x <= hi; }

// A track element (type 9) whose aspect is the given .i3d file.
std::string track_record(const std::string& aspect) {
  std::string r = runkit_record({"track", "", 0, 0});
  r.replace(r.find("|-|"), 3, "|" + aspect + "|");
  r.replace(r.find("|4||"), 4, "|9||");
  return r;
}

TEST(BrainBounds, IndexArgumentsAtTheirLimits) {
  // Element 0 is the target the cases write into, element 1 a track of three
  // records (velocity x 100, 101, 102), element 2 a sentinel counting its
  // runs; the cases follow, one element each.
  const std::vector<BoundsCase> cases = {
      {"pocket_set, pocket_add, pocket", "pocket_set(element#-2,X,77)\npocket_add(element#-2,X,1)",
       "pocket(element#-2,X)", -180, 843,
       [](int64_t x, int32_t r) { return r == (inside(x, -180, 843) ? 78 : 0); }},
      {"register_set, register", "register_set(element#-2,X,1234)", "register(element#-2,X)", 0, 255,
       [](int64_t x, int32_t r) { return r == (inside(x, 0, 255) ? 1234 : 0); }},
      {"local_set, local", "local_set(element#-2,X,55)", "local(element#-2,X)", 0, 127,
       [](int64_t x, int32_t r) { return r == (inside(x, 0, 127) ? 55 : 0); }},
      {"global_set, global_add, global (index taken modulo 2048)", "global_set(X,9)\nglobal_add(X,1)",
       "global(X)", 0, 2047, [](int64_t, int32_t r) { return r == 10; }},
      {"globals_io_set, globals_sort", "globals_io_set(X,X)\nglobals_sort(X,2047)",
       "globals_sort(0,X)", 0, 2047, [](int64_t, int32_t r) { return r == 0; }},
      {"spline_key_set, spline_pos_y", "spline_key_set(X,10,1,2,3)\nspline_key_remove(X,99)",
       "spline_pos_y(X,10,1)", 0, 49,
       [](int64_t x, int32_t r) { return r == (inside(x, 0, 49) ? 2 : 0); }},
      {"checkpoint", "", "checkpoint(element#-2,X)", 0, 999, [](int64_t, int32_t r) { return r == 0; }},
      {"race_next_checkpoint_set, race_position", "race_on(element#-2)\nrace_next_checkpoint_set(element#-2,X)",
       "race_position(element#-2)", 0, 999, [](int64_t, int32_t r) { return r == 1; }},
      {"animation_frame_set, animate", "animation_frame_set(element#-2,X)\nanimate(element#-2,X,X,X)",
       "animation_frame(element#-2)", 1, 1, [](int64_t, int32_t r) { return r == 1; }},
      {"track_play_reset, track_play", "track_play_reset(element#-1,0)\ntrack_play_reset(element#-1,X)\n"
       "track_play(element#-2,element#-1)", "velocity_x(element#-2)", 0, 2,
       [](int64_t x, int32_t r) { return r == 100 + (inside(x, 0, 2) ? (int32_t)x : 0); }},
      {"track_play after a changed play position", "register_set(element#-1,36,X)",
       "track_play(element#-2,element#-1)", 0, 0, [](int64_t, int32_t r) { return r == 0 || r == -1; }},
      {"element arguments that are no slot", "position_x_set(X,5)\nvelocity_update(X)",
       "position_x(X)+velocity_x(X)", 0, 0, [](int64_t, int32_t r) { return r == 0; }},
      {"collision_map, collision_color", "collision_map_set(element#-2,X,1)", "collision_map(element#-2,X)",
       0, 0, [](int64_t, int32_t r) { return r == 0; }},
      {"light_intensity_set, sound_rate_set", "light_intensity_set(element#-2,X)\nsound_rate_set(element#-2,X)",
       "light_intensity(element#-2)", 0, 0, [](int64_t, int32_t r) { return r == 0; }},
  };
  std::string tree = testenv_fresh_tree();
  std::string records;
  std::ostringstream track;
  for (int32_t k = 0; k < 3; ++k) {
    int32_t record[6] = {100 + k, 0, 0, 0, 0, 0};
    track.write((const char*)record, sizeof record);
  }
  testenv_write(tree + "projects/t/t.i3d", track.str());

  std::vector<RunElement> elements = {{"target", "", 0, 0}, {"track", "", 0, 0},
                                      {"sentinel", "var n=0\nn=n+1\n", 1, 0}};
  for (const auto& c : cases) {
    // Each case element sits at index 3 + k: element#-2 .. are written as
    // displacements from the running element, so they are rebased here.
    elements.push_back({c.what, "", 1, 0});
  }
  for (size_t k = 0; k < cases.size(); ++k) {
    std::string brain = case_brain(cases[k]);
    std::string from = "element#-", to;
    int32_t back = 3 + (int32_t)k;
    for (size_t at = 0; (at = brain.find(from, at)) != std::string::npos;) {
      int32_t n = brain[at + from.size()] - '0';  // -2: target, -1: track
      std::string rebased = "element#-" + std::to_string(back - (2 - n));
      brain.replace(at, from.size() + 1, rebased);
      at += rebased.size();
    }
    elements[3 + k].brain = brain;
  }
  std::string text = runkit_project(elements);
  std::string plain = runkit_record(elements[1]);
  text.replace(text.find(plain), plain.size(), track_record("./projects/t/t.i3d"));
  testenv_write(tree + "projects/t/t.prj", text);

  Dump dump;
  const int steps = 3;
  int status = runkit_run(tree, {"--headless", "--project", tree + "projects/t/t.prj", "--steps",
                                 std::to_string(steps)}, &dump);
  ASSERT_EQ(status, 0) << testenv_read(tree + "dump.txt");
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), elements.size());
  EXPECT_EQ(dump.elements[2].variable(0), steps + 4) << "the sentinel's variable was overwritten";
  for (size_t k = 0; k < cases.size(); ++k) {
    const DumpElement& e = dump.elements[3 + k];
    std::vector<int64_t> xs = values_for(cases[k]);
    EXPECT_EQ(e.runs, steps + 4) << cases[k].what;
    EXPECT_EQ(e.variable(xs.size() + 1), 1) << cases[k].what << ": the brain did not finish";
    for (size_t v = 0; v < xs.size(); ++v) {
      if (xs[v] < INT_MIN || xs[v] > INT_MAX) continue;
      EXPECT_TRUE(cases[k].good(xs[v], e.variable(v)))
          << cases[k].what << " with " << xs[v] << " gave " << e.variable(v);
    }
  }
  testenv_remove_tree(tree);
}

}  // namespace

size_t occurrences(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// Word 21 changed by a brain: only the entries the compiler wrote run (a
// copy of another element's entry among them); anything else is no brain,
// said once, and never jumped to.
TEST(BrainBounds, BrainEntryOnlyFromTheCompiler) {
  const std::vector<RunElement> elements = {
      {"own entry", "var n=0\nn=n+1\nif n=2\nregister_set(element,21,register(element,21)+1)\nendif\n"},
      {"entry bytes", "var n=0\nn=n+1\nif n=2\npocket_set(element,-96,pocket(element,-96)+1)\nendif\n"},
      {"donor", "var m=0\nm=m+10\n"},
      {"copier", "var k=0\nk=k+1\nif k=1\nregister_set(element,21,register(element#-1,21))\nendif\n"},
      {"executor", "var t=0\nvar r=7\nt=t+1\nif t>3\nr=execute(element#-3)\nr=r+execute(element#-4)\nendif\n"},
      {"failed", "x = = 1\n"},
      {"sharer", "var m=0\nm=m+10\n"},
  };
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, elements);
  const int steps = 6, runs = steps + 4;
  std::string command = "exec ./engine.dll --headless --project '" + project + "' --steps " +
                        std::to_string(steps) + " --dump '" + tree + "dump.txt' 2>messages.txt";
  ASSERT_EQ(testenv_run(tree, "/bin/sh", {"-c", command}, {}, 60), 0);
  Dump dump = runkit_read_dump(tree + "dump.txt");
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), elements.size());
  EXPECT_EQ(dump.elements[0].variable(0), 2);
  EXPECT_EQ(dump.elements[1].variable(0), 2);
  EXPECT_EQ(dump.elements[2].variable(0), 10 * runs);
  EXPECT_EQ(dump.elements[3].variable(0), 1 + 10 * (runs - 1)) << "a copied entry runs";
  EXPECT_EQ(dump.elements[4].variable(1), 0) << "execute of a changed entry gives 0";
  EXPECT_EQ(dump.elements[6].variable(0), 10 * runs) << "a shared brain runs";
  std::string messages = testenv_read(tree + "messages.txt");
  EXPECT_EQ(occurrences(messages, "BRAIN: element 0 'own entry': word 21"), 1u) << messages;
  EXPECT_EQ(occurrences(messages, "BRAIN: element 1 'entry bytes': word 21"), 1u) << messages;
  EXPECT_EQ(occurrences(messages, "BRAIN: element"), 2u) << messages;
  testenv_remove_tree(tree);
}

// Word 0 (the current visual instance) set to the last addresses below 4 GB:
// the window run's frame and camera checks, the renderer and join read it
// without wrapping.
TEST(BrainBounds, InstanceWordNearTheTopOfMemory) {
  std::vector<RunElement> elements;
  for (int v = -1; v >= -4; --v)
    elements.push_back({"top" + std::to_string(-v),
                        "register_set(element,0," + std::to_string(v) + ")\nstate_set(element,8)\n"
                        "join(element,element)\nvar n=0\nn=n+1\n"});
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, elements);
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--window", "--project", project, "--steps", "3"}, &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), elements.size());
  for (const auto& e : dump.elements) EXPECT_EQ(e.variable(0), 3 + 4);
  testenv_remove_tree(tree);
}

// Element arguments reach every one of the 256 slots, the copies of the last
// element included; only addresses that are not the first byte of a slot
// give the empty stand-in.
TEST(BrainBounds, ElementArgumentsSeeTheCopiesOfTheLastSlot) {
  const std::vector<RunElement> elements = {
      {"reader",
       "var a=0\nvar b=0\nvar c=0\nvar d=0\nvar f=0\nvar g=0\n"
       "a=element_id(element#2)\nb=element_id(element#200)\nc=element_id(element#255)\n"
       "d=element_id(element#256)+element_id(element#-1)+element_id(element#2+4)\n"
       "element_id_set(element#100,5)\nf=element_id(element#100)\ng=element_id(element#99)\n",
       1, 0},
      {"middle", "", 0, 1},
      {"last", "", 0, 77},
  };
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(tree, elements);
  Dump dump;
  ASSERT_EQ(runkit_run(tree, {"--headless", "--project", project, "--steps", "1"}, &dump), 0);
  ASSERT_TRUE(dump.read);
  ASSERT_EQ(dump.elements.size(), 3u);
  const DumpElement& r = dump.elements[0];
  EXPECT_EQ(r.variable(0), 77);
  EXPECT_EQ(r.variable(1), 77) << "slot 200 is a copy of the last element";
  EXPECT_EQ(r.variable(2), 77) << "slot 255 is a copy of the last element";
  EXPECT_EQ(r.variable(3), 0) << "past the block, below it, or not a slot's first byte";
  EXPECT_EQ(r.variable(4), 5);
  EXPECT_EQ(r.variable(5), 77);
  testenv_remove_tree(tree);
}
