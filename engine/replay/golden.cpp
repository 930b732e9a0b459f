// golden.cpp -- golden tests of a game: every tests/NAME.rep beside the
// project is replayed headless in an engine of its own, and the dump it
// ends with is compared with tests/NAME.dump.
//
//   engine.dll --test-project PATH
//   (tests/PROJECT/ instead of tests/ when that folder exists)
//   prints "NAME: passed" or "NAME: FAILED ..." per test, then
//   "N passed, N failed"; exit status 0 when none failed, 7 otherwise.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/process.h"
#include "replay/replay.h"

enum { GOLDEN_TESTS_MAX = 1000, GOLDEN_FILE_MAX = 64 << 20 };

int32_t golden_requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--test-project")) return 1;
  return 0;
}

// A whole file; false when it cannot be read or is beyond any dump.
static bool golden_read(const std::string& path, std::string* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
    out->append(buffer, n);
    if (out->size() > (size_t)GOLDEN_FILE_MAX) break;
  }
  fclose(f);
  return out->size() <= (size_t)GOLDEN_FILE_MAX;
}

static std::string golden_line(const std::string& s, size_t at) {
  size_t end = s.find('\n', at);
  return s.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// "" when equal, else where and how they differ.
static std::string golden_compare(const std::string& expected, const std::string& got) {
  size_t a = 0, b = 0;
  for (int32_t line = 1;; ++line) {
    if (a >= expected.size() && b >= got.size()) return "";
    std::string x = a < expected.size() ? golden_line(expected, a) : "(end)";
    std::string y = b < got.size() ? golden_line(got, b) : "(end)";
    if (x != y)
      return "line " + std::to_string(line) + ": expected \"" + x + "\", got \"" + y + "\"";
    a += x.size() + 1;
    b += y.size() + 1;
  }
}

static std::vector<std::string> golden_names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (!d) return names;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".rep") == 0 && names.size() < GOLDEN_TESTS_MAX)
      names.push_back(n.substr(0, n.size() - 4));
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// One test: its replay in a headless engine, then the dumps compared.
static bool golden_one(const char* self, const std::string& project, const std::string& folder,
                       const std::string& name) {
  std::string replay = folder + name + ".rep", expected_path = folder + name + ".dump";
  std::string dump = "temp/test-" + name + ".dump";
  remove(dump.c_str());
  const char* args[] = {self, "--headless", "--project", project.c_str(), "--replay",
                        replay.c_str(), "--dump", dump.c_str(), 0};
  int32_t status = process_run_list((char* const*)args);
  std::string expected, got;
  std::string why;
  if (status != 0) why = "the engine ended with status " + std::to_string(status);
  else if (!golden_read(expected_path, &expected)) why = "no " + expected_path;
  else if (!golden_read(dump, &got)) why = "no dump written";
  else why = golden_compare(expected, got);
  remove(dump.c_str());
  if (why.empty()) printf("%s: passed\n", name.c_str());
  else printf("%s: FAILED (%s)\n", name.c_str(), why.c_str());
  fflush(stdout);
  return why.empty();
}

int32_t golden_main(int argc, char** argv) {
  if (argc != 3 || strcmp(argv[1], "--test-project")) {
    fprintf(stderr, "usage: engine.dll --test-project PATH\n");
    return 2;
  }
  std::string project = argv[2];
  FILE* f = fopen(project.c_str(), "rb");
  if (!f) {
    fprintf(stderr, "HEADLESS: project not found: %s\n", project.c_str());
    return 3;
  }
  fclose(f);
  char self[4096];
  if (!process_self_path(self, sizeof self)) return 2;
  size_t slash = project.rfind('/');
  std::string folder = (slash == std::string::npos ? std::string() : project.substr(0, slash + 1)) + "tests/";
  // A folder of several projects keeps each one's tests in tests/NAME/,
  // NAME being the project file's name without ".prj".
  std::string base = project.substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".prj") == 0) base.resize(base.size() - 4);
  if (DIR* own = opendir((folder + base).c_str())) {
    closedir(own);
    folder += base + "/";
  }
  int32_t passed = 0, failed = 0;
  for (const std::string& name : golden_names(folder)) {
    if (golden_one(self, project, folder, name)) ++passed;
    else ++failed;
  }
  printf("%d passed, %d failed\n", (int)passed, (int)failed);
  return failed ? 7 : 0;
}
