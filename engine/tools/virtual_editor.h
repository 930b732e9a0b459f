// virtual_editor.h -- the virtual editor: places the project's elements in
// the running scene by hand and writes their starting condition back into
// the element records.
//
// Input:
//   left drag           moves the selected element: in the free view across
//                       the ground plane seen from the camera (Ctrl: sideways
//                       and up / down), in an axis view in the view's plane;
//                       2D kinds move on the screen. When the drag ends
//                       without Shift, the rest of the element's group moves
//                       with it
//   right drag          turns the element: free view y by the horizontal and
//                       x by the vertical movement, axis views about the
//                       view's axis (one degree a pixel)
//   Ctrl + right drag   scales the visual (each pixel 1/512)
//   V                   velocity mode on/off (a drag then scales the velocity)
//   A, Z                free view: camera forward / back; axis views: zoom
//   cursor keys         free view: camera left / right, up / down
//   F5-F8               free, top, back, right view
//   PgUp / PgDn         previous / next element
//   S, U, H             restore the starting scale, undo, show a sprite
//   Esc                 end
// Menu bar: a click on an item runs its command; "Move menu bar" swaps the
// strip between the top and the bottom of the screen.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum {
  VIRTUAL_MENU_FIRST = 22, VIRTUAL_MENU_LAST = 39, VIRTUAL_MENU_ROWS = 19,
  VIRTUAL_MENU_W = 640, VIRTUAL_MENU_H = 20,
  VIRTUAL_UNDO = 64,              // operations kept for undo (element entries)
  VIRTUAL_AXIS_DISTANCE = 2048000000,  // 4,000 m in position units
  VIRTUAL_QUARTER = 46080,        // 90 degrees
  VIRTUAL_FRAME_TICKS = 50,       // 90 frames per second
};

// Views (zelko.ini line 1).
enum { VIRTUAL_VIEW_FREE = 0, VIRTUAL_VIEW_TOP = 1, VIRTUAL_VIEW_BACK = 2, VIRTUAL_VIEW_RIGHT = 3 };

// The words a starting value, an undo entry and a reset keep: words 3-11
// and the three scale words.
enum { VIRTUAL_KEPT = 12 };

struct VirtualUndo {
  int32_t element;                 // element whose words were kept
  int32_t batch;                   // entries of one operation share it
  int32_t words[VIRTUAL_KEPT];
};

// Editor state for one run.
struct VirtualState {
  int32_t selected;                // selected element index
  int32_t camera;                  // camera element that shows the view, -1 none
  int32_t menu_y;                  // top row of the menu bar strip
  int32_t start[256][VIRTUAL_KEPT];// starting values after set-up
  VirtualUndo undo[VIRTUAL_UNDO];  // ring of kept operations
  int32_t undo_count;              // entries in the ring
  int32_t undo_next;               // next ring index to write
  int32_t batch;                   // last batch number handed out
  int32_t dragging;                // 1 left, 2 right while a drag is under way
  int32_t drag_x, drag_y;          // pointer where the drag started
  int32_t drag_words[VIRTUAL_KEPT];// selected element's words when it started
  int32_t drag_ctrl;               // Ctrl held when the drag started
  double drag_units;               // position units per pixel when it started
  int32_t drag_yaw;                // camera rotation y when it started
  int32_t scaling;                 // 1 while a scaling drag is under way
  int32_t buttons_before;          // mouse buttons of the last frame
  int32_t free_camera[6];          // free view: camera position and angles
  float free_viewport[3];          // free view: field, front, back
  int32_t free_saved;              // 1 once the free view was saved
  int32_t last_view;               // view the camera was placed for last
  uint32_t next_frame;             // timer_ticks of the next frame
  int32_t frames;                  // frame cycles run
  int32_t camera_start[6];         // the camera's position and angles after set-up
  int32_t camera_touched;          // 1 once the user or a brain moved or turned the camera
};
extern VirtualState VIRTUAL;

// ---- virtual_editor.cpp ----------------------------------------------------------
// Run mode 3: scripted input from ZELKO_TOOL_INPUT when given, then the editor.
void virtual_run_mode(void);
// The editor itself (the project is loaded; the caller saves it).
void virtual_editor(void);
// Writes slot words 3-14, 23, 24, 31, 32, 35 of every element into its
// record, then tears the scene down.
void virtual_write_back(void);
// One frame cycle's input and editing (no drawing, no brain tick): keys,
// menu bar, mouse. Returns 1 when Esc ends the editor.
int32_t virtual_input(int32_t scan_code);
// Places the view's camera for the selected element (free view: saves it).
void virtual_place_camera(void);
// Keeps the selected element's words for undo (a new batch when batch is 1).
void virtual_keep(int32_t element, int32_t new_batch);
// Undoes the last operation (every entry of its batch).
void virtual_undo_last(void);
// Runs a menu item's command (22..39).
void virtual_menu_command(int32_t item);
// Moves every other element of the selected one's group by the same
// displacement (dx, dy, dz in position units).
void virtual_move_group(int32_t element, int32_t dx, int32_t dy, int32_t dz);

// ---- virtual_lines.cpp -----------------------------------------------------------
// Record text of a slot value for field `field` of element `element` (the
// write-back's conversion; plain integers for sprites and counters).
text* virtual_field_text(int32_t element, int32_t field, int32_t value);
// The name line, the help line and the readout line of the selected element.
text* virtual_name_line(int32_t element);
text* virtual_help_line(int32_t element);
text* virtual_readout_line(int32_t element);
// The name of menu bar item 22..39, "" for others.
text* virtual_menu_name(int32_t item);
// Menu item under the pointer (22..39), or 0 when the pointer is elsewhere.
int32_t virtual_menu_item(int32_t x, int32_t y);
