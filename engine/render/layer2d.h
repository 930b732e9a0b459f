// layer2d.h -- the 2D layers of a run: frames and filled backgrounds drawn
// before the 3D views, sprites and counters after them, their loading into
// visual instances, pixel-exact picking and the 2D refresh built-ins.
//
// Visual instance entries (64 bytes, 16 words) of the 2D kinds:
//   sprite  "d3e."  w1 span list address  w2 its byte size  w3 width
//                   w4 height  w5 address of its 512-byte 16-bit palette
//   frame   "d3f."  w1 compressed 640 x 480 picture  w2 16-bit palette
//                   w3 compressed byte size
//   filled  "d3g."  w1 width  w2 height  w3 palette index of the fill colour
//   counter "d3h."  w1 counter header address  w2 width  w3 height
//
// Sprite span list: spans of non-transparent pixels, each
//   int32 screen byte offset (row x pitch + 2 x column), int32 n,
//   int32 column, int32 row, n palette indices; the next span follows at
//   once (16 + n bytes); the list ends with the int32 0x7FFFFFFF.
// Frame picture: per row, a byte < 192 is one pixel, a byte >= 192 is a run
//   of (byte & 0x3F) copies of the next byte; runs stop at 63 and every single
//   non-zero pixel is a run of 1.
// Counter: the picture's pixels (remapped to the global palette), then the
//   header below. Glyph k starts after the k-th index-255 marker of the
//   picture's first row and runs to the next marker (0-9 digits, 10 plus,
//   11 minus, 12 separator).
#pragma once
#include <stdint.h>
#include "text/text.h"

enum { COUNTER_GLYPHS = 13, COUNTER_MARKER = 255, LAYER2D_SCRATCH_BYTES = 1024 * 1024 + 768 };

struct CounterHeader {
  int32_t width, height;             // picture size
  int32_t pixels;                    // address of width x height palette indices
  int32_t start[COUNTER_GLYPHS];     // address of each glyph's first column (row 0)
  int32_t glyph_width[COUNTER_GLYPHS];
};

// 2D drawing state shared by the run and the editing tools.
struct Layer2d {
  int32_t editor_mode;     // 1 in the virtual editor: clip rectangles outlined
  int32_t selected;        // element drawn blinking in the editor, -1 none
  int32_t blink;           // flips on each draw of the selected sprite
  int32_t element_count;   // elements of the project; slots above are copies
};
extern Layer2d LAYER2D;

// ---- layer2d.cpp: passes, instances, storage --------------------------------------
// Elements the passes and picks visit: the project's element count (slots
// above it are copies of the last element), 256 when no project is known.
int32_t layer2d_element_limit(void);
// Both passes (frame draw calls this after the 3D read-back, before the flip).
void layer2d_draw_all(void);
// Frames whose word 15 is above 0 (counting it down) and filled backgrounds.
void layer2d_pre_pass(void);
// The pre-pass step of one slot into a locked back buffer: a shown frame is
// drawn (while its counter lasts), a shown filled background filled. 1 when
// the slot is one of these kinds.
int32_t layer2d_pre_pass_element(int32_t element, uint16_t* back, int32_t pitch);
// Counters and sprites in slot order; nothing when the back buffer cannot be locked.
void layer2d_overlay_pass(void);
// The instance entry a slot shows when it is of the given kind ("d3e." ...),
// else 0. Checks that slot word 0 points at an entry of the instance table.
int32_t* layer2d_instance(int32_t element, const char* tag);
// Checked slot of a slot address from a brain; 0 when it is none.
int32_t* layer2d_slot(int32_t address);
// Decoding room of LAYER2D_SCRATCH_BYTES for the loaders.
uint8_t* layer2d_scratch(void);
// Room in the general arena (4-byte aligned), 0 when it is full.
uint8_t* layer2d_take(int32_t bytes);
// 1 when [address, address + bytes) lies inside the general arena.
int32_t layer2d_in_arena(int32_t address, int32_t bytes);
// The picture of animation frame k (k >= 2): path without its last three
// characters followed by k in three digits ("ball.pcx" -> "ball.002").
text* layer2d_frame_path(const text* path, int32_t k);
// The number of pictures of a sprite aspect: 1 + the numbered frames present.
int32_t layer2d_frame_count(const text* path);

// ---- sprite2d.cpp ---------------------------------------------------------------
// Loads a sprite picture into instance entry `instance`; 1 loaded, 0 when the
// picture could not be read (the entry is then a 1 x 1 transparent sprite).
int32_t sprite_load(const text* path, int32_t instance);
void sprite_draw(int32_t element, uint16_t* back, int32_t pitch);
// 1 when the mouse pointer is on a non-transparent pixel of the shown sprite.
int32_t sprite_pick(int32_t element);

// ---- counter.cpp ----------------------------------------------------------------
// Loads a counter picture; without exactly 13 markers the default counter
// "counters/default_.pcx" of the working folder is loaded instead.
int32_t counter_load(const text* path, int32_t instance);
void counter_draw(int32_t element, uint16_t* back, int32_t pitch);
// The topmost shown counter under the mouse pointer, -1 for none.
int32_t counter_pick(void);

// ---- frame2d.cpp ----------------------------------------------------------------
int32_t frame2d_load(const text* path, int32_t instance);
void frame2d_draw(int32_t element, uint16_t* back, int32_t pitch);

// ---- background.cpp -------------------------------------------------------------
// A ".g3d" aspect is a 64-byte file read as the entry; others are pictures.
int32_t background_load(const text* path, int32_t instance);
void background_fill(int32_t element, uint16_t* back, int32_t pitch);

// ---- layer2d.cpp: built-ins (handler form: self, then the arguments) --------------
// sprite_3d_pos(sprite, element, camera, dx, dy): places the sprite where the
// element's position appears in the camera's view; returns the clamped w
// times 512000.
int32_t sprite_3d_pos(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
// frame_refresh(e): the frame is drawn on the next 4 frames.
int32_t frame_refresh(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
// frame_refresh_all(): every frame element is drawn on the next 4 frames.
int32_t frame_refresh_all(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);

// The 3D side's projection of a point (scene units) through a camera
// element's viewport: out = screen x, y (pixels, already divided by w), z and
// w (the depth in front of the camera); 0 when the element is no camera. A weak default in layer2d.cpp answers 0.
int32_t scene_project_point(int32_t camera_element, float x, float y, float z, float out[4]);
