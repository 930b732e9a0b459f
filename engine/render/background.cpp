// background.cpp -- filled backgrounds: one colour filling a rectangle of the
// screen before the 3D views.
#include <stdio.h>
#include <string.h>

#include "core/engine.h"
#include "project/slot.h"
#include "render/layer2d.h"
#include "render/pcx.h"
#include "text/files.h"

// Loads filled backgrounds into instance entries and paints them into a 16-bit screen buffer.
// background_load takes the entry from a .g3d file or builds it from a picture, and
// background_fill later looks it up by its "d3g." tag and uses word 3 as the palette index.
static int32_t ends_with_g3d(const text* path) {
  if (path->length < 4) return 0;
  const char* e = path->chars + path->length - 4;
  return e[0] == '.' && (e[1] | 32) == 'g' && e[2] == '3' && (e[3] | 32) == 'd';
}

// Reads a 64-byte entry file; 1 when the file was there.
static int32_t g3d_read(const text* path, int32_t* entry) {
  char name[1100];
  file_os_name(path, name, sizeof name);
  FILE* f = fopen(name, "rb");
  if (!f) return 0;
  // Cleared first, so a file shorter than 64 bytes leaves the rest of the entry zero.
  memset(entry, 0, 64);
  size_t n = fread(entry, 1, 64, f);
  fclose(f);
  return n > 0;
}

int32_t background_load(const text* path, int32_t instance) {
  if (instance < 0 || instance >= 4096) return 0;
  int32_t* entry = (int32_t*)(BLOCKS.instances + 64 * instance);
  int32_t loaded = 1;
  if (ends_with_g3d(path)) {
    if (!g3d_read(path, entry)) {
      // Stays 0 even if the default file is found, so the caller learns that the named one could
      // not be read. Without either, the entry is 640 by 480 in colour 0.
      loaded = 0;
      text* fallback = text_new();
      text_copy(fallback, ENGINE.working_folder);
      text_append_c(fallback, "bckgrnds/default_.g3d");
      if (!g3d_read(fallback, entry)) {
        memset(entry, 0, 64);
        entry[1] = 640;
        entry[2] = 480;
      }
      text_release(fallback);
    }
  } else {
    uint8_t* pixels = layer2d_scratch();
    int32_t w = 1, h = 1;
    pcx_read(path, pixels, LAYER2D_SCRATCH_BYTES, PCX_PALETTE_RAW, &w, &h);
    loaded = !PCX.fallback;
    memset(entry, 0, 64);
    entry[1] = w;
    entry[2] = h;
    // Only the picture's size and its first pixel are kept; that pixel's index becomes the fill
    // colour.
    entry[3] = pixels[0];
  }
  // The entry is always a filled background, whatever the file says.
  memcpy(entry, "d3g.", 4);
  return loaded;
}

void background_fill(int32_t element, uint16_t* back, int32_t pitch) {
  const int32_t* entry = layer2d_instance(element, "d3g.");
  if (!entry) return;
  const int32_t* slot = BLOCKS.slots + element * SLOT_WORDS;
  int32_t l = slot[W_AREA_LEFT], t = slot[W_AREA_TOP], r = slot[W_AREA_RIGHT], b = slot[W_AREA_BOTTOM];
  if (l < 0) l = 0;
  if (t < 0) t = 0;
  // Right and bottom are inclusive, so 639 and 479 are the last valid ones. An area with left
  // beyond right draws nothing.
  if (r > 639) r = 639;
  if (b > 479) b = 479;
  uint16_t c = PALETTE.c16[entry[3] & 255];
  for (int32_t y = t; y <= b; ++y) {
    // pitch counts bytes, hence the step through a byte pointer.
    uint16_t* row = (uint16_t*)((uint8_t*)back + y * pitch);
    for (int32_t x = l; x <= r; ++x) row[x] = c;
  }
}
