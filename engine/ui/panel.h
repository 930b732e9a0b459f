// panel.h -- the panel toolkit: the 640 x 480 panel screen of palette indices,
// its drawing primitives, the bitmap fonts, the panels.pcx tiles, the control
// table and the standard boxes (message, status panel, input, choice).
#pragma once
#include <stdint.h>
#include "text/text.h"

// ---- panel.cpp: loading and showing ------------------------------------------
// Reads a font file (font.fnt / font8.fnt layout); 1 loaded, 0 when the file
// is missing or malformed (the previous font stays active).
int32_t panel_font_load(const text* path);
// Decodes panels.pcx into the panel picture block and its 16-bit palette;
// 1 loaded, 0 when missing (the built-in panel picture stays).
int32_t panel_picture_load(const text* path);
// Converts the panel screen through the panel palette into the back buffer
// (with the mouse pointer unless the overlay flag is set) and flips.
void panel_show(void);
// Draws s at TEXTRT.text_cursor_x/y with the active font and advances the
// cursor (text_print with no output file selected).
void panel_print(const text* s);

// ---- panel_box.cpp: message box and status panel ---------------------------------
// Modal box with one or two buttons: returns 1 or 2. No labels and a body:
// status panel, returns 0 at once. Everything empty: removes the status
// panel. Headless (no display): writes "PANEL: ..." to stderr and returns
// the first button's number (1) or 0 without labels, never waiting.
int32_t panel_message(const text* body, const text* label1, const text* label2);
