// v3d.cpp -- reading visual files and their parts, and the face records.
#include "render/v3d.h"
#include "render/model3ds.h"
#include "core/engine.h"
#include <math.h>
#include <stdlib.h>
#include <string.h>

// Turns the '|'-separated text of a visual into part structures and into the face and vertex
// tables of one instance. Text is first normalised into lines, and later calls pick fields out of
// those lines by number, so no parsed form is kept between calls. The face builder walks a frame's
// parts through the part reader, loads each source model itself and writes the result into the
// instance entry. The only state kept here is a table of two heap blocks per instance, freed on a
// rebuild or when everything is released.
const char* const V3D_DEFAULT_PART =
    "|./images/default_.bmp|./visuals/default_.3ds|1|3|0|0|0|0|0|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|255|255|255|0|1|./visuals/default_.3ds|0";

enum { V3D_FILE_LIMIT = 4 << 20 };

static void* v3d_blocks[4096][2];  // per instance: face records, vertex block

static std::vector<std::string> v3d_split_lines(const std::vector<uint8_t>& d) {
  std::vector<std::string> lines;
  std::string cur;
  // The index runs one step past the data to supply a closing newline, so a last line without one
  // is kept.
  for (size_t i = 0; i <= d.size(); i++) {
    char c = i < d.size() ? (char)d[i] : '\n';
    // Dropping carriage returns first makes a CR LF blank line count as empty too.
    if (c == '\r') continue;
    if (c == '\n') {
      if (cur.empty()) break;  // the first empty line ends the file
      lines.push_back(cur);
      cur.clear();
      if (i == d.size()) break;
      continue;
    }
    cur.push_back(c == '\\' ? '/' : c);
  }
  return lines;
}

std::vector<std::string> v3d_lines(const char* path) {
  // A built copy keeps visual files plain (only the models they name are
  // scrambled), so they are read as they are.
  std::vector<uint8_t> d = model_file_bytes(model_os_name(path).c_str(), V3D_FILE_LIMIT);
  if (d.empty()) d = model_file_bytes(model_os_name("visuals/default_.v3d").c_str(), V3D_FILE_LIMIT);
  std::vector<std::string> lines = v3d_split_lines(d);
  // Also reached when the file has bytes but begins with an empty line. The leading "1" makes it a
  // part of frame 1, so callers get at least one line.
  if (lines.empty()) lines.push_back(std::string("1") + V3D_DEFAULT_PART);
  return lines;
}

// Example: field 2 of "2|a.bmp|b.3ds" starts at index 2 and ends at the bar at index 7, giving
// "a.bmp".
std::string v3d_field(const std::string& line, int32_t n) {
  int32_t k = 1;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); i++) {
    if (i == line.size() || line[i] == '|') {
      if (k == n) return line.substr(start, i - start);
      k++;
      start = i + 1;
    }
  }
  return "";
}

// Parses up to the first non-digit: "12.5" gives 12, and empty or non-numeric text gives 0.
static int32_t v3d_int(const std::string& s) {
  const char* p = s.c_str();
  while (*p == ' ') p++;
  int64_t v = 0;
  int neg = 0;
  if (*p == '-') { neg = 1; p++; }
  // Clamping after each digit keeps v small enough that the next multiplication cannot overflow,
  // however long the number.
  while (*p >= '0' && *p <= '9') { v = v * 10 + (*p++ - '0'); if (v > 0x7FFFFFFF) v = 0x7FFFFFFF; }
  return (int32_t)(neg ? -v : v);
}

int32_t v3d_frame_count(const std::vector<std::string>& lines) {
  int32_t n = 1;
  for (const auto& l : lines) {
    int32_t f = v3d_int(v3d_field(l, 1));
    // Frame numbers above 4096 are ignored, not clamped.
    if (f > n && f <= 4096) n = f;
  }
  return n;
}

int32_t v3d_part_count(const std::vector<std::string>& lines, int32_t f) {
  int32_t n = 0;
  for (const auto& l : lines)
    if (v3d_int(v3d_field(l, 1)) == f) n++;
  return n;
}

