// visuals.cpp -- generates the default 3D aspects of the installation folder:
// the default visual and its model, the default X-visual with its box file,
// the default camera file, the hood and marker meshes, the default texture,
// the error bitmap and the picture that means "no 3D background".
//
// Usage: gen_visuals ROOT
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include "mesh_files.h"
#include "render/camera.h"

static std::string root;

static void make_dirs(const std::string& rel) {
  std::string p = root;
  size_t at = 0;
  while ((at = rel.find('/', at)) != std::string::npos) {
    mkdir((root + "/" + rel.substr(0, at)).c_str(), 0755);
    at++;
  }
  (void)p;
}

static void write_file(const std::string& rel, const std::string& bytes) {
  make_dirs(rel);
  FILE* f = fopen((root + "/" + rel).c_str(), "wb");
  if (!f) { fprintf(stderr, "gen_visuals: cannot write %s\n", rel.c_str()); return; }
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

static void put16(std::string* s, uint32_t v) { mesh_put16(s, v); }
static void put32(std::string* s, uint32_t v) { mesh_put32(s, v); }

// Triangles as 9 floats in the engine's axes (x, y up, z forward), clockwise
// seen from the side they face.
typedef std::vector<float> Tris;

static void tri_add(Tris* t, const float a[3], const float b[3], const float c[3], const float facing[3]) {
  float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  int flip = n[0] * facing[0] + n[1] * facing[1] + n[2] * facing[2] < 0;
  const float* v[3] = {a, flip ? c : b, flip ? b : c};
  for (auto p : v) t->insert(t->end(), p, p + 3);
}

static Tris box(float hx, float hy, float hz, int inward) {
  Tris t;
  for (int axis = 0; axis < 3; axis++)
    for (int side = -1; side <= 1; side += 2) {
      float n[3] = {0, 0, 0};
      n[axis] = (float)side * (inward ? -1.f : 1.f);
      int u = (axis + 1) % 3, w = (axis + 2) % 3;
      float h[3] = {hx, hy, hz};
      float q[4][3];
      int su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; k++) {
        q[k][axis] = side * h[axis];
        q[k][u] = su[k] * h[u];
        q[k][w] = sw[k] * h[w];
      }
      tri_add(&t, q[0], q[1], q[2], n);
      tri_add(&t, q[0], q[2], q[3], n);
    }
  return t;
}

// A vertical band of a cylinder between heights y0 and y1 (radius 1), faces
// seen from inside, with a cap at y1.
// Half of an ellipsoid of horizontal radius 1 and height `reach` (negative:
// the lower half), seen from inside. Every point lies within unit distance
// of the centre, so a hood scaled below the back clipping distance is never
// clipped.
static Tris hood(float reach, int segments, int rings) {
  Tris t;
  for (int k = 0; k < rings; k++) {
    float e0 = 1.5707963f * k / rings, e1 = 1.5707963f * (k + 1) / rings;
    for (int i = 0; i < segments; i++) {
      float a0 = 6.2831853f * i / segments, a1 = 6.2831853f * (i + 1) / segments;
      float p[4][3] = {{cosf(e0) * sinf(a0), reach * sinf(e0), cosf(e0) * cosf(a0)},
                       {cosf(e0) * sinf(a1), reach * sinf(e0), cosf(e0) * cosf(a1)},
                       {cosf(e1) * sinf(a1), reach * sinf(e1), cosf(e1) * cosf(a1)},
                       {cosf(e1) * sinf(a0), reach * sinf(e1), cosf(e1) * cosf(a0)}};
      float in[3] = {-(p[0][0] + p[2][0]), -(p[0][1] + p[2][1]), -(p[0][2] + p[2][2])};
      tri_add(&t, p[0], p[1], p[2], in);
      if (k + 1 < rings) tri_add(&t, p[0], p[2], p[3], in);  // the top ring closes in a point
    }
  }
  return t;
}

static std::string model3ds(const Tris& t) { return mesh_3ds(t, "default"); }

// A text .x file of one mesh with one material colour.
static std::string xtext(const Tris& t, float r, float g, float b) {
  std::string s = "xof 0302txt 0032\r\n\r\nFrame Root {\r\n FrameTransformMatrix {\r\n  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\r\n }\r\n Mesh Shape {\r\n";
  s += mesh_x_lists(t);
  char line[160];
  size_t n = t.size() / 3;
  snprintf(line, sizeof line, "  MeshMaterialList {\r\n   1;\r\n   %zu;\r\n   ", n / 3);
  s += line;
  for (size_t f = 0; f < n / 3; f++) s += f + 1 < n / 3 ? "0," : "0;\r\n";
  snprintf(line, sizeof line, "   Material {\r\n    %.3f;%.3f;%.3f;1.000;;\r\n    0.000;\r\n    0.000;0.000;0.000;;\r\n    0.000;0.000;0.000;;\r\n   }\r\n  }\r\n", r, g, b);
  s += line;
  s += " }\r\n}\r\n";
  return s;
}

// A 24-bit .bmp of w x h from a colour function.
template <typename F>
static std::string bmp(int w, int h, F colour) {
  int row = (w * 3 + 3) & ~3;
  std::string s = "BM";
  put32(&s, 54 + row * h); put32(&s, 0); put32(&s, 54);
  put32(&s, 40); put32(&s, w); put32(&s, h); put16(&s, 1); put16(&s, 24);
  put32(&s, 0); put32(&s, row * h); put32(&s, 2835); put32(&s, 2835); put32(&s, 0); put32(&s, 0);
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++) {
      uint32_t c = colour(x, y);
      s.push_back((char)(c & 255)); s.push_back((char)((c >> 8) & 255)); s.push_back((char)((c >> 16) & 255));
    }
    for (int p = w * 3; p < row; p++) s.push_back(0);
  }
  return s;
}

