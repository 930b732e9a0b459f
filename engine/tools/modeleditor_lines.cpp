// modeleditor_lines.cpp -- the model editor's work on part lines: fields,
// adding and deleting parts, re-arranging frames, the property list texts,
// stepping values and pasting fields.
#include <stdio.h>

#include "render/v3d.h"
#include "tools/modeleditor.h"

// Treats each part of a visual as one text line of fields separated by '|', numbered from 1, with
// the frame number in field 1. The code works on such strings, or on vectors of them, and keeps no
// state between calls. Single fields are written through modeled_set_field, so stepping, pasting
// and re-arranging agree on where a field lies. Parts carry no number of their own: a part's
// number is its place among the lines with the same frame number, so inserting or erasing a line
// renumbers the later parts of that frame.
std::string modeled_field(const std::string& line, int32_t n) { return v3d_field(line, n); }

std::string modeled_set_field(const std::string& line, int32_t n, const std::string& value) {
  std::string s = line;
  int32_t fields = 1;
  for (char c : s) fields += c == '|';
  // A short line is padded first, so the value lands in the right field: setting field 4 of "1|a"
  // to "v" gives "1|a||v".
  while (fields < n) { s += '|'; fields++; }
  int32_t k = 1;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); i++) {
    // The end of the string closes the last field as a '|' would, so the last field can be
    // replaced too.
    if (i == s.size() || s[i] == '|') {
      if (k == n) return s.substr(0, start) + value + s.substr(i);
      k++;
      start = i + 1;
    }
  }
  return s;
}

int32_t modeled_field_int(const std::string& line, int32_t n) {
  std::string f = modeled_field(line, n);
  long v = 0;
  // Empty or non-numeric text reads as 0, which callers cannot tell from a stored 0.
  if (sscanf(f.c_str(), "%ld", &v) != 1) return 0;
  if (v > 2147483647L) v = 2147483647L;
  if (v < -2147483647L) v = -2147483647L;
  return (int32_t)v;
}

static std::string int_text(int32_t v) { return std::to_string(v); }

static std::string default_part(int32_t f) { return int_text(f) + V3D_DEFAULT_PART; }

int32_t modeled_line_index(const std::vector<std::string>& lines, int32_t f, int32_t p) {
  int32_t k = 0;
  for (size_t i = 0; i < lines.size(); i++)
    if (modeled_field_int(lines[i], 1) == f && ++k == p) return (int32_t)i;
  return -1;
}

int32_t modeled_add_part(std::vector<std::string>* lines, int32_t f, int32_t p) {
  int32_t at = modeled_line_index(*lines, f, p);
  size_t where;
  if (at >= 0) where = (size_t)at + 1;
  else {
    // No such part: after the frame's last line, else before the first later frame.
    where = lines->size();
    int32_t last = -1;
    // A line of frame f anywhere wins over the place before a later frame. With lines of frames 1,
    // 1, 3, a part for frame 2 goes in at index 2, and one for frame 3 after the last line.
    for (size_t i = 0; i < lines->size(); i++) {
      int32_t g = modeled_field_int((*lines)[i], 1);
      if (g == f) last = (int32_t)i;
      else if (g > f && last < 0 && where == lines->size()) where = i;
    }
    if (last >= 0) where = (size_t)last + 1;
  }
  lines->insert(lines->begin() + (long)where, default_part(f));
  int32_t n = 0;
  // Counting up to and including the inserted line gives its part number: 2 when it follows part
  // 1.
  for (size_t i = 0; i <= where; i++) n += modeled_field_int((*lines)[i], 1) == f;
  return n;
}

int32_t modeled_delete_part(std::vector<std::string>* lines, int32_t f, int32_t p) {
  if (v3d_part_count(*lines, f) <= 1) return 0;
  int32_t at = modeled_line_index(*lines, f, p);
  if (at < 0) return 0;
  lines->erase(lines->begin() + at);
  return 1;
}

std::vector<std::string> modeled_rearrange(const std::vector<std::string>& lines, const std::vector<int32_t>& order) {
  std::vector<std::string> out;
  for (size_t k = 0; k < order.size(); k++) {
    std::string position = int_text((int32_t)k + 1);
    int32_t found = 0;
    // The old lines are scanned afresh for each place, so a frame may be repeated or left out.
    // Order 2, 2, 5 on a two-frame visual gives two copies of frame 2, then one default part as
    // frame 3.
    for (const auto& l : lines)
      if (modeled_field_int(l, 1) == order[k]) {
        out.push_back(modeled_set_field(l, 1, position));
        found = 1;
      }
    if (!found) out.push_back(position + V3D_DEFAULT_PART);
  }
  return out;
}

std::vector<int32_t> modeled_parse_order(const std::string& text) {
  std::vector<int32_t> order;
  std::string cur;
  for (size_t i = 0; i <= text.size(); i++) {
    // The added line end flushes a last number that has none. The empty line between CR and LF
    // fails the scan and adds nothing.
    char c = i < text.size() ? text[i] : '\n';
    if (c == '\r' || c == '\n') {
      long v = 0;
      if (sscanf(cur.c_str(), "%ld", &v) == 1 && v >= 1 && v <= 4096) order.push_back((int32_t)v);
      cur.clear();
    } else cur += c;
  }
  return order;
}

static const char* const MODES[4] = {"COLOR ONLY", "SIX VIEWS", "FLAT PROJECTION", "CYLINDRICAL WRAP"};
static const char* const WRAPS[6] = {"BACK", "RIGHT", "FRONT", "LEFT", "TOP", "BOTTOM"};
static const char* const QUALITIES[4] = {"WIREFRAME", "UNLITFLAT", "FLAT", "GOURAUD"};

