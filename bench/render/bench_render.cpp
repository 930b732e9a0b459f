// bench_render.cpp -- rendering figures of the real engine on the display
// (SDL's offscreen driver, Mesa's software renderer when asked): frames per
// second of draw frame for a generated scene of many lit, textured visuals
// at 640 x 480, and the time from the start of a test run to its first frame.
//
// Usage, in a copy of the installation folder:
//   bench_render root                 prints the installation folder it was built for
//   bench_render generate             writes projects/bench/bench.prj (253 visuals) and its
//                                     files, and bench16/64/128.prj with fewer visuals
//   bench_render frames PROJECT N     first frame, then N timed draw frames
//   bench_render first PROJECT        the first frame only
// Each run prints one line "FIGURES key=value ..." for run-part.sh.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <math.h>
#include <algorithm>
#include <string>
#include <vector>
#include <sys/stat.h>
#include "viewrun.h"
#include "platform/surface.h"
#include "render/display.h"
#include "render/frame.h"
#include "render/scene.h"

enum { BENCH_VISUALS = 253, BENCH_COLUMNS = 16, SPHERE_SLICES = 16, SPHERE_STACKS = 17 };

static void put16(std::string* s, uint32_t v) { s->push_back((char)(v & 255)); s->push_back((char)(v >> 8)); }
static void put32(std::string* s, uint32_t v) { put16(s, v & 0xFFFF); put16(s, v >> 16); }
static void putf(std::string* s, float f) { uint32_t u; memcpy(&u, &f, 4); put32(s, u); }
static std::string chunk(uint32_t id, const std::string& body) {
  std::string c;
  put16(&c, id);
  put32(&c, (uint32_t)body.size() + 6);
  return c + body;
}

// A sphere of SPHERE_SLICES x (2 x SPHERE_STACKS - 2) triangles as a .3ds
// file (points given in the engine's axes, stored with y and z exchanged as
// the format keeps them).
static std::string sphere_3ds(float r, int32_t* triangles) {
  std::vector<float> p;  // 3 per vertex, grid of (stacks + 1) x slices
  for (int i = 0; i <= SPHERE_STACKS; i++)
    for (int j = 0; j < SPHERE_SLICES; j++) {
      float a = (float)M_PI * i / SPHERE_STACKS, b = 2 * (float)M_PI * j / SPHERE_SLICES;
      p.push_back(r * sinf(a) * cosf(b));
      p.push_back(r * cosf(a));
      p.push_back(r * sinf(a) * sinf(b));
    }
  std::vector<uint16_t> f;
  auto at = [](int i, int j) { return (uint16_t)(i * SPHERE_SLICES + (j % SPHERE_SLICES)); };
  for (int i = 0; i < SPHERE_STACKS; i++)
    for (int j = 0; j < SPHERE_SLICES; j++) {
      // Clockwise seen from outside in the engine's left-handed axes.
      if (i > 0) { f.push_back(at(i, j)); f.push_back(at(i, j + 1)); f.push_back(at(i + 1, j)); }
      if (i < SPHERE_STACKS - 1) { f.push_back(at(i, j + 1)); f.push_back(at(i + 1, j + 1)); f.push_back(at(i + 1, j)); }
    }
  std::string verts, faces;
  put16(&verts, (uint32_t)(p.size() / 3));
  for (size_t v = 0; v < p.size(); v += 3) { putf(&verts, p[v]); putf(&verts, p[v + 2]); putf(&verts, p[v + 1]); }
  put16(&faces, (uint32_t)(f.size() / 3));
  for (size_t k = 0; k < f.size(); k += 3) { put16(&faces, f[k]); put16(&faces, f[k + 1]); put16(&faces, f[k + 2]); put16(&faces, 7); }
  *triangles = (int32_t)(f.size() / 3);
  return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("s", 2) + chunk(0x4100, chunk(0x4110, verts) + chunk(0x4120, faces)))));
}

static int32_t write_file(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) { fprintf(stderr, "bench_render: cannot write %s\n", path.c_str()); return 0; }
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return 1;
}

// 50 fields: name, aspect, sound, brain "-", position, ranges, rotation ...,
// id (31), status (33), type (36), area (37), scale (42-44).
static std::string record(const char* name, const char* aspect, float x, float y, float z, float rx, float ry,
                          int id, int type, const char* area) {
  char s[1024];
  snprintf(s, sizeof s,
           "%s|%s|./sounds/null_.wav|-|%.3f|%.3f|%.3f|0.000|0.000|0.000|%.3f|%.3f|0.000|0.000|0.000|0.000|"
           "0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0|0|%d|0.000|1|0|0|%d|%s|"
           "0/1/0|4096/2/50/0|0||1.000|1.000|1.000|0|0|136|0||0\r\n",
           name, aspect, x, y, z, rx, ry, id, type, area);
  return s;
}

