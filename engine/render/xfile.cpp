// xfile.cpp -- .x files through the importer, kept in the file's own
// left-handed coordinates and winding.
#include "render/xfile.h"
#include "render/scene.h"
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <math.h>
#include <stdio.h>
#include <string>

static std::string xfile_folder(const char* path) {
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
    SCENE.meshes[mi].texture = texture_load((folder + name).c_str(), 0);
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

static int32_t xfile_node(const aiScene* s, const aiNode* n, int32_t parent, const std::string& folder, int32_t quality, int32_t depth) {
  if (depth > 32) return 0;
  int32_t f = scene_frame_new(parent);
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
  for (unsigned i = 0; i < n->mNumChildren; i++) count += xfile_node(s, n->mChildren[i], f, folder, quality, depth + 1);
  return count;
}

int32_t xfile_load(const char* path, int32_t parent, uint32_t force_colour, int32_t quality) {
  const aiScene* s = xfile_import(path);
  if (!s) return 0;
  int32_t n = xfile_node(s, s->mRootNode, parent, xfile_folder(path), quality, 0);
  aiReleaseImport(s);
  (void)force_colour;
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
