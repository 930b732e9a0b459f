// scene_build.cpp -- the 3D aspect loaders (visuals, flats, X-visuals) and
// the scene build of a run: roots, 3D background, markers, flats, visuals,
// lights, X-visuals, cameras, track frames; and the tear-down.
#include "render/scene.h"
#include "render/scene_run.h"
#include "render/camera.h"
#include "render/display.h"
#include "render/model3ds.h"
#include "render/pcx.h"
#include "render/layer2d.h"
#include "render/v3d.h"
#include "render/xfile.h"
#include "project/aspects.h"
#include "project/project.h"
#include "project/slot.h"
#include "core/engine.h"
#include "text/text.h"
#include "text/files.h"
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

SceneRun SCENERUN;

// Flats loaded as opaque carry the suffix "|opaque" here, so this is a key for share_source as
// well as a path.
static std::string instance_path[4096];     // aspect file of each 3D instance
// Owned here through malloc; released when the instance is loaded again and in
// scene_release_aspects.
static void* flat_pixels[4096];             // 32-bit pixels of each flat instance
// Visuals store thousandths of a scene unit through box_widen, while X-visuals store the numbers
// of their box file as they stand.
static int32_t shape_box[MAX_ELEMENTS][7];  // max x, y, z, min x, y, z; [6] = 1 when known

static int32_t* entry_of(int32_t instance) { return (int32_t*)(BLOCKS.instances + instance * 64); }
static int32_t* slot_at(int32_t element) { return BLOCKS.slots + element * SLOT_WORDS; }

// Starts inside out, so the first box_widen sets both ends of each axis. INT32_MIN left in word 0
// marks a frame that had no meshes, which aspect_shape_box tests for.
static void box_reset(int32_t element) {
  shape_box[element][0] = shape_box[element][1] = shape_box[element][2] = INT32_MIN;
  shape_box[element][3] = shape_box[element][4] = shape_box[element][5] = INT32_MAX;
  shape_box[element][6] = 1;
}
static void box_widen(int32_t element, const float mn[3], const float mx[3]) {
  for (int i = 0; i < 3; i++) {
    // Scene units become rounded thousandths: 1.25 is stored as 1250.
    int32_t hi = (int32_t)lroundf(mx[i] * 1000), lo = (int32_t)lroundf(mn[i] * 1000);
    if (hi > shape_box[element][i]) shape_box[element][i] = hi;
    if (lo < shape_box[element][3 + i]) shape_box[element][3 + i] = lo;
  }
}

// ---- aspect call points ------------------------------------------------------
int32_t aspect_load_visual(int32_t element, const text* path, int32_t instance, int32_t frame) {
  // Indices out of range are skipped but still answer 1, so the result does not tell a load from a
  // skip.
  if (instance < 0 || instance >= 4096 || element < 0 || element >= MAX_ELEMENTS) return 1;
  std::string p = path ? text_cstr(path) : "";
  std::vector<std::string> lines = v3d_lines(p.c_str());
  instance_path[instance] = p;
  v3d_face_records(lines, instance, element, frame);
  if (frame == 1) {
    // The box of frame 1 from its source models (morphing as the scene build does).
    box_reset(element);
    V3dPart part;
    for (int32_t k = 1; v3d_read_part(lines, 1, k, &part, 1); k++) {
      float mn[3], mx[3];
      int32_t first = 1;
      // The list holds three floats per vertex, and v steps one vertex at a time; an incomplete
      // vertex at the end is ignored.
      for (size_t v = 0; v + 3 <= part.source_tris.size(); v += 3)
        for (int i = 0; i < 3; i++) {
          float c = part.source_tris[v + i];
          if (first || c < mn[i]) mn[i] = c;
          if (first || c > mx[i]) mx[i] = c;
          // Cleared only after z, so that all three axes take their start values from the first
          // vertex.
          if (i == 2) first = 0;
        }
      if (!first) box_widen(element, mn, mx);
    }
  }
  return 1;
}

void aspect_shape_box(int32_t element, int32_t* slot) {
  // The slot keeps its old box words when no box is known or, below, when the frame had no meshes.
  if (element < 0 || element >= MAX_ELEMENTS || !slot || !shape_box[element][6]) return;
  if (shape_box[element][0] == INT32_MIN) return;  // a frame without meshes
  slot[W_BOX_MAX_X] = shape_box[element][0]; slot[W_BOX_MAX_Y] = shape_box[element][1];
  slot[W_BOX_MAX_Z] = shape_box[element][2]; slot[W_BOX_MIN_X] = shape_box[element][3];
  slot[W_BOX_MIN_Y] = shape_box[element][4]; slot[W_BOX_MIN_Z] = shape_box[element][5];
}

