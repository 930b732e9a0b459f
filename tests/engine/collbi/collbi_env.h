// collbi_env.h -- shared set-up for the collision, ground and volume built-in
// tests: engine blocks and tables, a private working folder, a running
// project of a given size, slots placed by hand, ground maps written from
// authored triangles and loaded into a boundary element, and calls through
// the built-in table as a brain makes them.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "project/aspects.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "sim/collide.h"
#include "sim/ground.h"
#include "testenv.h"
#include "text/text.h"

inline int32_t* slot(int32_t e) { return BLOCKS.slots + SLOT_WORDS * e; }
inline int32_t addr(int32_t e) { return (int32_t)(uintptr_t)slot(e); }
// Position units from millimetres.
inline int32_t mm(int32_t v) { return v * 512; }

// Calls the table row of that name with the running element 0, as a brain would.
inline int32_t call(const char* name, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0,
                    int32_t a5 = 0) {
  int32_t row = builtin_find(name, (int32_t)strlen(name));
  EXPECT_GE(row, 0) << name;
  if (row < 0) return 0;
  return BUILTINS[row].handler(slot(0), a1, a2, a3, a4, a5);
}

// Element e shows instance entry k of the given kind.
inline void show_instance(int32_t e, int32_t k, const char* tag) {
  instance_set_tag(k, tag);
  slot(e)[W_INSTANCE] = (int32_t)(uintptr_t)instance_entry(k);
}

// A slot at (x, y, z) mm with a box of half sides hx, hy, hz mm and the given
// radius (thousandths).
inline void place(int32_t e, int32_t x, int32_t y, int32_t z, int32_t radius = 1000, int32_t hx = 1000,
                  int32_t hy = 1000, int32_t hz = 1000) {
  int32_t* s = slot(e);
  int32_t keep = s[W_INSTANCE];
  memset(s, 0, SLOT_BYTES);
  s[W_INSTANCE] = keep;
  s[W_POS_X] = mm(x); s[W_POS_Y] = mm(y); s[W_POS_Z] = mm(z);
  s[W_BOX_MAX_X] = hx; s[W_BOX_MAX_Y] = hy; s[W_BOX_MAX_Z] = hz;
  s[W_BOX_MIN_X] = -hx; s[W_BOX_MIN_Y] = -hy; s[W_BOX_MIN_Z] = -hz;
  s[W_RADIUS] = radius;
  s[W_STATUS] = STATUS_ON;
}

// Every test gets a fresh working folder, zeroed slots and instances and a
// running project of `elements` elements.
class BuiltinTest : public ::testing::Test {
 protected:
  std::string dir;  // '/'-terminated working folder
  void begin(int32_t elements) {
    engine_memory_init();
    static bool tables = false;
    if (!tables) {
      text* folder = text_set(text_new(), ZELKO_ROOT "/data/");
      engine_tables_load(folder);
      text_release(folder);
      tables = true;
    }
    char tmpl[] = "/tmp/zelko-collbi-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = std::string(tmpl) + "/";
    text_set(ENGINE.working_folder, dir.c_str());
    ENGINE.headless = 1;
    memset(BLOCKS.slots, 0, BLOCK_SLOTS);
    memset(BLOCKS.instances, 0, BLOCK_INSTANCES);
    memset(BLOCKS.collision_map, 0, BLOCK_COLLISION_MAP);
    BLOCKS.arena_fill = 0;
    PROJECT.last = elements - 1;
    collision_list_build();  // the run's list with its room, empty
    SETUP.ground_map_slot = -1;
  }
  void SetUp() override { begin(8); }
  void TearDown() override {
    ground_reset();
    testenv_remove_tree(dir);
  }
  // Writes triangles (metres, x, y up, z; nine floats each) as a ground map
  // and makes element e a boundary showing it in instance entry k.
  void boundary(int32_t e, int32_t k, const std::vector<float>& triangles, const char* name = "map.m3d") {
    text* path = text_set(text_new(), (dir + name).c_str());
    ASSERT_EQ(ground_map_write(path, triangles.data(), (int32_t)(triangles.size() / 9), 0, 1), 1);
    ground_map_load(path, k);
    text_release(path);
    slot(e)[W_INSTANCE] = (int32_t)(uintptr_t)instance_entry(k);
    ASSERT_NE(ground_map_of(e), nullptr);
  }
};
