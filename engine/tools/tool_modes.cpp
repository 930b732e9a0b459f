// tool_modes.cpp -- the in-engine tools. Those not built yet return at once,
// so the dispatch around them (settings and project saves) still runs.
#include "tools/tool_modes.h"

#include "brain/brainfile.h"
#include "builder/compiler.h"
#include "core/engine.h"
#include "tools/colmap_editor.h"
#include "tools/explosion.h"
#include "tools/info_panel.h"

void tool_collision_map(void) { colmap_run_mode(); }
void tool_virtual_editor(void) {}
void tool_info_panel(void) { info_panel_run_mode(); }
void tool_compiler(void) { compiler_screen(); }
void tool_model_editor(void) {}
void tool_explosion(void) { explosion_run_mode(); }
void tool_rename_pictures(void) {}
void tool_scancode_finder(void) {}
void tool_engine_settings(void) {}
void tool_visibility_settings(void) {}
void tool_brain_editor(void) { brain_edit_element(ENGINE.selected_element); }
void tool_display_area(int32_t area[4]) {}