// A power of two has a single bit set: 8 & 7 is 0, while 12 & 11 is 8. Zero and negative values
// are refused.
static int32_t power_of_two(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Decodes a flat's picture; 0 when unusable or its sides are no powers of two.
static int32_t flat_picture(const char* path, std::vector<uint8_t>* px, std::vector<uint8_t>* pal, int32_t* w, int32_t* h) {
  std::vector<uint8_t> f = model_file_bytes(path, 8 << 20);
  if (f.empty()) return 0;
  const uint8_t* palette = 0;
  // Room for 4194304 palette indices, such as 2048 x 2048, during decoding; the buffer is cut to
  // width times height once the sides are known.
  px->resize((size_t)1 << 22);
  if (!pcx_decode(f.data(), (int32_t)f.size(), px->data(), (int32_t)px->size(), w, h, &palette) || !palette) return 0;
  if (!power_of_two(*w) || !power_of_two(*h)) return 0;
  pal->assign(palette, palette + 768);
  px->resize((size_t)*w * *h);
  return 1;
}

// Turns a paletted picture into 32-bit texels and describes them in the instance's table entry,
// from which build_flats later makes the texture. Every path returns 1, since a picture that fails
// is replaced and not reported.
int32_t aspect_load_flat(int32_t element, const text* path, int32_t instance, int32_t frame, int32_t opaque) {
  if (instance < 0 || instance >= 4096) return 1;
  std::string p = path ? text_cstr(path) : "";
  if (frame >= 2 && path) p = text_cstr(layer2d_frame_path(path, frame));
  // The two modes give the same picture different alpha, so the suffix keeps share_source from
  // joining an opaque flat with a blended one.
  instance_path[instance] = p + (opaque ? "|opaque" : "");
  std::vector<uint8_t> px, pal;
  int32_t w = 0, h = 0;
  if (!flat_picture(p.c_str(), &px, &pal, &w, &h) && !flat_picture("data/error.pcx", &px, &pal, &w, &h)) {
    // Last resort when the error picture fails too: 2 x 2 texels of index 0 in a palette of 255s,
    // which come out as 0xFFF8F8F8 in both modes.
    px.assign(4, 0); pal.assign(768, 255); w = h = 2;
  }
  free(flat_pixels[instance]);
  uint32_t* out = (uint32_t*)malloc((size_t)w * h * 4);
  flat_pixels[instance] = out;
  if (!out) return 1;
  uint32_t colours[256];
  for (int i = 0; i < 256; i++) {
    uint32_t r = pal[i * 3], g = pal[i * 3 + 1], b = pal[i * 3 + 2];
    // Opaque flats hide only pure black. Others take alpha from brightness, about 0.687 times r +
    // g + b: a sum of 300 gives 205, and sums from 372 up reach the limit of 255.
    uint32_t a = opaque ? ((r | g | b) ? 255u : 0u) : (((r + g + b) * 45000u) >> 16);
    if (a > 255) a = 255;
    // Alpha uses the full palette values; only afterwards does each colour channel lose its low
    // three bits, so 255 becomes 248.
    colours[i] = a << 24 | (r & 0xF8) << 16 | (g & 0xF8) << 8 | (b & 0xF8);
  }
  for (int32_t i = 0; i < w * h; i++) out[i] = colours[px[i]];
  int32_t* e = entry_of(instance);
  memcpy(e, "d3b.", 4);
  e[1] = (int32_t)(intptr_t)out;
  e[2] = w;
  e[3] = h;
  e[4] = 4;
  // Base-2 logarithm of the width, exact because the sides are powers of two: 64 gives 6.
  int32_t lg = 0;
  while ((1 << lg) < w) lg++;
  e[5] = lg;
  e[6] = element;
  return 1;
}

// Frame k >= 2 of an X-visual: the frame-1 name without its last 2
// characters, "_", k in three digits, ".x".
static std::string xvisual_frame_path(const std::string& first, int32_t k) {
  if (k <= 1) return first;
  // For k = 2, "xvisuals/default_.x" becomes "xvisuals/default__002.x", as the underscore before
  // the extension stays. The remainder keeps the number within three digits.
  char tail[16];
  snprintf(tail, sizeof tail, "_%03d.x", k % 1000);
  return (first.size() >= 2 ? first.substr(0, first.size() - 2) : std::string()) + tail;
}

static int32_t file_present(const std::string& p) {
  text* t = text_set(text_new(), p.c_str());
  int32_t there = file_exists(t);
  text_release(t);
  return there;
}

// Where an .x file is read from: in stand-alone play it is unpacked into the
// engine path without its last four characters followed by "x.x" (the
// importer goes by the extension).
static std::string xfile_readable(const std::string& path) {
  std::string engine = ENGINE.engine_path ? text_cstr(ENGINE.engine_path) : "temp.tmp";
  // "temp.tmp" gives "tempx.x"; a name shorter than four characters is kept whole before the
  // ending.
  std::string into = (engine.size() >= 4 ? engine.substr(0, engine.size() - 4) : engine) + "x.x";
  return model_readable(path.c_str(), into.c_str());
}

// The box file beside an .x file: a skipped line, then max x, min x, max y,
// min y, max z, min z; without it the box is +-10 on every axis.
static void xvisual_box(int32_t element, const std::string& xpath) {
  // Only the last character is replaced, so "car.x" leads to "car.txt".
  std::string t = xpath.size() >= 1 ? xpath.substr(0, xpath.size() - 1) + "txt" : "";
  std::vector<uint8_t> d = model_file_bytes(model_readable(t.c_str()).c_str(), 1 << 16);
  int32_t v[6] = {10, -10, 10, -10, 10, -10};
  if (!d.empty()) {
    std::string s(d.begin(), d.end());
    // Each pass reads the line after the newline at `at`. The last line needs no newline of its
    // own, and once no further newline is found the remaining values keep their defaults.
    size_t at = s.find('\n');
    for (int i = 0; i < 6 && at != std::string::npos; i++) {
      size_t next = s.find('\n', at + 1);
      std::string line = s.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      v[i] = atoi(line.c_str());
      at = next;
    }
  }
  // The file pairs max and min per axis, while shape_box keeps the three maxima first and then the
  // three minima.
  shape_box[element][0] = v[0]; shape_box[element][3] = v[1];
  shape_box[element][1] = v[2]; shape_box[element][4] = v[3];
  shape_box[element][2] = v[4]; shape_box[element][5] = v[5];
  shape_box[element][6] = 1;
}

// Only records the file in the instance's entry; the model itself is read in build_xvisuals. The
// result is 1 when the next frame's file exists, so a caller can go on frame by frame until 0.
// Frame 999 ends the series because names carry three digits.
int32_t aspect_load_xvisual(int32_t element, const text* path, int32_t instance, int32_t frame) {
  if (instance < 0 || instance >= 4096 || element < 0 || element >= MAX_ELEMENTS) return 0;
  std::string first = path ? text_cstr(path) : "";
  // Replaced before any frame name is derived, so the later frames and the box follow the default
  // model too.
  if (!file_present(first)) first = "xvisuals/default_.x";
  std::string p = xvisual_frame_path(first, frame);
  instance_path[instance] = p;
  int32_t* e = entry_of(instance);
  memcpy(e, "d3x.", 4);
  e[1] = element;
  e[2] = frame;
  if (frame == 1) xvisual_box(element, first);
  return frame < 999 && file_present(xvisual_frame_path(first, frame + 1));
}

// ---- scene build -------------------------------------------------------------
static int32_t tag_is(int32_t instance, const char* tag) { return memcmp(entry_of(instance), tag, 4) == 0; }

// One past the highest filled entry, not a count of filled ones: with entries 0 and 5 in use it
// returns 6, and the builders skip the gap by its tag.
static int32_t instance_used(void) {
  int32_t n = 0;
  for (int32_t i = 0; i < 4096; i++)
    if (entry_of(i)[0]) n = i + 1;
  return n;
}

// The entry an entry shares its meshes with: the sharing map's answer when
// that entry is of the same kind and file, else itself.
// An entry the aspect pass copied from an earlier element's has no path of
// its own here (only the first of a group is loaded): it takes the source's.
static int32_t share_source(int32_t i) {
  int32_t s = ASPECTS.share_of[i];
  // Only an earlier entry can be a source. The builders walk upwards, so a source of the same kind
  // has been handled before the entries that share it.
  if (s < 0 || s >= i) return i;
  if (memcmp(BLOCKS.instances + s * 64, BLOCKS.instances + i * 64, 4) != 0) return i;
  // The path is stored, not just compared, because the builders read instance_path[i] after this
  // call.
  if (instance_path[i].empty()) instance_path[i] = instance_path[s];
  else if (instance_path[s] != instance_path[i]) return i;
  return s;
}

// Elements whose first instance is entry i of the table get the box words
// (slot words 15-20) of the element that loaded the entry they share.
static void share_box(int32_t i, int32_t source_element) {
  if (source_element < 0 || source_element >= MAX_ELEMENTS) return;
  int32_t entry = (int32_t)(intptr_t)(BLOCKS.instances + i * 64);
  const int32_t* from = slot_at(source_element);
  for (int32_t e = 0; e < MAX_ELEMENTS; e++) {
    int32_t* to = slot_at(e);
    // An element names its first instance by the address of the table entry, so the match is on
    // that address and not on the index.
    if (e == source_element || to[W_FIRST_INSTANCE] != entry) continue;
    for (int32_t w = W_BOX_MAX_X; w <= W_BOX_MIN_Z; w++) to[w] = from[w];
  }
}

// Between 0.5 and 1.0 inclusive, so the random colours are never dark.
static float random_light(void) { return 0.5f + 0.5f * (float)(rand() % 1000) / 999.f; }

// One part of a visual into a mesh on frame `frame`.
static void visual_part(const V3dPart& part, int32_t frame, int32_t translucent, float* specular) {
  int32_t M = part.fields[4], Q = part.fields[5];
  float r = 1, g = 1, b = 1;
  // Division by 256 keeps the colour just under 1: 255 becomes 0.996 and ends as 254 in the mesh
  // colour.
  if (M == 0) { r = part.fields[25] / 256.f; g = part.fields[26] / 256.f; b = part.fields[27] / 256.f; }
  if (part.fields[6] == 0) *specular = 0;
  else if (part.fields[6] == 1) *specular = 5.0f;
  // Without normal display each part becomes a wireframe in a random colour, and setting M to 0
  // also means its texture is not loaded.
  if (!(DISPLAY.quality & QUALITY_NORMAL_DISPLAY)) {
    M = 0; Q = 0;
    r = random_light(); g = random_light(); b = random_light();
  }
  auto ch = [](float f) { int32_t v = (int32_t)(f * 255); return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v); };
  uint32_t colour = (translucent ? 0x80u : 0xFFu) << 24 | ch(r) << 16 | ch(g) << 8 | ch(b);
  // Textured faces get white so the vertex colour does not tint the picture; alpha 0x80 makes them
  // half see-through.
  uint32_t white = translucent ? 0x80FFFFFFu : 0xFFFFFFFFu;
  int32_t mi = scene_mesh_new();
  const std::vector<float>& t = part.source_tris;
  int32_t n = (int32_t)t.size() / 9;
  float o[3] = {0, 0, 0};
  if (M == 0) {
    for (int32_t i = 0; i < n; i++) scene_mesh_triangle(mi, &t[i * 9], &t[i * 9 + 3], &t[i * 9 + 6], colour);
  } else if (M == 1 || M == 2) {
    // One direction and up vector per view; row 0 is filler because views count from 1.
    static const float views[7][2][3] = {{{0}}, {{0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, -1, 0}}, {{0, 0, 1}, {0, -1, 0}},
                                        {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, -1}}, {{0, -1, 0}, {0, 0, -1}}};
    SCENE.meshes[mi].texture = texture_load(part.texture.c_str(), part.fields[11] != 0);
    // The scale is field 12 times 1000 over 2 to the 28th: a field of 268435 gives almost exactly
    // 1.
    float s = part.fields[12] * 1000.0f / 268435456.0f;
    for (int32_t view = 1; view <= 6; view++) {
      // Faces are added view by view, so those of one view form an unbroken run from first that a
      // single wrap call can cover. A face whose view is outside 1..6 is not added.
      int32_t first = scene_mesh_triangles(mi);
      for (int32_t i = 0; i < n; i++) {
        int32_t v = M == 1 ? v3d_triangle_view(&t[i * 9]) : part.fields[29];
        if (v == view) scene_mesh_triangle(mi, &t[i * 9], &t[i * 9 + 3], &t[i * 9 + 6], white);
      }
      // The offsets lie in pairs of fields: view 1 reads fields 13 and 14, view 6 reads 23 and 24.
      float ou = -(part.fields[2 * view + 11] + 127.5f) / 256.f, ov = -(part.fields[2 * view + 12] + 127.5f) / 256.f;
      scene_mesh_wrap(mi, first, scene_mesh_triangles(mi), WRAP_FLAT, o, views[view][0], views[view][1], ou, ov, s, s);
    }
  } else {
    static const float singles[7][2][3] = {{{0, 1, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}}, {{0, 1, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, 0, -1}},
                                          {{0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}}, {{0, 0, 1}, {0, 1, 0}}};
    SCENE.meshes[mi].texture = texture_load(part.texture.c_str(), part.fields[11] != 0);
    // A view number outside 1..6 falls back to 1, which also keeps the table and field indices in
    // range.
    int32_t J = part.fields[29] >= 1 && part.fields[29] <= 6 ? part.fields[29] : 1;
    int32_t type = M == 3 ? WRAP_CYLINDER : M == 4 ? WRAP_SPHERE : WRAP_CHROME;
    for (int32_t i = 0; i < n; i++) scene_mesh_triangle(mi, &t[i * 9], &t[i * 9 + 3], &t[i * 9 + 6], white);
    float ov = -(part.fields[2 * J + 12] + 127.5f) / 256.f;
    scene_mesh_wrap(mi, 0, n, type, o, singles[J][0], singles[J][1], 0, ov, 1, -part.fields[12] * 0.000003725f);
  }
  // Morphing towards the target model.
  int32_t P = part.fields[31];
  int32_t nt = (int32_t)part.target_tris.size() / 9;
  if (P > 0 && nt > 0) {
    // Field 31 is a percentage: at 25, a coordinate of 2 with target 6 moves to 3. The wraps are
    // already done, so texture coordinates still belong to the unmorphed shape.
    float w = P / 100.f;
    SceneMesh& m = SCENE.meshes[mi];
    int32_t faces = (int32_t)m.position.size() / 9;
    for (int32_t f = 0; f < faces; f++) {
      float* a = &m.position[f * 9];
      // Grouping by view may have changed the order of the faces, so each is matched to its source
      // triangle by the exact bytes of its nine floats. The search stops at the first match, so
      // identical source triangles share one target.
      for (int32_t k = 0; k < n; k++) {
        if (memcmp(a, &t[k * 9], 36) != 0) continue;
        // When the target model has fewer triangles, the surplus source triangles all move to its
        // last one.
        const float* bt = &part.target_tris[(k < nt - 1 ? k : nt - 1) * 9];
        for (int c = 0; c < 9; c++) a[c] = t[k * 9 + c] + (bt[c] - t[k * 9 + c]) * w;
        break;
      }
    }
  }
  // Normals come after morphing so that they fit the final shape. A crease of 0 keeps faces flat;
  // otherwise faces meeting within a quarter turn are smoothed.
  scene_mesh_normals(mi, Q == 2 ? 0.f : 1.5708f);
  SCENE.meshes[mi].quality = Q == 0 ? MESH_WIREFRAME : Q == 1 ? MESH_UNLIT_FLAT : MESH_GOURAUD;
  SCENE.meshes[mi].specular_power = *specular;
  SCENE.frames[frame].meshes.push_back(mi);
}

