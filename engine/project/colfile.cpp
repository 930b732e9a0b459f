// colfile.cpp -- the collision map file beside a project: 65,536 bytes of
// pair values with the visibility settings overlaid at byte 65,024.
#include <string.h>

#include "core/engine.h"
#include "project/project.h"
#include "project/project_internal.h"
#include "text/files.h"

// Moves the collision map between its file and memory and keeps the visibility settings in step
// with the nine little-endian words inside it. Loading fills the map first and then decodes the
// settings; saving encodes them into the map before the bytes go out through a temporary file.
static int32_t word_at(const uint8_t* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

static void word_put(uint8_t* p, int32_t v) {
  uint32_t u = (uint32_t)v;
  p[0] = (uint8_t)u; p[1] = (uint8_t)(u >> 8); p[2] = (uint8_t)(u >> 16); p[3] = (uint8_t)(u >> 24);
}

// "race.prj" loses "prj" and gains "col", giving "race.col"; the extension must therefore have
// three characters.
text* colfile_path(const text* project_path) {
  text* t = text_new();
  text_copy(t, text_drop_right(project_path, 3));
  text_append_c(t, "col");
  text_copy(text_result(), t);
  text_release(t);
  return text_result();
}

static void visibility_from_map(void) {
  const uint8_t* b = BLOCKS.collision_map + COLLISION_SETTINGS_OFFSET;
  Visibility* v = &PROJECT.visibility;
  v->fog_start = word_at(b);
  v->fog_end = word_at(b + 4);
  v->fog_colour = word_at(b + 8);
  v->clip_distance = word_at(b + 12);
  v->background_top = word_at(b + 16);
  v->background_bottom_stored = word_at(b + 20);
  v->background_hood = word_at(b + 24);
  v->quality = word_at(b + 28);
  v->closeness = word_at(b + 32);
  // Stored 300 with top 100 gives 300; stored 0 with top 0 gives 479.
  v->background_bottom = v->background_bottom_stored > v->background_top ? v->background_bottom_stored : 479;
}

// Writes the bottom line as stored, not the effective one, so a substituted 479 never reaches the
// file. The word order must match visibility_from_map.
static void visibility_to_map(void) {
  uint8_t* b = BLOCKS.collision_map + COLLISION_SETTINGS_OFFSET;
  const Visibility* v = &PROJECT.visibility;
  const int32_t words[9] = {v->fog_start, v->fog_end, v->fog_colour, v->clip_distance,
                            v->background_top, v->background_bottom_stored, v->background_hood,
                            v->quality, v->closeness};
  for (int i = 0; i < 9; ++i) word_put(b + 4 * i, words[i]);
}

void visibility_default(void) {
  // A cleared settings block, read as the engine reads any other.
  memset(BLOCKS.collision_map + COLLISION_SETTINGS_OFFSET, 0, 36);
  visibility_from_map();
}

// A missing or empty file returns 0 and leaves map and settings as they were; project_load has
// cleared both beforehand.
int32_t colfile_load(const text* name) {
  text* path = text_new();
  text_copy(path, name);
  int32_t size = file_size(path), ok = 0;
  if (size > 0) {
    memset(BLOCKS.collision_map, 0, COLLISION_MAP_BYTES);
    int32_t n = size < COLLISION_MAP_BYTES ? size : COLLISION_MAP_BYTES;
    ok = file_read_piece(path, 0, n, BLOCKS.collision_map) == 0;
    if (!ok) memset(BLOCKS.collision_map, 0, COLLISION_MAP_BYTES);
    visibility_from_map();
  }
  text_release(path);
  return ok;
}

int32_t colfile_save(const text* name) {
  uint8_t* map = BLOCKS.collision_map;
  // Must run before visibility_to_map, because the settings sit in row 254 (254 * 256 = 65,024)
  // and would be wiped with it. With last = 2, rows 3 to 255 each lose columns 3 to 255.
  for (int32_t r = PROJECT.last + 1; r < 256; ++r)
    memset(map + 256 * r + (PROJECT.last + 1), 0, (size_t)(255 - PROJECT.last));
  visibility_to_map();
  text* path = text_new();
  text_copy(path, name);
  int32_t ok = savefile_open(0, path);
  text_release(path);
  if (!ok) return 0;
  file_select_output(0);
  file_write_bytes(map, COLLISION_MAP_BYTES);
  file_deselect_output();
  return savefile_commit(0);
}
