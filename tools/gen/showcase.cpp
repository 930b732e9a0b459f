// showcase.cpp -- generates the 3D assets, sounds, the ghost's track and the
// collision maps of the showcase game "Crystal Run" (projects/showcase/):
// three terrains with their ground maps, the hover car, crystals with morph
// frames, the spiked mine, gates, the beacon tower X-visual, the wave sounds,
// and for every project of the folder its .col file (declared collision
// pairs found by element name, fog and clipping settings).
//
// Usage: gen_showcase ROOT   (after the layout has copied the projects)
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "mesh_files.h"
#include "sim/ground.h"
#include "text/text.h"

static std::string dir;  // ROOT/projects/showcase/
static int failures;

static void put16(std::string* s, uint32_t v) { mesh_put16(s, v); }
static void put32(std::string* s, uint32_t v) { mesh_put32(s, v); }

static void write_file(const std::string& rel, const std::string& bytes) {
  for (size_t at = rel.find('/'); at != std::string::npos; at = rel.find('/', at + 1))
    mkdir((dir + rel.substr(0, at)).c_str(), 0755);
  FILE* f = fopen((dir + rel).c_str(), "wb");
  if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    fprintf(stderr, "gen_showcase: cannot write %s\n", rel.c_str());
    failures++;
  }
  if (f) fclose(f);
}

// ---- meshes -------------------------------------------------------------------
// Triangles as 9 floats in the engine's axes (x right, y up, z forward),
// wound so that they face away from a given point or along a direction.
typedef std::vector<float> Tris;
struct V { float x, y, z; };

static V sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
static float dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

static void tri(Tris* t, V a, V b, V c, V facing) {
  if (dot(cross(sub(b, a), sub(c, a)), facing) < 0) std::swap(b, c);
  for (V p : {a, b, c}) t->insert(t->end(), {p.x, p.y, p.z});
}
// A triangle facing away from the point `inside`.
static void tri_out(Tris* t, V a, V b, V c, V inside) {
  V mid = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
  tri(t, a, b, c, sub(mid, inside));
}