int32_t modeled_applies(const std::string& line, int32_t n) {
  int32_t mode = modeled_field_int(line, 4);
  switch (n) {
    case 8: case 10: return mode != 0;            // texture name, transparency
    case 12: return mode >= 2;                    // wrap direction
    case 16: return mode == 0;                    // colour
    default: return 1;
  }
}

std::string modeled_property(const std::string& line, int32_t n, int32_t frame, int32_t frames,
                             int32_t part, int32_t parts, const std::string& name) {
  auto value = [&](const char* label, const std::string& v) {
    return std::string(label) + (modeled_applies(line, n) ? v : std::string("-"));
  };
  // A value outside the names is shown as its number. The wrap names start at 1, so 3 picks
  // names[2], "FRONT".
  auto pick = [](const char* const* names, int32_t count, int32_t v, int32_t first) {
    return v >= first && v < first + count ? std::string(names[v - first]) : std::to_string(v);
  };
  switch (n) {
    case 0: return "VISUAL NAME...: " + name;
    case 2: return "FRAME.........# " + int_text(frame) + " of " + int_text(frames);
    case 3: return "PART..........# " + int_text(part) + " of " + int_text(parts);
    case 4: return value("PART SOURCE...: ", modeled_field(line, 3));
    case 5: return value("PART TARGET.... ", modeled_field(line, 30));
    case 6: return value("MORPHING:.....% ", int_text(modeled_field_int(line, 31)));
    case 8: return value("TEXTURE NAME..: ", modeled_field(line, 2));
    case 9: return value("TEXTURE MODE..: ", pick(MODES, 4, modeled_field_int(line, 4), 0));
    case 10: return value("TRANSPARENCY..: ", int_text(modeled_field_int(line, 11)));
    case 11: return value("TRANSLUCENCY..: ", int_text(modeled_field_int(line, 10)));
    case 12: return value("WRAP DIRECTION: ", pick(WRAPS, 6, modeled_field_int(line, 29), 1));
    case 13: return value("QUALITY.......: ", pick(QUALITIES, 4, modeled_field_int(line, 5), 0));
    case 14: return value("MATERIAL......: ", modeled_field_int(line, 6) == 1 ? "METAL" : "DULL");
    case 15: return value("FACES FLIP....: ", int_text(modeled_field_int(line, 7)));
    case 16:
      return value("COLOR.........: ", int_text(modeled_field_int(line, 25)) + "-" +
                                           int_text(modeled_field_int(line, 26)) + "-" +
                                           int_text(modeled_field_int(line, 27)));
    default: return "";
  }
}

// Value v stepped by d inside first .. first + count - 1, wrapping.
static int32_t cycle(int32_t v, int32_t d, int32_t first, int32_t count) {
  // The remainder keeps the sign of the dividend, so a step back can go negative: wrap direction 1
  // stepped by -1 gives -1, then 5, and returns 6.
  int32_t r = (v - first + d) % count;
  if (r < 0) r += count;
  return first + r;
}

int32_t modeled_step(std::string* line, int32_t n, int32_t dir, int32_t mult) {
  struct Step { int32_t n, field, first, count; };
  // count 2 with first 0 is a toggle.
  static const Step STEPS[] = {{9, 4, 0, 4},  {10, 11, 0, 2}, {11, 10, 0, 2}, {12, 29, 1, 6},
                               {13, 5, 0, 4}, {14, 6, 0, 2},  {15, 7, 0, 2}};
  for (const Step& s : STEPS) {
    if (s.n != n) continue;
    int32_t v = modeled_field_int(*line, s.field);
    // A toggle ignores dir and mult, and turns every non-zero value into 0.
    int32_t next = s.count == 2 ? (v ? 0 : 1) : cycle(v, dir * mult, s.first, s.count);
    *line = modeled_set_field(*line, s.field, int_text(next));
    return 1;
  }
  return 0;
}

void modeled_paste(std::string* line, const std::string& copy, int32_t n) {
  static const int32_t FIELD_OF_LINE[MODELED_LINES] = {0, 0, 0, 0, 3, 30, 31, 0, 2, 4, 11, 10, 29, 5, 6, 7, 25};
  // This range is empty, so a list line without a field of its own, such as 0 to 3 or 7, pastes
  // nothing.
  int32_t first = 0, last = -1;
  if (n < 0) { first = 12; last = 24; }
  else if (n == 16) { first = 25; last = 28; }
  else if (n < MODELED_LINES && FIELD_OF_LINE[n]) first = last = FIELD_OF_LINE[n];
  if (copy.empty()) return;
  for (int32_t f = first; f <= last; f++) *line = modeled_set_field(*line, f, modeled_field(copy, f));
}

int32_t modeled_list_hit(int32_t x, int32_t y) {
  if (x < MODELED_LIST_X || x > MODELED_LIST_RIGHT || y < MODELED_LIST_Y) return -1;
  int32_t n = (y - MODELED_LIST_Y) / MODELED_LIST_STEP;
  return n < MODELED_LINES ? n : -1;
}

int32_t modeled_write(const std::string& path, const std::vector<std::string>& lines) {
  // Binary mode keeps the CR LF pairs as written; text mode on Windows would add a second CR.
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  for (const auto& l : lines) fprintf(f, "%s\r\n", l.c_str());
  return fclose(f) == 0;
}
