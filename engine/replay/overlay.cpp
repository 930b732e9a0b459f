// overlay.cpp -- the step counter a window replay shows over each frame:
// "Replay step S of N" at the right end of the top band of the picture
// (the left end is the debugger's watch line), drawn with the panel font
// on the panel screen's band (saved and put back) and copied through the
// panel palette.
#include <string.h>

#include "core/engine.h"
#include "core/testrun.h"
#include "platform/surface.h"
#include "replay/replay.h"
#include "ui/panel.h"

enum { OVERLAY_ROWS = 10, OVERLAY_LEFT = 440 };

void player_overlay_draw(void) {
  if (!SURFACE.back || !BLOCKS.panel_screen) return;
  static uint8_t saved[OVERLAY_ROWS * PANEL_W];
  memcpy(saved, BLOCKS.panel_screen, sizeof saved);
  memset(BLOCKS.panel_screen, 0, sizeof saved);
  text* line = text_set(text_new(), "Replay step ");
  text_append(line, text_from_int(REPLAY.step));
  text_append_c(line, " of ");
  text_append(line, text_from_int(replay_steps()));
  int32_t x = TEXTRT.text_cursor_x, y = TEXTRT.text_cursor_y, colour = PANEL.text_colour;
  set_text_colour(WHITE_TEXT);
  set_text_cursor(OVERLAY_LEFT, 0);
  draw_text(line);
  set_text_colour(colour);
  set_text_cursor(x, y);
  text_release(line);
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (back) {
    for (int32_t row = 0; row < OVERLAY_ROWS; ++row) {
      uint16_t* out = (uint16_t*)((uint8_t*)back + row * pitch);
      const uint8_t* in = BLOCKS.panel_screen + row * PANEL_W;
      for (int32_t col = OVERLAY_LEFT; col < PANEL_W; ++col) out[col] = in[col] ? PANEL.palette16[in[col]] : 0;
    }
    surface_unlock();
  }
  memcpy(BLOCKS.panel_screen, saved, sizeof saved);
}

void replay_overlay(void) {
  if (REPLAY.mode == REPLAY_PLAYING) player_overlay_draw();
}