// Swaps the second and third corner of each triangle, which reverses its winding; the first corner
// stays.
static void v3d_flip(std::vector<float>* t) {
  for (size_t i = 0; i + 9 <= t->size(); i += 9)
    for (int k = 0; k < 3; k++) { float s = (*t)[i + 3 + k]; (*t)[i + 3 + k] = (*t)[i + 6 + k]; (*t)[i + 6 + k] = s; }
}

int32_t v3d_read_part(const std::vector<std::string>& lines, int32_t f, int32_t p, V3dPart* out, int32_t with_models) {
  int32_t k = 0;
  for (const auto& l : lines) {
    // The short circuit matters: k advances only on lines of frame f, so it counts that frame's
    // parts and not file lines.
    if (v3d_int(v3d_field(l, 1)) != f || ++k != p) continue;
    for (int32_t i = 0; i < 32; i++) out->fields[i] = i ? v3d_int(v3d_field(l, i)) : 0;
    // A blank or absent scale becomes 25000, while a written 0 stays 0.
    if (out->fields[12] == 0 && v3d_field(l, 12).empty()) out->fields[12] = 25000;
    out->texture = v3d_field(l, 2);
    out->source = v3d_field(l, 3);
    out->target = v3d_field(l, 30);
    // The caller may reuse one V3dPart for several parts, so old triangles are dropped even when
    // no models are read.
    out->source_tris.clear();
    out->target_tris.clear();
    if (with_models) {
      model3ds_read(out->source.c_str(), &out->source_tris);
      if (!out->target.empty()) model3ds_read(out->target.c_str(), &out->target_tris);
      // Both lists are flipped together, so their corners keep corresponding.
      if (out->fields[7] == 1) { v3d_flip(&out->source_tris); v3d_flip(&out->target_tris); }
    }
    return 1;
  }
  return 0;
}

