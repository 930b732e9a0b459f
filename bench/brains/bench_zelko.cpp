// bench_zelko.cpp -- brain execution as compiled by the engine and run by
// the brain tick, the same logic as plain C++ over the same built-ins, and
// brain compilation throughput.
#include <stdio.h>
#include <string.h>

#include "brain/compiler.h"
#include "brain/linemap.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "project/slot.h"
#include "harness.h"
#include "logic.h"

// The benchmark logic in C++, calling the same handlers the brains call.
struct cpp_builtins {
  builtin_handler gravity, velocity_update, spin_update, rotation_y_add, signal_set, abs_,
      position_y, position_y_set, velocity_y_set;
};

static void cpp_brain(const cpp_builtins& b, int32_t* s) {
  int32_t e = (int32_t)(uintptr_t)s;
  int32_t& n = s[255];
  int32_t& acc = s[254];
  int32_t& k = s[253];
  n = n + 1;
  acc = acc + (n * 7 - n / 3);
  if (acc > 100000) acc = acc - 100000; else acc = acc + 3;
  k = 5;
  do {
    k = k - 1;
    acc = acc ^ k;
  } while (k > 0);
  b.gravity(s, e, 0, -20, 0, 0);
  b.velocity_update(s, e, 0, 0, 0, 0);
  b.spin_update(s, e, 0, 0, 0, 0);
  b.rotation_y_add(s, e, 512, 0, 0, 0);
  b.signal_set(s, e, b.abs_(s, k - 3, 0, 0, 0, 0), 0, 0, 0);
  if (b.position_y(s, e, 0, 0, 0, 0) < 0) {
    b.position_y_set(s, e, 0, 0, 0, 0);
    b.velocity_y_set(s, e, 0, 0, 0, 0);
  }
}

static double time_zelko(void) {
  bench_reset_slots();
  double t0 = bench_now();
  for (int step = 0; step < BENCH_STEPS; ++step) brain_tick();
  return bench_now() - t0;
}

static double time_cpp(const cpp_builtins& b) {
  bench_reset_slots();
  double t0 = bench_now();
  for (int step = 0; step < BENCH_STEPS; ++step)
    for (int i = 0; i < BENCH_ELEMENTS; ++i) cpp_brain(b, bench_slot(i));
  return bench_now() - t0;
}

// Compiles every brain again, as the debug build of a test run (hooks before
// every line, nothing armed) or as the normal build.
static void compile_build(int32_t debug) {
  int32_t mode = ENGINE.run_mode, standalone = ENGINE.standalone;
  LINEMAP.wanted = debug;
  ENGINE.run_mode = 1;
  ENGINE.standalone = 0;
  if (brains_compile_all() != 0) {
    fprintf(stderr, "bench: the benchmark brain did not compile\n");
    exit(1);
  }
  LINEMAP.wanted = 0;
  ENGINE.run_mode = mode;
  ENGINE.standalone = standalone;
}

// One round: the compiled brains and the C++ logic one after the other, in
// turns (odd rounds start with the brains), each checked by its checksum;
// then the debug build of the same brains against the normal build.
static void run_execution(int round) {
  cpp_builtins b = {bench_builtin("gravity"), bench_builtin("velocity_update"),
                    bench_builtin("spin_update"), bench_builtin("rotation_y_add"),
                    bench_builtin("signal_set"), bench_builtin("abs"),
                    bench_builtin("position_y"), bench_builtin("position_y_set"),
                    bench_builtin("velocity_y_set")};
  double zt, ct;
  uint32_t zsum, csum;
  if (round % 2) {
    zt = time_zelko(), zsum = bench_checksum();
    ct = time_cpp(b), csum = bench_checksum();
  } else {
    ct = time_cpp(b), csum = bench_checksum();
    zt = time_zelko(), zsum = bench_checksum();
  }
  bench_report("exec", "zelko", zt, zsum, "", round);
  bench_report("exec", "cpp", ct, csum, "", round);
  compile_build(1);
  double dt = time_zelko();
  uint32_t dsum = bench_checksum();
  compile_build(0);
  bench_report("exec", "zelko_debug", dt, dsum, "", round);
}

static void run_compilation(int round) {
  const int brains = 200, lines = 500;
  std::vector<std::string> corpus = bench_corpus_brains(brains, lines);
  long total_lines = 0;
  for (auto& s : corpus)
    for (char c : s) total_lines += c == '\n';
  text* message = text_new();
  uint32_t bytes = 0;
  double t0 = bench_now();
  for (auto& s : corpus) {
    brain_compile_begin();
    if (!brain_compile_source(s.data(), (int32_t)s.size(), message)) {
      fprintf(stderr, "bench: corpus brain failed: %s\n", text_cstr(message));
      exit(1);
    }
    bytes = BRAINC.write;
  }
  double t = bench_now() - t0;
  brain_compile_end();
  text_release(message);
  char extra[200];
  snprintf(extra, sizeof extra, "brains_per_s=%.0f lines_per_s=%.0f seconds_per_line=%.3g code_bytes=%u",
           brains / t, total_lines / t, t / total_lines, bytes);
  bench_report("compile", "zelko", t, 0, extra, round);
}

int main(int argc, char** argv) {
  bench_setup();
  if (brains_compile_all() != 0) {
    fprintf(stderr, "bench: the benchmark brain did not compile\n");
    return 1;
  }
  run_execution(bench_round());
  run_compilation(bench_round());
  return 0;
}
