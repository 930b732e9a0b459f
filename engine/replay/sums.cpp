// sums.cpp -- the checksums a replay file carries: the project's element
// records as the project file writes them (without their brain file paths,
// which name working copies) with its collision map, and the content of every brain.
#include <stdlib.h>

#include "brain/brainfile.h"
#include "brain/compiler_internal.h"
#include "core/engine.h"
#include "project/project.h"
#include "project/project_internal.h"
#include "replay/replay.h"

static uint32_t sums_add(uint32_t h, const void* bytes, int32_t count) {
  const uint8_t* p = (const uint8_t*)bytes;
  for (int32_t i = 0; i < count; ++i) {
    h ^= p[i];
    h *= 16777619u;  // FNV-1a, 32 bits
  }
  return h;
}

static int32_t sums_elements(void) {
  int32_t n = project_element_count();
  return n < 0 ? 0 : n > MAX_ELEMENTS ? MAX_ELEMENTS : n;
}

uint32_t sums_project(void) {
  uint32_t h = 2166136261u;
  text* record = text_new();
  text* none = text_new();
  for (int32_t e = 0; e < sums_elements(); ++e) {
    text_copy(record, field_set(ELEMENT_RECORDS[e], F_BRAIN, none, '|'));
    project_fold_paths(record);  // paths as the project file writes them
    h = sums_add(h, record->chars, record->length);
    h = sums_add(h, "\n", 1);
  }
  text_release(none);
  text_release(record);
  if (BLOCKS.collision_map) h = sums_add(h, BLOCKS.collision_map, BLOCK_COLLISION_MAP);
  return h;
}

uint32_t sums_brains(void) {
  uint32_t h = 2166136261u;
  text path;
  for (int32_t e = 0; e < sums_elements(); ++e) {
    text_copy(&path, brain_path(e));
    int32_t size = 0;
    char* content = brain_file_read(&path, &size);
    if (content) h = sums_add(h, content, size);
    free(content);
    h = sums_add(h, "\n", 1);
  }
  return h;
}
