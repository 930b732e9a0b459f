// harness.cpp -- set-up, timing, checksums and the compilation corpus of the
// brain benchmarks.
#include "harness.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/engine.h"
#include "project/project.h"
#include "project/slot.h"
#include "text/files.h"

#include "logic.h"

// A project of BENCH_ELEMENTS particle elements, each with the benchmark
// brain embedded, written into a scratch folder and loaded the normal way.
static std::string project_text(void) {
  std::string s = ";v1.0\r\n" + std::to_string(BENCH_ELEMENTS) + "\r\n";
  for (int i = 0; i < BENCH_ELEMENTS; ++i) {
    std::string r = "p" + std::to_string(i) + "|-|./sounds/null_.wav|-";
    // Fields count from one: the four already in r are 1 to 4, so each record ends up with 50. Any
    // field not singled out below is written as 0.
    for (int f = 5; f <= 50; ++f) {
      std::string v = "0";
      if (f == 31) v = std::to_string(i + 1);   // id
      if (f == 33) v = "1";                     // starts switched on
      if (f == 35) v = "";
      if (f == 36) v = "4";                     // particles: no aspect
      if (f == 37) v = "0/0/639/479";
      if (f == 38) v = "0/1";
      if (f == 39) v = "4096/2/50/0";
      if (f == 41 || f == 49) v = "";
      r += "|" + v;
    }
    s += r + "\r\n";
  }
  s += "|1|\r\n";
  // BRAIN_SOURCE ends with its own line break, so the next @ header starts on a fresh line.
  for (int i = 0; i < BENCH_ELEMENTS; ++i) s += "@" + std::to_string(i) + "\r\n" + BRAIN_SOURCE;
  return s;
}

// Kept at file scope because an atexit handler takes no arguments.
static std::string scratch_folder;
static void scratch_remove(void) {
  // The error_code overload reports failure without throwing; an exception leaving an exit handler
  // would terminate the program.
  std::error_code ec;
  std::filesystem::remove_all(scratch_folder, ec);
}

void bench_setup(void) {
  engine_memory_init();
  text* t = text_new();
  const char* root = getenv("ZELKO_ROOT_DIR");
  // The environment variable takes precedence over the root compiled in as ZELKO_ROOT.
  std::string data = std::string(root ? root : ZELKO_ROOT) + "/data/";
  engine_tables_load(text_set(t, data.c_str()));
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/zelko-bench-XXXXXX";
  if (!mkdtemp(folder)) abort();
  scratch_folder = folder;
  // Registered as soon as the folder exists, so the exit(1) paths further on also remove it.
  // abort() skips exit handlers and leaves it behind.
  atexit(scratch_remove);
  if (chdir(folder) != 0) abort();
  text_set(ENGINE.working_folder, (std::string(folder) + "/").c_str());
  std::string path = std::string(folder) + "/bench.prj";
  FILE* f = fopen(path.c_str(), "wb");
  std::string body = project_text();
  fwrite(body.data(), 1, body.size(), f);
  fclose(f);
  ENGINE.headless = 1;
  ENGINE.standalone = 1;  // no loading message
  project_load(text_set(t, path.c_str()));
  text_release(t);
  if (project_element_count() != BENCH_ELEMENTS) {
    fprintf(stderr, "bench: the benchmark project did not load (%d elements)\n",
            project_element_count());
    exit(1);
  }
  bench_reset_slots();
}

// SLOT_WORDS counts 32-bit words, matching the pointer's type. The index is not range-checked;
// callers keep it within 0 to BENCH_ELEMENTS - 1.
int32_t* bench_slot(int32_t element) { return BLOCKS.slots + SLOT_WORDS * element; }

void bench_reset_slots(void) {
  for (int i = 0; i < BENCH_ELEMENTS; ++i) {
    int32_t* s = bench_slot(i);
    // The brain word has to survive the clearing, since the timing runs reset the slots after the
    // brains were compiled. Everything else goes to zero, including words 253 to 255, so the brain
    // variables start at 0 as they do in the Lua tables.
    int32_t brain = s[W_BRAIN];
    memset(s, 0, SLOT_BYTES);
    s[W_BRAIN] = brain;
    s[W_STATUS] = STATUS_ON | STATUS_SHOWN;
    // The start values depend on the index alone, so every variant begins from the same state.
    // Element 20 gets x 10240000, y 3 * 1536000 = 4608000, z -5120000, x velocity -1800 and z
    // velocity 2100.
    s[W_POS_X] = i * 512000;
    s[W_POS_Y] = (i % 17) * 512000 * 3;
    s[W_POS_Z] = -i * 256000;
    s[W_VEL_X] = (i % 5 - 2) * 900;
    s[W_VEL_Z] = (i % 7 - 3) * 700;
    s[W_SPIN_Y] = (i % 11) * 64;
    s[W_SPIN_X] = (i % 3) * 32;
  }
}

