// tool_modes.cpp -- the in-engine tools. Those not built yet return at once,
// so the dispatch around them (settings and project saves) still runs.
#include "tools/tool_modes.h"

#include "brain/brainfile.h"
#include "builder/compiler.h"
#include "core/engine.h"
#include "tools/colmap_editor.h"
#include "tools/display_area.h"
#include "tools/explosion.h"
#include "tools/info_panel.h"
#include "tools/virtual_editor.h"
#include "tools/modeleditor.h"
#include "tools/renamer.h"
#include "tools/settings_screens.h"
#include "ui/browser.h"

void tool_collision_map(void) { colmap_run_mode(); }
void tool_virtual_editor(void) { virtual_run_mode(); }
void tool_info_panel(void) { info_panel_run_mode(); }
void tool_compiler(void) {
  tool_input_load_env();  // scripted input like the other tools
  compiler_screen();
}
void tool_model_editor(void) { model_editor_run_mode(); }
void tool_explosion(void) { explosion_run_mode(); }
void tool_rename_pictures(void) { renamer_run_mode(); }
void tool_scancode_finder(void) { scancode_finder_run(); }
void tool_engine_settings(void) { settings_engine_run_mode(); }
void tool_visibility_settings(void) { settings_visibility_run_mode(); }
void tool_brain_editor(void) { brain_edit_element(ENGINE.selected_element); }
void tool_display_area(int32_t area[4]) { display_area_run_mode(area); }
