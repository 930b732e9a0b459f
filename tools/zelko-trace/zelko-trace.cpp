// zelko-trace.cpp -- compares two traces written by the engine's --trace or
// --trace-full option.
//
//   zelko-trace diff A B
//
// Prints "identical (N steps)" or the first step where they differ: what
// differs (the tick count, the globals or an element) and, when both are
// full traces, the first word that differs with both values, e.g.
//   step 17: element 2 word 254: 0 / 1
// Exit status: 0 identical, 1 different, 2 a file is missing or not a trace.
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Step {
  std::string number, ticks;
  std::vector<std::string> hashes;          // globals, then one per element
  std::vector<std::vector<std::string>> elements;  // full traces: words per element
  std::vector<std::string> globals;         // full traces: the globals
};

struct Trace {
  int elements = 0;
  bool full = false;
  std::vector<Step> steps;
};

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

bool read_trace(const char* path, Trace* t) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || line != "zelko-trace 1") return false;
  for (int k = 0; k < 2; ++k) {
    if (!std::getline(in, line)) return false;
    std::vector<std::string> w = words_of(line);
    if (w.size() != 2) return false;
    if (w[0] == "elements") t->elements = atoi(w[1].c_str());
    else if (w[0] == "full") t->full = w[1] == "1";
    else return false;
  }
  if (t->elements < 0 || t->elements > 256) return false;
  while (std::getline(in, line)) {
    std::vector<std::string> w = words_of(line);
    if (w.empty()) continue;
    if (w[0] == "e" && !t->steps.empty() && w.size() >= 2) {
      t->steps.back().elements.emplace_back(w.begin() + 2, w.end());
    } else if (w[0] == "g" && !t->steps.empty()) {
      t->steps.back().globals.assign(w.begin() + 1, w.end());
    } else if (w.size() >= 3) {
      Step s;
      s.number = w[0];
      s.ticks = w[1];
      s.hashes.assign(w.begin() + 2, w.end());
      t->steps.push_back(s);
    } else {
      return false;
    }
  }
  return true;
}

// The first word where two word lists differ; -1 when they are equal.
int first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  size_t n = a.size() > b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const std::string x = i < a.size() ? a[i] : "-", y = i < b.size() ? b[i] : "-";
    if (x != y) return (int)i;
  }
  return -1;
}

std::string at(const std::vector<std::string>& v, int i) { return i < (int)v.size() ? v[i] : "-"; }

int diff(const Trace& a, const Trace& b) {
  size_t n = a.steps.size() < b.steps.size() ? a.steps.size() : b.steps.size();
  for (size_t i = 0; i < n; ++i) {
    const Step& x = a.steps[i];
    const Step& y = b.steps[i];
    const char* step = x.number.c_str();
    if (x.ticks != y.ticks) {
      printf("step %s: ticks %s / %s\n", step, x.ticks.c_str(), y.ticks.c_str());
      return 1;
    }
    int h = first_difference(x.hashes, y.hashes);
    if (h < 0) continue;
    bool full = a.full && b.full;
    if (h == 0) {
      int g = full ? first_difference(x.globals, y.globals) : -1;
      if (g >= 0) printf("step %s: global %d: %s / %s\n", step, g, at(x.globals, g).c_str(), at(y.globals, g).c_str());
      else printf("step %s: globals\n", step);
      return 1;
    }
    int e = h - 1;
    if (full && e < (int)x.elements.size() && e < (int)y.elements.size()) {
      int w = first_difference(x.elements[e], y.elements[e]);
      if (w >= 0) {
        printf("step %s: element %d word %d: %s / %s\n", step, e, w, at(x.elements[e], w).c_str(),
               at(y.elements[e], w).c_str());
        return 1;
      }
    }
    printf("step %s: element %d\n", step, e);
    return 1;
  }
  if (a.steps.size() != b.steps.size()) {
    printf("the traces end after %zu and %zu steps\n", a.steps.size(), b.steps.size());
    return 1;
  }
  printf("identical (%zu steps)\n", n);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || strcmp(argv[1], "diff")) {
    fprintf(stderr, "usage: zelko-trace diff A B\n");
    return 2;
  }
  Trace a, b;
  for (int k = 0; k < 2; ++k) {
    if (!read_trace(argv[2 + k], k ? &b : &a)) {
      fprintf(stderr, "zelko-trace: %s is not a trace\n", argv[2 + k]);
      return 2;
    }
  }
  return diff(a, b);
}
