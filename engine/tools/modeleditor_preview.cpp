// modeleditor_preview.cpp -- wireframe views of a visual's face records on
// the panel screen: the six texture views of the model editor and the top
// view of the model preview (browser thumbnails, collision map icons, the
// editor's preview rectangle).
#include <stdint.h>
#include <string.h>

#include "core/engine.h"
#include "project/project.h"
#include "render/model3ds.h"
#include "render/v3d.h"
#include "text/files.h"
#include "tools/modeleditor.h"
#include "ui/panel.h"

// Turns the face records of visual instance 0 into plain triangles and draws them as clipped
// wireframes. A preview passes the part lines to v3d_face_records, reads the triangles back from
// BLOCKS.instances, measures their box into slot 0 and fits the top view into the rectangle. The
// order matters, because model_instance_triangles reads whatever instance 0 holds at that moment.
// Since instance 0 and slot 0 are shared state, each preview that gets as far as loading replaces
// what was there. The browser and collision map hooks only choose the path and the rectangle, and
// show frame 1.
std::vector<int32_t> model_instance_triangles(void) {
  std::vector<int32_t> tris;
  const int32_t* entry = (const int32_t*)BLOCKS.instances;
  if (memcmp(entry, "d3v.", 4) != 0 || entry[1] <= 0 || !entry[2]) return tris;
  const int32_t* faces = (const int32_t*)(intptr_t)entry[2];
  const int32_t* list = (const int32_t*)(intptr_t)entry[7];
  intptr_t work = (intptr_t)entry[8];
  for (int32_t i = 0; i < entry[1]; i++) {
    // A face record is 16 words long, with its vertex words at 4, 7 and 10.
    const int32_t* r = faces + i * 16;
    for (int32_t k = 0; k < 3; k++) {
      // A vertex word holds the address of its work entry; the same index
      // in the distinct list gives the coordinates.
      intptr_t index = ((intptr_t)r[4 + k * 3] - work) / 12;
      // A vertex word that points outside the work entries falls back to vertex 0, so the list is
      // not read beyond its entry[6] vertices.
      if (index < 0 || index >= entry[6]) index = 0;
      tris.insert(tris.end(), list + index * 3, list + index * 3 + 3);
    }
  }
  return tris;
}

// Cuts the line to the rectangle (Liang-Barsky); 0 when nothing is left.
static int32_t clip_line(int64_t* x1, int64_t* y1, int64_t* x2, int64_t* y2, const int32_t c[4]) {
  double t0 = 0, t1 = 1, dx = (double)(*x2 - *x1), dy = (double)(*y2 - *y1);
  double p[4] = {-dx, dx, -dy, dy};
  double q[4] = {(double)(*x1 - c[0]), (double)(c[2] - *x1), (double)(*y1 - c[1]), (double)(c[3] - *y1)};
  // Negative p means the line enters across this edge and raises t0; positive p means it leaves
  // and lowers t1. From x -10 to 30 in a rectangle 0 to 20, t0 becomes 0.25 and t1 0.75, which
  // gives x 0 and 20.
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      if (q[i] < 0) return 0;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0) { if (r > t1) return 0; if (r > t0) t0 = r; }
    else { if (r < t0) return 0; if (r < t1) t1 = r; }
  }
  // The start is kept in ax and ay because x1 and y1 are overwritten before the second end is
  // worked out from it.
  double ax = (double)*x1, ay = (double)*y1;
  *x1 = (int64_t)(ax + t0 * dx + (ax + t0 * dx < 0 ? -0.5 : 0.5));
  *y1 = (int64_t)(ay + t0 * dy + (ay + t0 * dy < 0 ? -0.5 : 0.5));
  *x2 = (int64_t)(ax + t1 * dx + (ax + t1 * dx < 0 ? -0.5 : 0.5));
  *y2 = (int64_t)(ay + t1 * dy + (ay + t1 * dy < 0 ? -0.5 : 0.5));
  for (int64_t* v : {x1, x2}) { if (*v < c[0]) *v = c[0]; if (*v > c[2]) *v = c[2]; }
  for (int64_t* v : {y1, y2}) { if (*v < c[1]) *v = c[1]; if (*v > c[3]) *v = c[3]; }
  return 1;
}

