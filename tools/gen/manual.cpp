// manual.cpp -- writes the help: help.htm in the installation folder from the
// authored pages of docs/manual/ and a reference of every brain built-in,
// taken from the engine's own built-in table and the descriptions in
// tools/gen/builtins.txt, and data/builtins.txt (name|parameters|result|
// description, one line per built-in, the brain editor's Alt+H reads it).
// A built-in without a description, or a description of a name the table
// does not have, or with another parameter count, fails the build.
//   gen_manual ROOT              help.htm and data/builtins.txt
//   gen_manual --reference FILE  the reference page alone (docs/manual/builtins.html)
//   gen_manual --check           only the checks
#include <stdio.h>
#include <string.h>
#include <map>
#include <string>
#include <vector>

#include "brain/builtins/builtins.h"

#ifndef ZELKO_SOURCE_DIR
// Fallback for a build that does not define the source folder: builtins.txt and the authored pages
// are then looked up relative to the working directory.
#define ZELKO_SOURCE_DIR "."
#endif

namespace {

// One description line, split into its fields. An empty params stands for a built-in without
// parameters, and count is the number of comma-separated names in params, kept so that load can
// compare it with the engine's table.
struct Builtin {
  std::string name, params, result, text;
  int count = 0;
};

// Binary mode hands the bytes over unchanged, so a carriage return stays at the end of a line and
// load has to strip it. Earlier contents of out are dropped, but only once the file has opened.
bool read_file(const std::string& path, std::string* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  out->clear();
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  fclose(f);
  return true;
}

bool write_file(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) { fprintf(stderr, "gen_manual: cannot write %s\n", path.c_str()); return false; }
  size_t n = fwrite(text.data(), 1, text.size(), f);
  // fclose runs first, so the file is closed even after a short write. Its result counts too,
  // because buffered bytes may reach the disk only at that point.
  return fclose(f) == 0 && n == text.size();
}

// Empty fields are kept, so n separators give n + 1 parts: "a||b" yields "a", "" and "b". An empty
// string yields one empty part, not zero parts.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t a = 0;
  for (size_t b; (b = s.find(sep, a)) != std::string::npos; a = b + 1) out.push_back(s.substr(a, b - a));
  out.push_back(s.substr(a));
  return out;
}

// Each input character is looked at once, so the ampersand of an entity just added is not escaped
// again.
std::string html(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '<') o += "&lt;";
    else if (c == '>') o += "&gt;";
    else if (c == '&') o += "&amp;";
    else o += c;
  }
  return o;
}

// The table's rows with the descriptions; false (with messages) on any mismatch.
bool load(std::vector<Builtin>* out) {
  std::string text;
  const std::string path = std::string(ZELKO_SOURCE_DIR) + "/tools/gen/builtins.txt";
  if (!read_file(path, &text)) { fprintf(stderr, "gen_manual: cannot read %s\n", path.c_str()); return false; }
  // Keyed by name. Matched entries are erased in the table loop below, so what is left afterwards
  // describes no built-in. If two lines give the same name, the later one replaces the earlier.
  std::map<std::string, Builtin> described;
  // Mismatches clear this flag instead of returning, so one run reports all of them.
  bool ok = true;
  for (std::string line : split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = split(line, '|');
    // Exactly four fields are required, so a description cannot itself contain the separator. Only
    // the description must be non-empty here.
    if (f.size() != 4 || f[3].empty()) {
      fprintf(stderr, "gen_manual: %s: bad line: %s\n", path.c_str(), line.c_str());
      ok = false;
      continue;
    }
    Builtin b{f[0], f[1] == "none" ? "" : f[1], f[2], f[3], 0};
    // The empty case is tested first because split would return one empty part and give a count of
    // 1. "a,b" gives 2.
    b.count = b.params.empty() ? 0 : (int)split(b.params, ',').size();
    described[b.name] = b;
  }
  for (int i = 0; i < BUILTIN_COUNT; ++i) {
    // In a table descriptor, field 1 is the name and field 2 the parameter count as decimal text.
    std::vector<std::string> d = split(BUILTINS[i].descriptor, '|');
    // Rows with fewer than three fields are passed over and need no description.
    if (d.size() < 3) continue;
    auto it = described.find(d[1]);
    if (it == described.end()) {
      fprintf(stderr, "gen_manual: the built-in %s has no description in %s\n", d[1].c_str(), path.c_str());
      ok = false;
      continue;
    }
    if (it->second.count != atoi(d[2].c_str())) {
      fprintf(stderr, "gen_manual: %s takes %s parameter(s), its description names %d\n", d[1].c_str(),
              d[2].c_str(), it->second.count);
      ok = false;
    }
    // Appended in table order, which becomes the order of the reference and of data/builtins.txt.
    // A row with a wrong count gets here too and is erased, so it is not reported again as an
    // unknown name.
    out->push_back(it->second);
    described.erase(it);
  }
  for (const auto& rest : described) {
    fprintf(stderr, "gen_manual: %s describes %s, which is no built-in\n", path.c_str(), rest.first.c_str());
    ok = false;
  }
  return ok;
}

