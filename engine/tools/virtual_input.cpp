// virtual_input.cpp -- the virtual editor's input: keys, menu bar commands,
// mouse drags that move, turn and scale the selected element or its
// velocity, group moves and the undo ring.
#include <math.h>
#include <stdint.h>

#include "core/engine.h"
#include "platform/window.h"
#include "project/project.h"
#include "project/slot.h"
#include "render/frame.h"
#include "render/layer2d.h"
#include "render/scene.h"
#include "tools/virtual_editor.h"
#include "ui/panel.h"

// Turns one frame's keys, menu clicks and pointer state into edits of the live element slots, the
// camera slot and the editor settings. virtual_input is the entry point: it handles the key, then
// the held camera keys, then a menu click, and last the mouse. A drag spans many frames:
// mouse_input records the start in VIRTUAL, drag_apply works out the slot words afresh from that
// start, and drag_end passes the displacement on to the group. Edits of position, rotation, scale
// and velocity made by mouse or menu first keep the old words in the undo ring.
enum {
  SCAN_ESC = 1, SCAN_U = 22, SCAN_S = 31, SCAN_H = 35, SCAN_V = 47,
  SCAN_F5 = 63, SCAN_F8 = 66, SCAN_PGUP = 73, SCAN_PGDN = 81,
  VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_A = 65, VK_Z = 90,
  SHIFT_HELD = 3, CTRL_HELD = 4,
  CAMERA_STEP = 128000,           // 0.25 m a frame
  ZOOM_LEAST = 16, ZOOM_MOST = 1 << 20,
};

// The mask keeps the index in 0..255, so 256 would address slot 0 again.
static int32_t* slot_at(int32_t element) { return BLOCKS.slots + (element & 255) * SLOT_WORDS; }

static int32_t element_type(int32_t element) { return record_field_int(element, F_TYPE); }

static int32_t is_2d(int32_t type) { return type == TYPE_SPRITE || type == TYPE_BACKGROUND || type == TYPE_COUNTER; }

static int32_t is_3d(int32_t type) {
  return type == TYPE_CAMERA || type == TYPE_OLD_SHAPE || type == TYPE_OLD_SHADOW || type == TYPE_LIGHT ||
         type == TYPE_VISUAL || type == TYPE_XVISUAL;
}

