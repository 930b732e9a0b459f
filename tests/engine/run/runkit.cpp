// runkit.cpp -- projects written for a test, headless runs and dumps.
#include "runkit.h"

#include <fstream>
#include <sstream>

#include "testenv.h"

// Builds project files as text, runs the engine on them as a separate process and parses the dump
// it leaves. Element records are joined into one project under the tree's projects/t/, and a run
// is told to put dump.txt in the tree's root, where the reader picks it up. The calls share no
// state but these files, so the project has to be written before the run.
std::string runkit_record(const RunElement& e) {
  std::vector<std::string> f(41, "0");
  f[1] = e.name;
  f[2] = "-";
  f[3] = "./sounds/null_.wav";
  f[4] = "-";
  f[31] = std::to_string(e.id);
  f[33] = std::to_string(e.on);
  f[36] = "4";
  f[37] = "";
  f[38] = "0/1";
  f[39] = "4096/2/50/0";
  for (const auto& o : e.fields) {
    // A field number past 40 lengthens the record with zeros: field 43 makes 44 slots, and 41 and
    // 42 stay "0".
    if (o.first >= (int)f.size()) f.resize(o.first + 1, "0");
    f[o.first] = o.second;
  }
  std::ostringstream r;
  // Slot 0 only makes indexes equal field numbers, so output starts at field 1.
  for (size_t k = 1; k < f.size(); ++k) r << (k > 1 ? "|" : "") << f[k];
  return r.str();
}

std::string runkit_project(const std::vector<RunElement>& elements) {
  std::ostringstream p;
  p << ";v1.0\r\n" << elements.size() << "\r\n";
  for (const auto& e : elements) p << runkit_record(e) << "\r\n";
  p << "||\r\n";
  for (size_t k = 0; k < elements.size(); ++k) {
    p << "@" << k << "\r\n";
    std::istringstream lines(elements[k].brain);
    std::string line;
    while (std::getline(lines, line)) p << line << "\r\n";
  }
  return p.str();
}

std::string runkit_write(const std::string& tree, const std::vector<RunElement>& elements) {
  std::string path = tree + "projects/t/t.prj";
  testenv_write(path, runkit_project(elements));
  return path;
}

void runkit_write_col(const std::string& tree, uint32_t colour, int32_t quality) {
  std::string map(65536, '\0');
  const int32_t settings[9] = {30, 90, (int32_t)colour, 300, 0, 479, 0, quality, 50};
  // Words go low byte first: quality, k = 7, fills bytes 65052 to 65055.
  for (int k = 0; k < 9; ++k)
    for (int b = 0; b < 4; ++b) map[65024 + 4 * k + b] = (char)((uint32_t)settings[k] >> (8 * b));
  testenv_write(tree + "projects/t/t.col", map);
}

int32_t runkit_word(const std::string& w) {
  if (!w.empty() && w[0] == 'E') return RUNKIT_ELEMENT + (int32_t)std::stol(w.substr(1));
  return (int32_t)std::stol(w);
}

Dump runkit_read_dump(const std::string& path) {
  Dump d;
  std::ifstream in(path);
  std::string word;
  // A missing file gives an empty Dump; read turns true only at "end", so a cut-off dump keeps it
  // false.
  if (!(in >> word) || word != "zelko-dump") return d;
  in >> word;
  DumpElement* e = nullptr;
  while (in >> word) {
    if (word == "steps") in >> d.steps;
    else if (word == "ticks") in >> d.ticks;
    else if (word == "exit") in >> d.exit;
    else if (word == "elements") in >> word;
    else if (word == "element") {
      in >> word;
      d.elements.emplace_back();
      // Appending may move the vector's storage, so the pointer is taken anew for each element.
      e = &d.elements.back();
    } else if (e && (word == "position" || word == "rotation" || word == "velocity" || word == "spin")) {
      int32_t* v = word == "position" ? e->position : word == "rotation" ? e->rotation
                 : word == "velocity" ? e->velocity : e->spin;
      in >> v[0] >> v[1] >> v[2];
    } else if (e && word == "status") in >> e->status;
    else if (e && word == "runs") in >> e->runs;
    else if (e && word == "variables") {
      // The line carries no count; stopping at its end keeps the next keyword out of the values.
      std::string rest;
      std::getline(in, rest);
      std::istringstream values(rest);
      std::string v;
      while (values >> v) e->variables.push_back(runkit_word(v));
    } else if (word == "globals") {
      std::string rest;
      std::getline(in, rest);
      std::istringstream values(rest);
      // The line's starting index is read but not used: values are appended, so positions match
      // global numbers only when lines run from 0 without gaps.
      int32_t first;
      std::string v;
      values >> first;
      while (values >> v) d.globals.push_back(runkit_word(v));
    } else if (word == "end") d.read = true;
  }
  return d;
}

int runkit_run(const std::string& tree, const std::vector<std::string>& options, Dump* dump) {
  std::vector<std::string> args = options;
  args.push_back("--dump");
  args.push_back(tree + "dump.txt");
  int status = testenv_run(tree, testenv_engine(tree), args, {}, 60);
  if (dump) *dump = runkit_read_dump(tree + "dump.txt");
  return status;
}

std::string runkit_run_caught(const std::string& tree, const std::string& mode, const std::string& project,
                              int steps, Dump* dump) {
  // The shell provides the redirection, and exec makes the status the engine's own.
  std::string command = "exec ./engine.dll " + mode + " --project '" + project + "' --steps " +
                        std::to_string(steps) + " --dump '" + tree + "dump.txt' 2>panel.txt";
  int status = testenv_run(tree, "/bin/sh", {"-c", command});
  *dump = runkit_read_dump(tree + "dump.txt");
  std::string panel = testenv_read(tree + "panel.txt");
  // A failed run thus never returns an empty string, even with nothing on stderr.
  if (status != 0) panel = "exit status " + std::to_string(status) + "\n" + panel;
  return panel;
}

size_t runkit_count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Resuming one character on counts overlaps: "aa" stands twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}
