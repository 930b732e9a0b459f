// xfile.cpp -- .x files through the importer, kept in the file's own
// left-handed coordinates and winding.
#include "render/xfile.h"
#include "render/scene.h"
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

std::string xfile_folder(const char* path) {
  std::string p = path;
  size_t s = p.find_last_of('/');
  return s == std::string::npos ? std::string() : p.substr(0, s + 1);
}

static uint32_t xfile_colour(const aiMaterial* m) {
  aiColor4D c(1, 1, 1, 1);
  if (m) aiGetMaterialColor(m, AI_MATKEY_COLOR_DIFFUSE, &c);
  auto ch = [](float f) { return (uint32_t)(f <= 0 ? 0 : f >= 1 ? 255 : f * 255.f + 0.5f); };
  return ch(c.a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

static int32_t xfile_mesh(const aiScene* s, const aiMesh* am, const std::string& folder, int32_t quality) {
  int32_t mi = scene_mesh_new();
  const aiMaterial* mat = am->mMaterialIndex < s->mNumMaterials ? s->mMaterials[am->mMaterialIndex] : 0;
  uint32_t colour = xfile_colour(mat);
  aiString tex;
  int32_t textured = 0;
  if (mat && aiGetMaterialTexture(mat, aiTextureType_DIFFUSE, 0, &tex, 0, 0, 0, 0, 0, 0) == AI_SUCCESS && tex.length) {
    std::string name = tex.C_Str();
    for (char& c : name) if (c == '\\') c = '/';
    SCENE.meshes[mi].texture = texture_load_named(folder.c_str(), name.c_str());
    textured = 1;
  }
  for (unsigned f = 0; f < am->mNumFaces; f++) {
    const aiFace& face = am->mFaces[f];
    if (face.mNumIndices != 3) continue;
    float p[3][3];
    int ok = 1;
    for (int k = 0; k < 3; k++) {
      unsigned v = face.mIndices[k];
      if (v >= am->mNumVertices) { ok = 0; break; }
      p[k][0] = am->mVertices[v].x; p[k][1] = am->mVertices[v].y; p[k][2] = am->mVertices[v].z;
    }
    if (!ok) continue;
    scene_mesh_triangle(mi, p[0], p[1], p[2], textured ? (colour | 0x00FFFFFF) : colour);
    SceneMesh& m = SCENE.meshes[mi];
    size_t base = m.uv.size() - 6;
    for (int k = 0; k < 3; k++) {
      unsigned v = face.mIndices[k];
      if (am->mTextureCoords[0]) { m.uv[base + k * 2] = am->mTextureCoords[0][v].x; m.uv[base + k * 2 + 1] = am->mTextureCoords[0][v].y; }
    }
  }
  SCENE.meshes[mi].quality = quality;
  scene_mesh_normals(mi, 1.5708f);
  return mi;
}

static const aiScene* xfile_import(const char* path) {
  const aiScene* s = aiImportFile(path, aiProcess_ConvertToLeftHanded | aiProcess_Triangulate);
  if (!s || !s->mRootNode) {
    if (s) aiReleaseImport(s);
    return 0;
  }
  return s;
}

typedef std::map<std::string, int32_t> FrameNames;

static int32_t xfile_node(const aiScene* s, const aiNode* n, int32_t parent, const std::string& folder, int32_t quality,
                          int32_t depth, FrameNames* names) {
  if (depth > 32) return 0;
  int32_t f = scene_frame_new(parent);
  if (n->mName.length) names->emplace(n->mName.C_Str(), f);  // the first frame of a name wins
  const aiMatrix4x4& t = n->mTransformation;  // row-major, column 3 the translation
  SceneFrame& fr = SCENE.frames[f];
  for (int c = 0; c < 3; c++) {
    float col[3] = {t[0][c], t[1][c], t[2][c]};
    float l = sqrtf(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
    fr.scale[c] = l > 0 ? l : 1;
    for (int r = 0; r < 3; r++) fr.axis[c][r] = l > 0 ? col[r] / l : (r == c);
  }
  fr.position[0] = t[0][3]; fr.position[1] = t[1][3]; fr.position[2] = t[2][3];
  int32_t count = 0;
  for (unsigned i = 0; i < n->mNumMeshes; i++) {
    if (n->mMeshes[i] >= s->mNumMeshes) continue;
    int32_t mi = xfile_mesh(s, s->mMeshes[n->mMeshes[i]], folder, quality);
    SCENE.frames[f].meshes.push_back(mi);
    count++;
  }
  for (unsigned i = 0; i < n->mNumChildren; i++) count += xfile_node(s, n->mChildren[i], f, folder, quality, depth + 1, names);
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
  if (d.size() < 16 || d.compare(8, 3, "txt") != 0) return flags;
  // A word "Animation" followed by '{' opens an animation; followed by '}'
  // it was a reference to a frame of that name.
  int32_t depth = 0, set_depth = -1, pending_set = 0, pending_anim = 0, pending_options = 0;
  size_t i = 16;
  while (i < d.size()) {
    char c = d[i];
    if (c == '/' && i + 1 < d.size() && d[i + 1] == '/') { while (i < d.size() && d[i] != '\n') i++; continue; }
    if (c == '#') { while (i < d.size() && d[i] != '\n') i++; continue; }
    if (c == '{') {
      depth++;
      if (pending_set) set_depth = depth;
      else if (pending_anim) flags.push_back(0);
      else if (pending_options == 1) pending_options = 2;
      pending_set = pending_anim = 0;
      i++;
      continue;
    }
    if (c == '}') {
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
      if (word == "AnimationSet") pending_set = 1;
      else if (word == "Animation" && set_depth >= 0) pending_anim = 1;
      else if (word == "AnimationOptions" && !flags.empty()) pending_options = 1;
      continue;
    }
    if (isdigit((unsigned char)c) && pending_options == 2) {
      flags.back() = atoi(d.c_str() + i) == 1;
      pending_options = 0;
    }
    i++;
  }
  return flags;
}

static void xfile_keys(const aiVectorKey* keys, unsigned n, std::vector<SceneKey>* out) {
  for (unsigned k = 0; k < n; k++) {
    SceneKey key = {(float)keys[k].mTime, {keys[k].mValue.x, keys[k].mValue.y, keys[k].mValue.z, 0}};
    out->push_back(key);
  }
  std::stable_sort(out->begin(), out->end(), [](const SceneKey& a, const SceneKey& b) { return a.time < b.time; });
}

// The file's animation sets, all driven by one time, on the instance frame.
static void xfile_animations(const aiScene* s, const char* path, int32_t instance_frame, const FrameNames& names) {
  if (!s->mNumAnimations) return;
  std::vector<int32_t> open = xfile_open_flags(path);
  SceneAnimation an;
  an.time = 0;
  size_t flag = 0;
  for (unsigned a = 0; a < s->mNumAnimations; a++) {
    const aiAnimation* set = s->mAnimations[a];
    size_t first_channel = an.channels.size();
    float lo = 0, hi = 0;
    int32_t any = 0;
    for (unsigned c = 0; c < set->mNumChannels; c++, flag++) {
      const aiNodeAnim* na = set->mChannels[c];
      SceneChannel ch;
      auto it = names.find(na->mNodeName.C_Str());
      ch.frame = it == names.end() ? -1 : it->second;
      ch.closed = flag < open.size() ? !open[flag] : 1;
      xfile_keys(na->mPositionKeys, na->mNumPositionKeys, &ch.position);
      xfile_keys(na->mScalingKeys, na->mNumScalingKeys, &ch.scale);
      for (unsigned k = 0; k < na->mNumRotationKeys; k++) {
        const aiQuatKey& q = na->mRotationKeys[k];
        SceneKey key = {(float)q.mTime, {q.mValue.w, q.mValue.x, q.mValue.y, q.mValue.z}};
        ch.rotation.push_back(key);
      }
      std::stable_sort(ch.rotation.begin(), ch.rotation.end(), [](const SceneKey& x, const SceneKey& y) { return x.time < y.time; });
      for (const auto* keys : {&ch.position, &ch.scale, &ch.rotation})
        for (const SceneKey& k : *keys) {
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
  scene_animation_pose(SCENE.frames[instance_frame].animation);
}

int32_t xfile_load(const char* path, int32_t parent, const char* texture_folder, int32_t quality) {
  const aiScene* s = xfile_import(path);
  if (!s) return 0;
  FrameNames names;
  std::string folder = texture_folder ? texture_folder : xfile_folder(path);
  int32_t n = xfile_node(s, s->mRootNode, parent, folder, quality, 0, &names);
  if (parent >= 0 && parent < (int32_t)SCENE.frames.size()) xfile_animations(s, path, parent, names);
  aiReleaseImport(s);
  return n;
}

// Every mesh of the file into one frame, node transforms applied to the points.
static void xfile_flat_node(const aiScene* s, const aiNode* n, aiMatrix4x4 m, int32_t frame, const std::string& folder, int32_t quality, int32_t* count, int32_t depth) {
  if (depth > 32) return;
  m = m * n->mTransformation;
  for (unsigned i = 0; i < n->mNumMeshes; i++) {
    if (n->mMeshes[i] >= s->mNumMeshes) continue;
    int32_t mi = xfile_mesh(s, s->mMeshes[n->mMeshes[i]], folder, quality);
    SceneMesh& me = SCENE.meshes[mi];
    for (size_t v = 0; v + 3 <= me.position.size(); v += 3) {
      aiVector3D p(me.position[v], me.position[v + 1], me.position[v + 2]);
      p = m * p;
      me.position[v] = p.x; me.position[v + 1] = p.y; me.position[v + 2] = p.z;
    }
    scene_mesh_normals(mi, 1.5708f);
    SCENE.frames[frame].meshes.push_back(mi);
    (*count)++;
  }
  for (unsigned i = 0; i < n->mNumChildren; i++) xfile_flat_node(s, n->mChildren[i], m, frame, folder, quality, count, depth + 1);
}

int32_t xfile_load_flat(const char* path, int32_t frame, int32_t quality) {
  const aiScene* s = xfile_import(path);
  if (!s) return 0;
  int32_t count = 0;
  aiMatrix4x4 identity;
  xfile_flat_node(s, s->mRootNode, identity, frame, xfile_folder(path), quality, &count, 0);
  aiReleaseImport(s);
  return count;
}
