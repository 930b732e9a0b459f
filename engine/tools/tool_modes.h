// tool_modes.h -- the in-engine tools that the run-mode dispatch starts.
#pragma once
#include <stdint.h>

void tool_collision_map(void);      // mode 2
void tool_virtual_editor(void);     // mode 3
void tool_info_panel(void);         // mode 5
void tool_compiler(void);           // mode 6
void tool_model_editor(void);       // mode 7
void tool_explosion(void);          // mode 8
void tool_rename_pictures(void);    // mode 9
void tool_scancode_finder(void);    // mode 10
void tool_engine_settings(void);    // mode 11
void tool_visibility_settings(void);// mode 12
void tool_brain_editor(void);       // mode 13
// Mode 14: edits the display area left, top, right, bottom in place.
void tool_display_area(int32_t area[4]);
