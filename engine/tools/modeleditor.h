// modeleditor.h -- the 3D model editor: edits a visual file (.v3d) part by
// part and frame by frame on a working copy, with a property list, a
// texture view of the six wrap views and a small top-view preview; and the
// model preview the file browser and the collision map editor use.
//
// Screen: texture view above row 259 (picture centred at (320, 130), view V
// drawn at (320 + field 2V+11, 130 + field 2V+12)); property list at x 98,
// line n at y 292 + 11 n (hit for 98 <= x <= 377); preview rectangle
// (380, 293)-(542, 477) framed in colour 255.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>
#include "text/text.h"

enum {
  MODELED_LIST_X = 98, MODELED_LIST_RIGHT = 377, MODELED_LIST_Y = 292, MODELED_LIST_STEP = 11,
  MODELED_LIST_END = 337,        // x beyond this on the frame and part lines: their extra action
  MODELED_TEXTURE_ROWS = 259,    // the texture view is above this row
  MODELED_VIEW_X = 320, MODELED_VIEW_Y = 130,
  MODELED_PREVIEW_X1 = 380, MODELED_PREVIEW_Y1 = 293, MODELED_PREVIEW_X2 = 542, MODELED_PREVIEW_Y2 = 477,
  MODELED_SKIP_TRIANGLES = 750,  // a mesh chunk this large is not previewed
  MODELED_LINES = 17,            // property list lines 0..16
  MODELED_WIRE = 255,            // palette index of wireframes and frames
  // View codes of model_view_draw.
  MVIEW_BACK = 0, MVIEW_RIGHT = 2, MVIEW_FRONT = 4, MVIEW_LEFT = 6, MVIEW_TOP = 8, MVIEW_BOTTOM = 10,
  // model_preview results.
  PREVIEW_DRAWN = 1, PREVIEW_EMPTY = 0, PREVIEW_SKIPPED = -1,
};

// Editor state of one run.
struct ModelEditor {
  std::vector<std::string> lines;  // the working copy's lines
  std::string work;                // working copy file ("temp.tmp" in the working folder)
  std::string name;                // name of the visual being edited
  int32_t frame, part;             // current frame q and part W (from 1)
  std::string copy;                // part line taken with '.'
  int32_t view;                    // view (1-6) whose offsets a click moves
  int32_t scale_drag;              // texture scale while the right button drags, else 0
  int32_t dirty;                   // 1 when the screen must be redrawn
};
extern ModelEditor MODELED;

// ---- modeleditor_lines.cpp: the part lines --------------------------------------
std::string modeled_field(const std::string& line, int32_t n);
std::string modeled_set_field(const std::string& line, int32_t n, const std::string& value);
int32_t modeled_field_int(const std::string& line, int32_t n);
// Index in lines of part p of frame f; -1 when there is none.
int32_t modeled_line_index(const std::vector<std::string>& lines, int32_t f, int32_t p);
// Inserts the default part after part p of frame f (at the frame's place when
// it has no parts); returns the new part's number.
int32_t modeled_add_part(std::vector<std::string>* lines, int32_t f, int32_t p);
// Removes part p of frame f; refused (0) when it is the frame's only part.
int32_t modeled_delete_part(std::vector<std::string>* lines, int32_t f, int32_t p);
// The visual rebuilt from a frame order: frame k of the result is old frame
// order[k-1] (a number naming no frame gives one default part).
std::vector<std::string> modeled_rearrange(const std::vector<std::string>& lines, const std::vector<int32_t>& order);
// Frame numbers read from a frame list text (one number a line; blank and
// non-numeric lines are skipped).
std::vector<int32_t> modeled_parse_order(const std::string& text);
// Text of property list line n for a part line ("" for the unused lines 1 and 7).
std::string modeled_property(const std::string& line, int32_t n, int32_t frame, int32_t frames,
                             int32_t part, int32_t parts, const std::string& name);
// 1 when line n applies to the texture mode of the part line.
int32_t modeled_applies(const std::string& line, int32_t n);
// Steps a cycling or toggling line (9-15) forward (dir 1) or back (dir -1)
// by mult steps; 1 when the line is one of those.
int32_t modeled_step(std::string* line, int32_t n, int32_t dir, int32_t mult);
// Pastes into line the field(s) of list line n from the copy; n < 0 (pointer
// outside the list) pastes the texture scale and offsets (fields 12-24).
void modeled_paste(std::string* line, const std::string& copy, int32_t n);
// The list line under the pointer, -1 outside the list.
int32_t modeled_list_hit(int32_t x, int32_t y);
// Writes lines as a CR LF text file; 1 written.
int32_t modeled_write(const std::string& path, const std::vector<std::string>& lines);

// ---- modeleditor_preview.cpp: views and the model preview ---------------------
// A frame's triangles from the face records of visual instance 0, vertices
// (x, y, z) in thousandths.
std::vector<int32_t> model_instance_triangles(void);
// Draws triangles (9 words each) in view code `code` at (ox, oy) with scale
// s (2^-20), cut at the rectangle (x1, y1)-(x2, y2).
void model_view_draw(const std::vector<int32_t>& tris, int32_t code, int32_t ox, int32_t oy, int32_t s,
                     int32_t colour, const int32_t clip[4]);
// The largest face list of a .3ds file (0 when unreadable).
int32_t model_largest_chunk(const char* path);
// The model preview of frame `frame` of a .v3d file (is_visual 1) or of a
// .3ds model into the rectangle; returns PREVIEW_DRAWN, _EMPTY or _SKIPPED.
int32_t model_preview(const char* path, int32_t is_visual, int32_t frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The hooks of the browser and the collision map editor.
void browser_preview_model(const text* path, int32_t is_visual, int32_t x, int32_t y, int32_t w, int32_t h);
void colmap_preview_visual(int32_t element, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// ---- modeleditor.cpp: the tool -------------------------------------------------
// Edits the visual at path (working copy, loop, save question); returns 1
// when the visual was saved.
int32_t modeled_edit(const text* path);
// Redraws the whole screen for the current state.
void modeled_redraw(void);
// A click at (x, y) with the left (dir 1) or right (dir -1) button.
void modeled_click(int32_t x, int32_t y, int32_t dir);
// A typed key ('.' copy, '/' paste, '1'-'6' view under edit).
void modeled_key(int32_t character, int32_t x, int32_t y);
// Replaces the current part line in the working copy and reads it again.
void modeled_store(const std::string& line);
// The whole tool (run mode 7): choose a visual, edit it.
void model_editor_run_mode(void);