static void build_visuals(int32_t used) {
  for (int32_t i = 0; i < used; i++) {
    if (!tag_is(i, "d3v.")) continue;
    int32_t src = share_source(i);
    int32_t* e = entry_of(i);
    int32_t element = e[3], F = e[4];
    if (src != i && SCENE.instance_frame[src] >= 0) {
      // A sharing instance: its own frame showing the same meshes.
      int32_t sf = SCENE.instance_frame[src];
      // The new frame hangs in the source's root and copies its list of mesh indices, so both show
      // the same meshes. Frames are held by index here because adding one may move the array.
      int32_t f = scene_frame_new(SCENE.roots[SCENE.frames[sf].root]);
      SCENE.frames[f].meshes = SCENE.frames[sf].meshes;
      SCENE.frames[f].instance = i;
      SCENE.instance_frame[i] = f;
      if (F == 1) share_box(i, element);
      continue;
    }
    std::vector<std::string> lines = v3d_lines(instance_path[i].c_str());
    V3dPart part;
    float specular = 0;
    int32_t frame = -1;
    // The box is measured again from the finished meshes and replaces the one made at loading.
    if (element >= 0 && element < MAX_ELEMENTS && F == 1) box_reset(element);
    for (int32_t p = 1; v3d_read_part(lines, F, p, &part, 1); p++) {
      int32_t translucent = part.fields[10] != 0;
      // The first part decides the root for the whole visual: later parts join the same frame
      // whether or not they are translucent.
      if (frame < 0) {
        frame = scene_frame_new(SCENE.roots[translucent ? SCENE_ROOT_TRANSLUCENT : SCENE_ROOT_SOLID]);
        SCENE.frames[frame].instance = i;
        SCENE.instance_frame[i] = frame;
      }
      visual_part(part, frame, translucent, &specular);
      if (F == 1 && element >= 0 && element < MAX_ELEMENTS) {
        float mn[3], mx[3];
        int32_t mi = SCENE.frames[frame].meshes.back();
        if (scene_mesh_triangles(mi) > 0) { scene_mesh_box(mi, mn, mx); box_widen(element, mn, mx); }
      }
    }
    if (frame < 0) {  // a frame number without lines: an instance without meshes
      frame = scene_frame_new(SCENE.roots[SCENE_ROOT_SOLID]);
      SCENE.frames[frame].instance = i;
      SCENE.instance_frame[i] = frame;
    }
    if (F == 1 && element >= 0 && element < MAX_ELEMENTS) aspect_shape_box(element, slot_at(element));
  }
}

