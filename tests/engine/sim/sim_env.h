// sim_env.h -- shared set-up for the collision and ground map tests: engine
// blocks and tables, a private working folder, slots placed by hand, and a
// writer of small .3ds meshes.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "testenv.h"
#include "text/files.h"
#include "text/text.h"

// A text holding s (from a small ring, so several can go to one call).
inline text* tx(const std::string& s) {
  static text ring[16];
  static int next;
  text* t = &ring[next++ & 15];
  t->length = (int32_t)(s.size() < (size_t)TEXT_CAPACITY ? s.size() : (size_t)TEXT_CAPACITY);
  memcpy(t->chars, s.data(), (size_t)t->length);
  return t;
}

inline std::string slurp(const std::string& path) { return testenv_read(path); }
inline void spit(const std::string& path, const std::string& s) { testenv_write(path, s); }

inline int32_t* slot(int32_t e) { return BLOCKS.slots + SLOT_WORDS * e; }

// Positions from millimetres (a thousandth of a metre is 512 units).
inline int32_t mm(int32_t v) { return v * 512; }

// A slot switched on and colliding at (x, y, z) mm with a cube box of half
// side `half` mm and the given radius (0: from the box) and id.
inline void place(int32_t e, int32_t x, int32_t y, int32_t z, int32_t radius, int32_t id, int32_t half = 500) {
  int32_t* s = slot(e);
  memset(s, 0, SLOT_BYTES);
  s[W_POS_X] = mm(x); s[W_POS_Y] = mm(y); s[W_POS_Z] = mm(z);
  s[W_BOX_MAX_X] = s[W_BOX_MAX_Y] = s[W_BOX_MAX_Z] = half;
  s[W_BOX_MIN_X] = s[W_BOX_MIN_Y] = s[W_BOX_MIN_Z] = -half;
  s[W_RADIUS] = radius;
  s[W_ID] = id;
  s[W_STATUS] = STATUS_ON | STATUS_COLLIDES;
}

// .3ds bytes of one mesh from triangles in engine axes (x, y up, z); the
// file holds (x, z, y).
inline std::string mesh3ds(const std::vector<float>& t) {
  auto put16 = [](std::string* s, uint32_t v) { s->push_back((char)(v & 255)); s->push_back((char)(v >> 8 & 255)); };
  auto put32 = [&](std::string* s, uint32_t v) { put16(s, v & 0xFFFF); put16(s, v >> 16); };
  auto putf = [&](std::string* s, float f) { uint32_t u; memcpy(&u, &f, 4); put32(s, u); };
  auto chunk = [&](uint32_t id, const std::string& body) {
    std::string c;
    put16(&c, id);
    put32(&c, (uint32_t)body.size() + 6);
    return c + body;
  };
  std::string verts, faces;
  uint32_t n = (uint32_t)(t.size() / 3);
  put16(&verts, n);
  for (uint32_t v = 0; v < n; v++) { putf(&verts, t[v * 3]); putf(&verts, t[v * 3 + 2]); putf(&verts, t[v * 3 + 1]); }
  put16(&faces, n / 3);
  for (uint32_t f = 0; f < n / 3; f++) { put16(&faces, f * 3); put16(&faces, f * 3 + 1); put16(&faces, f * 3 + 2); put16(&faces, 0); }
  std::string mesh = chunk(0x4100, chunk(0x4110, verts) + chunk(0x4120, faces));
  return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("m", 2) + mesh)));
}

// An element record of 50 fields: name, aspect and type (field 36), other
// fields given by number; everything else zero or empty.
inline std::string element_record(const std::string& name, const std::string& aspect, int type,
                                  const std::vector<std::pair<int, std::string>>& fields = {}) {
  std::string r;
  for (int f = 1; f <= RECORD_FIELDS; ++f) {
    std::string v = "0";
    if (f == F_NAME) v = name;
    else if (f == F_ASPECT) v = aspect;
    else if (f == F_SOUND) v = "./sounds/null_.wav";
    else if (f == F_BRAIN) v = "-";
    else if (f == F_TYPE) v = std::to_string(type);
    else if (f == F_AREA || f == F_ASPECT_STATE || f == F_SOUND_SETTINGS || f == F_GROUP) v = "";
    for (const auto& given : fields)
      if (given.first == f) v = given.second;
    r += v + (f < RECORD_FIELDS ? "|" : "");
  }
  return r;
}

// A project file of the given records with empty brains.
inline std::string project_text(const std::vector<std::string>& records) {
  std::string s = ";test\r\n" + std::to_string(records.size()) + "\r\n";
  for (const std::string& r : records) s += r + "\r\n";
  s += "|1|\r\n";
  for (size_t i = 0; i < records.size(); ++i) s += "@" + std::to_string(i) + "\r\n";
  return s;
}

// Every test gets a fresh working folder and an empty project.
class SimTest : public ::testing::Test {
 protected:
  std::string dir;  // '/'-terminated working folder
  void SetUp() override {
    engine_memory_init();
    static bool tables = false;
    if (!tables) {
      text* folder = text_set(text_new(), ZELKO_ROOT "/data/");
      engine_tables_load(folder);
      text_release(folder);
      tables = true;
    }
    char tmpl[] = "/tmp/zelko-sim-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = std::string(tmpl) + "/";
    text_set(ENGINE.working_folder, dir.c_str());
    ENGINE.headless = 1;
    ENGINE.standalone = 0;
    SETUP.randomise = 0;
    project_clear();
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    BLOCKS.arena_fill = 0;
  }
  void TearDown() override { testenv_remove_tree(dir); }
};