// Returns a fragment without a page shell, which main puts either into a page of its own or at the
// end of the help. Each row gets an id made of "b-" and the name, so links can point at a single
// built-in.
std::string reference(const std::vector<Builtin>& all) {
  std::string o = "<h2 id=\"builtins\">Built-in reference</h2>\n<p>Every built-in the brains can call, in the "
                  "order of the engine's table: " + std::to_string(all.size()) +
                  " of them. <i>element</i> parameters take <code>element</code>, <code>element#N</code> or "
                  "an <code>userele</code> parameter; positions are in 1/512 mm (512000 = 1 metre, write "
                  "<code>1mt</code>), angles in 1/512 degree (<code>90dg</code>), velocities per step of "
                  "1/30 s. A result -1/0 is true/false.</p>\n<table class=\"ref\">\n"
                  "<tr><th>Built-in</th><th>Result</th><th>What it does</th></tr>\n";
  for (const Builtin& b : all)
    o += "<tr id=\"b-" + b.name + "\"><td><code>" + html(b.name) + "(" + html(b.params) + ")</code></td><td>" +
         html(b.result) + "</td><td>" + html(b.text) + "</td></tr>\n";
  return o + "</table>\n";
}

// The part of an authored page between its <!-- page --> markers.
bool page_body(const std::string& name, std::string* out) {
  std::string text;
  const std::string path = std::string(ZELKO_SOURCE_DIR) + "/docs/manual/" + name;
  if (!read_file(path, &text)) { fprintf(stderr, "gen_manual: cannot read %s\n", path.c_str()); return false; }
  const size_t a = text.find("<!-- page -->"), b = text.find("<!-- /page -->");
  // Once b lies after a, it is at least a + 13, the length of the opening marker, so the length
  // taken below cannot go negative. With a = 100 and b = 500, the part starts at 113 and is 387
  // characters long.
  if (a == std::string::npos || b == std::string::npos || b < a) {
    fprintf(stderr, "gen_manual: %s has no <!-- page --> part\n", path.c_str());
    return false;
  }
  *out = text.substr(a + 13, b - a - 13);
  return true;
}

// File name and title of each authored page, in the order of both the contents list and the help
// itself. The file name doubles as the anchor id, so the two loops in main must use the same
// column.
const char* PAGES[][2] = {
  {"getting-started.html", "Getting started: your first game in five minutes"},
  {"commands.html", "Editor commands and keys"},
  {"elements.html", "Element kinds and their fields"},
  {"brains.html", "The brain language"},
  {"troubleshooting.html", "Troubleshooting"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) { fprintf(stderr, "usage: gen_manual ROOT | --reference FILE | --check\n"); return 2; }
  std::vector<Builtin> all;
  // Runs in every mode before anything is written, so a mismatch leaves existing output files
  // untouched.
  if (!load(&all)) return 1;
  // Covers the descriptions only; the authored pages are not opened in this mode.
  if (!strcmp(argv[1], "--check")) return 0;
  const std::string ref = reference(all);
  if (!strcmp(argv[1], "--reference")) {
    if (argc < 3) return 2;
    return write_file(argv[2], "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zelko built-in "
                               "reference</title></head><body>\n<!-- page -->\n" + ref +
                               "<!-- /page -->\n</body></html>\n") ? 0 : 1;
  }
  // Any first argument other than the two options is taken as the installation folder.
  const std::string root = argv[1];
  std::string lines;
  // A parameter field given as "none" was emptied by load, so it comes out here as nothing between
  // two separators.
  for (const Builtin& b : all) lines += b.name + "|" + b.params + "|" + b.result + "|" + b.text + "\r\n";
  if (!write_file(root + "/data/builtins.txt", lines)) return 1;

  std::string o = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zelko help</title>\n<style>"
                  "body{font-family:sans-serif;max-width:60em;margin:1em auto;line-height:1.4}"
                  "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:2px 6px;vertical-align:top}"
                  "th{background:#eee}code,pre{background:#f4f4f4}pre{padding:6px}</style></head><body>\n"
                  "<h1>Zelko help</h1>\n<ul>\n";
  for (auto& p : PAGES) o += std::string("<li><a href=\"#") + p[0] + "\">" + p[1] + "</a></li>\n";
  o += "<li><a href=\"#builtins\">Built-in reference</a></li>\n</ul>\n";
  for (auto& p : PAGES) {
    std::string body;
    // The help is collected in memory and written last, so a missing page leaves the old help.htm
    // in place, although data/builtins.txt has already been renewed.
    if (!page_body(p[0], &body)) return 1;
    o += std::string("<div id=\"") + p[0] + "\">\n" + body + "</div>\n";
  }
  o += ref + "</body></html>\n";
  return write_file(root + "/help.htm", o) ? 0 : 1;
}