static void build_flats(int32_t used) {
  for (int32_t i = 0; i < used; i++) {
    if (!tag_is(i, "d3b.")) continue;
    int32_t* e = entry_of(i);
    int32_t src = share_source(i);
    int32_t f = scene_frame_new(SCENE.roots[SCENE_ROOT_TRANSLUCENT]);
    SCENE.frames[f].instance = i;
    SCENE.instance_frame[i] = f;
    int32_t tex;
    // A shared flat reuses the source's texture but still gets its own frame and decal.
    if (src != i && SCENE.instance_frame[src] >= 0 && SCENE.frames[SCENE.instance_frame[src]].decal >= 0) {
      tex = SCENE.decals[SCENE.frames[SCENE.instance_frame[src]].decal].texture;
    } else {
      int32_t w = e[2], h = e[3];
      const uint32_t* px = (const uint32_t*)(intptr_t)e[1];
      tex = (px && w > 0 && h > 0) ? texture_from_pixels(px, w, h, "") : -1;
    }
    SceneDecal d;
    d.texture = tex;
    // Every flat starts 3.2 scene units square, whatever the size of its picture.
    d.width = d.height = 3.2f;
    SCENE.decals.push_back(d);
    SCENE.frames[f].decal = (int32_t)SCENE.decals.size() - 1;
  }
}

