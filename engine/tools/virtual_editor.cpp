// virtual_editor.cpp -- the virtual editor's run: set-up in the editor's
// form, the frame cycle (input, camera, brain tick, drawing with the menu bar
// and status lines on top, pacing), and the ending with the write-back.
#include "tools/virtual_editor.h"

#include <string.h>
#include <time.h>

#include "brain/builtins/aspect.h"
#include "brain/builtins/motion.h"
#include "brain/compiler.h"
#include "brain/tick.h"
#include "core/engine.h"
#include "core/testrun.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "render/frame.h"
#include "render/layer2d.h"
#include "render/pcx.h"
#include "render/scene.h"
#include "render/scene_run.h"
#include "ui/browser.h"
#include "ui/panel.h"

VirtualState VIRTUAL;

enum { SCAN_ESC = 1, VK_ESC = 27, LINE_ROWS = 13 };

static float saved_fog[2];  // the scene's fog after set-up (the free view's)

static void free_view_save(void);

static int32_t* slot_at(int32_t element) { return BLOCKS.slots + (element & 255) * SLOT_WORDS; }

// The first switched-on element that shows a camera, -1 for none.
static int32_t find_camera(void) {
  int32_t count = project_element_count();
  for (int32_t e = 0; e < count && e < MAX_ELEMENTS; ++e)
    if ((slot_at(e)[W_STATUS] & STATUS_ON) && layer2d_instance(e, "d30.")) return e;
  return -1;
}

static void keep_words(const int32_t* slot, int32_t* out) {
  for (int32_t k = 0; k < 9; ++k) out[k] = slot[W_POS_X + k];
  out[9] = slot[W_SCALE_X];
  out[10] = slot[W_SCALE_Y];
  out[11] = slot[W_SCALE_Z];
}

static void setup_start_values(void) {
  for (int32_t e = 0; e < MAX_ELEMENTS; ++e) keep_words(slot_at(e), VIRTUAL.start[e]);
}

// Pumps through the scripted tool input without showing the panel screen:
// the editor's picture is the 3D frame, drawn after the input.
static void virtual_pump(void) {
  int32_t active = ENGINE.window_active;
  ENGINE.window_active = 0;
  tool_input_pump();
  if (ENGINE.window_active == 0) ENGINE.window_active = active;
}

// Set-up steps 1-3; 0 when the editor cannot run (no camera switched on).
// The camera's position and angle words.
static void camera_words(int32_t out[6]) {
  if (VIRTUAL.camera >= 0) memcpy(out, slot_at(VIRTUAL.camera) + W_POS_X, 6 * sizeof(int32_t));
}

static int32_t setup(void) {
  memset(&VIRTUAL, 0, sizeof VIRTUAL);
  VIRTUAL.camera = -1;
  TEXTRT.held_key = 0;
  SETUP.randomise = 0;
  SETUP.virtual_editor = 1;
  SCENERUN.virtual_editor = 1;
  BRAINC.editor_mode = 1;
  testrun_setup_passes();
  SETUP.virtual_editor = 0;
  BRAINC.editor_mode = 0;

  text* path = text_new();
  text_copy(path, ENGINE.data_folder);
  text_append_c(path, "mini02.pcx");
  memset(BLOCKS.menu_bar, 0, BLOCK_MENU_BAR);
  int32_t w = 0, h = 0;
  pcx_read(path, BLOCKS.menu_bar, BLOCK_MENU_BAR, PCX_REMAP_GLOBAL, &w, &h);
  if (w != VIRTUAL_MENU_W) memset(BLOCKS.menu_bar, 0, BLOCK_MENU_BAR);  // not the strip
  text_release(path);
  panel_status("");

  int32_t last = project_element_count() - 1;
  VIRTUAL.selected = clamp_value(ENGINE.selected_element, 0, last < 0 ? 0 : last);
  setup_start_values();
  saved_fog[0] = SCENE.fog_start;
  saved_fog[1] = SCENE.fog_end;
  VIRTUAL.camera = find_camera();
  if (VIRTUAL.camera < 0) {
    text* body = text_set(text_new(), "To virtual edit the project enable|at least one camera element first!");
    text* ok = text_set(text_new(), " OK ");
    panel_message(body, ok, ok);
    text_release(ok);
    text_release(body);
    return 0;
  }
  // Kept at once, so that an editor that never shows the free view still
  // puts the camera back where the project has it.
  free_view_save();
  camera_words(VIRTUAL.camera_start);
  VIRTUAL.last_view = VIRTUAL_VIEW_FREE;
  if (SETTINGS.zoom <= 0) SETTINGS.zoom = 512;
  LAYER2D.editor_mode = 1;
  LAYER2D.selected = VIRTUAL.selected;
  PANEL.overlay = 1;
  font_select(1);
  return 1;
}