static int32_t bench_generate(int32_t visuals, const std::string& name) {
  mkdir("projects", 0755);
  mkdir("projects/bench", 0755);
  int32_t tris = 0;
  if (!write_file("projects/bench/sphere.3ds", sphere_3ds(2.2f, &tris))) return 1;
  // Cylinder-wrapped default texture, Gouraud quality, metal highlights.
  if (!write_file("projects/bench/sphere.v3d",
                  "1|./images/default_.bmp|./projects/bench/sphere.3ds|3|3|1|0|0|0|0|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|"
                  "255|255|255|0|1|./projects/bench/sphere.3ds|0\r\n"))
    return 1;
  std::string prj = ";bench\r\n";
  prj += std::to_string(visuals + 3) + "\r\n";
  prj += record("Camera", "./cameras/default_.03d", 0, 0, 0, 0, 0, 1, 0, "0/0/639/479/0/20&40/7");
  prj += record("Sun", "./cameras/default_.03d", 0, 0, 0, 30, 20, 2, 10, "3/255-250-230/0");
  prj += record("Ambient", "./cameras/default_.03d", 0, 0, 0, 0, 0, 3, 10, "0/60-60-70/0");
  for (int i = 0; i < visuals; i++) {
    int row = i / BENCH_COLUMNS, col = i % BENCH_COLUMNS;
    char name[32];
    snprintf(name, sizeof name, "Sphere %d", i);
    prj += record(name, "./projects/bench/sphere.v3d", -45 + col * 6.f, 33.75f - row * 4.5f, 30, 0, 0, 4 + i, 11, "0");
  }
  prj += "|1|\r\n";
  for (int i = 0; i < visuals + 3; i++) prj += "@" + std::to_string(i) + "\r\n; still\r\n";
  if (!write_file("projects/bench/" + name + ".prj", prj)) return 1;
  // Collision map file: no pairs; fog off distances, back clipping 1000 m, closeness 100.
  std::string col(65536, '\0');
  const int32_t settings[9] = {30, 90, 0x00101820, 1000, 0, 479, 0, 0, 100};
  for (int k = 0; k < 9; k++)
    for (int b = 0; b < 4; b++) col[65024 + 4 * k + b] = (char)((uint32_t)settings[k] >> (8 * b));
  if (!write_file("projects/bench/" + name + ".col", col)) return 1;
  printf("FIGURES visuals=%d triangles_each=%d\n", (int)visuals, (int)tris);
  return 0;
}

static int32_t timed_frames = 0;     // draw frames to time at step 1
static double first_frame_run = -1;  // test run start -> first frame drawn
static double first_frame_program = -1;
static std::vector<double> frame_times;
static uint32_t picture_crc = 0;
static int32_t scene_triangles = 0;  // triangles of the built scene
static char renderer[64] = "";       // first word of the GL renderer's name

static uint32_t crc32_of(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; i++) {
    c ^= p[i];
    for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Step 1 comes after the run's first frame, which is drawn with its flip
// held back; the first picture shown is the one of loop step 1, so the time
// to the first frame is taken before step 2.
static void bench_hook(int32_t step) {
  if (step == 2) {
    double now = viewrun_seconds();
    first_frame_run = now - VIEWRUN.run_start;
    first_frame_program = now - VIEWRUN.program_start;
  }
  if (step != 1) return;
  for (int32_t i = 0; i < timed_frames; i++) {
    double t = viewrun_seconds();
    frame_draw();  // reads the 3D frame back into the back buffer: the work is done on return
    frame_times.push_back(viewrun_seconds() - t);
  }
  for (const SceneMesh& m : SCENE.meshes) scene_triangles += (int32_t)(m.position.size() / 9);
  sscanf(DISPLAY.renderer, "%63s", renderer);
  if (SURFACE.back) {
    std::vector<uint8_t> rows;
    for (int32_t y = 0; y < SURFACE_HEIGHT; y++) {
      const uint8_t* r = (const uint8_t*)SURFACE.back + (size_t)y * SURFACE.pitch;
      rows.insert(rows.end(), r, r + SURFACE_WIDTH * 2);
    }
    picture_crc = crc32_of(rows.data(), rows.size());
  }
}

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "root") { printf("%s\n", ZELKO_ROOT); return 0; }
  if (mode == "generate") {
    // The full scene, and smaller ones for the frame time against triangles.
    int32_t status = bench_generate(BENCH_VISUALS, "bench");
    for (int32_t n : {16, 64, 128})
      if (!status) status = bench_generate(n, "bench" + std::to_string(n));
    return status;
  }
  if ((mode == "frames" && argc == 4) || (mode == "first" && argc == 3)) {
    timed_frames = mode == "frames" ? atoi(argv[3]) : 0;
    int32_t status = viewrun(argv[2], 2, bench_hook);
    if (status) return status;
    if (first_frame_run < 0) { fprintf(stderr, "bench_render: no frame was drawn\n"); return 4; }
    printf("FIGURES first_frame_s=%.4f from_program_start_s=%.4f", first_frame_run, first_frame_program);
    if (!frame_times.empty()) {
      std::sort(frame_times.begin(), frame_times.end());
      double median = frame_times[frame_times.size() / 2];
      printf(" frame_s=%.5f frame_max_s=%.5f fps=%.1f checksum=%08x", median, frame_times.back(),
             median > 0 ? 1 / median : 0.0, picture_crc);
    }
    printf(" triangles=%d renderer=%s\n", (int)scene_triangles, renderer[0] ? renderer : "unknown");
    return 0;
  }
  fprintf(stderr, "usage: bench_render root | generate | frames PROJECT N | first PROJECT\n");
  return 2;
}