static void build_lights(int32_t used) {
  for (int32_t i = 0; i < used; i++) {
    if (!tag_is(i, "d3l.")) continue;
    int32_t* e = entry_of(i);
    SceneLight l;
    l.frame = scene_frame_new(SCENE.roots[SCENE_ROOT_SOLID]);
    SCENE.frames[l.frame].instance = i;
    l.type = e[1];
    int32_t element = e[4];
    // An element that is off still gets its light, only in black, so instance_light has an entry
    // for it.
    int32_t on = element >= 0 && element < MAX_ELEMENTS && (slot_at(element)[W_STATUS] & STATUS_ON);
    l.colour[0] = on ? ((e[2] >> 16) & 255) / 255.f : 0;
    l.colour[1] = on ? ((e[2] >> 8) & 255) / 255.f : 0;
    l.colour[2] = on ? (e[2] & 255) / 255.f : 0;
    // The low ten bits count downwards: 0 gives 1.0, 512 gives 0.5 and 1023 about 0.001, so the
    // attenuation never reaches zero.
    l.linear = 1.f - (e[3] & 0x3FF) / 1024.f;
    l.penumbra = 1.5f;
    l.umbra = 0;
    l.range = 30;
    SCENE.lights.push_back(l);
    SCENE.instance_frame[i] = l.frame;
    SCENE.instance_light[i] = (int32_t)SCENE.lights.size() - 1;
  }
}