// Viewport of the view's camera, 0 when its scene has none.
static SceneViewport* camera_viewport(void) {
  if (VIRTUAL.camera < 0 || !SCENE.built || !BLOCKS.instances) return 0;
  intptr_t at = (intptr_t)(uint32_t)slot_at(VIRTUAL.camera)[W_INSTANCE] - (intptr_t)BLOCKS.instances;
  if (at < 0 || at >= BLOCK_INSTANCES || at % 64) return 0;
  int32_t vi = SCENE.instance_viewport[at / 64];
  if (vi < 0 || vi >= (int32_t)SCENE.viewports.size()) return 0;
  return &SCENE.viewports[vi];
}

// Keeps the free camera's place and its viewport values; the ending puts
// back the last ones kept.
static void free_view_save(void) {
  const int32_t* c = slot_at(VIRTUAL.camera);
  for (int32_t k = 0; k < 6; ++k) VIRTUAL.free_camera[k] = c[W_POS_X + k];
  SceneViewport* vp = camera_viewport();
  if (vp) {
    VIRTUAL.free_viewport[0] = vp->field;
    VIRTUAL.free_viewport[1] = vp->front;
    VIRTUAL.free_viewport[2] = vp->back;
  }
  VIRTUAL.free_saved = 1;
}

static void free_view_restore(void) {
  int32_t* c = slot_at(VIRTUAL.camera);
  for (int32_t k = 0; k < 6; ++k) c[W_POS_X + k] = VIRTUAL.free_camera[k];
  SceneViewport* vp = camera_viewport();
  if (vp) {
    vp->field = VIRTUAL.free_viewport[0];
    vp->front = VIRTUAL.free_viewport[1];
    vp->back = VIRTUAL.free_viewport[2];
  }
}

void virtual_place_camera(void) {
  if (VIRTUAL.camera < 0) return;
  int32_t* c = slot_at(VIRTUAL.camera);
  const int32_t* s = slot_at(VIRTUAL.selected);
  SceneViewport* vp = camera_viewport();
  int32_t back_to_free = SETTINGS.view == VIRTUAL_VIEW_FREE && VIRTUAL.last_view != VIRTUAL_VIEW_FREE;
  VIRTUAL.last_view = SETTINGS.view;
  if (back_to_free && VIRTUAL.free_saved) free_view_restore();  // leaving an axis view
  if (SETTINGS.view == VIRTUAL_VIEW_FREE) {
    free_view_save();
    SCENE.fog_start = saved_fog[0];
    SCENE.fog_end = saved_fog[1];
    return;
  }
  int32_t place[6] = {s[W_POS_X], s[W_POS_Y], s[W_POS_Z], 0, 0, 0};
  if (SETTINGS.view == VIRTUAL_VIEW_TOP) {
    place[1] = VIRTUAL_AXIS_DISTANCE;
    place[3] = VIRTUAL_QUARTER;
  } else if (SETTINGS.view == VIRTUAL_VIEW_BACK) {
    place[2] = -VIRTUAL_AXIS_DISTANCE;
  } else {
    place[0] = VIRTUAL_AXIS_DISTANCE;
    place[4] = VIRTUAL_QUARTER;
  }
  for (int32_t k = 0; k < 6; ++k) c[W_POS_X + k] = place[k];
  if (vp) {
    vp->field = SETTINGS.zoom / 16384.0f;
    vp->front = 10.0f;
    vp->back = 10000.0f;
  }
  SCENE.fog_start = 9999.0f;
  SCENE.fog_end = 10000.0f;
}

