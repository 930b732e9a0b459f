// showcase_runs.h -- what the showcase tests share: the environment of a
// headless engine run and the values they read off a dump.
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace showcase {

inline const std::vector<std::string> ENV = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                             "ALSOFT_DRIVERS=null"};

// The value after "NAME " on its own line of a dump, or "" when missing.
inline std::string dump_value(const std::string& dump, const std::string& name) {
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, name.size() + 1, name + " ") == 0) return line.substr(name.size() + 1);
  return "";
}

// Global n of a dump ("globals 0 v0 ... v15" lines).
inline long dump_global(const std::string& dump, int n) {
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag;
    int first = -1;
    if (!(words >> tag >> first) || tag != "globals" || n < first || n >= first + 16) continue;
    long v = 0;
    for (int k = first; k <= n; ++k) words >> v;
    return v;
  }
  return -999999;
}

}  // namespace showcase
