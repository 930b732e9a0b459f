// engine.h -- the engine's memory blocks, folders, run-mode record and the
// engine-wide flags. Start-up fills these once; every family reads them.
#pragma once
#include <stdint.h>
#include "text/text.h"

// Block sizes in bytes (allocated once at start, freed when the window goes).
enum {
  BLOCK_PANEL_SCREEN = 311296,   // 640 x 480 bytes + row table
  BLOCK_TEXT_POOL = 983040,
  BLOCK_ARENA = 3145728,         // loaded files, compiled brains
  BLOCK_SLOTS = 262144,          // 256 object slots x 1024
  BLOCK_INSTANCES = 262144,      // 4096 visual instances x 64
  BLOCK_COLLISION_MAP = 65536,
  BLOCK_GLOBALS = 737280,        // first 2048 words: brain globals
  BLOCK_WORK1 = 6000, BLOCK_WORK2 = 4096, BLOCK_WORK3 = 4096, BLOCK_WORK4 = 256,
  BLOCK_SINE = 115200, BLOCK_SINE_BIG = 14400, BLOCK_ATAN = 2880,
  BLOCK_MENU_BAR = 12800, BLOCK_PANEL_PICTURE = 16384, BLOCK_RANDOM = 2000,
  BLOCK_EXTRA1 = 737280, BLOCK_FILE_BUFFER = 1048576, BLOCK_TRACK_BUFFER = 524288,
  BLOCK_EXTRA4 = 6144, BLOCK_EXTRA5 = 24000, BLOCK_EXTRA6 = 4096,
};

enum { MAX_ELEMENTS = 256, SLOT_WORDS = 256, GLOBALS_COUNT = 2048 };

struct Blocks {
  uint8_t* panel_screen;        // 640 x 480 palette indices, stride 640
  uint8_t* panel_rows[480];     // row addresses into panel_screen
  uint8_t* text_pool;
  uint8_t* arena;               // general arena
  uint32_t arena_fill;          // fill pointer, bytes from arena start
  int32_t* slots;               // 256 slots x 256 words
  uint8_t* instances;           // 4096 x 64-byte visual instances
  uint8_t* collision_map;       // 256 x 256 bytes
  int32_t* globals;             // brain globals (2048 words) + work space
  uint8_t* work1; uint8_t* work2; uint8_t* work3; uint8_t* work4;
  uint8_t* menu_bar;            // virtual editor menu bar picture
  uint8_t* panel_picture;       // panels.pcx decoded
  uint8_t* extra1;              // work space (737,280)
  uint8_t* file_buffer;         // general file buffer (1,048,576)
  uint8_t* track_buffer;        // recorded-track buffer (524,288)
  uint8_t* extra4; uint8_t* extra5; uint8_t* extra6;
  int32_t identity4096[4096];   // 0, 1, 2, ... index lists for the renderer
  int32_t identity256[256];
};
extern Blocks BLOCKS;

struct Engine {
  text* working_folder;     // current folder at start, '/'-terminated
  text* data_folder;        // working folder + "data/", or itself (mode 0)
  text* engine_path;        // "engine.dll" or working folder + "temp.tmp"
  text* project_path;       // runmode.ini line 1
  text* error_picture;      // data folder + "error.bmp"
  text* scratch;            // scratch text for joining
  int32_t run_mode;         // runmode.ini line 2 (0 without the file)
  int32_t selected_element; // runmode.ini line 3
  int32_t runmode_extra[2]; // lines 4 and 5, read and ignored
  int32_t runmode_present;  // 1 when runmode.ini was found
  int32_t network_requested;// 1 when netmode.ini could be opened
  int32_t standalone;       // 1 in stand-alone play
  int32_t exit_request;     // -1 none; -2 end screen; -3 leave; -4 resume; n level
  int32_t window_active;    // drawing only while 1
  int32_t headless;         // 1 when there is no display (tests, headless run)
};
extern Engine ENGINE;

// zelko.ini (20 lines) and data/curpaths.ini (23 lines).
struct Settings {
  int32_t view;             // line 1: virtual editor view
  int32_t zoom;             // line 2
  int32_t velocity_mode;    // line 3
  int32_t editor_state[4];  // lines 4-7: brain text editor position state
  int32_t kept_ints[4];     // lines 8-11
  text* kept12; text* kept13;
  int32_t exemode;          // line 14
  int32_t sprite_clipping;  // line 15: 1 clipped
  int32_t kit_index;        // line 16
  int32_t kit_page;         // line 17
  text* kept18;
  text* extra_text;         // line 19: the project's extra text block
  text* kept20;
  text* paths[23];          // curpaths.ini lines 1..23 at index 0..22
  text* current_track;      // working folder + "tracks/default_.i3d"
};
extern Settings SETTINGS;

// ---- memory.cpp ---------------------------------------------------------
// Allocates every block, sets up the text pool with the permanent texts
// (listing table, element record table, single texts) and the identity
// tables. Needs no window; tests call it too. Safe to call once per process.
void engine_memory_init(void);
// Reads sinus.bin, sinusbig.bin, atan.bin and random.bin from a folder
// ('/'-terminated); a missing file leaves its block zeroed.
void engine_tables_load(const text* folder);
// Frees the blocks (window destroyed).
void engine_memory_free(void);

// Element record table: 257 permanent texts (index 0..256), filled by the
// project loader.
extern text** ELEMENT_RECORDS;