// Draws the name, help and readout lines and the menu bar over the frame.
static void draw_overlay(int32_t pointer_item) {
  int32_t lines_y = VIRTUAL.menu_y == 0 ? PANEL_H - 3 * LINE_ROWS - 2 : 2;
  memset(BLOCKS.panel_screen + lines_y * PANEL_W, 0, 3 * LINE_ROWS * PANEL_W);
  text* line = text_new();
  set_text_colour(WHITE_TEXT);
  text_copy(line, virtual_name_line(VIRTUAL.selected));
  set_text_cursor(4, lines_y);
  draw_text(line);
  if (pointer_item) text_copy(line, virtual_menu_name(pointer_item));
  else text_copy(line, virtual_help_line(VIRTUAL.selected));
  set_text_cursor(4, lines_y + LINE_ROWS);
  draw_text(line);
  text_copy(line, virtual_readout_line(VIRTUAL.selected));
  set_text_cursor(4, lines_y + 2 * LINE_ROWS);
  draw_text(line);
  text_release(line);
  int32_t pitch = 0;
  uint16_t* back = surface_lock(&pitch);
  if (!back) return;
  for (int32_t y = 0; y < 3 * LINE_ROWS; ++y) {
    const uint8_t* in = BLOCKS.panel_screen + (lines_y + y) * PANEL_W;
    uint16_t* out = (uint16_t*)((uint8_t*)back + (size_t)(lines_y + y) * pitch);
    for (int32_t x = 0; x < PANEL_W; ++x)
      if (in[x]) out[x] = PANEL.palette16[in[x]];
  }
  for (int32_t y = 0; y < VIRTUAL_MENU_H && VIRTUAL.menu_y + y < PANEL_H; ++y) {
    const uint8_t* in = BLOCKS.menu_bar + y * VIRTUAL_MENU_W;
    uint16_t* out = (uint16_t*)((uint8_t*)back + (size_t)(VIRTUAL.menu_y + y) * pitch);
    for (int32_t x = 0; x < VIRTUAL_MENU_W; ++x) out[x] = PANEL.palette16[in[x]];
  }
  // The pointer: a small cross, inverted.
  int32_t mx = TEXTRT.mouse_x, my = TEXTRT.mouse_y;
  for (int32_t k = -5; k <= 5; ++k) {
    if (mx + k >= 0 && mx + k < SURFACE_WIDTH) {
      uint16_t* p = (uint16_t*)((uint8_t*)back + (size_t)my * pitch) + mx + k;
      *p = (uint16_t)~*p;
    }
    if (k != 0 && my + k >= 0 && my + k < SURFACE_HEIGHT) {
      uint16_t* p = (uint16_t*)((uint8_t*)back + (size_t)(my + k) * pitch) + mx;
      *p = (uint16_t)~*p;
    }
  }
  surface_unlock();
}

// The marker meshes: the axis cross on the selected element (sized by its
// radius) when it stands in the 3D scene; the box and sphere, being solid,
// would hide the element and stay off.
static void markers_place(void) {
  if (!SCENE.built) return;
  int32_t type = record_field_int(VIRTUAL.selected, F_TYPE);
  int32_t in_scene = type != TYPE_SPRITE && type != TYPE_FRAME && type != TYPE_BACKGROUND && type != TYPE_COUNTER;
  for (int32_t k = 0; k < 3; ++k) {
    int32_t f = SCENE.marker_frames[k];
    if (f < 0 || f >= (int32_t)SCENE.frames.size()) continue;
    SCENE.frames[f].enabled = k == 2 && in_scene;
  }
  int32_t f = SCENE.marker_frames[2];
  if (!in_scene || f < 0 || f >= (int32_t)SCENE.frames.size()) return;
  const int32_t* s = slot_at(VIRTUAL.selected);
  float size = s[W_RADIUS] / 512000.0f * 1.25f;
  if (size < 0.25f) size = 0.25f;
  scene_frame_position(f, s[W_POS_X] / 512000.f, s[W_POS_Y] / 512000.f, s[W_POS_Z] / 512000.f);
  scene_frame_scale(f, size, size, size);
}

static void draw(int32_t pointer_item) {
  if (ENGINE.window_active != 1) return;
  markers_place();
  // The picture starts black: outside the camera's viewport nothing else
  // draws, so the status lines and the menu bar would pile up.
  surface_fill(0);
  SURFACE.suppress_flip = 1;
  frame_draw();
  SURFACE.suppress_flip = 0;
  draw_overlay(pointer_item);
  surface_flip();
}

// Frame pacing. A frame that is late goes on at once; the next frame time
// then starts again from now so that one slow frame does not end the pacing.
static void pace(void) {
  uint32_t now = timer_ticks();
  if ((int32_t)(VIRTUAL.next_frame - now) >= 0) {
    while ((int32_t)(VIRTUAL.next_frame - timer_ticks()) >= 0) {
      struct timespec pause = {0, 1000000};
      if ((int32_t)(VIRTUAL.next_frame - timer_ticks()) > 10) nanosleep(&pause, 0);
    }
    VIRTUAL.next_frame += VIRTUAL_FRAME_TICKS;
  } else {
    VIRTUAL.next_frame = now + VIRTUAL_FRAME_TICKS;
  }
}

