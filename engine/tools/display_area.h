// display_area.h -- the area rectangle shown inverted on the panel screen,
// the display-area editor of run mode 14 and its corner rules.
#pragma once
#include <stdint.h>
#include "text/text.h"

// Shows the rectangle left, top, right, bottom inverted (an exclusive or with
// 255) unless it is shown already; remembers it.
void area_rect_draw(const int32_t area[4]);
// Inverts the rectangle last shown again, so it is gone; nothing when none is shown.
void area_rect_erase(void);
// Forgets the rectangle shown (after the screen was cleared).
void area_rect_forget(void);
// One press of the display-area editor at pointer (px, py): moves the nearer
// corner, snapped to multiples of 8, keeping 8 pixels between the edges.
void area_corner_press(int32_t area[4], int32_t px, int32_t py);
// One press of the hood editor at pointer row py: moves the nearer of top and bottom.
void area_line_press(int32_t area[4], int32_t py);
// The status line "l,t/r,b (wxh)" of an area (result text).
text* area_status_text(const int32_t area[4]);
// Run mode 14: reads the scripted tool input, then edits area.
void display_area_run_mode(int32_t area[4]);
// The display-area editor on area.
void display_area_edit(int32_t area[4]);