static void build_xvisuals(int32_t used) {
  for (int32_t i = 0; i < used; i++) {
    if (!tag_is(i, "d3x.")) continue;
    // A shared entry loads the same file again: its animation keeps its own time.
    int32_t* e = entry_of(i);
    // share_source must stay first in this condition: it runs for every entry and fills in an
    // empty instance_path, which the load below reads.
    if (share_source(i) != i && e[2] == 1) share_box(i, e[1]);
    int32_t f = scene_frame_new(SCENE.roots[SCENE_ROOT_SOLID]);
    SCENE.frames[f].instance = i;
    SCENE.instance_frame[i] = f;
    int32_t quality = (DISPLAY.quality & QUALITY_NORMAL_DISPLAY) ? MESH_GOURAUD : MESH_WIREFRAME;
    // Textures are looked up beside the named file, also when an unpacked copy is read.
    std::string folder = xfile_folder(instance_path[i].c_str());
    // A failed load is retried with the default model on the same frame, so the instance keeps its
    // frame either way.
    if (!xfile_load(xfile_readable(instance_path[i]).c_str(), f, folder.c_str(), quality)) {
      fprintf(stderr, "RENDER: [%s] unusable X-visual, using xvisuals/default_.x\n", instance_path[i].c_str());
      xfile_load(xfile_readable("xvisuals/default_.x").c_str(), f, "xvisuals/", quality);
    }
  }
}

