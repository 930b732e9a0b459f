// model3ds.cpp -- the engine's own .3ds chunk walk (see model3ds.h).
#include "render/model3ds.h"
#include "core/engine.h"
#include "project/aspects.h"
#include "text/files.h"
#include "text/text.h"
#include <stdio.h>
#include <string.h>

enum { MODEL_FILE_LIMIT = 32 << 20 };

// The name as the file layer finds it ('\' -> '/', case-insensitive
// fallback); the name itself while the text pool does not exist yet.
std::string model_os_name(const char* path) {
  if (!BLOCKS.text_pool || !path || !*path) return path ? path : "";
  text* t = text_set(text_new(), path);
  char out[1024];
  file_os_name(t, out, (int32_t)sizeof out);
  text_release(t);
  return out;
}

std::string model_readable(const char* path, const char* into) {
  if (ENGINE.standalone && BLOCKS.text_pool && path && *path) {
    text* from = text_set(text_new(), path);
    text* to = text_new();
    if (into) text_set(to, into);
    else text_copy(to, ENGINE.engine_path);
    int32_t ok = aspect_unpack(from, to);
    // The target name is copied into a std::string before both texts are released, because it is
    // still needed for the lookup below.
    std::string target = text_cstr(to);
    text_release(to);
    text_release(from);
    if (ok) return model_os_name(target.c_str());
  }
  return model_os_name(path);
}

std::vector<uint8_t> model_file_bytes(const char* path, int32_t limit) {
  std::vector<uint8_t> d;
  FILE* f = fopen(path, "rb");
  if (!f) {
    std::string found = model_os_name(path);
    if (found != path) f = fopen(found.c_str(), "rb");
  }
  if (!f) return d;
  if (fseek(f, 0, SEEK_END) == 0) {
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    // An empty file, or one above the limit, leaves the vector empty, and a short read clears it,
    // so callers get the whole file or nothing.
    if (n > 0 && n <= limit) {
      d.resize((size_t)n);
      if (fread(d.data(), 1, (size_t)n, f) != (size_t)n) d.clear();
    }
  }
  fclose(f);
  return d;
}

static uint32_t rd16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
static uint32_t rd32(const uint8_t* p) { return rd16(p) | rd16(p + 2) << 16; }
static float rdf(const uint8_t* p) {
  uint32_t u = rd32(p);
  float f;
  memcpy(&f, &u, 4);
  return f;
}

// Walks the chunks with one flat loop instead of recursion: a container advances only past its
// header, so its children come up next, while other chunks are jumped by their full length.
// Triangles of all meshes are appended to the same list, and every failing return empties it.
int32_t model3ds_parse(const uint8_t* data, int32_t size, std::vector<float>* tris) {
  tris->clear();
  if (!data || size < 6 || rd16(data) != 0x4D4D) return 0;
  uint32_t end = rd32(data + 2);
  if (end > (uint32_t)size) end = (uint32_t)size;
  uint32_t at = 6;
  int32_t seen = 0;  // bits: 3D3D, 4000, 4100, 4110, 4120
  const uint8_t* vertices = 0;
  uint32_t vertex_count = 0;
  while (at + 6 <= end) {
    uint32_t id = rd16(data + at), len = rd32(data + at + 2);
    // The lower bound of 6 makes every skip move forward, so the loop ends. Comparing with end -
    // at cannot wrap, since the loop condition keeps at + 6 within end.
    if (len < 6 || len > end - at) return tris->clear(), 0;  // a chunk must fit inside the file
    switch (id) {
      case 0x3D3D: seen |= 1; at += 6; break;
      case 0x4100: seen |= 4; at += 6; break;
      case 0x4000: {
        seen |= 2;
        // A name without its terminating zero stops at end; at then becomes end + 1 and the walk
        // finishes.
        uint32_t p = at + 6;
        while (p < end && data[p]) p++;
        at = p + 1;
        break;
      }
      case 0x4110: {
        seen |= 8;
        if (len < 8) return tris->clear(), 0;
        uint32_t n = rd16(data + at + 6);
        // The count must fit the chunk: 8 vertices take 96 bytes, so len has to be at least 104.
        if ((uint64_t)n * 12 > len - 8) return tris->clear(), 0;
        vertices = data + at + 8;
        vertex_count = n;
        at += len;
        break;
      }
      case 0x4120: {
        seen |= 16;
        if (len < 8) return tris->clear(), 0;
        uint32_t n = rd16(data + at + 6);
        if ((uint64_t)n * 8 > len - 8) return tris->clear(), 0;
        const uint8_t* f = data + at + 8;
        for (uint32_t i = 0; i < n; i++, f += 8) {
          for (int k = 0; k < 3; k++) {
            uint32_t v = rd16(f + k * 2);
            // Faces index the latest vertex chunk, so that chunk has to come before them in the
            // file.
            if (!vertices || v >= vertex_count) return tris->clear(), 0;
            const uint8_t* p = vertices + v * 12;
            tris->push_back(rdf(p));      // x
            tris->push_back(rdf(p + 8));  // file z becomes y
            tris->push_back(rdf(p + 4));  // file y becomes z
          }
        }
        // Stepping by len also skips whatever follows the face records inside this chunk.
        at += len;
        break;
      }
      default: at += len; break;
    }
  }
  // 31 is 1 + 2 + 4 + 8 + 16, one bit for each chunk kind.
  if (seen != 31) return tris->clear(), 0;
  for (float v : *tris)
    if (!(v == v) || v > 1e30f || v < -1e30f) return tris->clear(), 0;  // NaN or absurd
  return 1;
}

int32_t model3ds_read(const char* path, std::vector<float>* tris) {
  std::vector<uint8_t> d = model_file_bytes(model_readable(path).c_str(), MODEL_FILE_LIMIT);
  // A triangle is 9 floats, so a cube of 12 triangles gives 108 floats and the answer 12.
  if (model3ds_parse(d.data(), (int32_t)d.size(), tris)) return (int32_t)tris->size() / 9;
  fprintf(stderr, "RENDER: [%s] unusable model, using 3dsfiles/default_.3ds\n", path);
  d = model_file_bytes("3dsfiles/default_.3ds", MODEL_FILE_LIMIT);
  model3ds_parse(d.data(), (int32_t)d.size(), tris);
  return (int32_t)tris->size() / 9;
}
