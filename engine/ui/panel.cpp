// panel.cpp -- the panel picture, toolkit colours, showing the panel screen
// on the display and clearing it.
#include "ui/panel.h"

#include <string.h>

#include "core/engine.h"
#include "platform/surface.h"
#include "render/pcx.h"
#include "render/layer2d.h"

// Turns the 8-bit panel screen into 16-bit pixels on the locked back buffer and flips it.
// panel_picture_load must run first, as it supplies both the toolkit tiles and the palette16 table
// that show converts with. The mouse pointer is drawn into the panel screen itself for the length
// of one conversion, then the pixels beneath it are put back from a work area inside the panel
// picture.
PanelState PANEL;

// In PanelColour order.
static const PanelColourPixel COLOUR_PIXELS[] = {
    {0, 0}, {28, 3}, {23, 0}, {37, 0}, {49, 0}, {52, 0}, {85, 0}, {86, 0}, {88, 0}, {38, 0},
};
static_assert(sizeof COLOUR_PIXELS / sizeof COLOUR_PIXELS[0] == PANEL_COLOUR_CHOICE + 1,
              "one pixel per toolkit colour");

int32_t panel_colour(int32_t which) {
  if (which < 0 || which > PANEL_COLOUR_CHOICE) return 0;
  // PANEL_COLOUR_TITLE is 1, so it reads pixel (28, 3) at offset 3 * 128 + 28 = 412.
  return BLOCKS.panel_picture[COLOUR_PIXELS[which].y * PANEL_PICTURE_W + COLOUR_PIXELS[which].x];
}

int32_t panel_picture_load(const text* path) {
  uint8_t* pixels = layer2d_scratch();
  int32_t w = 1, h = 1;
  pcx_read(path, pixels, LAYER2D_SCRATCH_BYTES, PCX_PALETTE_RAW, &w, &h);
  // Leaving before the memset keeps the previous picture intact.
  if (PCX.fallback) return 0;
  memset(BLOCKS.panel_picture, 0, PANEL_PICTURE_W * PANEL_PICTURE_ROWS);
  for (int32_t y = 0; y < h && y < PANEL_PICTURE_ROWS; ++y)
    memcpy(BLOCKS.panel_picture + y * PANEL_PICTURE_W, pixels + y * w, w < PANEL_PICTURE_W ? w : PANEL_PICTURE_W);
  // The panel picture's palette is the engine's global palette.
  palette_set(pixels + w * h);
  // Must follow palette_set, so that the copy holds the new palette.
  memcpy(PANEL.palette16, PALETTE.c16, sizeof PANEL.palette16);
  PANEL.picture_loaded = 1;
  return 1;
}

// Copies the 16 x 16 screen pixels at the pointer into the work area (save 1)
// or back (save 0).
static void pointer_area(int32_t mx, int32_t my, int32_t save) {
  for (int32_t r = 0; r < 16; ++r) {
    // Only the right and bottom edges are checked here; show has already raised negative
    // coordinates to 0.
    if (my + r >= PANEL_H) break;
    for (int32_t c = 0; c < 16; ++c) {
      if (mx + c >= PANEL_W) break;
      uint8_t* screen = BLOCKS.panel_screen + (my + r) * PANEL_W + mx + c;
      uint8_t* work = BLOCKS.panel_picture + (40 + r) * PANEL_PICTURE_W + 16 + c;
      if (save) *work = *screen;
      else *screen = *work;
    }
  }
}

static void show(int32_t with_pointer) {
  if (ENGINE.window_active != 1) return;
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (!back) return;
  int32_t mx = TEXTRT.mouse_x, my = TEXTRT.mouse_y;
  if (mx < 0) mx = 0;
  if (my < 0) my = 0;
  if (with_pointer) {
    pointer_area(mx, my, 1);
    panel_blit(0, 40, 16, 16, mx, my, 1);
  }
  for (int32_t y = 0; y < PANEL_H; ++y) {
    const uint8_t* in = BLOCKS.panel_screen + y * PANEL_W;
    // The pitch counts bytes, so the row is found through a byte pointer.
    uint16_t* out = (uint16_t*)((uint8_t*)back + y * pitch);
    for (int32_t x = 0; x < PANEL_W; ++x) out[x] = PANEL.palette16[in[x]];
  }
  if (with_pointer) pointer_area(mx, my, 0);
  surface_unlock();
  surface_flip();
}

void screen_show(void) { show(!PANEL.overlay); }
void panel_show(void) { show(!PANEL.overlay); }
void screen_show_plain(void) { show(0); }

void screen_clear(void) { memset(BLOCKS.panel_screen, 0, PANEL_W * PANEL_H); }

void display_clear(void) {
  // Filled on both sides of the flip, so the surface that comes up next is black too.
  surface_fill(0);
  surface_flip();
  surface_fill(0);
}

void panel_print(const text* s) { draw_text(s); }
