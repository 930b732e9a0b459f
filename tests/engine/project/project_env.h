// project_env.h -- shared set-up for the project model tests: engine blocks,
// a private working folder, texts from C++ strings and file helpers.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "brain/brainfile.h"
#include "core/engine.h"
#include "project/project.h"
#include "project/setup.h"
#include "testenv.h"
#include "text/files.h"

// A text holding s (from a small ring of static texts, so several can be
// passed to one call).
inline text* tx(const std::string& s) {
  static text ring[16];
  static int next;
  text* t = &ring[next++ & 15];
  t->length = (int32_t)(s.size() < (size_t)TEXT_CAPACITY ? s.size() : (size_t)TEXT_CAPACITY);
  memcpy(t->chars, s.data(), (size_t)t->length);
  return t;
}
inline std::string str(const text* t) { return std::string(t->chars, (size_t)t->length); }

inline std::string slurp(const std::string& path) { return testenv_read(path); }
inline void spit(const std::string& path, const std::string& s) { testenv_write(path, s); }
inline std::string fixture(const std::string& name) {
  return slurp(std::string(ZELKO_SOURCE) + "/tests/engine/project/fixtures/" + name);
}

// Every test gets a fresh working folder (with brains/) and an empty table.
class ProjectTest : public ::testing::Test {
 protected:
  std::string dir;  // '/'-terminated working folder
  void SetUp() override {
    engine_memory_init();
    char tmpl[] = "/tmp/zelko-project-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = std::string(tmpl) + "/";
    text_set(ENGINE.working_folder, dir.c_str());
    ENGINE.headless = 1;
    ENGINE.standalone = 0;
    SETUP.randomise = 0;
    SETUP.virtual_editor = 0;
    project_clear();
    PROJECT.path.length = PROJECT.folder.length = 0;
  }
  void TearDown() override { testenv_remove_tree(dir); }
  std::string record(int32_t e) { return str(ELEMENT_RECORDS[e]); }
  std::string field(int32_t e, int32_t n) { return str(record_field(e, n)); }
};