// Saturates instead of wrapping. Callers widen to 64 bits before they add or multiply, otherwise
// the overflow would happen before this test.
static int32_t clamp64(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

// The C++ remainder takes the sign of the dividend, so a negative result is lifted by one turn:
// -512 becomes ANGLE_TURN - 512.
static int32_t normalise_angle(int64_t a) {
  int64_t r = a % ANGLE_TURN;
  return (int32_t)(r < 0 ? r + ANGLE_TURN : r);
}

// The order is fixed: 0-2 position, 3-5 rotation, 6-8 velocity, 9-11 scale. words_put, the drag
// code and VIRTUAL.start index by it, so they must change together.
static void words_of(const int32_t* slot, int32_t* out) {
  for (int32_t k = 0; k < 9; ++k) out[k] = slot[W_POS_X + k];
  out[9] = slot[W_SCALE_X];
  out[10] = slot[W_SCALE_Y];
  out[11] = slot[W_SCALE_Z];
}

static void words_put(int32_t* slot, const int32_t* in) {
  for (int32_t k = 0; k < 9; ++k) slot[W_POS_X + k] = in[k];
  slot[W_SCALE_X] = in[9];
  slot[W_SCALE_Y] = in[10];
  slot[W_SCALE_Z] = in[11];
}

// ---- undo ------------------------------------------------------------------------
void virtual_keep(int32_t element, int32_t new_batch) {
  // With new_batch 0 the entry joins the operation before it, which is how a group's moves are
  // undone together with the drag that caused them.
  if (new_batch) VIRTUAL.batch++;
  VirtualUndo& u = VIRTUAL.undo[VIRTUAL.undo_next];
  u.element = element & 255;
  u.batch = VIRTUAL.batch;
  words_of(slot_at(element), u.words);
  // undo_next wraps, so a full ring overwrites its oldest entry while undo_count stays at
  // VIRTUAL_UNDO.
  VIRTUAL.undo_next = (VIRTUAL.undo_next + 1) % VIRTUAL_UNDO;
  if (VIRTUAL.undo_count < VIRTUAL_UNDO) VIRTUAL.undo_count++;
}

// Steps back from the newest entry until the batch number changes. A drag that moved two other
// group members has three entries, and one call restores them all. Newest goes first, so an
// element kept twice in a batch ends with its earliest words.
void virtual_undo_last(void) {
  if (VIRTUAL.undo_count == 0) return;
  // Adding VIRTUAL_UNDO before the subtraction keeps the index from going negative: with undo_next
  // at 0 the newest entry is 63.
  int32_t batch = VIRTUAL.undo[(VIRTUAL.undo_next + VIRTUAL_UNDO - 1) % VIRTUAL_UNDO].batch;
  while (VIRTUAL.undo_count > 0) {
    int32_t at = (VIRTUAL.undo_next + VIRTUAL_UNDO - 1) % VIRTUAL_UNDO;
    if (VIRTUAL.undo[at].batch != batch) break;
    words_put(slot_at(VIRTUAL.undo[at].element), VIRTUAL.undo[at].words);
    VIRTUAL.undo_next = at;
    VIRTUAL.undo_count--;
  }
}

// ---- groups ----------------------------------------------------------------------
void virtual_move_group(int32_t element, int32_t dx, int32_t dy, int32_t dz) {
  text* group = text_new();
  text_copy(group, record_field(element, F_GROUP));
  // An empty group name means the element belongs to no group; without this test all ungrouped
  // elements would move together.
  if (group->length > 0) {
    int32_t count = project_element_count();
    for (int32_t e = 0; e < count && e < MAX_ELEMENTS; ++e) {
      // A result of 0 from text_equal counts as the match here. The element itself is skipped
      // because the drag has already moved it.
      if (e == element || text_equal(record_field(e, F_GROUP), group) != 0) continue;
      virtual_keep(e, 0);
      int32_t* s = slot_at(e);
      s[W_POS_X] = clamp64((int64_t)s[W_POS_X] + dx);
      s[W_POS_Y] = clamp64((int64_t)s[W_POS_Y] + dy);
      s[W_POS_Z] = clamp64((int64_t)s[W_POS_Z] + dz);
    }
  }
  text_release(group);
}

// ---- menu commands ---------------------------------------------------------------
static void select_step(int32_t step) {
  int32_t count = project_element_count();
  // Guards the remainder below against division by zero.
  if (count < 1) return;
  // Adding count lets a step of -1 wrap: from element 0 of 5, (0 - 1 + 5) % 5 selects 4.
  VIRTUAL.selected = (VIRTUAL.selected + step + count) % count;
  LAYER2D.selected = VIRTUAL.selected;
}

void virtual_menu_command(int32_t item) {
  int32_t* s = slot_at(VIRTUAL.selected);
  switch (item) {
    case 22: SETTINGS.sprite_clipping = SETTINGS.sprite_clipping == 1 ? 0 : 1; break;
    case 23: select_step(-1); break;
    case 24: select_step(1); break;
    // Items 25 to 28 map onto views 0 to 3, so their order must follow the VIRTUAL_VIEW values.
    case 25: case 26: case 27: case 28: SETTINGS.view = item - 25; break;
    case 29: case 30: case 31:
      // Kept before the word is cleared, since undo needs the old value. Items 29, 30 and 31 clear
      // x, y and z, and items 32 to 34 do the same for the rotation.
      virtual_keep(VIRTUAL.selected, 1);
      s[W_POS_X + item - 29] = 0;
      break;
    case 32: case 33: case 34:
      virtual_keep(VIRTUAL.selected, 1);
      s[W_ROT_X + item - 32] = 0;
      break;
    case 35:
      virtual_keep(VIRTUAL.selected, 1);
      // Indexes 9 to 11 are the scale words that set-up stored, so this returns to the scale at
      // the start of the run, not to the last edit.
      s[W_SCALE_X] = VIRTUAL.start[VIRTUAL.selected][9];
      s[W_SCALE_Y] = VIRTUAL.start[VIRTUAL.selected][10];
      s[W_SCALE_Z] = VIRTUAL.start[VIRTUAL.selected][11];
      break;
    case 36: virtual_undo_last(); break;
    case 37: VIRTUAL.menu_y = VIRTUAL.menu_y == 0 ? PANEL_H - VIRTUAL_MENU_H : 0; break;
    default: break;  // 38: the window stays (no minimising on this platform); 39: the caller ends
  }
}

// ---- camera keys -----------------------------------------------------------------
static void camera_keys(void) {
  if (VIRTUAL.camera < 0) return;
  int32_t a = window_key_down(VK_A), z = window_key_down(VK_Z);
  if (SETTINGS.view != VIRTUAL_VIEW_FREE) {
    // A smaller zoom narrows the field that virtual_place_camera sets, which brings the element
    // closer. From 512, one frame of A gives 480 and one frame of Z gives 545.
    if (a) SETTINGS.zoom = clamp_value(SETTINGS.zoom * 15 / 16, ZOOM_LEAST, ZOOM_MOST);
    if (z) SETTINGS.zoom = clamp_value(SETTINGS.zoom * 17 / 16 + 1, ZOOM_LEAST, ZOOM_MOST);
    return;
  }
  // This writes the camera's slot directly. frame_cycle compares the slot before and after the
  // input, so a move made here marks the camera as touched and the ending keeps its new place.
  int32_t* c = slot_at(VIRTUAL.camera);
  float d[3], u[3];
  frame_orientation(c, d, u);
  // Half a turn corresponds to pi radians.
  double ry = c[W_ROT_Y] * 3.14159265358979 / (ANGLE_TURN / 2);
  // Built from the y rotation alone, so sideways movement stays level however far the camera is
  // tilted. At rotation 0 it points along +x.
  double right[3] = {cos(ry), 0, sin(ry)};
  double move[3] = {0, 0, 0};
  // Opposite keys held together cancel out. Directions add up without being normalised, so A with
  // a cursor key covers more ground than either alone.
  for (int32_t k = 0; k < 3; ++k) move[k] = (a - z) * (double)d[k] + (window_key_down(VK_RIGHT) - window_key_down(VK_LEFT)) * right[k];
  move[1] += window_key_down(VK_UP) - window_key_down(VK_DOWN);
  for (int32_t k = 0; k < 3; ++k) c[W_POS_X + k] = clamp64((int64_t)c[W_POS_X + k] + (int64_t)llround(move[k] * CAMERA_STEP));
}

// ---- mouse -----------------------------------------------------------------------
// Position units per pointer pixel for the selected element in the view.
static double units_per_pixel(void) {
  // Fallback values for when the camera has no usable viewport: a 640 pixel wide picture and a
  // field as large as the front distance.
  double half_width = 320.0, slope = 1.0;
  if (VIRTUAL.camera >= 0 && SCENE.built && BLOCKS.instances) {
    // The slot holds the instance's address as a 32-bit word. Only an offset inside the block and
    // on a 64-byte boundary is a valid index into instance_viewport.
    intptr_t at = (intptr_t)(uint32_t)slot_at(VIRTUAL.camera)[W_INSTANCE] - (intptr_t)BLOCKS.instances;
    if (at >= 0 && at < BLOCK_INSTANCES && at % 64 == 0) {
      int32_t vi = SCENE.instance_viewport[at / 64];
      if (vi >= 0 && vi < (int32_t)SCENE.viewports.size()) {
        const SceneViewport& vp = SCENE.viewports[vi];
        if (vp.width > 0) half_width = vp.width / 2.0;
        if (vp.front > 0 && vp.field > 0) slope = vp.field / vp.front;
      }
    }
  }
  // The 10 is the front distance that virtual_place_camera gives the axis views. With zoom 512 and
  // half width 320 this is 0.03125 / 10 * 2048000000 / 320 = 20000 units a pixel.
  if (SETTINGS.view != VIRTUAL_VIEW_FREE) return SETTINGS.zoom / 16384.0 / 10.0 * VIRTUAL_AXIS_DISTANCE / half_width;
  // The least distance, 1 m, keeps the element draggable when the camera stands on it or is itself
  // the selected element.
  double distance = 512000.0;
  if (VIRTUAL.camera >= 0) {
    const int32_t* c = slot_at(VIRTUAL.camera);
    const int32_t* s = slot_at(VIRTUAL.selected);
    double dx = (double)s[W_POS_X] - c[W_POS_X], dy = (double)s[W_POS_Y] - c[W_POS_Y];
    double dz = (double)s[W_POS_Z] - c[W_POS_Z];
    double d = sqrt(dx * dx + dy * dy + dz * dz);
    if (d > distance) distance = d;
  }
  return distance * slope / half_width;
}

// Works from the words at the drag's start, so rounding does not build up and returning the
// pointer to its start restores the position. Pointer y grows downwards, hence the negated dy.
static void drag_move(int32_t* s, const int32_t* w, int32_t dx, int32_t dy) {
  double u = VIRTUAL.drag_units;
  double m[3] = {0, 0, 0};
  if (SETTINGS.view == VIRTUAL_VIEW_TOP) { m[0] = dx; m[2] = -dy; }
  else if (SETTINGS.view == VIRTUAL_VIEW_BACK) { m[0] = dx; m[1] = -dy; }
  else if (SETTINGS.view == VIRTUAL_VIEW_RIGHT) { m[2] = dx; m[1] = -dy; }
  else {
    // Turns the movement by the camera's yaw so that right on the screen is the camera's right. At
    // yaw 0, ten pixels up (dy = -10) move the element 10 * u along +z.
    double a = VIRTUAL.drag_yaw * 3.14159265358979 / (ANGLE_TURN / 2), c = cos(a), sn = sin(a);
    if (VIRTUAL.drag_ctrl) { m[0] = dx * c; m[2] = dx * sn; m[1] = -dy; }
    else { m[0] = dx * c + dy * sn; m[2] = dx * sn - dy * c; }
  }
  for (int32_t k = 0; k < 3; ++k) s[W_POS_X + k] = clamp64((int64_t)w[k] + (int64_t)llround(m[k] * u));
}

static void drag_turn(int32_t* s, const int32_t* w, int32_t dx, int32_t dy) {
  // 512 angle units a pixel, so 90 pixels give 46080, a quarter turn.
  int64_t turn = (int64_t)dx * 512;
  if (SETTINGS.view == VIRTUAL_VIEW_TOP) s[W_ROT_Y] = normalise_angle(w[4] + turn);
  else if (SETTINGS.view == VIRTUAL_VIEW_BACK) s[W_ROT_Z] = normalise_angle(w[5] + turn);
  else if (SETTINGS.view == VIRTUAL_VIEW_RIGHT) s[W_ROT_X] = normalise_angle(w[3] + turn);
  else {
    s[W_ROT_Y] = normalise_angle(w[4] + turn);
    s[W_ROT_X] = normalise_angle(w[3] + (int64_t)dy * 512);
  }
}

// Applies the drag under way for a pointer movement (dx, dy) from its start.
static void drag_apply(int32_t dx, int32_t dy) {
  int32_t type = element_type(VIRTUAL.selected);
  int32_t* s = slot_at(VIRTUAL.selected);
  const int32_t* w = VIRTUAL.drag_words;
  // Tested first, so in velocity mode a drag with either button changes a 3D element's velocity
  // and neither moves nor turns it. The factor is (512 + dx) / 512: 256 pixels right give 1.5
  // times, 512 left give zero, and further left reverses it. A zero velocity stays zero.
  if (SETTINGS.velocity_mode && is_3d(type)) {
    for (int32_t k = 0; k < 3; ++k) s[W_VEL_X + k] = clamp64((int64_t)w[6 + k] * (512 + dx) / 512);
  } else if (is_2d(type)) {
    // 2D kinds only move, so a right drag does nothing to them.
    if (VIRTUAL.dragging != 1) return;
    int32_t unit = layer2d_instance(VIRTUAL.selected, "d3g.") ? 512 : 1;
    s[W_POS_X] = clamp64((int64_t)w[0] + (int64_t)dx * unit);
    s[W_POS_Y] = clamp64((int64_t)w[1] + (int64_t)dy * unit);
  } else if (type == TYPE_FRAME) {
    return;
  } else if (VIRTUAL.dragging == 1) {
    drag_move(s, w, dx, dy);
  } else if (VIRTUAL.scaling) {
    for (int32_t k = 0; k < 3; ++k) {
      // The floor of 1 keeps a scale from reaching zero or turning negative, and a later drag
      // could not multiply zero back up. A start value of 512 dragged 256 pixels right becomes
      // 768.
      int64_t v = (int64_t)w[9 + k] * (512 + dx) / 512;
      s[k == 2 ? W_SCALE_Z : W_SCALE_X + k] = clamp64(v < 1 ? 1 : v);
    }
  } else if (is_3d(type)) {
    drag_turn(s, w, dx, dy);
  }
}

static void drag_end(void) {
  const int32_t* s = slot_at(VIRTUAL.selected);
  const int32_t* w = VIRTUAL.drag_words;
  // Shift counts at the moment of release, not at the start. The displacement comes from the slot,
  // so the group follows where the element really ended up.
  if (VIRTUAL.dragging == 1 && (TEXTRT.modifiers & SHIFT_HELD) == 0)
    virtual_move_group(VIRTUAL.selected, s[W_POS_X] - w[0], s[W_POS_Y] - w[1], s[W_POS_Z] - w[2]);
  VIRTUAL.dragging = 0;
  VIRTUAL.scaling = 0;
}

static void mouse_input(void) {
  int32_t buttons = TEXTRT.mouse_buttons & 3;
  int32_t pressed = buttons & ~VIRTUAL.buttons_before;
  // Stored before the returns below, so a held button counts as pressed in one frame only.
  VIRTUAL.buttons_before = buttons;
  int32_t x = TEXTRT.mouse_x, y = TEXTRT.mouse_y;
  if (VIRTUAL.dragging) {
    int32_t held = VIRTUAL.dragging == 1 ? (buttons & 1) : (buttons & 2);
    // Applied before the release is handled, so the movement of the last frame still counts and
    // drag_end sees the final position.
    drag_apply(x - VIRTUAL.drag_x, y - VIRTUAL.drag_y);
    if (!held) drag_end();
    return;
  }
  if (!pressed) return;
  if (y >= VIRTUAL.menu_y && y < VIRTUAL.menu_y + VIRTUAL_MENU_ROWS) return;  // the caller ran the item
  // When both buttons go down in the same frame, the left one wins.
  VIRTUAL.dragging = (pressed & 1) ? 1 : 2;
  VIRTUAL.drag_x = x;
  VIRTUAL.drag_y = y;
  VIRTUAL.drag_ctrl = (TEXTRT.modifiers & CTRL_HELD) != 0;
  // Fixed for the whole drag, so letting go of Ctrl midway does not turn scaling into rotation.
  VIRTUAL.scaling = VIRTUAL.dragging == 2 && VIRTUAL.drag_ctrl && !SETTINGS.velocity_mode;
  words_of(slot_at(VIRTUAL.selected), VIRTUAL.drag_words);
  // The mapping of a drag stays as it began, though the camera follows the
  // element while it moves.
  VIRTUAL.drag_units = units_per_pixel();
  VIRTUAL.drag_yaw = VIRTUAL.camera >= 0 ? slot_at(VIRTUAL.camera)[W_ROT_Y] : 0;
  // Opens the batch that virtual_move_group adds to when the drag ends.
  virtual_keep(VIRTUAL.selected, 1);
}

// Returns 1 to end the editor, on Esc or on a click on the last menu item; otherwise 0.
int32_t virtual_input(int32_t scan) {
  if (scan == SCAN_ESC) return 1;
  if (scan >= SCAN_F5 && scan <= SCAN_F8) SETTINGS.view = scan - SCAN_F5;
  else if (scan == SCAN_PGUP) select_step(-1);
  else if (scan == SCAN_PGDN) select_step(1);
  else if (scan == SCAN_S) virtual_menu_command(35);
  else if (scan == SCAN_U) virtual_undo_last();
  else if (scan == SCAN_V) SETTINGS.velocity_mode = SETTINGS.velocity_mode ? 0 : 1;
  else if (scan == SCAN_H && element_type(VIRTUAL.selected) == TYPE_SPRITE)
    slot_at(VIRTUAL.selected)[W_STATUS] ^= STATUS_SHOWN;
  // Reads held keys rather than the scan code, so the camera moves on each frame while a key is
  // down.
  camera_keys();
  int32_t item = virtual_menu_item(TEXTRT.mouse_x, TEXTRT.mouse_y);
  // Must be read before mouse_input, which overwrites buttons_before; afterwards a new press could
  // no longer be told from a held button.
  int32_t left_pressed = (TEXTRT.mouse_buttons & 1) && !(VIRTUAL.buttons_before & 1);
  if (item && left_pressed && !VIRTUAL.dragging) {
    if (item == VIRTUAL_MENU_LAST) return 1;
    virtual_menu_command(item);
  }
  mouse_input();
  return 0;
}
