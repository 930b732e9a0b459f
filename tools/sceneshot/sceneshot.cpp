// sceneshot.cpp -- draws a project's scene with the real engine and saves
// the picture as a PNG: the test run's set-up passes, then `steps` steps of
// its loop in real time, and the last frame drawn is written out.
//
// Usage, in an installation folder:
//   SDL_VIDEODRIVER=offscreen sceneshot projects/demo/demo.prj scene.png [STEPS]
#include <stdio.h>
#include <stdlib.h>
#include <vector>
#include <stb_image_write.h>
#include "viewrun.h"
#include "platform/surface.h"
#include "replay/replay.h"

static int32_t shot_step = 30;          // loop step before which the picture is taken
static std::vector<uint8_t> shot_rgb;   // 640 x 480 x 3 once taken

static void shot_hook(int32_t step) {
  if (step != shot_step || !SURFACE.back) return;
  shot_rgb.resize(SURFACE_WIDTH * SURFACE_HEIGHT * 3);
  for (int32_t y = 0; y < SURFACE_HEIGHT; y++) {
    const uint16_t* row = (const uint16_t*)((const uint8_t*)SURFACE.back + (size_t)y * SURFACE.pitch);
    for (int32_t x = 0; x < SURFACE_WIDTH; x++) {
      uint16_t p = row[x];
      uint8_t* o = &shot_rgb[((size_t)y * SURFACE_WIDTH + x) * 3];
      // Channels widened with their top bits repeated (31 -> 255, 63 -> 255).
      o[0] = (uint8_t)((p >> 11) << 3 | (p >> 13));
      o[1] = (uint8_t)(((p >> 5) & 63) << 2 | ((p >> 9) & 3));
      o[2] = (uint8_t)((p & 31) << 3 | ((p >> 2) & 7));
    }
  }
}

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5 || (argc >= 4 && atoi(argv[3]) < 1)) {
    fprintf(stderr, "usage: sceneshot PROJECT OUT.png [STEPS [REPLAY]]   (run in an installation folder)\n");
    return 2;
  }
  if (argc >= 4) shot_step = atoi(argv[3]);
  if (argc == 5) REPLAY_OPTIONS.replay = argv[4];  // the picture of a replay in the window
  int32_t status = viewrun(argv[1], shot_step, shot_hook);
  if (status) return status;
  if (shot_rgb.empty()) {
    fprintf(stderr, "sceneshot: the run ended before step %d\n", (int)shot_step);
    return 4;
  }
  if (!stbi_write_png(argv[2], SURFACE_WIDTH, SURFACE_HEIGHT, 3, shot_rgb.data(), SURFACE_WIDTH * 3)) {
    fprintf(stderr, "sceneshot: cannot write %s\n", argv[2]);
    return 4;
  }
  return 0;
}