// The camera turns towards the selected element of these kinds.
static int32_t tracked_kind(int32_t element) {
  int32_t type = record_field_int(element, F_TYPE);
  return type == TYPE_OLD_SHAPE || type == TYPE_FLAT || type == TYPE_VISUAL || type == TYPE_XVISUAL;
}

// Notes a change of the camera's position or angles since `before` (in the
// free view only: the axis views place the camera themselves).
static void camera_check(const int32_t before[6]) {
  if (VIRTUAL.camera < 0 || SETTINGS.view != VIRTUAL_VIEW_FREE || VIRTUAL.last_view != VIRTUAL_VIEW_FREE) return;
  if (memcmp(before, slot_at(VIRTUAL.camera) + W_POS_X, 6 * sizeof(int32_t)) != 0) VIRTUAL.camera_touched = 1;
}

static void frame_cycle(void) {
  VIRTUAL.next_frame = timer_ticks();
  int32_t before[6] = {0};
  for (;;) {
    if (tool_input_idle()) break;  // a used-up script ends as Esc
    virtual_pump();
    read_typed_char();
    int32_t scan = TEXTRT.last_scan_code;
    modifier_state();
    scan_held_key();
    camera_words(before);
    if (virtual_input(scan)) break;
    int32_t esc_held = window_key_down(VK_ESC);
    if (esc_held) break;
    camera_check(before);
    // The automatic turn towards the selected element is the view's, not
    // the camera's: it is not a change of the camera.
    if (!TEXTRT.held_key && VIRTUAL.camera >= 0 && VIRTUAL.selected != VIRTUAL.camera &&
        tracked_kind(VIRTUAL.selected))
      motion_track(slot_at(VIRTUAL.camera), (int32_t)(uintptr_t)slot_at(VIRTUAL.camera),
                   (int32_t)(uintptr_t)slot_at(VIRTUAL.selected), 0, 0, 0);
    LAYER2D.selected = VIRTUAL.selected;
    camera_words(before);
    brain_tick();
    camera_check(before);
    pump_messages();
    virtual_place_camera();
    draw(virtual_menu_item(TEXTRT.mouse_x, TEXTRT.mouse_y));
    VIRTUAL.frames++;
    pace();
  }
}

static void ending(void) {
  if (VIRTUAL.free_saved && VIRTUAL.camera >= 0) free_view_restore();
  // A camera that only followed the selected element keeps its own place.
  if (VIRTUAL.camera >= 0 && !VIRTUAL.camera_touched)
    memcpy(slot_at(VIRTUAL.camera) + W_POS_X, VIRTUAL.camera_start, sizeof VIRTUAL.camera_start);
  fog_load();
  fog_apply();
  font_select(0);
  display_clear();
  virtual_write_back();
  ENGINE.selected_element = VIRTUAL.selected;
  flush_input();
}

void virtual_write_back(void) {
  static const struct { int32_t field, word; } MAP[] = {
      {5, W_POS_X}, {6, W_POS_Y}, {7, W_POS_Z}, {11, W_ROT_X}, {12, W_ROT_Y}, {13, W_ROT_Z},
      {17, W_VEL_X}, {18, W_VEL_Y}, {19, W_VEL_Z}, {23, W_SPIN_X}, {24, W_SPIN_Y}, {25, W_SPIN_Z},
      {29, W_CREDITS}, {31, W_ID}, {42, W_SCALE_X}, {43, W_SCALE_Y}, {44, W_SCALE_Z},
  };
  int32_t count = project_element_count();
  text* value = text_new();
  for (int32_t e = 0; e < count && e < MAX_ELEMENTS; ++e) {
    const int32_t* slot = slot_at(e);
    for (const auto& m : MAP) {
      text_copy(value, virtual_field_text(e, m.field, slot[m.word]));
      record_set_field(e, m.field, value);
    }
  }
  text_release(value);
  scene_teardown();
}

void virtual_editor(void) {
  int32_t ready = setup();
  if (ready) {
    frame_cycle();
    ending();
  } else {
    scene_teardown();
  }
  SCENERUN.virtual_editor = 0;
  LAYER2D.editor_mode = 0;
  LAYER2D.selected = -1;
  PANEL.overlay = 0;
}

void virtual_run_mode(void) {
  tool_input_load_env();
  virtual_editor();
}
