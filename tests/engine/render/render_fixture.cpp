// render_fixture.cpp -- see render_fixture.h.
#include "render_fixture.h"
#include "testenv.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <sys/stat.h>

// Prepares the folder and the input files that renderer tests read. rfix_folder comes first, since
// it changes the process into a new directory filled by gen_visuals and rfix_write creates its
// paths relative to that. Triangles, for example from rfix_box, go through rfix_3ds to become file
// bytes for rfix_write, and rfix_part makes the visual line that names the model file.
std::string rfix_folder(void) {
  char tmpl[] = "/tmp/zelko_render_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string gen = std::string(ZELKO_BINARY) + "/tools/gen_visuals";
  testenv_run(dir, gen, {dir});
  if (chdir(dir.c_str()) != 0) abort();
  return dir;
}

void rfix_write(const std::string& rel, const std::string& bytes) {
  size_t at = 0;
  while ((at = rel.find('/', at)) != std::string::npos) {
    // Each slash yields one parent folder: v/a.v3d makes v. The increment steps past the slash, or
    // the search would find the same one again.
    std::string d = rel.substr(0, at++);
    std::string cmd = d;
    ::mkdir(cmd.c_str(), 0755);
  }
  testenv_write(rel, bytes);
}

static void put16(std::string* s, uint32_t v) { s->push_back((char)(v & 255)); s->push_back((char)(v >> 8)); }
static void put32(std::string* s, uint32_t v) { put16(s, v & 0xFFFF); put16(s, v >> 16); }
static void putf(std::string* s, float f) { uint32_t u; memcpy(&u, &f, 4); put32(s, u); }
static std::string chunk(uint32_t id, const std::string& body) {
  std::string c;
  put16(&c, id);
  // The stored length counts the 2-byte id and the 4-byte length as well, so an empty body gives
  // 6.
  put32(&c, (uint32_t)body.size() + 6);
  return c + body;
}

std::string rfix_3ds(const std::vector<float>& t) {
  std::string verts, faces;
  uint32_t n = (uint32_t)(t.size() / 3);
  put16(&verts, n);
  // Height and depth trade places here, and the model reader trades them back. Vertices are not
  // shared: face f uses 3f, 3f + 1 and 3f + 2.
  for (uint32_t v = 0; v < n; v++) { putf(&verts, t[v * 3]); putf(&verts, t[v * 3 + 2]); putf(&verts, t[v * 3 + 1]); }
  put16(&faces, n / 3);
  for (uint32_t f = 0; f < n / 3; f++) { put16(&faces, f * 3); put16(&faces, f * 3 + 1); put16(&faces, f * 3 + 2); put16(&faces, 7); }
  // The explicit length 2 keeps the zero byte that ends the object name.
  return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("m", 2) + chunk(0x4100, chunk(0x4110, verts) + chunk(0x4120, faces)))));
}

std::vector<float> rfix_box(float hx, float hy, float hz) {
  std::vector<float> t;
  float h[3] = {hx, hy, hz};
  for (int axis = 0; axis < 3; axis++)
    for (int side = -1; side <= 1; side += 2) {
      int u = (axis + 1) % 3, w = (axis + 2) % 3;
      float q[4][3];
      int su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; k++) { q[k][axis] = side * h[axis]; q[k][u] = su[k] * h[u]; q[k][w] = sw[k] * h[w]; }
      int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (auto& tr : tri) {
        const float *a = q[tr[0]], *b = q[tr[1]], *c = q[tr[2]];
        float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // This is the normal's component along the face's axis. The corner order makes it positive
        // on both sides, so the faces at side -1 have their last two vertices swapped.
        float nn = (e1[(axis + 1) % 3] * e2[(axis + 2) % 3] - e1[(axis + 2) % 3] * e2[(axis + 1) % 3]);
        bool flip = nn * side < 0;
        const float* v[3] = {a, flip ? c : b, flip ? b : c};
        for (auto p : v) t.insert(t.end(), p, p + 3);
      }
    }
  return t;
}

std::string rfix_part(int frame, const std::string& texture, const std::string& model, int mode, int quality,
                      int translucent, int r, int g, int b, int wrap, int flip) {
  char line[1024];
  // The order differs from the parameters: flip is field 7, translucent field 10. The model name
  // appears twice, as fields 3 and 30.
  snprintf(line, sizeof line, "%d|%s|%s|%d|%d|0|%d|0|0|%d|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|%d|%d|%d|0|%d|%s|0\r\n", frame,
           texture.c_str(), model.c_str(), mode, quality, flip, translucent, r, g, b, wrap, model.c_str());
  return line;
}