// Clamps the project's value to 1..100 and writes it back, so later readers of PROJECT see the
// limited number as well.
static int32_t closeness(void) {
  int32_t z = PROJECT.visibility.closeness;
  z = z < 1 ? 1 : (z > 100 ? 100 : z);
  PROJECT.visibility.closeness = z;
  return z;
}

static float clip_distance(void) {
  int32_t d = PROJECT.visibility.clip_distance;
  return (float)(d >= 1 ? d : 1);
}

static void build_cameras(int32_t used) {
  float s = closeness() / 100.f;
  for (int32_t i = 0; i < used; i++) {
    if (!tag_is(i, "d30.")) continue;
    const int32_t* d = CAMERA_DATA[i];
    SceneViewport v;
    v.frame = scene_frame_new(SCENE.roots[SCENE_ROOT_SOLID]);
    SCENE.frames[v.frame].instance = i;
    v.x = d[0]; v.y = d[1]; v.width = d[2] > 0 ? d[2] : 1; v.height = d[5] > 0 ? d[5] : 1;
    // Only a negative value sets the zoom, by its magnitude; zero and positive values mean 128,
    // which also keeps the division below from meeting zero.
    int32_t zoom = d[12] < 0 ? -d[12] : 128;
    // Field and front both scale with s, so closeness moves the front plane without changing the
    // view angle. At closeness 100 and zoom 128 the field is 1.875 and the front 1.
    v.field = s * 240.f / (float)zoom;
    v.front = s;
    v.back = clip_distance();
    SCENE.viewports.push_back(v);
    SCENE.instance_frame[i] = v.frame;
    SCENE.instance_viewport[i] = (int32_t)SCENE.viewports.size() - 1;
  }
}

// The background picture: the project's, or bckgrnds/bkgr000_.bmp; a file of
// exactly 12342 bytes (64 x 64, 24 bits) means no 3D background.
static void build_background(void) {
  if (!(DISPLAY.quality & QUALITY_NORMAL_DISPLAY) || !(DISPLAY.quality & QUALITY_BACKGROUND)) return;
  std::string pic = PROJECT.background.length > 0 ? text_cstr(&PROJECT.background) : "";
  if (pic.empty() || !file_present(pic)) pic = "bckgrnds/bkgr000_.bmp";
  std::vector<uint8_t> bytes = model_file_bytes(model_readable(pic.c_str()).c_str(), 64 << 20);
  // The byte count is a 54-byte header plus 64 x 64 x 3. A picture that could not be read leaves
  // the background out too.
  if (bytes.size() == 12342 || bytes.empty()) return;
  int32_t tex = texture_load(pic.c_str(), 0);
  float D = clip_distance();
  float f = (float)closeness();
  // The hood scale stays just inside the clip distance: 0.9 of it at closeness 1, 0.999 of it at
  // 100.
  float s = D - D * (101 - f) * 0.001f;
  int32_t h = PROJECT.repetitions >= 1 ? PROJECT.repetitions : 1;
  float U = (float)PROJECT.visibility.background_top, L = (float)PROJECT.visibility.background_bottom;
  if (L < U) L = U;
  // Screen rows of the picture's edges become heights at distance s. With top 2 and bottom 478, A
  // is s and B is 2s, so the wrap below gets offset 0.5 and scale -1 / (2s).
  float A = (L - 238.f) / 240.f * s, B = A - (U - 242.f) / 240.f * s;
  if (fabsf(B) < 1e-6f) B = 1e-6f;
  std::string data = ENGINE.data_folder && ENGINE.data_folder->length ? text_cstr(ENGINE.data_folder) : "data/";
  int32_t hood = PROJECT.visibility.background_hood;
  for (int32_t k = 0; k < 2; k++) {
    char name[32];
    snprintf(name, sizeof name, "hood%d%c.x", hood, k ? 'b' : 'a');
    int32_t fr = scene_frame_new(SCENE.roots[SCENE_ROOT_BACKGROUND]);
    SCENE.hood_frames[k] = fr;
    xfile_load_flat(model_os_name((data + name).c_str()).c_str(), fr, MESH_UNLIT_FLAT);  // hoods stay plain
    scene_frame_scale(fr, s, s, s);
    // The second hood has its wrap turned half round unless the picture is shown just once; both
    // then use the same direction.
    float o[3] = {0, 0, 0}, dir[3] = {0, 1, 0}, up[3] = {0, 0, (k == 0 || h == 1) ? -1.f : 1.f};
    for (int32_t mi : SCENE.frames[fr].meshes) {
      SceneMesh& m = SCENE.meshes[mi];
      m.has_colour = 1;
      m.mesh_colour = 0xFFFFFFFF;
      m.texture = tex;
      m.quality = MESH_UNLIT_FLAT;
      // The wrap works on the scaled points (no reference frame).
      std::vector<float> keep = m.position;
      // The frame scales the hood when it is drawn, so the enlarged points serve the wrap only and
      // are put back afterwards; kept, they would be scaled twice.
      for (float& c : m.position) c *= s;
      scene_mesh_wrap(mi, 0, scene_mesh_triangles(mi), WRAP_CYLINDER, o, dir, up, 0, A / B, (float)-h, -1.f / B);
      m.position = keep;
    }
  }
  SCENE.background_drawn = 1;
}

