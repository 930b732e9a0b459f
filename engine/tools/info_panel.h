// info_panel.h -- the element info and parameter panel: a brain's user
// parameters edited element by element (record field 35), the description
// panel, the element chooser and the brain description drawer.
#pragma once
#include <stdint.h>
#include "text/text.h"

enum {
  CHOOSER_COLUMNS = 3, CHOOSER_ROWS = 19, CHOOSER_PAGE = 57,
  CHOOSER_FILL = 254, CHOOSER_SHADE = 210, CHOOSER_CURRENT = 251,
};

// ---- info_panel.cpp ------------------------------------------------------------
// The parameter panel of an element: edits its parameter table until Esc
// and remembers fields 45 and 46 (info_panel_open of the brain family
// calls it).
void info_panel_edit(int32_t element);
// Run mode 5: the panel of the selected element, limited to the last one.
void info_panel_run_mode(void);
// "CAMERA-type element" ... for a type number ("" for unknown types; result).
text* info_type_name(int32_t type);
// Name + " (" + type name + ")" (result text).
text* info_title(int32_t element);

// ---- info_panel_chooser.cpp ----------------------------------------------------
// The description panel: name, type and brain description until a click or Esc.
void info_description_panel(int32_t element);
// Pages of 57 elements; the index of the element picked (limited to the
// last element), the current one when nothing is picked.
int32_t element_chooser(int32_t current);
// Name cut before the first "(" and trimmed (result text).
text* element_group_name(int32_t element);
// The comment texts of a brain file's first lines joined with one blank, up
// to the first line without a comment (result text).
text* brain_description(const text* path);
// The description cut at the width limit (with "..."), drawn wrapped in the
// box shrunk by 8 on each side and 40 at the bottom, filled with colour 0
// first when fill is 1.
void brain_description_draw(const text* path, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t fill, int32_t width_limit);
