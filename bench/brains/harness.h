// harness.h -- shared set-up, timing and reporting of the brain benchmarks.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

#include "brain/builtins/builtins.h"

enum { BENCH_ELEMENTS = 256, BENCH_STEPS = 10000 };

// Engine blocks and tables ready, a project of BENCH_ELEMENTS elements
// loaded (so element arguments designate real slots), slots at their
// starting values.
void bench_setup(void);
void bench_reset_slots(void);
int32_t* bench_slot(int32_t element);
// The handler of a built-in, by name (aborts when the name is unknown).
builtin_handler bench_builtin(const char* name);
// FNV-1a over the slot words a brain changes (3-14, 22, 44, 253-255) of all
// elements: equal checksums mean equal results.
uint32_t bench_checksum(void);
double bench_now(void);
// One machine-readable line: BENCH <name> <variant> seconds=... round=R ...
// Each program measures one round per start; bench/run.sh starts the
// programs in turn for every round, so the variants of a figure are measured
// side by side, and computes min / median / max and the paired ratios.
void bench_report(const char* name, const char* variant, double seconds, uint32_t checksum,
                  const std::string& extra, int round);
int bench_round(void);  // this start's round (ZELKO_BENCH_ROUND, default 1)

// The compilation corpus: `brains` brains of about `lines` lines each, in
// the brain language and as equivalent Lua 5.4 / LuaJIT chunks.
std::vector<std::string> bench_corpus_brains(int brains, int lines);
std::vector<std::string> bench_corpus_lua(int brains, int lines, bool luajit);