static void build_markers(void) {
  // Markers exist only in the virtual editor; in other runs no marker models are loaded.
  if (!SCENERUN.virtual_editor) return;
  std::string data = ENGINE.data_folder && ENGINE.data_folder->length ? text_cstr(ENGINE.data_folder) : "data/";
  const char* names[3] = {"bndbox.x", "radius.x", "cross.x"};
  for (int32_t k = 0; k < 3; k++) {
    int32_t fr = scene_frame_new(SCENE.roots[SCENE_ROOT_SOLID]);
    SCENE.marker_frames[k] = fr;
    xfile_load_flat((data + names[k]).c_str(), fr, MESH_UNLIT_FLAT);
    for (int32_t mi : SCENE.frames[fr].meshes) {
      SCENE.meshes[mi].has_colour = 1;
      SCENE.meshes[mi].mesh_colour = 0xFFFFFFFF;
      SCENE.meshes[mi].quality = MESH_UNLIT_FLAT;
    }
  }
}

// A weak default that does nothing: an ordinary definition elsewhere in the program takes its
// place at link time.
__attribute__((weak)) void scene_sound_setup(void) {}

// The old scene goes first, then the roots are made because every other builder hangs its frames
// under them. The number of used entries is taken once and shared by the builders, and built is
// set only when all of them are done.
void scene_build(void) {
  scene_teardown();
  display_make_current();
  // Roots, their background and fog from the run's visibility values.
  for (int32_t r = 0; r < SCENE_ROOTS; r++) {
    SCENE.roots[r] = scene_frame_new(-1);
    SCENE.frames[SCENE.roots[r]].root = r;
  }
  scene_visibility_apply();
  int32_t used = instance_used();
  build_background();
  build_markers();
  build_flats(used);
  build_visuals(used);
  build_lights(used);
  build_xvisuals(used);
  build_cameras(used);
  scene_sound_setup();
  for (int32_t k = 0; k < 50; k++) SCENE.track_frames[k] = scene_frame_new(SCENE.roots[SCENE_ROOT_SOLID]);
  SCENE.built = 1;
}

void aspect_scene_build(void) { scene_build(); }

// Changes only colour and fog values and creates no objects, so it does not depend on the
// builders.
void scene_visibility_apply(void) {
  uint32_t c = (uint32_t)PROJECT.visibility.fog_colour;
  SCENE.background_colour = 0xFF000000u | (c & 0xFFFFFF);
  SCENE.fog_on = (DISPLAY.quality & QUALITY_FOG) != 0;
  // The factor 512 is taken out again below, so whole project values arrive unchanged as floats:
  // 30 becomes 15360 and then 30.0.
  int32_t a = PROJECT.visibility.fog_start * 512, b = PROJECT.visibility.fog_end * 512;
  SCENE.fog_start = a / 512.f;
  SCENE.fog_end = b / 512.f;
}

void scene_teardown(void) {
  // scene_reset drops GL objects too, so the context has to be current before it runs.
  display_make_current();
  scene_reset();
  texture_cache_clear();
}

// Kept apart from scene_teardown because scene_build calls that first and then still needs the
// loaded paths and flat pixels. Clearing shape_box also resets its known mark, so aspect_shape_box
// leaves slots alone until the next load.
void scene_release_aspects(void) {
  v3d_release_all();
  for (int32_t i = 0; i < 4096; i++) { free(flat_pixels[i]); flat_pixels[i] = 0; instance_path[i].clear(); }
  memset(shape_box, 0, sizeof shape_box);
}
