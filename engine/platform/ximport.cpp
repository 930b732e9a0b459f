// ximport.cpp -- .x files through the importer library, in a child process:
// the child imports and sends a flat byte form of the model; the parent
// reads it back with every count and index checked.
#include "platform/ximport.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <string.h>

#include "platform/isolate.h"

// Turns a model file into an XModel in two halves joined by a byte buffer. ximport_child runs the
// importer and writes a success mark, then meshes, nodes and animation sets; ximport_parse reads
// them in the same order, so a change to a put_ function needs the matching change in its reader.
// Numbers are 32-bit, lowest byte first, and strings and lists start with their count.
// ximport_read hands the first half to isolate_run and calls it directly only when no child
// process can be had.
enum { XIMPORT_LIMIT = 256u << 20, XIMPORT_TIMEOUT_MS = 20000, XIMPORT_DEPTH = 64 };

// ---- the byte form ------------------------------------------------------------

static void put_u32(std::vector<uint8_t>* o, uint32_t v) {
  for (int k = 0; k < 4; ++k) o->push_back((uint8_t)(v >> (8 * k)));
}
static void put_f(std::vector<uint8_t>* o, float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  put_u32(o, v);
}
static void put_s(std::vector<uint8_t>* o, const char* s, uint32_t n) {
  put_u32(o, n);
  o->insert(o->end(), s, s + n);
}

