// xfile.cpp -- .x files into frames and meshes of the scene layer, from the
// platform reader's model (the file's own left-handed coordinates and
// winding).
#include "render/xfile.h"
#include "platform/ximport.h"
#include "render/scene.h"
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Builds scene frames, meshes and an animation from the model that the platform reader returns.
// One loader mirrors the node tree as frames with split transforms; the other bakes the transforms
// into the points and gathers the meshes in a single frame. Both share the mesh builder, which
// appends to SCENE and hands back an index. The tree loader must finish its frames before the
// animation is built, because channels find their frames by node name.
std::string xfile_folder(const char* path) {
  std::string p = path;
  size_t s = p.find_last_of('/');
  return s == std::string::npos ? std::string() : p.substr(0, s + 1);
}

// Copies one mesh in its own coordinates; placing it is left to the caller.
static int32_t xfile_mesh(const XMesh& am, const std::string& folder, int32_t quality) {
  int32_t mi = scene_mesh_new();
  uint32_t colour = am.colour;
  int32_t textured = 0;
  if (!am.texture.empty()) {
    std::string name = am.texture;
    for (char& c : name) if (c == '\\') c = '/';
    SCENE.meshes[mi].texture = texture_load_named(folder.c_str(), name.c_str());
    textured = 1;
  }
  size_t vertices = am.position.size() / 3;
  // Indices left over after the last full triple are ignored.
  for (size_t f = 0; f + 3 <= am.triangles.size(); f += 3) {
    float p[3][3];
    int ok = 1;
    for (int k = 0; k < 3; k++) {
      uint32_t v = am.triangles[f + k];
      // One bad vertex index drops the whole triangle, before its position is read.
      if (v >= vertices) { ok = 0; break; }
      for (int c = 0; c < 3; c++) p[k][c] = am.position[(size_t)v * 3 + c];
    }
    if (!ok) continue;
    // A textured mesh keeps only the top byte of its colour and is otherwise white: 0x80402010
    // becomes 0x80FFFFFF.
    scene_mesh_triangle(mi, p[0], p[1], p[2], textured ? (colour | 0x00FFFFFF) : colour);
    SceneMesh& m = SCENE.meshes[mi];
    // The last six values belong to the three corners just added. Counting from the end stays
    // right when earlier triangles were skipped, which an offset computed from f would not.
    size_t base = m.uv.size() - 6;
    // Texture coordinates are used only when they cover every vertex, so the index checked above
    // is valid here as well.
    if (am.uv.size() >= vertices * 2)
      for (int k = 0; k < 3; k++) {
        uint32_t v = am.triangles[f + k];
        m.uv[base + k * 2] = am.uv[(size_t)v * 2];
        m.uv[base + k * 2 + 1] = am.uv[(size_t)v * 2 + 1];
      }
  }
  SCENE.meshes[mi].quality = quality;
  // Must follow the last triangle, since it works on the finished mesh.
  scene_mesh_normals(mi, 1.5708f);
  return mi;
}

// Reads the file; report: a file the reader died on is named on stderr
// (X-visuals are reported by their caller, which falls back to the default).
static int32_t xfile_import(const char* path, XModel* model, int32_t report) {
  int32_t r = ximport_read(path, model);
  if (r == XIMPORT_CRASHED && report) fprintf(stderr, "RENDER: [%s] the .x reader failed on this file\n", path);
  return r == XIMPORT_READ;
}

typedef std::map<std::string, int32_t> FrameNames;

