// pictures_support.cpp -- see pictures_support.h.
#include "pictures_support.h"

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stb_image.h>
#include <stb_image_write.h>

namespace fs = std::filesystem;

std::string pictures_tree(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string tree = testenv_fresh_tree();
  for (auto& f : files) testenv_write(tree + f.first, f.second);
  return tree;
}

// Asking for 3 channels makes stb_image convert whatever the file holds to packed RGB; `n` only
// receives the file's own channel count. A file that is missing or cannot be decoded gives an
// empty Picture, which callers test with empty().
Picture picture_load(const std::string& path) {
  Picture p;
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
  if (!data) return Picture();
  p.rgb.assign(data, data + (size_t)p.w * p.h * 3);
  stbi_image_free(data);
  return p;
}

ToolRun pictures_run(const std::string& tree, const std::string& project, int mode, int element,
                     const std::string& script, const std::vector<std::string>& env) {
  ToolRun run;
  run.tree = tree;
  run.frames = tree + "temp/frames/";
  // A tree may be run more than once, as the list browser test does. Frames left from a longer
  // earlier run would be counted below as if this run had presented them.
  fs::remove_all(run.frames);
  fs::create_directories(run.frames);
  testenv_write(tree + "script.txt", script);
  testenv_write(tree + "runmode.ini", tree + project + "\r\n" + std::to_string(mode) + "\r\n" +
                                          std::to_string(element) + "\r\n0\r\n0\r\n");
  std::vector<std::string> e = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                                "ZELKO_TOOL_INPUT=" + tree + "script.txt", "ZELKO_FRAME_CAPTURE=" + run.frames};
  for (auto& x : env) e.push_back(x);
  // The engine's stderr goes to a file through a shell-free redirect: the
  // run helper keeps the test's stderr, so the log is what PANEL: lines say.
  run.status = testenv_run(tree, testenv_engine(tree), {}, e, 60);
  // Counts upwards from frame_00000.png and stops at the first missing number, so `count` is one
  // past the last consecutive index.
  while (testenv_exists(run.frames + "frame_" + [&] {
           char b[16];
           snprintf(b, sizeof b, "%05d", run.count);
           return std::string(b);
         }() + ".png"))
    ++run.count;
  std::istringstream marks(testenv_read(run.frames + "entries.txt"));
  int entry = 0, frame = 0;
  // Each pair is a script entry and its picture index. Entries not mentioned stay -1, so "0 0" and
  // "2 5" give {0, -1, 5}; a repeated entry keeps its last value.
  while (marks >> entry >> frame) {
    if ((int)run.entry_frame.size() <= entry) run.entry_frame.resize(entry + 1, -1);
    run.entry_frame[entry] = frame;
  }
  return run;
}

// The five-digit padding must match the names counted in pictures_run: index 7 is frame_00007.png.
Picture ToolRun::frame(int index) const {
  char b[32];
  snprintf(b, sizeof b, "frame_%05d.png", index);
  return picture_load(frames + b);
}

Picture ToolRun::at_entry(int entry) const {
  if (entry < 0 || entry >= (int)entry_frame.size() || entry_frame[entry] < 0) return Picture();
  return frame(entry_frame[entry]);
}

// Loads the pictures from the end backwards; one non-zero channel byte is enough to accept a
// picture.
Picture ToolRun::last_drawn() const {
  for (int i = count - 1; i >= 0; --i) {
    Picture p = frame(i);
    for (uint8_t v : p.rgb)
      if (v) return p;
  }
  return Picture();
}

static bool update_mode() {
  // Unset, empty and exactly "0" mean compare; any other value, even "00", means update.
  const char* u = getenv("ZELKO_UPDATE_PICTURES");
  return u && *u && strcmp(u, "0") != 0;
}

static void picture_save(const std::string& path, const Picture& p) {
  fs::create_directories(fs::path(path).parent_path());
  stbi_write_png(path.c_str(), p.w, p.h, 3, p.rgb.data(), p.w * 3);
}

