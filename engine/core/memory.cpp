// memory.cpp -- the engine's memory blocks, permanent texts and identity
// tables, set up once at start and freed when the window is destroyed.
#include <stdlib.h>
#include <string.h>

#include "core/engine.h"
#include "platform/fixedmem.h"
#include "text/files.h"

// Allocates the engine's memory once and hands it out through the shared BLOCKS, TABLES, FILES,
// ENGINE and SETTINGS records. engine_memory_init has to run first, since engine_tables_load fills
// buffers it allocated and builds its paths with pool texts. The slots, instances and globals are
// mapped at fixed addresses; the other blocks come zeroed from the heap. Nothing is released here,
// so the pointers stay valid until the process ends.
static_assert(BLOCK_FILE_BUFFER == FILE_BUFFER_BYTES, "the text library knows the file buffer's size");

Blocks BLOCKS;
Engine ENGINE;
Settings SETTINGS;
text** ELEMENT_RECORDS;

static text* listing_table[514];
static text* record_table[258];
static text* single_texts[64];

static uint8_t* block_new(uint32_t bytes) {
  uint8_t* p = (uint8_t*)calloc(1, bytes);
  if (!p) abort();  // start-up cannot go on without its blocks
  return p;
}

// The blocks whose addresses brains keep (element and instance addresses,
// globals compiled into code) get their fixed places.
static uint8_t* block_fixed(uint32_t address, uint32_t bytes, const char* name) {
  uint8_t* p = (uint8_t*)fixedmem_map(address, bytes, 1, name);
  if (!p) abort();
  return p;
}

void engine_memory_init(void) {
  static int done = 0;
  // A second call returns at once; running the body again would replace the blocks and lose the
  // state loaded into them.
  if (done) return;
  done = 1;
  BLOCKS.panel_screen = block_new(BLOCK_PANEL_SCREEN);
  // Rows are 640 bytes apart, so row 2 starts at byte 1280; the 480 rows take 307200 of the
  // block's 311296 bytes.
  for (int y = 0; y < 480; ++y) BLOCKS.panel_rows[y] = BLOCKS.panel_screen + 640 * y;
  BLOCKS.text_pool = block_new(BLOCK_TEXT_POOL);
  BLOCKS.arena = block_new(BLOCK_ARENA);
  BLOCKS.arena_fill = 0;
  BLOCKS.slots = (int32_t*)block_fixed(FIXED_SLOTS, BLOCK_SLOTS, "object slot block");
  BLOCKS.instances = block_fixed(FIXED_INSTANCES, BLOCK_INSTANCES, "visual instance table");
  BLOCKS.collision_map = block_new(BLOCK_COLLISION_MAP);
  BLOCKS.globals = (int32_t*)block_fixed(FIXED_GLOBALS, BLOCK_GLOBALS, "globals block");
  BLOCKS.work1 = block_new(BLOCK_WORK1);
  BLOCKS.work2 = block_new(BLOCK_WORK2);
  BLOCKS.work3 = block_new(BLOCK_WORK3);
  BLOCKS.work4 = block_new(BLOCK_WORK4);
  TABLES.sine = (int8_t*)block_new(BLOCK_SINE);
  TABLES.sine_big = (int32_t*)block_new(BLOCK_SINE_BIG);
  TABLES.atan = (int32_t*)block_new(BLOCK_ATAN);
  TABLES.random = block_new(BLOCK_RANDOM);
  BLOCKS.menu_bar = block_new(BLOCK_MENU_BAR);
  BLOCKS.panel_picture = block_new(BLOCK_PANEL_PICTURE);
  BLOCKS.extra1 = block_new(BLOCK_EXTRA1);
  BLOCKS.file_buffer = block_new(BLOCK_FILE_BUFFER);
  BLOCKS.track_buffer = block_new(BLOCK_TRACK_BUFFER);
  BLOCKS.extra4 = block_new(BLOCK_EXTRA4);
  BLOCKS.extra5 = block_new(BLOCK_EXTRA5);
  BLOCKS.extra6 = block_new(BLOCK_EXTRA6);
  FILES.file_buffer = BLOCKS.file_buffer;

  text_pool_init(BLOCKS.text_pool, BLOCK_TEXT_POOL);
  text_new_array(listing_table, 512);
  FILES.listing = listing_table;
  text_new_array(record_table, 256);
  ELEMENT_RECORDS = record_table;
  text_new_array(single_texts, 42);
  // s hands out the texts in order: twelve named ones, then the 23 paths, which makes 35 of the 42
  // requested.
  text** s = single_texts;
  ENGINE.working_folder = *s++;
  ENGINE.data_folder = *s++;
  ENGINE.engine_path = *s++;
  ENGINE.project_path = *s++;
  ENGINE.error_picture = *s++;
  ENGINE.scratch = *s++;
  SETTINGS.kept12 = *s++;
  SETTINGS.kept13 = *s++;
  SETTINGS.kept18 = *s++;
  SETTINGS.extra_text = *s++;
  SETTINGS.kept20 = *s++;
  SETTINGS.current_track = *s++;
  for (int i = 0; i < 23; ++i) SETTINGS.paths[i] = *s++;

  for (int i = 0; i < 4096; ++i) BLOCKS.identity4096[i] = i;
  for (int i = 0; i < 256; ++i) BLOCKS.identity256[i] = i;
  // Zero would read as a request for level 0, so "no request" has to be set explicitly.
  ENGINE.exit_request = -1;
  ENGINE.window_active = 1;
}

static void table_read(const text* folder, const char* name, void* block, int32_t bytes) {
  text* path = text_new();
  text_copy(path, folder);
  text_append_c(path, name);
  // A file shorter than its block is skipped whole, so a table is not left half replaced: atan.bin
  // needs at least 2880 bytes, and bytes beyond that are ignored. On a second load from another
  // folder, a skipped file leaves the earlier contents in place.
  if (file_size(path) >= bytes) file_read_piece(path, 0, bytes, block);
  text_release(path);
}

void engine_tables_load(const text* folder) {
  table_read(folder, "sinus.bin", TABLES.sine, BLOCK_SINE);
  table_read(folder, "sinusbig.bin", TABLES.sine_big, BLOCK_SINE_BIG);
  table_read(folder, "atan.bin", TABLES.atan, BLOCK_ATAN);
  table_read(folder, "random.bin", TABLES.random, BLOCK_RANDOM);
}

void engine_memory_free(void) {
  // The blocks live until the process ends; the window layer calls this on
  // destroy, after which nothing touches them.
}
