// camera.cpp -- camera files and viewport fields, light settings, and their
// aspect call points.
#include "render/camera.h"
#include "render/model3ds.h"
#include "project/aspects.h"
#include "project/slot.h"
#include "core/engine.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

// Fills the instance entries of cameras and lights. camera_load reads a camera file into the row
// of this table that has the instance's number, and camera_view_set can then replace the viewport
// words of that row, finding it through the element's slot. The slot's instance word must
// therefore be set before a view is applied, or the call changes nothing. Lights need no row:
// light_parse packs their settings into the entry itself.
int32_t CAMERA_DATA[4096][CAMERA_WORDS];

static int32_t* camera_entry(int32_t instance) { return (int32_t*)(BLOCKS.instances + instance * 64); }

static int32_t camera_int(const char* s, const char** end) {
  while (*s == ' ') s++;
  int neg = 0;
  if (*s == '-') { neg = 1; s++; }
  int64_t v = 0;
  // Capped at each digit, so a long run of digits can't overflow. Without digits the result is 0.
  while (*s >= '0' && *s <= '9') { v = v * 10 + (*s++ - '0'); if (v > 100000000) v = 100000000; }
  if (end) *end = s;
  return (int32_t)(neg ? -v : v);
}

void camera_apply_area(int32_t* d, const char* area) {
  const char* defaults = "160/120/479/359/0/20&40/7";
  // The defaults are parsed first and the given area over them, so a short string keeps the rest:
  // "0/0/639/479" still ends with 0, 20, 40 and 7. An item that is present but empty counts as 0.
  int32_t v[8] = {0};
  const char* sources[2] = {defaults, area ? area : defaults};
  for (int s = 0; s < 2; s++) {
    const char* p = sources[s];
    for (int i = 0; i < 8 && *p; i++) {
      const char* e;
      v[i] = camera_int(p, &e);
      p = e;
      while (*p && *p != '/' && *p != '&') p++;
      if (*p) p++;
    }
  }
  int32_t x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3], n = v[4], a = v[5], b = v[6], e = v[7];
  // Keep the rectangle on the screen with its corners in order.
  if (x1 > x2) { int32_t t = x1; x1 = x2; x2 = t; }
  if (y1 > y2) { int32_t t = y1; y1 = y2; y2 = t; }
  x1 = x1 < 0 ? 0 : (x1 > 639 ? 639 : x1); x2 = x2 < 0 ? 0 : (x2 > 639 ? 639 : x2);
  y1 = y1 < 0 ? 0 : (y1 > 479 ? 479 : y1); y2 = y2 < 0 ? 0 : (y2 > 479 ? 479 : y2);
  if (e < 0) e = 0;
  if (e > 20) e = 20;
  // Both corners are inclusive. The default 160 to 479 gives width 320, last offset 319 and half
  // width 160; word 10 is 120 * 640 + 160 = 76960 and word 11 is (360 * 640 + 480) / 4 = 57720.
  // Word 16 is not written here.
  d[0] = x1; d[1] = y1;
  d[2] = x2 - x1 + 1; d[3] = x2 - x1; d[4] = (x2 - x1 + 1) / 2;
  d[5] = y2 - y1 + 1; d[6] = y2 - y1; d[7] = (y2 - y1 + 1) / 2;
  d[8] = x2; d[9] = y2;
  d[10] = y1 * 640 + x1;
  d[11] = ((y2 + 1) * 640 + x2 + 1) / 4;
  d[12] = -(1 << e); d[13] = e;
  d[14] = x1 + (x2 - x1) / 2; d[15] = y1 + (y2 - y1) / 2;
  d[17] = n; d[18] = a * 16; d[19] = b * 16;
}

static int32_t camera_read(const char* path, int32_t* data) {
  std::vector<uint8_t> f = model_file_bytes(path, 1 << 16);
  // Refused before data is touched, so the next fallback in camera_load still starts from a zeroed
  // row.
  if (f.size() < CAMERA_FILE_BYTES || memcmp(f.data(), "d30.", 4) != 0) return 0;
  for (int i = 0; i < CAMERA_WORDS; i++) {
    const uint8_t* p = f.data() + 64 + i * 4;
    data[i] = (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
  }
  return 1;
}

void camera_load(const char* path, int32_t element, int32_t instance) {
  if (instance < 0 || instance >= 4096) return;
  int32_t* d = CAMERA_DATA[instance];
  memset(d, 0, sizeof CAMERA_DATA[0]);
  // Tries the named file, then the default one, then the built-in view, which sets the viewport
  // words and leaves the others zero.
  if (!camera_read(path, d) && !camera_read("cameras/default_.03d", d)) camera_apply_area(d, 0);
  int32_t* entry = camera_entry(instance);
  memcpy(entry, "d30.", 4);
  entry[1] = element;
  entry[2] = (int32_t)(intptr_t)d;
}

int32_t* camera_data_of(int32_t element) {
  if (element < 0 || element >= MAX_ELEMENTS) return 0;
  int32_t* slot = BLOCKS.slots + element * SLOT_WORDS;
  intptr_t at = (intptr_t)(uint32_t)slot[W_INSTANCE] - (intptr_t)BLOCKS.instances;
  // Accepts only the start of an entry inside the table; a slot word of 0 gives a negative offset.
  // The tag check then turns away entries of other kinds.
  if (at < 0 || at >= 4096 * 64 || at % 64) return 0;
  int32_t* entry = (int32_t*)(BLOCKS.instances + at);
  if (memcmp(entry, "d30.", 4) != 0) return 0;
  return CAMERA_DATA[at / 64];
}

// "2/255-128-0/50" gives type 2, colour 255 << 16 | 128 << 8 | 0 = 16744448 and 50 in word 3.
// Without a slash the light is white and word 3 is 0.
void light_parse(const char* settings, int32_t element, int32_t instance) {
  if (instance < 0 || instance >= 4096) return;
  const char* p = settings ? settings : "";
  const char* e;
  int32_t type = camera_int(p, &e);
  int32_t rgb[3] = {255, 255, 255}, att = 0;
  p = strchr(e, '/');
  if (p) {
    p++;
    for (int i = 0; i < 3; i++) {
      rgb[i] = camera_int(p, &e);
      rgb[i] = rgb[i] < 0 ? 0 : (rgb[i] > 255 ? 255 : rgb[i]);
      p = e;
      // The dash separates the colours; left in place, camera_int would take it for a minus sign
      // and the next colour would be clamped to 0.
      if (*p == '-') p++;
    }
    const char* q = strchr(p, '/');
    if (q) att = camera_int(q + 1, 0);
  }
  if (type < 0 || type > 4) type = 0;
  int32_t* entry = camera_entry(instance);
  memcpy(entry, "d3l.", 4);
  entry[1] = type;
  entry[2] = rgb[0] << 16 | rgb[1] << 8 | rgb[2];
  entry[3] = att;
  entry[4] = element;
}

int32_t aspect_load_camera(int32_t element, const text* path, int32_t instance) {
  camera_load(path ? text_cstr(path) : "", element, instance);
  return 1;
}

void camera_view_set(int32_t element, const text* area) {
  int32_t* d = camera_data_of(element);
  if (d) camera_apply_area(d, area ? text_cstr(area) : 0);
}

int32_t aspect_load_light(int32_t element, const text* settings, int32_t instance) {
  light_parse(settings ? text_cstr(settings) : "", element, instance);
  return 1;
}
