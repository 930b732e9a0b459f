// capture.cpp -- frame capture: when the environment variable
// ZELKO_FRAME_CAPTURE names a folder, every presented picture is written
// there as frame_NNNNN.png (picture tests of the tool screens, the pictures
// of the documentation).
#include "platform/capture.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform/picture_png.h"

enum { CAPTURE_MAX_FILES = 4000 };

static struct {
  int32_t env_read;     // 1 once the variable was looked at
  const char* folder;   // capture folder, 0 none
  int32_t written;      // pictures written
} CAPTURE;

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
  if (!pixels || !CAPTURE.folder || CAPTURE.written >= CAPTURE_MAX_FILES) return;
  char path[4096];
  snprintf(path, sizeof path, "%s/frame_%05d.png", CAPTURE.folder, (int)CAPTURE.written++);
  if (!picture_png_write(path, pixels, pitch_bytes, CAPTURE_W, CAPTURE_H))
    fprintf(stderr, "CAPTURE: cannot write %s\n", path);
}
