// twod_support.h -- small fixtures for the 2D tests: PCX files written byte by
// byte, a scratch folder, slots and instances set up by hand.
#pragma once
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/engine.h"
#include "project/slot.h"
#include "render/pcx.h"
#include "text/text.h"

typedef std::vector<uint8_t> Bytes;

// A PCX header for an 8-bit picture; stride 0 writes width.
inline Bytes pcx_head(int w, int h, int stride = 0, int xmin = 0, int ymin = 0) {
  Bytes b(128, 0);
  b[0] = 0x0A; b[1] = 5; b[2] = 1; b[3] = 8;
  auto put = [&](int at, int v) { b[at] = (uint8_t)(v & 255); b[at + 1] = (uint8_t)(v >> 8); };
  put(4, xmin); put(6, ymin); put(8, xmin + w - 1); put(10, ymin + h - 1);
  b[65] = 1;
  put(66, stride ? stride : w);
  return b;
}

// The palette trailer: 0x0C and colour i = (i, 255 - i, i / 2).
inline void pcx_tail(Bytes& b) {
  b.push_back(0x0C);
  for (int i = 0; i < 256; ++i) { b.push_back((uint8_t)i); b.push_back((uint8_t)(255 - i)); b.push_back((uint8_t)(i / 2)); }
}

inline Bytes pcx_file(int w, int h, const Bytes& data, int stride = 0) {
  Bytes b = pcx_head(w, h, stride);
  b.insert(b.end(), data.begin(), data.end());
  pcx_tail(b);
  return b;
}

// Packed rows as literal bytes (values below 192) or runs of one.
inline Bytes pcx_literal(const Bytes& pixels) {
  Bytes d;
  for (uint8_t v : pixels) {
    if (v >= 192) d.push_back(0xC1);
    d.push_back(v);
  }
  return d;
}

inline std::string scratch_folder() {
  static std::string folder;
  if (folder.empty()) {
    char tmpl[] = "/tmp/zelko-2d-XXXXXX";
    folder = std::string(mkdtemp(tmpl)) + "/";
  }
  return folder;
}

inline std::string write_file(const std::string& name, const Bytes& b) {
  std::string path = scratch_folder() + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(b.data(), 1, b.size(), f);
  fclose(f);
  return path;
}

inline text* as_text(const std::string& s) {
  static text t[4];
  static int next = 0;
  text* r = &t[next++ & 3];
  r->length = (int32_t)s.size();
  memcpy(r->chars, s.data(), s.size());
  return r;
}

// An 8-bit picture with the standard test palette as a PCX file.
inline std::string write_picture(const std::string& name, int w, int h, const Bytes& pixels) {
  Bytes out(128 + 2 * ((w + 1) & ~1) * h + 769);
  uint8_t rgb[768];
  for (int i = 0; i < 256; ++i) { rgb[3 * i] = (uint8_t)i; rgb[3 * i + 1] = (uint8_t)(255 - i); rgb[3 * i + 2] = (uint8_t)(i / 2); }
  int n = pcx_encode(out.data(), (int)out.size(), pixels.data(), w, h, rgb);
  out.resize(n);
  return write_file(name, out);
}

inline int32_t* slot_of(int e) { return BLOCKS.slots + e * SLOT_WORDS; }
inline uint8_t* instance_of(int i) { return BLOCKS.instances + 64 * i; }

// A shown element showing instance i.
inline void element_show(int e, int i, int x, int y) {
  int32_t* s = slot_of(e);
  memset(s, 0, SLOT_BYTES);
  s[W_INSTANCE] = s[W_FIRST_INSTANCE] = (int32_t)(uintptr_t)instance_of(i);
  s[W_POS_X] = x;
  s[W_POS_Y] = y;
  s[W_STATUS] = STATUS_ON | STATUS_SHOWN;
}

inline void twod_setup() {
  engine_memory_init();
  ENGINE.headless = 1;
  BLOCKS.arena_fill = 0;
  memset(BLOCKS.slots, 0, BLOCK_SLOTS);
  memset(BLOCKS.instances, 0, BLOCK_INSTANCES);
  uint8_t grey[768];
  for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = (uint8_t)i;
  palette_set(grey);
}
