// fuzz_brainrun.cpp -- compiled brains run with the real handlers on a real
// set-up: the input becomes a brain of built-in calls (every row of the
// table but the hardware port, pause and video task rows) with arguments
// from a table of edge values, literals, variables and element references,
// compiled with the other brains and run through the brain tick.
#include <string.h>

#include <string>
#include <vector>

#include "brain/brainfile.h"
#include "brain/builtins/builtins.h"
#include "brain/compiler.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "fuzz_env.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "text/files.h"
#include "text/text.h"

static const char* const EDGES[] = {"0", "1", "-1", "2", "255", "256", "1023", "1024", "-96", "-93", "21", "22",
                                    "-2147483648", "2147483647", "2147483467", "-2147483647", "65536", "4096",
                                    "184320", "-184320", "512000", "2047", "2048", "-2048"};

// Rows a brain may not call here: they drive hardware ports, wait for the
// user or play video in a window.
static int32_t left_out(const std::string& name) {
  return name.rfind("input_", 0) == 0 || name.rfind("output_", 0) == 0 || name == "pause" ||
         name == "play_set" || name == "stop_task" || name == "play_task_status" || name == "mouse_set";
}

struct Row {
  std::string name;
  int32_t returns, arguments;
};

static std::vector<Row> rows(void) {
  static std::vector<Row> out;
  if (!out.empty()) return out;
  for (int32_t i = 0; i < BUILTIN_COUNT; ++i) {
    const char* d = BUILTINS[i].descriptor;
    const char* a = strchr(d, '|');
    const char* b = a ? strchr(a + 1, '|') : 0;
    if (!b) continue;
    Row r = {std::string(a + 1, (size_t)(b - a - 1)), d[0] == '1', atoi(b + 1)};
    if (!left_out(r.name)) out.push_back(r);
  }
  return out;
}

static const std::string PROJECT_FILE = "f/run/run.prj";

static void brainrun_setup(void) {
  static int done = 0;
  if (done) return;
  done = 1;
  std::string p = ";v1.0\r\n4\r\n";
  for (int e = 0; e < 4; ++e) {
    std::string rec = std::string("E") + std::to_string(e) + "|-|./sounds/null_.wav|-";
    for (int f = 5; f <= 30; ++f) rec += "|0";
    rec += "|" + std::to_string(e) + "|1|1|0|0|" + (e == 0 ? "0" : "4") + "||0/1|4096/2/50/0|0";
    p += rec + "\r\n";
  }
  p += "|1|\r\n@0\r\n@1\r\n@2\r\nvar a=0\r\na=a+1\r\n@3\r\n";
  std::string path = fuzz_file(PROJECT_FILE, (const uint8_t*)p.data(), p.size());
  text* t = text_new();
  text_set(t, path.c_str());
  project_load(t);
  text_release(t);
  aspect_pass();
}

// The input as brain text: statements of built-in calls.
static std::string brain_of(const uint8_t* d, size_t n) {
  const std::vector<Row>& table = rows();
  std::string s = "var a=0\nvar b=7\n";
  size_t at = 0;
  auto next = [&](void) -> uint32_t { return at < n ? d[at++] : 0; };
  for (int statement = 0; statement < 48 && at + 2 <= n; ++statement) {
    const Row& r = table[(next() | next() << 8) % table.size()];
    std::string call = r.name + "(";
    for (int32_t k = 0; k < r.arguments; ++k) {
      if (k) call += ",";
      uint32_t kind = next();
      switch (kind % 6) {
        case 0: call += "element"; break;
        case 1: call += "element+" + std::to_string(kind / 6 % 5); break;
        case 2: call += kind & 8 ? "a" : "b"; break;
        case 3: {
          int32_t v = (int32_t)(next() | next() << 8 | next() << 16 | next() << 24);
          call += std::to_string(v);
          break;
        }
        default: call += EDGES[kind / 6 % (sizeof EDGES / sizeof *EDGES)]; break;
      }
    }
    call += ")";
    s += (r.returns ? (next() & 1 ? "a=" : "b=") : "") + call + "\n";
  }
  return s;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_setup();
  brainrun_setup();
  // Seeds: each row once with edge arguments.
  const std::vector<Row>& table = rows();
  for (size_t i = 0; i < table.size(); i += 16) {
    std::string b;
    for (size_t k = i; k < i + 16 && k < table.size(); ++k) {
      b += (char)(k & 255);
      b += (char)(k >> 8);
      for (int32_t a = 0; a < table[k].arguments; ++a) b += (char)(4 + 6 * (a + k));
      b += '\1';
    }
    fuzz_seed("rows" + std::to_string(i) + ".bin", b);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  brainrun_setup();
  std::string brain = brain_of(data, size);
  brain_working_copy_write(1, (const uint8_t*)brain.data(), (int32_t)brain.size());
  slot_pass();
  ENGINE.exit_request = -1;
  brains_compile_all();
  for (int tick = 0; tick < 3; ++tick) brain_tick();
  // The element's working copies pile up otherwise.
  text* p = text_new();
  text_copy(p, brain_path(1));
  file_delete(p);
  text_release(p);
  return 0;
}