// The largest component of the face normal picks the plane, and the winding in that plane picks
// one of its two views. Example: (0,0,0), (1,0,0), (0,1,0) has nz = 1000000, so z dominates and
// cross2(0, 1) is positive: view 3. With the last two corners swapped it is view 1.
int32_t v3d_triangle_view(const float* tri) {
  int64_t v[3][3];
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 3; i++) v[k][i] = (int64_t)(tri[k * 3 + i] * 1000.0f);  // whole thousandths, truncated
  // 64-bit edges are needed: two edges of 50 units already multiply to 2500000000 in thousandths.
  int64_t a[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
  int64_t b[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
  int64_t nx = a[1] * b[2] - a[2] * b[1], ny = a[2] * b[0] - a[0] * b[2], nz = a[0] * b[1] - a[1] * b[0];
  int64_t ax = nx < 0 ? -nx : nx, ay = ny < 0 ? -ny : ny, az = nz < 0 ? -nz : nz;
  auto cross2 = [&](int i, int j) {
    return (v[1][i] - v[0][i]) * (v[2][j] - v[0][j]) - (v[1][j] - v[0][j]) * (v[2][i] - v[0][i]);
  };
  // Ties go to z, then y. A triangle without area has a zero normal and ends as view 3.
  if (az >= ay && az >= ax) return cross2(0, 1) < 0 ? 1 : 3;  // z dominant: (x, y)
  if (ay >= ax) return cross2(0, 2) < 0 ? 5 : 6;              // y dominant: (x, z)
  return cross2(2, 1) < 0 ? 2 : 4;                            // x dominant: (z, y)
}

static int32_t v3d_round(float f) {
  double d = (double)f * 1000.0;
  // Clamped before rounding, because lround has no defined result for a value its return type
  // cannot hold.
  if (d > 2147483647.0) d = 2147483647.0;
  if (d < -2147483648.0) d = -2147483648.0;
  return (int32_t)lround(d);
}

void v3d_face_records(const std::vector<std::string>& lines, int32_t instance, int32_t element, int32_t f) {
  if (instance < 0 || instance >= 4096) return;
  int32_t* entry = (int32_t*)(BLOCKS.instances + instance * 64);
  free(v3d_blocks[instance][0]);
  free(v3d_blocks[instance][1]);
  // Cleared at once, so the early return on a failed allocation leaves no freed pointer to be
  // freed again.
  v3d_blocks[instance][0] = v3d_blocks[instance][1] = 0;
  std::vector<int32_t> records;
  V3dPart part;
  for (int32_t p = 1; v3d_read_part(lines, f, p, &part, 0); p++) {
    std::vector<float> tris;
    model3ds_read(part.source.c_str(), &tris);
    if (part.fields[7] == 1) v3d_flip(&tris);
    for (size_t t = 0; t + 9 <= tris.size(); t += 9) {
      int32_t r[16] = {2, 0, 0, 0};
      for (int k = 0; k < 3; k++)
        for (int i = 0; i < 3; i++) r[4 + k * 3 + i] = v3d_round(tris[t + k * 3 + i]);
      for (int i = 0; i < 3; i++) r[13 + i] = r[10 + i];
      records.insert(records.end(), r, r + 16);
    }
  }
  int32_t faces = (int32_t)records.size() / 16;
  // Distinct vertices in order of first use; each face's vertex words are
  // replaced by addresses into the work area.
  std::vector<int32_t> distinct;
  std::vector<int32_t> index_of((size_t)faces * 4, 0);
  for (int32_t i = 0; i < faces; i++) {
    int32_t* r = &records[(size_t)i * 16];
    int32_t nv = (r[0] & 4) ? 4 : 3;
    for (int32_t k = 0; k < nv; k++) {
      int32_t* v = r + 4 + k * 3, found = -1;
      // The comparison uses rounded thousandths, so corners of different parts merge when they
      // round alike. The search is linear, so cost grows with faces times distinct vertices.
      for (size_t j = 0; j < distinct.size(); j += 3)
        if (distinct[j] == v[0] && distinct[j + 1] == v[1] && distinct[j + 2] == v[2]) { found = (int32_t)(j / 3); break; }
      if (found < 0) { found = (int32_t)distinct.size() / 3; distinct.insert(distinct.end(), v, v + 3); }
      index_of[(size_t)i * 4 + k] = found;
    }
  }
  int32_t count = (int32_t)distinct.size() / 3;
  int32_t* face_block = (int32_t*)calloc((size_t)(faces > 0 ? faces : 1) * 64, 1);
  // Each vertex takes 12 bytes in the list and 12 in the work area behind it, plus 512 zeroed
  // bytes. Four vertices need 608 bytes, with the work area at offset 48.
  uint8_t* vertex_block = (uint8_t*)calloc((size_t)count * 24 + 512, 1);
  if (!face_block || !vertex_block) { free(face_block); free(vertex_block); return; }
  if (faces) memcpy(face_block, records.data(), (size_t)faces * 64);
  if (count) memcpy(vertex_block, distinct.data(), (size_t)count * 12);
  uint8_t* work = vertex_block + (size_t)count * 12;
  for (int32_t i = 0; i < faces; i++) {
    int32_t* r = face_block + i * 16;
    int32_t nv = (r[0] & 4) ? 4 : 3;
    // Only the first word of a vertex is replaced; vertex 2 gets work + 24. Its other two words
    // keep their coordinates.
    for (int32_t k = 0; k < nv; k++) r[4 + k * 3] = (int32_t)(intptr_t)(work + 12 * index_of[(size_t)i * 4 + k]);
  }
  v3d_blocks[instance][0] = face_block;
  v3d_blocks[instance][1] = vertex_block;
  memcpy(entry, "d3v.", 4);
  entry[1] = faces;
  entry[2] = (int32_t)(intptr_t)face_block;
  entry[3] = element;
  entry[4] = f;
  entry[5] = 256;
  entry[6] = count;
  entry[7] = (int32_t)(intptr_t)vertex_block;
  entry[8] = (int32_t)(intptr_t)work;
  // Clears bit 0 alone; the other bits of this word belong to the entry and survive a rebuild.
  entry[9] &= ~1;
}

void v3d_release_all(void) {
  for (int32_t i = 0; i < 4096; i++) {
    free(v3d_blocks[i][0]);
    free(v3d_blocks[i][1]);
    // Null pointers make a second release, or a later rebuild, free nothing twice.
    v3d_blocks[i][0] = v3d_blocks[i][1] = 0;
  }
}