// Screen position of a vertex (x, y, z) in a view.
static void project(const int32_t* v, int32_t code, int32_t ox, int32_t oy, int32_t s, int64_t* sx, int64_t* sy) {
  // Negation and scaling are done in 64 bits so that large coordinates do not overflow. Screen y
  // grows downwards, hence -up below: with s at 2^19, up 2000 lands 1000 rows above oy.
  int64_t across, up;
  switch (code) {
    case MVIEW_BACK: across = v[0]; up = v[1]; break;
    case MVIEW_RIGHT: across = v[2]; up = v[1]; break;
    case MVIEW_FRONT: across = -(int64_t)v[0]; up = v[1]; break;
    case MVIEW_LEFT: across = -(int64_t)v[2]; up = v[1]; break;
    case MVIEW_BOTTOM: across = -(int64_t)v[0]; up = v[2]; break;
    default: across = v[0]; up = v[2]; break;  // MVIEW_TOP
  }
  *sx = ox + ((across * s) >> 20);
  *sy = oy + ((-up * s) >> 20);
}

void model_view_draw(const std::vector<int32_t>& tris, int32_t code, int32_t ox, int32_t oy, int32_t s,
                     int32_t colour, const int32_t clip[4]) {
  for (size_t t = 0; t + 9 <= tris.size(); t += 9) {
    int64_t px[3], py[3];
    for (int k = 0; k < 3; k++) project(&tris[t + k * 3], code, ox, oy, s, &px[k], &py[k]);
    for (int k = 0; k < 3; k++) {
      int64_t x1 = px[k], y1 = py[k], x2 = px[(k + 1) % 3], y2 = py[(k + 1) % 3];
      if (clip_line(&x1, &y1, &x2, &y2, clip)) draw_line((int32_t)x1, (int32_t)y1, (int32_t)x2, (int32_t)y2, colour);
    }
  }
}

// Reads past the end give 0, so a truncated file yields a zero length and ends the walk below
// instead of overrunning the data.
static int32_t u16_at(const std::vector<uint8_t>& d, size_t i) { return i + 2 <= d.size() ? d[i] | (d[i + 1] << 8) : 0; }
static int64_t u32_at(const std::vector<uint8_t>& d, size_t i) {
  return i + 4 <= d.size() ? (int64_t)(d[i] | (d[i + 1] << 8) | (d[i + 2] << 16) | ((uint32_t)d[i + 3] << 24)) : 0;
}

int32_t model_largest_chunk(const char* path) {
  std::vector<uint8_t> d = model_file_bytes(model_readable(path).c_str(), 64 << 20);
  if (d.size() < 6 || u16_at(d, 0) != 0x4D4D) return 0;
  int64_t end = u32_at(d, 2);
  if (end > (int64_t)d.size()) end = (int64_t)d.size();
  int32_t largest = 0;
  int64_t at = 6;
  while (at + 6 <= end) {
    int32_t id = u16_at(d, (size_t)at);
    int64_t length = u32_at(d, (size_t)at + 2);
    // For a container only the 6-byte header is skipped, so its children come next in this same
    // loop. After the last child, at stands on the container's next sibling, and no stack is
    // needed.
    if (id == 0x3D3D || id == 0x4100) { at += 6; continue; }
    if (id == 0x4000) {
      at += 6;
      while (at < end && d[(size_t)at]) at++;
      at++;
      continue;
    }
    if (id == 0x4120) {
      int32_t count = u16_at(d, (size_t)at + 6);
      if (count > largest) largest = count;
    }
    // A length shorter than the header would leave the walk standing still or move it too little.
    if (length < 6) break;
    at += length;
  }
  return largest;
}