builtin_handler bench_builtin(const char* name) {
  int32_t row = builtin_find(name, (int32_t)strlen(name));
  if (row < 0) {
    fprintf(stderr, "bench: no built-in named %s\n", name);
    exit(1);
  }
  return BUILTINS[row].handler;
}

uint32_t bench_checksum(void) {
  static const int words[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 22, 44, 253, 254, 255};
  uint32_t h = 2166136261u;
  for (int i = 0; i < BENCH_ELEMENTS; ++i)
    for (int w : words) {
      // Unsigned, so the shifts bring in zeros for negative words; bytes are taken lowest first,
      // whatever the host's byte order.
      uint32_t v = (uint32_t)bench_slot(i)[w];
      for (int b = 0; b < 4; ++b) h = (h ^ ((v >> (8 * b)) & 255)) * 16777619u;
    }
  return h;
}

// Counts from an arbitrary start, so only differences between two calls mean anything.
double bench_now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

int bench_round(void) {
  const char* r = getenv("ZELKO_BENCH_ROUND");
  // atoi gives 0 for text that is not a number, so such a value, like zero or a negative one, ends
  // up as round 1.
  int n = r ? atoi(r) : 1;
  return n < 1 ? 1 : n;
}

void bench_report(const char* name, const char* variant, double seconds, uint32_t checksum,
                  const std::string& extra, int round) {
  printf("BENCH %s %s seconds=%.6f checksum=%08x round=%d%s%s\n", name, variant, seconds, checksum,
         round, extra.empty() ? "" : " ", extra.c_str());
  fflush(stdout);
}

// Corpus statements: each brain line has a Lua twin with the same meaning.
struct corpus_line { const char* brain; const char* lua54; const char* luajit; };
static const corpus_line CORPUS[] = {
  {"a = a + [b * 3] - 7", "a = a + (b * 3 - 7)", "a = a + (b * 3 - 7)"},
  {"b = [a / 5] + c", "b = a // 5 + c", "b = math.floor(a / 5) + c"},
  {"if a > b", "if a > b then", "if a > b then"},
  {"  c = c xor a", "  c = c ~ a", "  c = bit.bxor(c, a)"},
  {"else", "else", "else"},
  {"  c = c + 1", "  c = c + 1", "  c = c + 1"},
  {"endif", "end", "end"},
  {"velocity_x_add(element, a)", "velocity_x_add(e, a)", "velocity_x_add(e, a)"},
  {"position_y_set(element, [position_y(element) - b])", "position_y_set(e, position_y(e) - b)",
   "position_y_set(e, position_y(e) - b)"},
  {"gravity(element, 0, -[a / 9], 0)", "gravity(e, 0, -(a // 9), 0)",
   "gravity(e, 0, -math.floor(a / 9), 0)"},
};
enum { CORPUS_LINES = sizeof CORPUS / sizeof CORPUS[0] };

std::vector<std::string> bench_corpus_brains(int brains, int lines) {
  std::vector<std::string> out;
  for (int b = 0; b < brains; ++b) {
    // Whole rounds of the corpus keep if/else/endif balanced; the first line
    // makes every brain's text different.
    std::string s = "var a\r\nvar b\r\nvar c\r\na = " + std::to_string(b) + "\r\n";
    // With ten corpus rows, 505 lines are cut to 500 statements, and fewer than 10 give none. The
    // four heading lines come on top.
    for (int l = 0; l < lines - lines % CORPUS_LINES; ++l)
      s += std::string(CORPUS[l % CORPUS_LINES].brain) + "\r\n";
    out.push_back(s);
  }
  return out;
}

std::vector<std::string> bench_corpus_lua(int brains, int lines, bool luajit) {
  std::vector<std::string> out;
  for (int b = 0; b < brains; ++b) {
    // The statements sit inside a returned function, so loading a chunk compiles them without
    // running them. The variables are its parameters, hence locals; the built-ins stay global
    // names.
    std::string s = "return function(e, a, b, c)\na = " + std::to_string(b) + "\n";
    for (int l = 0; l < lines - lines % CORPUS_LINES; ++l) {
      const corpus_line& c = CORPUS[l % CORPUS_LINES];
      s += std::string(luajit ? c.luajit : c.lua54) + "\n";
    }
    s += "return a, b, c\nend\n";
    out.push_back(s);
  }
  return out;
}