std::string picture_check(const std::string& name, const Picture& p, int tolerance, int outliers,
                          const std::vector<Mask>& masks) {
  // Tested before the update mode, so that a run that presented nothing cannot replace a
  // reference.
  if (p.empty()) return name + ": no picture was presented";
  const std::string ref = std::string(ZELKO_SOURCE) + "/tests/engine/pictures/ref/" + name + ".png";
  if (update_mode()) {
    picture_save(ref, p);
    picture_save(std::string(ZELKO_SOURCE) + "/docs/tools/" + name + ".png", p);
    return "";
  }
  Picture r = picture_load(ref);
  if (r.empty()) return name + ": no reference picture " + ref;
  // The loop below reads both pictures at the same byte offset, which needs equal sizes.
  if (r.w != p.w || r.h != p.h) return name + ": size differs from the reference";
  int off = 0, first = -1;
  for (size_t i = 0; i < p.rgb.size(); i += 3) {
    // With a width of 640, byte 3843 is pixel 1281, hence x = 1 and y = 2.
    int x = (int)(i / 3) % p.w, y = (int)(i / 3) / p.w;
    bool masked = false;
    for (const Mask& m : masks) masked |= x >= m.x1 && x <= m.x2 && y >= m.y1 && y <= m.y2;
    if (masked) continue;
    bool same = true;
    for (int c = 0; c < 3; ++c)
      if (abs((int)p.rgb[i + c] - (int)r.rgb[i + c]) > tolerance) same = false;
    // A pixel counts once however many of its channels differ, and masked pixels never use up the
    // outliers.
    if (!same) {
      if (first < 0) first = (int)(i / 3);
      ++off;
    }
  }
  if (off <= outliers) return "";
  std::string taken = std::string(ZELKO_BINARY) + "/pictures/" + name + ".png";
  picture_save(taken, p);
  return name + ": " + std::to_string(off) + " pixels differ from the reference, first at (" +
         std::to_string(first % p.w) + ", " + std::to_string(first / p.w) + "); picture taken: " + taken;
}

// The rectangle must lie inside the picture, since at() does no range check. Both ends count: x
// 628-631 by y 40-230 is 4 * 191 pixels.
int picture_count(const Picture& p, int x1, int y1, int x2, int y2, Rgb c, int tol) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      Rgb v = p.at(x, y);
      n += abs(v.r - c.r) <= tol && abs(v.g - c.g) <= tol && abs(v.b - c.b) <= tol;
    }
  return n;
}

int picture_colours(const Picture& p, int x1, int y1, int x2, int y2) {
  std::vector<uint32_t> seen;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      Rgb v = p.at(x, y);
      // Packs the channels into one comparable key: (255, 0, 16) becomes 0xFF0010.
      uint32_t k = (uint32_t)v.r << 16 | v.g << 8 | v.b;
      bool found = false;
      for (uint32_t s : seen) found |= s == k;
      if (!found) seen.push_back(k);
    }
  return (int)seen.size();
}

std::string pictures_record(const std::string& name, int type, const std::string& aspect,
                            const std::vector<std::pair<int, std::string>>& fields) {
  std::vector<std::string> f(50, "0");
  f[0] = name;
  f[1] = aspect;
  f[2] = "./sounds/null_.wav";
  f[3] = "-";
  f[35] = std::to_string(type);
  // Field numbers start at 1, so {47, "3"} sets f[46]; they must stay within 1-50. Applied last,
  // they can replace the defaults above, the type included (field 36).
  for (auto& x : fields) f[x.first - 1] = x.second;
  std::string r;
  for (int k = 0; k < 50; ++k) r += (k ? "|" : "") + f[k];
  return r;
}

std::string pictures_project(const std::vector<std::string>& records) {
  std::string p = ";v1.0\r\n" + std::to_string(records.size()) + "\r\n";
  for (auto& r : records) p += r + "\r\n";
  p += "||\r\n";
  // One "@i" line per record, in record order. The network tests insert script text just before
  // "@1", which puts it under element 0.
  for (size_t i = 0; i < records.size(); ++i) p += "@" + std::to_string(i) + "\r\n";
  return p;
}

std::string script_rest(int n, int x, int y) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::to_string(x) + " " + std::to_string(y) + " 0\n";
  return s;
}

// The character is written before the scan code, the reverse of the parameters: script_key(1, 27,
// 639, 479) gives "639 479 0 27 1".
std::string script_key(int scan, int character, int x, int y) {
  return std::to_string(x) + " " + std::to_string(y) + " 0 " + std::to_string(character) + " " + std::to_string(scan) + "\n";
}

int picture_title_pixels(const Picture& p) {
  Rgb band = p.at(590, 12);  // left of the title-bar boxes
  int n = 0;
  for (int y = 4; y <= 22; ++y)
    for (int x = 132; x <= 594; ++x) {
      Rgb c = p.at(x, y);
      // The channel differences are summed: 20 in each channel makes 60 and is not counted, 21 in
      // each makes 63 and is.
      n += abs(c.r - band.r) + abs(c.g - band.g) + abs(c.b - band.b) > 60;
    }
  return n;
}