static int32_t xfile_node(const XModel& s, uint32_t node, int32_t parent, const std::string& folder, int32_t quality,
                          int32_t depth, FrameNames* names) {
  // Nodes more than 32 levels below the root are dropped with their meshes, which also bounds the
  // recursion.
  if (depth > 32) return 0;
  const XNode& n = s.nodes[node];
  int32_t f = scene_frame_new(parent);
  if (!n.name.empty()) names->emplace(n.name, f);  // the first frame of a name wins
  const float (&t)[4][4] = n.matrix;  // row-major, column 3 the translation
  SceneFrame& fr = SCENE.frames[f];
  // Each matrix column splits into a length, the scale, and a unit direction, the axis. Column (0,
  // 0, 2) gives scale 2 and axis (0, 0, 1). A zero column has no direction, so it takes scale 1
  // and the matching identity axis.
  for (int c = 0; c < 3; c++) {
    float col[3] = {t[0][c], t[1][c], t[2][c]};
    float l = sqrtf(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
    fr.scale[c] = l > 0 ? l : 1;
    for (int r = 0; r < 3; r++) fr.axis[c][r] = l > 0 ? col[r] / l : (r == c);
  }
  fr.position[0] = t[0][3]; fr.position[1] = t[1][3]; fr.position[2] = t[2][3];
  int32_t count = 0;
  for (uint32_t mesh : n.meshes) {
    int32_t mi = xfile_mesh(s.meshes[mesh], folder, quality);
    // Indexed afresh here, and fr is not used past this loop, because the recursion below adds
    // frames to the same array.
    SCENE.frames[f].meshes.push_back(mi);
    count++;
  }
  for (uint32_t child : n.children) count += xfile_node(s, child, f, folder, quality, depth + 1, names);
  return count;
}

// The open/closed option of every Animation of a text .x file, in file order
// (AnimationOptions { openclosed; positionquality; }: 0 closed, 1 open;
// without it an animation is closed and loops). Binary files give none.
static std::vector<int32_t> xfile_open_flags(const char* path) {
  std::vector<int32_t> flags;
  FILE* f = fopen(path, "rb");
  if (!f) return flags;
  std::string d;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && d.size() < (16u << 20)) d.append(buf, n);
  fclose(f);
  // The format tag sits at byte 8 of the 16-byte header. With no flags returned, the caller treats
  // each channel as closed.
  if (d.size() < 16 || d.compare(8, 3, "txt") != 0) return flags;
  // A word "Animation" followed by '{' opens an animation; followed by '}'
  // it was a reference to a frame of that name.
  int32_t depth = 0, set_depth = -1, pending_set = 0, pending_anim = 0, pending_options = 0;
  size_t i = 16;
  while (i < d.size()) {
    char c = d[i];
    // Comments are skipped whole, so words and braces inside them cannot disturb the depth or the
    // flags.
    if (c == '/' && i + 1 < d.size() && d[i + 1] == '/') { while (i < d.size() && d[i] != '\n') i++; continue; }
    if (c == '#') { while (i < d.size() && d[i] != '\n') i++; continue; }
    if (c == '{') {
      depth++;
      // The word before the brace decides its meaning: a set records its depth, an animation adds
      // a flag that defaults to closed, and an options block starts waiting for its first number.
      if (pending_set) set_depth = depth;
      else if (pending_anim) flags.push_back(0);
      else if (pending_options == 1) pending_options = 2;
      pending_set = pending_anim = 0;
      i++;
      continue;
    }
    if (c == '}') {
      // Leaving the set's own brace ends it; inner braces close at a greater depth and do not
      // match.
      if (depth == set_depth) set_depth = -1;
      depth--;
      pending_set = pending_anim = pending_options = 0;
      i++;
      continue;
    }
    if (isalpha((unsigned char)c) || c == '_') {
      size_t start = i;
      while (i < d.size() && (isalnum((unsigned char)d[i]) || d[i] == '_')) i++;
      std::string word = d.substr(start, i - start);
      // An "Animation" counts only inside a set, so the template declaration of that name at the
      // top of a text file adds no flag.
      if (word == "AnimationSet") pending_set = 1;
      else if (word == "Animation" && set_depth >= 0) pending_anim = 1;
      else if (word == "AnimationOptions" && !flags.empty()) pending_options = 1;
      continue;
    }
    // Only the first number in the block is taken. "AnimationOptions { 1; 0; }" sets the flag to
    // 1, and the 0 is passed over because the wait has ended.
    if (isdigit((unsigned char)c) && pending_options == 2) {
      flags.back() = atoi(d.c_str() + i) == 1;
      pending_options = 0;
    }
    i++;
  }
  return flags;
}

static void xfile_keys(const std::vector<XKey>& keys, std::vector<SceneKey>* out) {
  for (const XKey& k : keys) {
    SceneKey key = {k.time, {k.value[0], k.value[1], k.value[2], k.value[3]}};
    out->push_back(key);
  }
  // The key search in the animation code needs ascending times. A stable sort keeps keys of equal
  // time in file order.
  std::stable_sort(out->begin(), out->end(), [](const SceneKey& a, const SceneKey& b) { return a.time < b.time; });
}

