// layer2d.cpp -- the two 2D passes of a frame, checked access to 2D instances,
// arena storage for loaded pictures and the 2D refresh and position built-ins.
#include "render/layer2d.h"

#include <string.h>

#include "core/engine.h"
#include "platform/surface.h"
#include "project/project.h"
#include "project/slot.h"
#include "render/pcx.h"
#include "text/files.h"

// Draws the 2D elements in two passes around the 3D views and gives the picture loaders their
// working memory. Frames and backgrounds go down in the pre-pass, counters and sprites in the
// overlay pass, both in slot order, so later slots cover earlier ones. Loaders decode into the one
// scratch buffer and keep results in the arena. Slots hold instances as 32-bit addresses, which
// are checked for range and alignment before use. The refresh built-ins only set a countdown that
// the pre-pass uses up.
Layer2d LAYER2D = {0, -1, 0, 0};

int32_t layer2d_element_limit(void) {
  int32_t n = LAYER2D.element_count;
  if (n <= 0) n = project_element_count();
  if (n <= 0 || n > MAX_ELEMENTS) n = MAX_ELEMENTS;
  return n;
}

static int32_t shown(const int32_t* slot) {
  return (slot[W_STATUS] & (STATUS_ON | STATUS_SHOWN)) == (STATUS_ON | STATUS_SHOWN);
}

int32_t* layer2d_instance(int32_t element, const char* tag) {
  if (element < 0 || element >= MAX_ELEMENTS) return 0;
  uint32_t address = (uint32_t)BLOCKS.slots[element * SLOT_WORDS + W_INSTANCE];
  uint32_t first = (uint32_t)(uintptr_t)BLOCKS.instances;
  // The address must be the start of a 64-byte entry within the block; a tag of 0 accepts any kind
  // of entry.
  if (address < first || address >= first + BLOCK_INSTANCES || (address - first) % 64) return 0;
  int32_t* entry = (int32_t*)(uintptr_t)address;
  if (tag && memcmp(entry, tag, 4) != 0) return 0;
  return entry;
}

int32_t* layer2d_slot(int32_t address) {
  uint32_t a = (uint32_t)address, first = (uint32_t)(uintptr_t)BLOCKS.slots;
  if (a < first || a >= first + BLOCK_SLOTS || (a - first) % SLOT_BYTES) return 0;
  return (int32_t*)(uintptr_t)a;
}

// Decoding room for one picture with its palette (pictures up to 1024 x 1024).
static uint8_t scratch[LAYER2D_SCRATCH_BYTES];

// Shared by the loaders: the contents last only until the next picture is decoded, so keep what is
// needed in layer2d_take storage.
uint8_t* layer2d_scratch(void) { return scratch; }

uint8_t* layer2d_take(int32_t bytes) {
  // Rounds the start up to a multiple of 4: a fill of 10 starts the next piece at 12. On failure
  // the fill is left unchanged.
  uint32_t fill = (BLOCKS.arena_fill + 3u) & ~3u;
  if (bytes < 0 || fill > BLOCK_ARENA || (uint32_t)bytes > BLOCK_ARENA - fill) return 0;
  BLOCKS.arena_fill = fill + (uint32_t)bytes;
  return BLOCKS.arena + fill;
}

int32_t layer2d_in_arena(int32_t address, int32_t bytes) {
  uint32_t a = (uint32_t)address, first = (uint32_t)(uintptr_t)BLOCKS.arena;
  // Compares with the room left instead of adding address and length, which could wrap around in
  // 32 bits.
  return bytes >= 0 && a >= first && a - first <= BLOCK_ARENA && (uint32_t)bytes <= BLOCK_ARENA - (a - first);
}

text* layer2d_frame_path(const text* path, int32_t k) {
  text* r = text_result();
  // The last three characters give way to k in three digits: "fire.001" with k = 2 gives
  // "fire.002".
  int32_t n = path->length - 3;
  if (n < 0) n = 0;
  char digits[4] = {(char)('0' + k / 100 % 10), (char)('0' + k / 10 % 10), (char)('0' + k % 10), 0};
  memmove(r->chars, path->chars, n);
  r->length = n;
  memcpy(r->chars + n, digits, 3);
  r->length = n + 3;
  return r;
}