// A box from (x0, y0, z0) to (x1, y1, z1); the top face may be narrowed
// by `taper` (1 = straight sides).
static void box(Tris* t, float x0, float y0, float z0, float x1, float y1, float z1, float taper = 1) {
  float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2;
  auto top = [&](float x, float z) { return V{cx + (x - cx) * taper, y1, cz + (z - cz) * taper}; };
  V p[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
            top(x0, z0), top(x1, z0), top(x1, z1), top(x0, z1)};
  V in = {cx, (y0 + y1) / 2, cz};
  const int q[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (auto& f : q) {
    tri_out(t, p[f[0]], p[f[1]], p[f[2]], in);
    tri_out(t, p[f[0]], p[f[2]], p[f[3]], in);
  }
}

// An eight-sided double cone (a crystal) around (cx, cy, cz).
static void gem(Tris* t, V c, float radius, float half_height, int sides = 6) {
  V top = {c.x, c.y + half_height, c.z}, bottom = {c.x, c.y - half_height, c.z};
  for (int i = 0; i < sides; i++) {
    float a0 = 6.2831853f * i / sides, a1 = 6.2831853f * (i + 1) / sides;
    V p0 = {c.x + radius * sinf(a0), c.y, c.z + radius * cosf(a0)};
    V p1 = {c.x + radius * sinf(a1), c.y, c.z + radius * cosf(a1)};
    tri_out(t, top, p0, p1, c);
    tri_out(t, bottom, p0, p1, c);
  }
}

static std::string model3ds(const Tris& t) { return mesh_3ds(t, "mesh"); }

// One line of a visual file: a colour-only part, Gouraud shaded, optionally
// translucent, morphing towards `target` by `morph` percent.
struct Part { std::string model, target; int r, g, b, morph, translucent; };

static std::string v3d(const std::vector<std::vector<Part>>& frames) {
  std::string s;
  char line[512];
  for (size_t f = 0; f < frames.size(); f++)
    for (const Part& p : frames[f]) {
      snprintf(line, sizeof line,
               "%zu|./images/default_.bmp|./projects/showcase/%s|0|3|0|0|0|0|%d|0|25000|0|0|0|0|0|0|0|0|0|0|0|0|"
               "%d|%d|%d|0|1|./projects/showcase/%s|%d\r\n",
               f + 1, p.model.c_str(), p.translucent, p.r, p.g, p.b,
               (p.target.empty() ? p.model : p.target).c_str(), p.morph);
      s += line;
    }
  return s;
}

// ---- terrains -------------------------------------------------------------------
// Height in metres of each level's ground; the ghost's track samples the
// second one, so its car rides on the dunes.
static float height(int level, float x, float z) {
  switch (level) {
    case 1: return 1.4f * sinf(x * 0.08f) * cosf(z * 0.07f) + 0.5f * sinf(x * 0.21f + z * 0.13f);
    case 2: return 1.6f * sinf(x * 0.05f + 1.0f) * sinf(z * 0.06f) + 0.7f * cosf(z * 0.15f + x * 0.02f);
    default: return 2.4f * sinf(x * 0.06f) * cosf(z * 0.05f + 0.5f) + 0.8f * sinf(z * 0.19f - x * 0.07f);
  }
}

enum { TERRAIN_CELLS = 24 };
static const float TERRAIN_HALF = 70.0f;  // metres either side of the centre

// The terrain of a level: a visual of two parts (low and high ground in two
// colours) and the ground map of the boundary element from the whole mesh.
static void terrain(int level, const int low[3], const int high[3]) {
  Tris all, lows, highs;
  const float step = 2 * TERRAIN_HALF / TERRAIN_CELLS;
  for (int i = 0; i < TERRAIN_CELLS; i++)
    for (int j = 0; j < TERRAIN_CELLS; j++) {
      float x0 = -TERRAIN_HALF + i * step, z0 = -TERRAIN_HALF + j * step, x1 = x0 + step, z1 = z0 + step;
      V a = {x0, height(level, x0, z0), z0}, b = {x1, height(level, x1, z0), z0};
      V c = {x1, height(level, x1, z1), z1}, d = {x0, height(level, x0, z1), z1};
      const V up = {0, 1, 0};
      Tris pair;
      tri(&pair, a, b, c, up);
      tri(&pair, a, c, d, up);
      all.insert(all.end(), pair.begin(), pair.end());
      float mean = (a.y + b.y + c.y + d.y) / 4;
      Tris* into = mean > 0.6f ? &highs : &lows;
      into->insert(into->end(), pair.begin(), pair.end());
    }
  std::string n = "terrain" + std::to_string(level);
  write_file("models/" + n + "a.3ds", model3ds(lows));
  write_file("models/" + n + "b.3ds", model3ds(highs));
  write_file("models/" + n + ".v3d", v3d({{{"models/" + n + "a.3ds", "", low[0], low[1], low[2], 0, 0},
                                           {"models/" + n + "b.3ds", "", high[0], high[1], high[2], 0, 0}}}));
  write_file("ground/" + n + ".3ds", model3ds(all));
  text* path = text_new();
  text_set(path, (dir + "ground/" + n + ".3ds").c_str());
  uint32_t sum = ground_checksum(path);
  text_set(path, (dir + "ground/" + n + ".m3d").c_str());
  if (!ground_map_write(path, all.data(), (int32_t)(all.size() / 9), 0, sum)) {
    fprintf(stderr, "gen_showcase: cannot write the ground map of level %d\n", level);
    failures++;
  }
  text_release(path);
}

// ---- models -----------------------------------------------------------------------
static void models(void) {
  // The hover car: hull, cabin, two fins and a glowing jet at the back.
  Tris hull, cabin, fins, jet;
  box(&hull, -0.9f, 0.0f, -1.6f, 0.9f, 0.45f, 1.6f, 0.85f);
  box(&hull, -0.5f, 0.05f, 1.6f, 0.5f, 0.35f, 2.1f, 0.7f);
  box(&cabin, -0.55f, 0.45f, -0.8f, 0.55f, 0.85f, 0.5f, 0.75f);
  box(&fins, -1.0f, 0.4f, -1.55f, -0.85f, 1.1f, -1.0f);
  box(&fins, 0.85f, 0.4f, -1.55f, 1.0f, 1.1f, -1.0f);
  box(&jet, -0.35f, 0.12f, -1.75f, 0.35f, 0.38f, -1.6f);
  write_file("models/hull.3ds", model3ds(hull));
  write_file("models/cabin.3ds", model3ds(cabin));
  write_file("models/fins.3ds", model3ds(fins));
  write_file("models/jet.3ds", model3ds(jet));
  // Two frames: the jet flickers between orange and yellow.
  std::vector<std::vector<Part>> car;
  for (int f = 0; f < 2; f++)
    car.push_back({{"models/hull.3ds", "", 220, 60, 40, 0, 0},
                   {"models/cabin.3ds", "", 90, 170, 230, 0, 0},
                   {"models/fins.3ds", "", 240, 240, 240, 0, 0},
                   {"models/jet.3ds", "", 255, f ? 240 : 140, f ? 80 : 20, 0, 0}});
  write_file("models/car.v3d", v3d(car));
  // The ghost: the same car, pale and translucent.
  write_file("models/ghost.v3d", v3d({{{"models/hull.3ds", "", 170, 210, 255, 0, 1},
                                        {"models/cabin.3ds", "", 220, 240, 255, 0, 1},
                                        {"models/fins.3ds", "", 200, 220, 255, 0, 1}}}));
  // The crystal morphs between a squat and a tall shape over four frames.
  Tris squat, tall;
  gem(&squat, {0, 0, 0}, 0.6f, 0.7f);
  gem(&tall, {0, 0, 0}, 0.4f, 1.1f);
  write_file("models/gem.3ds", model3ds(squat));
  write_file("models/gemtall.3ds", model3ds(tall));
  std::vector<std::vector<Part>> crystal;
  for (int f = 0; f < 4; f++) crystal.push_back({{"models/gem.3ds", "models/gemtall.3ds", 60, 230, 210, f * 100 / 3, 0}});
  write_file("models/crystal.v3d", v3d(crystal));
  // The mine: a dark core with red spikes along the three axes.
  Tris core, spikes;
  gem(&core, {0, 0, 0}, 0.8f, 0.8f, 8);
  gem(&spikes, {0, 0, 0}, 0.18f, 1.5f, 4);
  // The same spikes turned onto the x and z axes (winding set again).
  Tris turned;
  for (size_t k = 0; k < spikes.size(); k += 9)
    for (int axis = 0; axis < 2; axis++) {
      V p[3];
      for (int v = 0; v < 3; v++) {
        const float* q = &spikes[k + 3 * v];
        p[v] = axis ? V{q[1], q[0], q[2]} : V{q[0], q[2], q[1]};
      }
      tri_out(&turned, p[0], p[1], p[2], {0, 0, 0});
    }
  spikes.insert(spikes.end(), turned.begin(), turned.end());
  write_file("models/minecore.3ds", model3ds(core));
  write_file("models/minespikes.3ds", model3ds(spikes));
  write_file("models/mine.v3d", v3d({{{"models/minecore.3ds", "", 60, 60, 70, 0, 0},
                                       {"models/minespikes.3ds", "", 230, 40, 30, 0, 0}}}));
  // A gate: two posts and a bar, 10 metres wide.
  Tris posts, bar;
  box(&posts, -5.4f, 0, -0.3f, -4.8f, 6.0f, 0.3f, 0.8f);
  box(&posts, 4.8f, 0, -0.3f, 5.4f, 6.0f, 0.3f, 0.8f);
  box(&bar, -5.4f, 5.6f, -0.2f, 5.4f, 6.1f, 0.2f);
  write_file("models/posts.3ds", model3ds(posts));
  write_file("models/bar.3ds", model3ds(bar));
  write_file("models/gate.v3d", v3d({{{"models/posts.3ds", "", 250, 200, 40, 0, 0},
                                       {"models/bar.3ds", "", 40, 40, 50, 0, 0}}}));
}

// The beacon tower of the last level, a text X file with its box file.
static void tower(void) {
  Tris t;
  box(&t, -1.5f, 0, -1.5f, 1.5f, 6.0f, 1.5f, 0.55f);
  box(&t, -0.9f, 6.0f, -0.9f, 0.9f, 7.2f, 0.9f);
  gem(&t, {0, 8.0f, 0}, 0.9f, 0.8f, 8);
  std::string s = "xof 0302txt 0032\r\n\r\nFrame Tower {\r\n FrameTransformMatrix {\r\n  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\r\n }\r\n Mesh Body {\r\n";
  s += mesh_x_lists(t);
  char line[200];
  size_t n = t.size() / 3;
  // Material 0 the stone of the tower, material 1 the lamp on top.
  snprintf(line, sizeof line, "  MeshMaterialList {\r\n   2;\r\n   %zu;\r\n   ", n / 3);
  s += line;
  size_t lamp_from = n / 3 - 16;
  for (size_t f = 0; f < n / 3; f++) s += std::string(f >= lamp_from ? "1" : "0") + (f + 1 < n / 3 ? "," : ";\r\n");
  s += "   Material {\r\n    0.780;0.760;0.700;1.000;;\r\n    0.000;\r\n    0.000;0.000;0.000;;\r\n    0.000;0.000;0.000;;\r\n   }\r\n";
  s += "   Material {\r\n    1.000;0.900;0.300;1.000;;\r\n    0.000;\r\n    0.000;0.000;0.000;;\r\n    0.600;0.500;0.100;;\r\n   }\r\n";
  s += "  }\r\n }\r\n}\r\n";
  write_file("models/tower.x", s);
  write_file("models/tower.txt", "box\r\n1500\r\n-1500\r\n8800\r\n0\r\n1500\r\n-1500\r\n");
}

// ---- the ghost's track ----------------------------------------------------------
// One lap of level 2 as a track file: up the straight through the gates at
// x = 4 m, round a bend of 12 m, back down at x = 28 m and round again, at
// 14 m/s, riding 0.3 m over the dunes.
static void ghost_track(void) {
  const double pi = 3.14159265358979, speed = 14.0 / 30.0, r = 12.0, x0 = 4.0, zs = -40.0, ze = 40.0;
  const double straight = ze - zs, bend = pi * r, lap = 2 * straight + 2 * bend;
  int steps = (int)(lap / speed);
  std::string file;
  int32_t last[6] = {0, 0, 0, 0, 0, 0};
  for (int k = 0; k <= steps; ++k) {
    double s = k * speed, x, z, yaw;  // yaw in radians, 0 = +z, positive turns to +x
    if (s < straight) { x = x0; z = zs + s; yaw = 0; }
    else if (s < straight + bend) { double a = (s - straight) / r; x = x0 + r - r * cos(a); z = ze + r * sin(a); yaw = a; }
    else if (s < 2 * straight + bend) { x = x0 + 2 * r; z = ze - (s - straight - bend); yaw = pi; }
    else { double a = (s - 2 * straight - bend) / r; x = x0 + r + r * cos(a); z = zs - r * sin(a); yaw = pi + a; }
    double y = height(2, (float)x, (float)z) + 0.3;
    int32_t now[6] = {(int32_t)lround(x * 512000), (int32_t)lround(y * 512000), (int32_t)lround(z * 512000),
                      0, (int32_t)lround(yaw / (2 * pi) * 184320) % 184320, 0};
    for (int v = 0; v < 6; ++v) {
      put32(&file, (uint32_t)(now[v] - last[v]));
      last[v] = now[v];
    }
  }
  write_file("ghost.i3d", file);
}

// ---- sounds -------------------------------------------------------------------------
static void wave(const std::string& rel, int rate, const std::vector<float>& samples) {
  std::string b = "RIFF";
  uint32_t data = (uint32_t)samples.size() * 2;
  put32(&b, 36 + data);
  b += "WAVEfmt ";
  put32(&b, 16); put16(&b, 1); put16(&b, 1); put32(&b, (uint32_t)rate); put32(&b, (uint32_t)rate * 2);
  put16(&b, 2); put16(&b, 16);
  b += "data";
  put32(&b, data);
  for (float v : samples) {
    float c = v < -1 ? -1 : v > 1 ? 1 : v;
    put16(&b, (uint16_t)(int16_t)lroundf(c * 28000));
  }
  write_file(rel, b);
}

static std::vector<float> synth(int rate, double seconds, const std::function<float(double)>& f) {
  std::vector<float> s((size_t)(rate * seconds));
  for (size_t i = 0; i < s.size(); i++) s[i] = f((double)i / rate);
  return s;
}

static void sounds(void) {
  const int rate = 22050;
  const double pi = 3.14159265358979;
  // The car's engine: a soft buzz of 70 Hz and its harmonics, one second,
  // whole periods so that the loop has no seam.
  wave("sounds/engine.wav", rate, synth(rate, 1.0, [&](double t) {
         double p = 2 * pi * 70 * t;
         return (float)(0.35 * sin(p) + 0.2 * sin(2 * p + 0.3) + 0.1 * sin(3 * p) + 0.05 * sin(5 * p) * (1 + sin(2 * pi * 5 * t)));
       }));
  // The pickup chime: three rising notes, each fading.
  wave("sounds/chime.wav", rate, synth(rate, 0.6, [&](double t) {
         const double notes[3] = {880, 1108.7, 1318.5};
         int k = t < 0.12 ? 0 : t < 0.24 ? 1 : 2;
         double local = t - 0.12 * k;
         return (float)(0.5 * sin(2 * pi * notes[k] * t) * exp(-local * 9) * (local < 0.005 ? local / 0.005 : 1));
       }));
  // The bump: a falling thud with a little rattle from a fixed noise.
  uint32_t seed = 12345;
  wave("sounds/bump.wav", rate, synth(rate, 0.35, [&](double t) {
         seed = seed * 1103515245u + 12345u;
         double noise = ((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
         return (float)((0.7 * sin(2 * pi * (90 - 120 * t) * t) + 0.3 * noise) * exp(-t * 12));
       }));
  // The mine's hum: 220 Hz pulsing four times a second, one second loop.
  wave("sounds/mine.wav", rate, synth(rate, 1.0, [&](double t) {
         return (float)(0.4 * sin(2 * pi * 220 * t) * (0.6 + 0.4 * sin(2 * pi * 4 * t)));
       }));
  // The title tune: eight notes on a soft organ, two seconds, looping.
  wave("sounds/tune.wav", rate, synth(rate, 2.0, [&](double t) {
         const double notes[8] = {523.3, 659.3, 784.0, 659.3, 587.3, 698.5, 880.0, 698.5};
         int k = (int)(t / 0.25) % 8;
         double local = t - 0.25 * k, f = notes[k];
         double env = (local < 0.01 ? local / 0.01 : 1) * (0.25 - local < 0.02 ? (0.25 - local) / 0.02 : 1);
         return (float)(env * (0.3 * sin(2 * pi * f * t) + 0.12 * sin(4 * pi * f * t) + 0.15 * sin(pi * f * t)));
       }));
  // The fanfare at the end of a level: a major chord rising.
  wave("sounds/fanfare.wav", rate, synth(rate, 1.2, [&](double t) {
         double e = t < 0.02 ? t / 0.02 : exp(-(t - 0.02) * 2.2);
         return (float)(e * (0.25 * sin(2 * pi * 523.3 * t) + 0.2 * sin(2 * pi * 659.3 * t) +
                             (t > 0.15 ? 0.2 * sin(2 * pi * 784 * t) : 0) + (t > 0.3 ? 0.15 * sin(2 * pi * 1046.5 * t) : 0)));
       }));
}

// ---- collision maps -----------------------------------------------------------------
// The element names of a project file, in element order.
static std::vector<std::string> element_names(const std::string& project) {
  std::vector<std::string> names;
  FILE* f = fopen(project.c_str(), "rb");
  if (!f) return names;
  char line[2048];
  int first = 1;
  while (fgets(line, sizeof line, f)) {
    if (line[0] == ';') continue;
    if (first) { first = 0; continue; }  // the element count
    std::string s = line;
    int bars = 0;
    for (char c : s) bars += c == '|';
    if (bars < 36) break;  // the settings line ends the records
    names.push_back(s.substr(0, s.find('|')));
  }
  fclose(f);
  return names;
}

struct Visibility { int32_t fog_start, fog_end; uint32_t colour; int32_t clip, quality; };

// Writes PROJECT.col: type `kind` for every pair of an element whose name
// begins with `a` and one whose name begins with `b`.
static void collision_map(const std::string& name, const std::vector<std::pair<std::string, std::string>>& pairs,
                          const Visibility& v) {
  std::vector<std::string> names = element_names(dir + name + ".prj");
  if (names.empty()) {
    fprintf(stderr, "gen_showcase: no elements in %s.prj\n", name.c_str());
    failures++;
    return;
  }
  std::string map(65536, '\0');
  auto starts = [](const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; };
  for (auto& p : pairs)
    for (size_t i = 0; i < names.size(); i++)
      for (size_t j = 0; j < names.size(); j++)
        if (i != j && starts(names[i], p.first) && starts(names[j], p.second))
          map[256 * std::min(i, j) + std::max(i, j)] = 1;
  const int32_t settings[9] = {v.fog_start, v.fog_end, (int32_t)v.colour, v.clip, 0, 479, 0, v.quality, 50};
  for (int k = 0; k < 9; ++k)
    for (int b = 0; b < 4; ++b) map[65024 + 4 * k + b] = (char)((uint32_t)settings[k] >> (8 * b));
  write_file(name + ".col", map);
}

// The Compiler's project list of the game, showcase.mlv in the game's
// folder (Load List takes lists from multilev/, where it can be copied): the
// title, the three levels with their loading and ready pictures, the end
// screen; the other 495 entries are the list's defaults, switched off.
static void project_list(void) {
  const char* P = "./projects/showcase/";
  std::string list;
  const char* entries[5][3] = {{"./images/wait_.pcx", "./images/default_.pcx", "title"},
                               {"pictures/load1.pcx", "pictures/ready.pcx", "level1"},
                               {"pictures/load2.pcx", "pictures/ready.pcx", "level2"},
                               {"pictures/load3.pcx", "pictures/ready.pcx", "level3"},
                               {"./images/wait_.pcx", "./images/default_.pcx", "end"}};
  for (int k = 0; k < 500; k++) {
    if (k < 5) {
      auto pic = [&](const char* name) { return name[0] == '.' ? std::string(name) : P + std::string(name); };
      list += pic(entries[k][0]) + "|" + pic(entries[k][1]) + "|" + P + entries[k][2] + ".prj|1|Crystal Run\r\n";
    } else {
      list += "./images/wait_.pcx|./images/anykey_.pcx|./projects/myprj/default_.prj|0|\r\n";
    }
  }
  write_file("showcase.mlv", list);
}

int main(int argc, char** argv) {
  if (argc < 2) { fprintf(stderr, "usage: gen_showcase ROOT\n"); return 2; }
  engine_memory_init();
  dir = std::string(argv[1]) + "/projects/showcase/";
  mkdir((std::string(argv[1]) + "/projects").c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  const int meadow[3] = {70, 150, 60}, meadow_high[3] = {120, 180, 80};
  const int sand[3] = {200, 170, 110}, sand_high[3] = {225, 200, 140};
  const int rock[3] = {90, 100, 120}, snow[3] = {225, 230, 240};
  terrain(1, meadow, meadow_high);
  terrain(2, sand, sand_high);
  terrain(3, rock, snow);
  models();
  tower();
  ghost_track();
  sounds();
  // Fog only where the quality word asks for it: the night level. The
  // software device, fog on, 3D background on, normal sound.
  const Visibility clear = {120, 200, 0xFF304868u, 300, 0};
  const Visibility night = {25, 70, 0xFF101828u, 160, 0x31E};
  const std::vector<std::pair<std::string, std::string>> play = {{"Player", "Crystal"}, {"Player", "Mine"}};
  const Visibility screen = {120, 200, 0xFF20244Au, 300, 0};
  collision_map("title", {}, screen);
  collision_map("level1", play, clear);
  collision_map("level2", play, clear);
  collision_map("level3", play, night);
  collision_map("end", {}, screen);
  project_list();
  return failures ? 1 : 0;
}