int32_t model_preview(const char* path, int32_t is_visual, int32_t frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  text* name = text_set(text_new(), path);
  int32_t exists = file_exists(name);
  text_release(name);
  if (!exists) return PREVIEW_EMPTY;
  std::vector<std::string> lines;
  if (is_visual) lines = v3d_lines(path);
  else lines.push_back(std::string("1") + V3D_DEFAULT_PART);
  // A bare model becomes a one-line visual with its path as the part source, so both kinds take
  // the same way below.
  if (!is_visual) lines[0] = modeled_set_field(lines[0], 3, path);
  // A mesh chunk too large for the software view stops the load.
  int32_t skipped = 0;
  V3dPart part;
  for (int32_t p = 1; !skipped && v3d_read_part(lines, frame, p, &part, 0); p++)
    if (model_largest_chunk(part.source.c_str()) >= MODELED_SKIP_TRIANGLES) skipped = 1;
  fill_rect(x1, y1, x2, y2, 0);
  if (skipped) {
    // In a narrow rectangle a skipped visual stays blank; a model gets the text at any width.
    if (!is_visual || x2 - x1 > 100) {
      set_text_colour(WHITE_TEXT);
      text* s = text_set(text_new(), "Rendering skipped");
      draw_text_box(s, x1, y1, x2, y2);
      text_release(s);
    }
    return PREVIEW_SKIPPED;
  }
  v3d_face_records(lines, 0, 0, frame);
  std::vector<int32_t> tris = model_instance_triangles();
  // Box words 15-17 (maximum x, y, z) and 18-20 (minimum) of slot 0.
  int32_t* slot = BLOCKS.slots;
  // The box starts inside out, so the first vertex sets both its maximum and its minimum.
  for (int i = 0; i < 3; i++) { slot[15 + i] = INT32_MIN; slot[18 + i] = INT32_MAX; }
  for (size_t i = 0; i < tris.size(); i++) {
    int32_t a = (int32_t)(i % 3);
    if (tris[i] > slot[15 + a]) slot[15 + a] = tris[i];
    if (tris[i] < slot[18 + a]) slot[18 + a] = tris[i];
  }
  if (tris.empty()) return PREVIEW_EMPTY;
  int64_t dx = (int64_t)slot[15] - slot[18], dz = (int64_t)slot[17] - slot[20];
  // A model with no extent in x or z has no area from above, and would divide by zero below.
  if (dx <= 0 || dz <= 0) return PREVIEW_EMPTY;
  // The smaller scale fits both directions. In a rectangle 162 by 184, a model 2000 by 4000 gives
  // 84934 and 48234, so s is 48234.
  int64_t sx = ((int64_t)(x2 - x1) << 20) / dx, sz = ((int64_t)(y2 - y1) << 20) / dz;
  int32_t s = (int32_t)(sx < sz ? sx : sz);
  // The origin uses each axis's own ratio, not s, which keeps the model centred: with x from -1000
  // to 1000 in columns 380 to 542, ox is 461.
  int32_t ox = (int32_t)(x1 - (int64_t)(x2 - x1) * slot[18] / dx);
  int32_t oy = (int32_t)(y2 + (int64_t)(y2 - y1) * slot[20] / dz);
  int32_t clip[4] = {x1, y1, x2, y2};
  model_view_draw(tris, MVIEW_TOP, ox, oy, s, MODELED_WIRE, clip);
  return PREVIEW_DRAWN;
}

void browser_preview_model(const text* path, int32_t is_visual, int32_t x, int32_t y, int32_t w, int32_t h) {
  std::string p = text_cstr(path);
  // Camera files share the model category but have no mesh to show.
  std::string tail = p.size() >= 4 ? p.substr(p.size() - 4) : "";
  for (char& c : tail) c = (char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (!is_visual && tail != ".3ds") return;
  // The rectangle takes inclusive corners, so x 10 with width 100 ends at 109.
  model_preview(p.c_str(), is_visual, 1, x, y, x + w - 1, y + h - 1);
}

void colmap_preview_visual(int32_t element, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::string p = text_cstr(record_field(element, F_ASPECT));
  model_preview(p.c_str(), 1, 1, x1, y1, x2, y2);
}