int main(int argc, char** argv) {
  if (argc < 2) { fprintf(stderr, "usage: gen_visuals ROOT\n"); return 2; }
  root = argv[1];
  Tris cube = box(1, 1, 1, 0);
  write_file("3dsfiles/default_.3ds", model3ds(cube));
  write_file("visuals/default_.3ds", model3ds(cube));
  write_file("visuals/default_.v3d",
             "1|./images/default_.bmp|./visuals/default_.3ds|1|3|0|0|0|0|0|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|255|255|255|0|1|./visuals/default_.3ds|0\r\n");
  write_file("xvisuals/default_.x", xtext(cube, 0.8f, 0.8f, 0.8f));
  write_file("xvisuals/default_.txt", "box\r\n1000\r\n-1000\r\n1000\r\n-1000\r\n1000\r\n-1000\r\n");
  // Default texture: an 8 x 8 board of warm and cool squares.
  write_file("images/default_.bmp", bmp(64, 64, [](int x, int y) { return ((x / 8 + y / 8) & 1) ? 0xE0A040u : 0x4060C0u; }));
  write_file("data/error.bmp", bmp(32, 32, [](int x, int y) { return ((x / 4 + y / 4) & 1) ? 0xFF00FFu : 0x000000u; }));
  // 64 x 64 x 24 bits = 12342 bytes: the picture that means no 3D background.
  write_file("bckgrnds/bkgr000_.bmp", bmp(64, 64, [](int, int) { return 0x000000u; }));
  // A sky picture for projects that want a 3D background: the upper half is
  // sky (deep blue above, pale at the horizon, soft clouds), the lower half
  // hazy ground. Its columns wrap around the view, so it tiles sideways.
  write_file("bckgrnds/sky.bmp", bmp(256, 128, [](int x, int y) {
    auto mix = [](float a, float b, float w) { return a + (b - a) * w; };
    float r, g, b;
    if (y < 64) {
      float t = y / 63.f, w = 6.2831853f * x / 256.f;
      float cloud = sinf(3 * w + 1.7f * sinf(y * 0.21f)) * sinf(5 * w + y * 0.09f + 0.6f * sinf(2 * w));
      cloud = cloud > 0 ? cloud * cloud * (0.3f + 0.7f * t) : 0;
      r = mix(mix(38, 170, t), 250, cloud * 0.8f);
      g = mix(mix(84, 204, t), 250, cloud * 0.8f);
      b = mix(mix(178, 238, t), 252, cloud * 0.8f);
    } else {
      float t = (y - 64) / 63.f;
      float ripple = 0.06f * sinf(6.2831853f * x / 32.f + y * 0.4f);
      r = mix(150, 52, t) * (1 + ripple);
      g = mix(176, 92, t) * (1 + ripple);
      b = mix(160, 48, t) * (1 + ripple);
    }
    auto ch = [](float v) { return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v); };
    return ch(r) << 16 | ch(g) << 8 | ch(b);
  }));
  // Hoods: the upper and lower halves of the view, seen from inside. Hood n
  // differs in how far the halves reach.
  for (int n = 0; n <= 4; n++) {
    float reach = 0.5f + 0.125f * n;
    char a[32], b[32];
    snprintf(a, sizeof a, "data/hood%da.x", n);
    snprintf(b, sizeof b, "data/hood%db.x", n);
    write_file(a, xtext(hood(reach, 24, 8), 1, 1, 1));
    write_file(b, xtext(hood(-reach, 24, 8), 1, 1, 1));
  }
  // Marker meshes of the virtual editor.
  write_file("data/bndbox.x", xtext(box(1, 1, 1, 0), 1, 1, 1));
  Tris sphere;
  for (int i = 0; i < 12; i++)
    for (int j = 0; j < 6; j++) {
      auto pt = [](int i, int j, float* p) {
        float th = 6.2831853f * i / 12, ph = 3.1415926f * j / 6;
        p[0] = sinf(ph) * sinf(th); p[1] = cosf(ph); p[2] = sinf(ph) * cosf(th);
      };
      float p[4][3];
      pt(i, j, p[0]); pt(i + 1, j, p[1]); pt(i + 1, j + 1, p[2]); pt(i, j + 1, p[3]);
      float out[3] = {p[0][0] + p[2][0], p[0][1] + p[2][1], p[0][2] + p[2][2]};
      if (j > 0) tri_add(&sphere, p[0], p[1], p[2], out);
      if (j < 5) tri_add(&sphere, p[0], p[2], p[3], out);
    }
  write_file("data/radius.x", xtext(sphere, 1, 1, 1));
  Tris cross = box(1, 0.02f, 0.02f, 0), c2 = box(0.02f, 1, 0.02f, 0), c3 = box(0.02f, 0.02f, 1, 0);
  cross.insert(cross.end(), c2.begin(), c2.end());
  cross.insert(cross.end(), c3.begin(), c3.end());
  write_file("data/cross.x", xtext(cross, 1, 1, 1));
  // The default camera file: the default viewport applied to the data words.
  int32_t d[CAMERA_WORDS] = {0};
  camera_apply_area(d, "160/120/479/359/0/20&40/7");
  std::string cam("d30.", 4);
  cam.resize(64, 0);
  for (int i = 0; i < CAMERA_WORDS; i++) put32(&cam, (uint32_t)d[i]);
  write_file("cameras/default_.03d", cam);
  return 0;
}
