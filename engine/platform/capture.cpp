// capture.cpp -- frame capture: every presented picture is handed to a
// watcher (tests) and, when the environment variable ZELKO_FRAME_CAPTURE
// names a folder, written there as frame_NNNNN.png (picture tests of the
// tool screens, the pictures of the documentation).
#include "platform/capture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <stb_image_write.h>

enum { CAPTURE_MAX_FILES = 4000 };

static struct {
  void (*watcher)(const uint8_t* rgb);  // told of every presented picture
  int32_t env_read;                     // 1 once the variable was looked at
  const char* folder;                   // capture folder, 0 none
  int32_t written;                      // pictures written
} CAPTURE;

void capture_watch(void (*watcher)(const uint8_t* rgb)) { CAPTURE.watcher = watcher; }

void capture_rgb(const uint16_t* pixels, int32_t pitch_bytes, uint8_t* rgb) {
  for (int32_t y = 0; y < CAPTURE_H; ++y) {
    const uint16_t* row = (const uint16_t*)((const uint8_t*)pixels + (size_t)y * pitch_bytes);
    for (int32_t x = 0; x < CAPTURE_W; ++x) {
      uint16_t p = row[x];
      uint8_t* o = rgb + ((size_t)y * CAPTURE_W + x) * 3;
      // Channels widened with their top bits repeated (31 -> 255, 63 -> 255).
      o[0] = (uint8_t)((p >> 11) << 3 | (p >> 13));
      o[1] = (uint8_t)(((p >> 5) & 63) << 2 | ((p >> 9) & 3));
      o[2] = (uint8_t)((p & 31) << 3 | ((p >> 2) & 7));
    }
  }
}

static void capture_env(void) {
  if (CAPTURE.env_read) return;
  CAPTURE.env_read = 1;
  const char* f = getenv("ZELKO_FRAME_CAPTURE");
  CAPTURE.folder = f && *f ? f : 0;
}

void capture_mark(int32_t entry) {
  capture_env();
  if (!CAPTURE.folder) return;
  char path[4096];
  snprintf(path, sizeof path, "%s/entries.txt", CAPTURE.folder);
  FILE* f = fopen(path, "ab");
  if (!f) return;
  fprintf(f, "%d %d\n", (int)entry, (int)CAPTURE.written - 1);
  fclose(f);
}

void capture_frame(const uint16_t* pixels, int32_t pitch_bytes) {
  capture_env();
  if (!pixels || (!CAPTURE.watcher && !CAPTURE.folder)) return;
  static uint8_t rgb[CAPTURE_W * CAPTURE_H * 3];
  capture_rgb(pixels, pitch_bytes, rgb);
  if (CAPTURE.watcher) CAPTURE.watcher(rgb);
  if (!CAPTURE.folder || CAPTURE.written >= CAPTURE_MAX_FILES) return;
  char path[4096];
  snprintf(path, sizeof path, "%s/frame_%05d.png", CAPTURE.folder, (int)CAPTURE.written++);
  if (!stbi_write_png(path, CAPTURE_W, CAPTURE_H, 3, rgb, CAPTURE_W * 3))
    fprintf(stderr, "CAPTURE: cannot write %s\n", path);
}
