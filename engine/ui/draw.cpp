// draw.cpp -- drawing on the panel screen: pixels, rectangles, lines and
// blocks of the panel picture, all cut at the screen's edges.
#include <stdlib.h>

#include "core/engine.h"
#include "ui/panel.h"

// Writes one byte per pixel into BLOCKS.panel_screen, row after row, PANEL_W bytes each. In
// pixels, lines and rectangles a negative colour flips bits: -3 turns 5 into 6, and a second pass
// turns 6 back into 5. Lines are clipped pixel by pixel here, while fills and blits do their own
// clipping.
void panel_pixel(int32_t x, int32_t y, int32_t colour) {
  if (x < 0 || y < 0 || x >= PANEL_W || y >= PANEL_H) return;
  uint8_t* p = BLOCKS.panel_screen + y * PANEL_W + x;
  *p = colour < 0 ? (uint8_t)(*p ^ (-colour)) : (uint8_t)colour;
}

// Both corners are included. A start outside the screen draws nothing; only the right and bottom
// are cut.
void fill_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
  if (x1 < 0 || y1 < 0 || x1 >= PANEL_W || y1 >= PANEL_H) return;
  if (x2 > PANEL_W - 1) x2 = PANEL_W - 1;
  if (y2 > PANEL_H - 1) y2 = PANEL_H - 1;
  for (int32_t y = y1; y <= y2; ++y) {
    uint8_t* row = BLOCKS.panel_screen + y * PANEL_W;
    for (int32_t x = x1; x <= x2; ++x) row[x] = colour < 0 ? (uint8_t)(row[x] ^ (-colour)) : (uint8_t)colour;
  }
}

// Bresenham's method with one error term for all directions. From (0,0) to (2,1) it sets (0,0),
// (1,1) and (2,1); equal ends give one pixel.
void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
  int32_t dx = abs(x2 - x1), dy = -abs(y2 - y1);
  int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int32_t err = dx + dy;
  for (;;) {
    panel_pixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    int32_t e2 = 2 * err;
    if (e2 >= dy) { err += dy; x1 += sx; }
    if (e2 <= dx) { err += dx; y1 += sy; }
  }
}

void draw_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
  draw_line(x1, y1, x2, y1, colour);
  draw_line(x2, y1, x2, y2, colour);
  draw_line(x2, y2, x1, y2, colour);
  draw_line(x1, y2, x1, y1, colour);
}

// Each pixel is checked against both picture and screen, so either rectangle may overhang.
void panel_blit(int32_t px, int32_t py, int32_t w, int32_t h, int32_t x, int32_t y, int32_t transparent) {
  for (int32_t r = 0; r < h; ++r) {
    if (py + r < 0 || py + r >= PANEL_PICTURE_ROWS || y + r < 0 || y + r >= PANEL_H) continue;
    for (int32_t c = 0; c < w; ++c) {
      if (px + c < 0 || px + c >= PANEL_PICTURE_W || x + c < 0 || x + c >= PANEL_W) continue;
      uint8_t v = BLOCKS.panel_picture[(py + r) * PANEL_PICTURE_W + px + c];
      if (transparent && !v) continue;
      BLOCKS.panel_screen[(y + r) * PANEL_W + x + c] = v;
    }
  }
}
