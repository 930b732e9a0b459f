// runkit.h -- projects written for a test, headless runs of the real engine
// and the state dump read back.
#pragma once
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

struct RunElement {
  std::string name;
  std::string brain;   // lines separated by '\n'
  int32_t on = 1;      // field 33 bit 0
  int32_t id = 0;      // field 31
  // Record fields set to other values: (field number, text), e.g. {2, aspect},
  // {36, type}, {5, x metres}.
  std::vector<std::pair<int, std::string>> fields = {};
};

struct DumpElement {
  int32_t position[3], rotation[3], velocity[3], spin[3];
  int32_t status = 0, runs = 0;
  std::vector<int32_t> variables;  // word 255 first
  int32_t variable(size_t k) const { return k < variables.size() ? variables[k] : 0; }
};

struct Dump {
  bool read = false;
  int32_t steps = 0, exit = 0;
  uint32_t ticks = 0;
  std::vector<DumpElement> elements;
  std::vector<int32_t> globals;
};

// A particles-type element record (no aspect) with everything at zero.
std::string runkit_record(const RunElement& e);
// The project file text: header, count, records, settings line, brains.
std::string runkit_project(const std::vector<RunElement>& elements);
// Writes the project as <tree>projects/t/t.prj and returns that path.
std::string runkit_write(const std::string& tree, const std::vector<RunElement>& elements);
// Writes <tree>projects/t/t.col: no colliding pairs and the visibility
// settings (clipping at 300 m, 3D background lines 0-479, no fog) with the
// given background colour and quality word (0: the engine keeps its own).
void runkit_write_col(const std::string& tree, uint32_t colour = 0xFF182838u, int32_t quality = 0);
// A dump word: a number, or "E<index>" (an element's slot address) read as
// RUNKIT_ELEMENT + index.
enum : int32_t { RUNKIT_ELEMENT = 0x7E000000 };
int32_t runkit_word(const std::string& w);
Dump runkit_read_dump(const std::string& path);
// Runs the engine in the tree ("--headless" or "--window") on the project
// for `steps` steps, dump to <tree>dump.txt; returns what it wrote to
// stderr (its panel messages).
std::string runkit_run_caught(const std::string& tree, const std::string& mode, const std::string& project,
                              int steps, Dump* dump);
// How often `part` stands in `text`.
size_t runkit_count(const std::string& text, const std::string& part);
// Runs the engine in the tree with the given options; reads <tree>dump.txt.
int runkit_run(const std::string& tree, const std::vector<std::string>& options, Dump* dump);