int32_t layer2d_frame_count(const text* path) {
  text* name = text_new();
  // Picture 1 is counted without a look at the disk, so the result is at least 1. The first gap
  // ends the count: with 002 and 003 present and 004 missing it is 3.
  int32_t k = 2;
  for (; k <= 999; ++k) {
    text_copy(name, layer2d_frame_path(path, k));
    if (!file_exists(name)) break;
  }
  text_release(name);
  return k - 1;
}

int32_t layer2d_pre_pass_element(int32_t e, uint16_t* back, int32_t pitch) {
  int32_t* slot = BLOCKS.slots + e * SLOT_WORDS;
  if (!shown(slot)) return 0;
  if (layer2d_instance(e, "d3f.")) {
    // The countdown runs only while the element is shown. At 0 the frame is not drawn but still
    // returns 1, which keeps frame_pre_pass from trying it as a camera.
    if (slot[W_AREA_LEFT] > 0) {
      slot[W_AREA_LEFT]--;
      frame2d_draw(e, back, pitch);
    }
    return 1;
  }
  if (layer2d_instance(e, "d3g.")) {
    background_fill(e, back, pitch);
    return 1;
  }
  return 0;
}

// Takes the same step per element as frame_pre_pass in frame_draw.cpp, but without the camera
// fills.
void layer2d_pre_pass(void) {
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (!back) return;
  int32_t n = layer2d_element_limit();
  for (int32_t e = 0; e < n; ++e) layer2d_pre_pass_element(e, back, pitch);
  surface_unlock();
}

void layer2d_overlay_pass(void) {
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (!back) return;
  int32_t n = layer2d_element_limit();
  for (int32_t e = 0; e < n; ++e) {
    if (!shown(BLOCKS.slots + e * SLOT_WORDS)) continue;
    if (layer2d_instance(e, "d3h.")) counter_draw(e, back, pitch);
    else if (layer2d_instance(e, "d3e.")) sprite_draw(e, back, pitch);
  }
  surface_unlock();
}

void layer2d_draw_all(void) {
  layer2d_pre_pass();
  layer2d_overlay_pass();
}

// ---- built-ins ----------------------------------------------------------------------

__attribute__((weak)) int32_t scene_project_point(int32_t, float, float, float, float out[4]) {
  // Weak default, replaced when the definition in frame_draw.cpp is linked in; its 0 makes
  // sprite_3d_pos leave the sprite alone.
  out[0] = out[1] = out[2] = 0;
  out[3] = 1;
  return 0;
}

int32_t sprite_3d_pos(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  int32_t* sprite = layer2d_slot(a1);
  int32_t* element = layer2d_slot(a2);
  int32_t* camera = layer2d_slot(a3);
  if (!sprite || !element || !camera) return 0;
  float p[4];
  // The pointer difference counts 32-bit words, hence the division by the words per slot.
  int32_t camera_index = (int32_t)((camera - BLOCKS.slots) / SLOT_WORDS);
  if (!scene_project_point(camera_index, element[W_POS_X] / 512000.0f, element[W_POS_Y] / 512000.0f,
                           element[W_POS_Z] / 512000.0f, p))
    return 0;
  // p[0], p[1] are already the screen pixel (divided by w once).
  float w = p[3];
  if (w != 0) {
    sprite[W_POS_X] = (int32_t)p[0] + a4;
    sprite[W_POS_Y] = (int32_t)p[1] + a5;
  }
  // The limit keeps the scaled result within 32 bits: 3906 * 512000 is 1999872000, below
  // 2147483647.
  if (!(w >= -3906.0f)) w = -3906.0f;  // NaN clamps low too
  if (w > 3906.0f) w = 3906.0f;
  return (int32_t)(w * 512000.0f);
}

int32_t frame_refresh(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  int32_t* slot = layer2d_slot(a1);
  // Asks for four draws; a repeated request restarts the count instead of adding to it. The tag is
  // not checked, and counters use this word as their divisor, so pass a frame's slot.
  if (slot) slot[W_AREA_LEFT] = 4;
  return 0;
}

int32_t frame_refresh_all(int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  int32_t n = layer2d_element_limit();
  // Hidden frames are set too and keep their count until they are shown.
  for (int32_t e = 0; e < n; ++e)
    if (layer2d_instance(e, "d3f.")) BLOCKS.slots[e * SLOT_WORDS + W_AREA_LEFT] = 4;
  return 0;
}
