// ximport.h -- the platform's .x file reader: a file into plain nodes,
// meshes and animation sets, kept in the file's own left-handed coordinates
// and winding, triangles only. The reader runs in a child process, so a
// file that crashes it ends only the child and reads as unusable.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct XKey {
  float time;
  float value[4];  // x, y, z (position, scale) or w, x, y, z (rotation)
};

struct XChannel {
  std::string node;  // the frame it moves, by name
  std::vector<XKey> position, scale, rotation;
};

struct XMesh {
  std::vector<float> position;     // 3 per vertex
  std::vector<float> uv;           // 2 per vertex, empty without texture coordinates
  std::vector<uint32_t> triangles; // 3 vertex indices each, every one below the vertex count
  uint32_t colour;                 // diffuse colour, 0xAARRGGBB
  std::string texture;             // diffuse texture file name, "" for none
};

struct XNode {
  std::string name;
  float matrix[4][4];              // row-major, column 3 the translation
  std::vector<uint32_t> meshes;    // indices into XModel.meshes
  std::vector<uint32_t> children;  // indices into XModel.nodes, each above this node's own
};

struct XModel {
  std::vector<XMesh> meshes;
  std::vector<XNode> nodes;        // node 0 is the root
  std::vector<std::vector<XChannel>> animations;  // the file's animation sets
};

enum { XIMPORT_READ = 1, XIMPORT_UNUSABLE = 0, XIMPORT_CRASHED = -1 };

// Reads the file. XIMPORT_READ, XIMPORT_UNUSABLE (missing or not readable),
// or XIMPORT_CRASHED when the reader died on the file or did not finish.
int32_t ximport_read(const char* path, XModel* model);
