// panel.h -- the panel toolkit: the 640 x 480 panel screen of palette indices,
// its drawing primitives, the bitmap fonts, the panels.pcx tiles, the control
// table and the standard boxes (message, status panel, input, choice).
//
// Panel picture (panels.pcx, 128 pixels wide, in BLOCKS.panel_picture):
//   rows 0-3     4 x 4 tiles; x of each tile's left column:
//                  panel    TL 0  T 4  TR 8  L 12 (C 16) R 20 BL 24 B 28 BR 32
//                  style 0  TL 36 T 40 TR 44 L 48 (C 52) R 56 BL 60 B 64 BR 68
//                  style 1  TL 72 T 76 TR 80 L 84 (C 88) R 92 BL 96 B 100 BR 104
//                single pixels give colours (PANEL_COLOUR_* below)
//   rows 4-25    title picture 128 x 22 (index 0 transparent)
//   rows 26-39   title-bar boxes 34 x 14: x 0-33 close box active, 34-67 not
//   rows 40-55   x 0-15 mouse pointer (index 0 transparent),
//                x 16-31 work area: the screen under the pointer while shown
//
// Font file (little-endian): 37 unused bytes; 37 width mode (255 fixed 8,
// 0 width table, else two advance tables); 38 line gap; 39 256 widths;
// 295 256 x u16 bit positions; 809 u16 glyph height; 811 u16 row length;
// 815 u16 letter spacing; 817 s16 blank width; 819 256 x s32 advance A;
// 1843 256 x s32 advance B; 2867 height rows of one-bit pixels, MSB first.
//
// Headless runs (ENGINE.headless): the boxes never wait. panel_message
// writes its text to stderr with a "PANEL:" tag and answers 1 (0 without
// labels); panel_input and panel_choice work through the keys already in the
// typed-character queue and end as Enter (input) or Esc (choice) when it is
// empty. The boxes stay drawn on the panel screen.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum {
  PANEL_W = 640, PANEL_H = 480, PANEL_PICTURE_W = 128, PANEL_PICTURE_ROWS = 128,
  FONT_FILE_HEAD = 2867, FONT_BITMAP_MAX = 262144, FONT_MAX_GLYPH = 25,
  CONTROL_COUNT = 50, CONTROL_STYLE1 = 0x8000, CONTROL_CLOSE = 2147483647,
  CONTENT_BACKGROUND = 210, WHITE_TEXT = 255,
};

// Pixels of the panel picture whose palette index is a colour of the toolkit.
struct PanelColourPixel { int32_t x, y; };
enum PanelColour {
  PANEL_COLOUR_BACKGROUND,   // (0, 0)
  PANEL_COLOUR_TITLE,        // (28, 3)
  PANEL_COLOUR_BROWSER,      // (23, 0)
  PANEL_COLOUR_LABEL,        // (37, 0) button labels, control edit cursor
  PANEL_COLOUR_MESSAGE,      // (49, 0) message and prompt text
  PANEL_COLOUR_FILL0,        // (52, 0) style-0 control fill
  PANEL_COLOUR_INPUT_TEXT,   // (85, 0) input box text and cursor
  PANEL_COLOUR_INPUT_FIELD,  // (86, 0) input box field
  PANEL_COLOUR_FILL1,        // (88, 0) style-1 control fill
  PANEL_COLOUR_CHOICE,       // (38, 0) choice panel labels
};

struct Font {
  int32_t width_mode;          // 255 fixed 8 pixels, 0 width table, else A + B
  int32_t line_gap;            // 1 for font.fnt, 2 for font8.fnt
  int32_t letter_spacing;      // 2 for font.fnt, 0 for font8.fnt
  int32_t height;              // glyph rows
  int32_t row_bytes;           // bytes of one bitmap row
  int32_t blank_width;         // advance of a blank
  uint8_t width[256];          // glyph widths
  uint16_t position[256];      // glyph start, bits from the row start
  int32_t advance_a[256], advance_b[256];
  uint8_t bitmap[FONT_BITMAP_MAX];
  int32_t loaded;              // 1 once a font file was read
};

struct PanelState {
  uint16_t palette16[256];     // the panel picture's palette, screen form
  int32_t overlay;             // set: the pointer is not drawn when shown
  int32_t picture_loaded;      // 1 once panels.pcx was read
  int32_t text_colour;         // palette index of drawn text
  Font font;                   // the active font
};
extern PanelState PANEL;

struct Controls {
  int16_t rect[CONTROL_COUNT][4];  // left (bit 15: style 1), top, right, bottom; -1,-1 free
  int32_t count;                   // controls registered
  int32_t close_box[4];            // title-bar close box of the last panel window
  int32_t minimise_box[4];         // its minimise box
  int32_t close_active;            // 1 when the close box answers
};
extern Controls CONTROLS;