// The file's animation sets, all driven by one time, on the instance frame.
static void xfile_animations(const XModel& s, const char* path, int32_t instance_frame, const FrameNames& names) {
  if (s.animations.empty()) return;
  std::vector<int32_t> open = xfile_open_flags(path);
  SceneAnimation an;
  an.time = 0;
  // Runs on across sets and also counts channels that are dropped later, to stay in step with the
  // flags in file order.
  size_t flag = 0;
  for (const std::vector<XChannel>& set : s.animations) {
    size_t first_channel = an.channels.size();
    float lo = 0, hi = 0;
    int32_t any = 0;
    for (size_t c = 0; c < set.size(); c++, flag++) {
      const XChannel& na = set[c];
      SceneChannel ch;
      auto it = names.find(na.node);
      // A channel naming an unknown node gets -1 and is not added, though its keys still widen the
      // set's span.
      ch.frame = it == names.end() ? -1 : it->second;
      ch.closed = flag < open.size() ? !open[flag] : 1;
      xfile_keys(na.position, &ch.position);
      xfile_keys(na.scale, &ch.scale);
      xfile_keys(na.rotation, &ch.rotation);
      for (const auto* keys : {&ch.position, &ch.scale, &ch.rotation})
        for (const SceneKey& k : *keys) {
          // The first key sets both ends, so keys from 20 to 80 give that span and not 0 to 80.
          if (!any || k.time < lo) lo = k.time;
          if (!any || k.time > hi) hi = k.time;
          any = 1;
        }
      if (ch.frame >= 0) an.channels.push_back(ch);
    }
    // The set's keys span first..last for all its channels.
    for (size_t c = first_channel; c < an.channels.size(); c++) { an.channels[c].first = lo; an.channels[c].last = hi; }
  }
  if (an.channels.empty()) return;
  SCENE.animations.push_back(an);
  SCENE.frames[instance_frame].animation = (int32_t)SCENE.animations.size() - 1;
  // Poses the frames at once, so they show time 0 before any step is made.
  scene_animation_pose(SCENE.frames[instance_frame].animation);
}

int32_t xfile_load(const char* path, int32_t parent, const char* texture_folder, int32_t quality) {
  XModel s;
  if (!xfile_import(path, &s, 0)) return 0;
  FrameNames names;
  std::string folder = texture_folder ? texture_folder : xfile_folder(path);
  int32_t n = xfile_node(s, 0, parent, folder, quality, 0, &names);
  // Without a valid parent there is no frame to carry the animation, so only frames and meshes are
  // loaded.
  if (parent >= 0 && parent < (int32_t)SCENE.frames.size()) xfile_animations(s, path, parent, names);
  return n;
}

// Every mesh of the file into one frame, node transforms applied to the points.
typedef float XMatrix[4][4];

// The result is written while the inputs are still being read, so out must be neither a nor b.
static void xfile_multiply(const XMatrix a, const XMatrix b, XMatrix out) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      float v = 0;
      for (int k = 0; k < 4; k++) v += a[r][k] * b[k][c];
      out[r][c] = v;
    }
}

// Carries the accumulated matrix down the tree instead of creating frames, so names and animations
// play no part here.
static void xfile_flat_node(const XModel& s, uint32_t node, const XMatrix parent, int32_t frame, const std::string& folder,
                            int32_t quality, int32_t* count, int32_t depth) {
  if (depth > 32) return;
  const XNode& n = s.nodes[node];
  XMatrix m;
  // The parent stands on the left, so a point goes through the node's own transform first and then
  // its ancestors'.
  xfile_multiply(parent, n.matrix, m);
  for (uint32_t mesh : n.meshes) {
    int32_t mi = xfile_mesh(s.meshes[mesh], folder, quality);
    SceneMesh& me = SCENE.meshes[mi];
    for (size_t v = 0; v + 3 <= me.position.size(); v += 3) {
      // The point is copied first, since each new coordinate needs all three old ones.
      float p[3] = {me.position[v], me.position[v + 1], me.position[v + 2]};
      for (int r = 0; r < 3; r++) me.position[v + r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
    }
    // The mesh builder computed normals from untransformed points, so they are computed again
    // after the move.
    scene_mesh_normals(mi, 1.5708f);
    SCENE.frames[frame].meshes.push_back(mi);
    (*count)++;
  }
  for (uint32_t child : n.children) xfile_flat_node(s, child, m, frame, folder, quality, count, depth + 1);
}

int32_t xfile_load_flat(const char* path, int32_t frame, int32_t quality) {
  XModel s;
  if (!xfile_import(path, &s, 1)) return 0;
  int32_t count = 0;
  const XMatrix identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // The walk starts at node 0, the root, with the identity, so the root's own matrix is applied
  // too.
  xfile_flat_node(s, 0, identity, frame, xfile_folder(path), quality, &count, 0);
  return count;
}
