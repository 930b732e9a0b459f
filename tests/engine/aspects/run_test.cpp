// run_test.cpp -- a whole test run inside this process with compiled brains
// that change fog, background colour, clip rectangles and ask for picking:
// the changes hold during the run and the fog is the project's again after it.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include "../run/runkit.h"
#include "brain/builtins/aspect.h"
#include "brain/builtins/builtins.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "core/startup.h"
#include "core/testrun.h"
#include "project/project.h"
#include "project/slot.h"
#include "render/scene.h"
#include "testenv.h"

namespace {

int32_t* slot(int32_t i) { return BLOCKS.slots + i * SLOT_WORDS; }

int32_t call(const char* name, int32_t a1 = 0, int32_t a2 = 0) {
  int32_t row = builtin_find(name, (int32_t)strlen(name));
  EXPECT_GE(row, 0) << name;
  return row < 0 ? 0 : BUILTINS[row].handler(slot(0), a1, a2, 0, 0, 0);
}

struct Seen {
  int32_t fog_start, fog_end, colour, colour16, clipping, picking;
  float scene_start, scene_end;
  uint32_t scene_colour;
  int32_t clip[4], picked_result;
} seen;

void look(void) {
  seen = Seen{FOG.start, FOG.end, FOG.colour, FOG.colour16, SETTINGS.sprite_clipping, TICK.picking,
              SCENE.fog_start, SCENE.fog_end, SCENE.background_colour,
              {slot(1)[W_AREA_LEFT], slot(1)[W_AREA_TOP], slot(1)[W_AREA_RIGHT], slot(1)[W_AREA_BOTTOM]},
              slot(0)[W_FIRST_VARIABLE]};
}

TEST(AspectRun, BrainsChangeFogForOneRunOnly) {
  std::string tree = testenv_fresh_tree();
  std::string project = runkit_write(
      tree, {{"a", "var p=5\nvar done=0\nif done=0\nfog_set(3000000,1000000)\nfog_color_set(255,0,16)\n"
                   "sprite_clip_set(element#1,10,100,20,200)\ndone=1\nendif\np=visual_picked(element)\n"},
             {"b", ""}});
  ASSERT_EQ(chdir(tree.c_str()), 0);
  ENGINE.headless = 1;
  startup_prepare();
  text_copy(ENGINE.data_folder, ENGINE.working_folder);
  text_append_c(ENGINE.data_folder, "data/");
  text* path = text_set(text_new(), project.c_str());
  project_load(path);
  text_release(path);
  ASSERT_EQ(project_element_count(), 2);
  PROJECT.visibility.fog_start = 30;
  PROJECT.visibility.fog_end = 90;
  PROJECT.visibility.fog_colour = 0x00204060;
  fog_load();
  SETTINGS.sprite_clipping = 4;
  const Visibility before = PROJECT.visibility;

  TESTRUN.options = TestRunOptions{};
  TESTRUN.options.fast = 1;
  TESTRUN.options.step_limit = 3;
  TESTRUN.options.after_loop = look;
  test_run();
  TESTRUN.options = TestRunOptions{};

  // During the run: the brain's values, in the scene too; clipping forced on.
  EXPECT_EQ(seen.fog_start, 1000);
  EXPECT_EQ(seen.fog_end, 1000);
  EXPECT_EQ(seen.colour, 0xF80010);
  EXPECT_EQ(seen.colour16, 0xF802);
  EXPECT_FLOAT_EQ(seen.scene_start, 1000 / 512.f);
  EXPECT_FLOAT_EQ(seen.scene_end, 1000 / 512.f);
  EXPECT_EQ(seen.scene_colour, 0xFFF80010u);
  EXPECT_EQ(seen.clipping, 1);
  EXPECT_EQ(seen.picking, 1);       // visual_picked in a brain asks for the pointer pick
  EXPECT_EQ(seen.picked_result, 0);  // nothing under the pointer
  const int32_t clip[4] = {10, 20, 100, 200};
  for (int k = 0; k < 4; k++) EXPECT_EQ(seen.clip[k], clip[k]) << k;

  // After it: the project's values again, which stayed untouched.
  EXPECT_EQ(FOG.start, 30 * 512);
  EXPECT_EQ(FOG.end, 90 * 512);
  EXPECT_EQ(FOG.colour, 0x204060);
  EXPECT_EQ(FOG.colour16, 0x220C);
  EXPECT_EQ(call("fog_start"), 30 * 512000);
  EXPECT_EQ(call("fog_end"), 90 * 512000);
  EXPECT_EQ(PROJECT.visibility.fog_start, before.fog_start);
  EXPECT_EQ(PROJECT.visibility.fog_end, before.fog_end);
  EXPECT_EQ(PROJECT.visibility.fog_colour, before.fog_colour);
  EXPECT_EQ(SETTINGS.sprite_clipping, 4);
  ASSERT_EQ(chdir("/"), 0);
  testenv_remove_tree(tree);
}

}  // namespace