// Opaque white stands when there is no material or it has no diffuse colour. A channel is limited
// to 0..1 and rounded: 0.5 gives 127.5 + 0.5, so 128.
static uint32_t ximport_colour(const aiMaterial* m) {
  aiColor4D c(1, 1, 1, 1);
  if (m) aiGetMaterialColor(m, AI_MATKEY_COLOR_DIFFUSE, &c);
  auto ch = [](float f) { return (uint32_t)(f <= 0 ? 0 : f >= 1 ? 255 : f * 255.f + 0.5f); };
  return ch(c.a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

static void put_mesh(std::vector<uint8_t>* o, const aiScene* s, const aiMesh* m) {
  put_u32(o, m->mNumVertices);
  for (unsigned v = 0; v < m->mNumVertices; ++v) {
    put_f(o, m->mVertices[v].x);
    put_f(o, m->mVertices[v].y);
    put_f(o, m->mVertices[v].z);
  }
  put_u32(o, m->mTextureCoords[0] ? 1 : 0);
  if (m->mTextureCoords[0])
    for (unsigned v = 0; v < m->mNumVertices; ++v) {
      put_f(o, m->mTextureCoords[0][v].x);
      put_f(o, m->mTextureCoords[0][v].y);
    }
  // Triangulation leaves points and lines as they are, so faces without exactly three corners are
  // left out. The count comes first because the reader needs it before the indices.
  uint32_t triangles = 0;
  for (unsigned f = 0; f < m->mNumFaces; ++f) triangles += m->mFaces[f].mNumIndices == 3;
  put_u32(o, triangles);
  for (unsigned f = 0; f < m->mNumFaces; ++f)
    if (m->mFaces[f].mNumIndices == 3)
      for (int k = 0; k < 3; ++k) put_u32(o, m->mFaces[f].mIndices[k]);
  // A material index out of range counts as no material: the mesh becomes white with an empty
  // texture name.
  const aiMaterial* mat = m->mMaterialIndex < s->mNumMaterials ? s->mMaterials[m->mMaterialIndex] : 0;
  put_u32(o, ximport_colour(mat));
  aiString tex;
  if (mat && aiGetMaterialTexture(mat, aiTextureType_DIFFUSE, 0, &tex, 0, 0, 0, 0, 0, 0) == AI_SUCCESS)
    put_s(o, tex.C_Str(), tex.length);
  else
    put_s(o, "", 0);
}

// Nodes in depth-first order, so every child's index is above its parent's.
static void put_nodes(std::vector<uint8_t>* o, const aiNode* n, uint32_t* next, int32_t depth) {
  put_s(o, n->mName.C_Str(), n->mName.length);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) put_f(o, n->mTransformation[r][c]);
  put_u32(o, n->mNumMeshes);
  for (unsigned i = 0; i < n->mNumMeshes; ++i) put_u32(o, n->mMeshes[i]);
  // At the depth limit the children are dropped and a count of 0 is written. count_nodes must stop
  // at the same depth, because the reader takes exactly as many nodes as were announced.
  uint32_t children = depth < XIMPORT_DEPTH ? n->mNumChildren : 0;
  put_u32(o, children);
  // Child indices: each child takes its index, then its whole subtree.
  size_t at = o->size();
  // Holds the places until the indices are known, as a child's index depends on the size of the
  // subtrees before it. If a root has children A and B, and A has one child, A is 1, its child 2
  // and B 3, so the root's places get 1 and 3. They are found again by offset because the buffer
  // may move as it grows.
  for (uint32_t i = 0; i < children; ++i) put_u32(o, 0);
  ++*next;
  for (uint32_t i = 0; i < children; ++i) {
    uint32_t index = *next;
    for (int k = 0; k < 4; ++k) (*o)[at + 4 * i + k] = (uint8_t)(index >> (8 * k));
    put_nodes(o, n->mChildren[i], next, depth + 1);
  }
}

static void put_keys(std::vector<uint8_t>* o, const aiVectorKey* k, unsigned n) {
  put_u32(o, n);
  for (unsigned i = 0; i < n; ++i) {
    put_f(o, (float)k[i].mTime);
    put_f(o, k[i].mValue.x);
    put_f(o, k[i].mValue.y);
    put_f(o, k[i].mValue.z);
    // Fills the three values up to four, so these keys take 20 bytes like rotation keys and
    // get_keys reads both.
    put_f(o, 0);
  }
}

static uint32_t count_nodes(const aiNode* n, int32_t depth) {
  uint32_t c = 1;
  if (depth < XIMPORT_DEPTH)
    for (unsigned i = 0; i < n->mNumChildren; ++i) c += count_nodes(n->mChildren[i], depth + 1);
  return c;
}

static void ximport_child(const void* arg, std::vector<uint8_t>* o) {
  const aiScene* s = aiImportFile((const char*)arg, aiProcess_ConvertToLeftHanded | aiProcess_Triangulate);
  if (!s || !s->mRootNode) {
    put_u32(o, 0);
    return;
  }
  put_u32(o, 1);
  put_u32(o, s->mNumMeshes);
  for (unsigned i = 0; i < s->mNumMeshes; ++i) put_mesh(o, s, s->mMeshes[i]);
  put_u32(o, count_nodes(s->mRootNode, 0));
  uint32_t next = 0;
  put_nodes(o, s->mRootNode, &next, 0);
  put_u32(o, s->mNumAnimations);
  for (unsigned a = 0; a < s->mNumAnimations; ++a) {
    const aiAnimation* set = s->mAnimations[a];
    put_u32(o, set->mNumChannels);
    for (unsigned c = 0; c < set->mNumChannels; ++c) {
      const aiNodeAnim* na = set->mChannels[c];
      put_s(o, na->mNodeName.C_Str(), na->mNodeName.length);
      put_keys(o, na->mPositionKeys, na->mNumPositionKeys);
      put_keys(o, na->mScalingKeys, na->mNumScalingKeys);
      put_u32(o, na->mNumRotationKeys);
      for (unsigned k = 0; k < na->mNumRotationKeys; ++k) {
        const aiQuatKey& q = na->mRotationKeys[k];
        put_f(o, (float)q.mTime);
        put_f(o, q.mValue.w);
        put_f(o, q.mValue.x);
        put_f(o, q.mValue.y);
        put_f(o, q.mValue.z);
      }
    }
  }
  aiReleaseImport(s);
}

// ---- reading it back -----------------------------------------------------------

struct Reader {
  const uint8_t* p;
  // at stays within size, so size - at cannot wrap below zero.
  size_t size, at;
  // Once set it stays set, and later numbers and counts read as 0, so a caller can finish a block
  // before testing it.
  int32_t bad;
};

static uint32_t get_u32(Reader* r) {
  if (r->bad || r->size - r->at < 4) {
    r->bad = 1;
    return 0;
  }
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= (uint32_t)r->p[r->at + k] << (8 * k);
  r->at += 4;
  return v;
}
static float get_f(Reader* r) {
  uint32_t v = get_u32(r);
  float f;
  memcpy(&f, &v, 4);
  return f;
}
// A count of items of at least `each` bytes that the rest can hold.
static uint32_t get_count(Reader* r, size_t each) {
  // Dividing the bytes left avoids an overflowing product and stops a broken count before it sizes
  // a vector. With 100 bytes left and 12 per item, 8 passes and 9 sets bad.
  uint32_t n = get_u32(r);
  if (!r->bad && (size_t)n > (r->size - r->at) / each) r->bad = 1;
  return r->bad ? 0 : n;
}
static std::string get_s(Reader* r) {
  uint32_t n = get_count(r, 1);
  std::string s((const char*)r->p + r->at, n);
  r->at += n;
  return s;
}
static void get_keys(Reader* r, std::vector<XKey>* keys) {
  uint32_t n = get_count(r, 20);
  keys->resize(n);
  for (XKey& k : *keys) {
    k.time = get_f(r);
    for (float& v : k.value) v = get_f(r);
  }
}

static int32_t ximport_parse(Reader* r, XModel* m) {
  if (get_u32(r) != 1) return 0;
  m->meshes.resize(get_count(r, 16));
  for (XMesh& x : m->meshes) {
    uint32_t vertices = get_count(r, 12);
    x.position.resize((size_t)vertices * 3);
    for (float& f : x.position) f = get_f(r);
    if (get_u32(r)) {
      // The texture coordinates carry no count of their own, so the vertex count is checked again,
      // now at 8 bytes per vertex.
      if ((size_t)vertices > (r->size - r->at) / 8) r->bad = 1;
      x.uv.resize(r->bad ? 0 : (size_t)vertices * 2);
      for (float& f : x.uv) f = get_f(r);
    }
    x.triangles.resize((size_t)get_count(r, 12) * 3);
    for (uint32_t& v : x.triangles) {
      v = get_u32(r);
      if (v >= vertices) r->bad = 1;
    }
    x.colour = get_u32(r);
    x.texture = get_s(r);
    if (r->bad) return 0;
  }
  // A node has 76 fixed bytes: name length, 16 matrix floats, mesh count and child count. The
  // other 4 are its index in its parent's list; the root has none, but the animation count after
  // the nodes makes up for it.
  uint32_t nodes = get_count(r, 80);
  m->nodes.resize(nodes);
  for (uint32_t i = 0; i < nodes && !r->bad; ++i) {
    XNode& n = m->nodes[i];
    n.name = get_s(r);
    for (auto& row : n.matrix)
      for (float& f : row) f = get_f(r);
    n.meshes.resize(get_count(r, 4));
    for (uint32_t& k : n.meshes)
      if ((k = get_u32(r)) >= m->meshes.size()) r->bad = 1;
    n.children.resize(get_count(r, 4));
    // A child's index must lie above its parent's, which rules out loops, so a walk down the
    // children ends.
    for (uint32_t& k : n.children)
      if ((k = get_u32(r)) <= i || k >= nodes) r->bad = 1;
  }
  if (r->bad || nodes == 0) return 0;
  m->animations.resize(get_count(r, 4));
  for (auto& set : m->animations) {
    set.resize(get_count(r, 16));
    for (XChannel& c : set) {
      c.node = get_s(r);
      get_keys(r, &c.position);
      get_keys(r, &c.scale);
      get_keys(r, &c.rotation);
    }
  }
  return !r->bad;
}

int32_t ximport_read(const char* path, XModel* model) {
  *model = XModel();
  std::vector<uint8_t> bytes;
  int32_t outcome = isolate_run(ximport_child, path, &bytes, XIMPORT_LIMIT, XIMPORT_TIMEOUT_MS);
  // The importer then works inside the calling process, where neither the time limit nor the
  // shelter from a crash applies.
  if (outcome == ISOLATE_UNAVAILABLE) ximport_child(path, &bytes);  // no child process: read here
  else if (outcome != ISOLATE_DONE) return XIMPORT_CRASHED;
  Reader r = {bytes.data(), bytes.size(), 0, 0};
  // Parsing can stop with lists half filled, so a failure empties the model again.
  if (!ximport_parse(&r, model)) {
    *model = XModel();
    return XIMPORT_UNUSABLE;
  }
  return XIMPORT_READ;
}