// ---- panel.cpp: picture, showing, screen ------------------------------------------
// Decodes panels.pcx into the panel picture and sets the global palette from
// it; 1 loaded, 0 when missing or malformed (the previous picture stays).
int32_t panel_picture_load(const text* path);
// Palette index of a toolkit colour (a pixel of the panel picture).
int32_t panel_colour(int32_t which);
// Converts the panel screen into the back buffer (with the pointer unless
// the overlay flag is set) and flips; nothing while the display is inactive.
void panel_show(void);
void screen_show(void);
void screen_show_plain(void);     // as screen_show, never with the pointer
void screen_clear(void);          // every pixel 0
void display_clear(void);         // the display black
// Draws s at TEXTRT.text_cursor_x/y with the active font and advances the
// cursor (text_print with no output file selected).
void panel_print(const text* s);

// ---- draw.cpp: primitives (colour < 0: exclusive or with -colour) -----------------
void fill_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void draw_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void panel_pixel(int32_t x, int32_t y, int32_t colour);
// Copies a w x h block of the panel picture at (px, py) to the screen at
// (x, y), index 0 skipped when transparent is 1, clipped at the screen.
void panel_blit(int32_t px, int32_t py, int32_t w, int32_t h, int32_t x, int32_t y, int32_t transparent);

// ---- font.cpp ----------------------------------------------------------------------
// Reads a font file (layout above); 1 loaded, 0 when missing or of the wrong
// size (the active font stays). font8.fnt gets gap 2 and spacing 0, any other
// font gap 1 and spacing 2.
int32_t panel_font_load(const text* path);
void font_select(int32_t small);  // font8.fnt when small is 1, else font.fnt
void set_text_colour(int32_t colour);
int32_t text_width(const text* s);
int32_t line_height(void);
void draw_text(const text* s);
void draw_text_centred(const text* s, int32_t x, int32_t y);
void draw_text_box(const text* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The text with "|" where a line of a message box breaks (at most 560 pixels).
text* text_wrap(const text* s);

// ---- control.cpp -------------------------------------------------------------------
void panel_frame(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void panel_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t close_active);
int32_t control_add(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style);
void frame_raised(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void frame_sunken(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void controls_clear(void);
int32_t control_hit(void);
void control_label(const text* s, int32_t index);
void control_text(const text* s, int32_t index);
// Characters of the longest leading part of s no wider than w pixels.
int32_t text_fit(const text* s, int32_t w);
// One editing step with the next typed character (read here); returns the
// new split text "before|after".
text* control_edit(const text* split, int32_t index);
// The same step with a given typed character (one-character text or empty)
// and scan code.
text* control_edit_key(const text* split, int32_t index, const text* typed, int32_t scan_code);

// ---- panel_box.cpp: message box and status panel ----------------------------------
// Modal box with one or two buttons: returns 1 or 2. No labels and a body:
// status panel, returns 0 at once. Everything empty: removes the status
// panel. Headless: see above.
int32_t panel_message(const text* body, const text* label1, const text* label2);
// The same modal box drawn over the screen's content instead of a cleared
// screen (the screen is cleared when it ends; the caller redraws).
int32_t panel_message_over(const text* body, const text* label1, const text* label2);
// The status panel with body as its text (a C string); "" removes it.
void panel_status(const char* body);
// A plain report: a message box with " OK " on both buttons.
void panel_report(const text* body);

// The message box's geometry (for drawing and for hit tests).
struct MessageLayout {
  int32_t lines;             // n
  int32_t widest;            // d
  int32_t inner;             // W
  int32_t box_w, box_h;      // A, H
  int32_t row;               // m
  int32_t x0, y0;
  int32_t button[2][4];      // the two controls
};
// Draws the modal box onto the panel screen and fills its layout.
void message_box_draw(const text* wrapped, const text* label1, const text* label2, MessageLayout* out);

// ---- input_box.cpp -----------------------------------------------------------------
// Modal one-line input; returns the edited text (Esc, the right button and
// the close box end it like Enter).
text* panel_input(int32_t least_width, const text* s, const text* prompt);

// The input box in steps: open draws it, step handles the next typed
// character and the mouse (1 when the box ends), result gives the text.
struct InputBox {
  int32_t x0, yc, width, f, e;   // layout (A = width)
  int32_t before_len, after_len;
  char before[TEXT_CAPACITY];
  char after[TEXT_CAPACITY];
};
extern InputBox INPUT_BOX;
void input_box_open(int32_t least_width, const text* s, const text* prompt);
int32_t input_box_step(void);
text* input_box_result(void);

// ---- choice.cpp --------------------------------------------------------------------
// Modal list of buttons; returns the chosen entry's number (from 1) or 0.
int32_t panel_choice(const text* entries);
