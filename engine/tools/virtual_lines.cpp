// virtual_lines.cpp -- the virtual editor's texts: slot words in the element
// record's written units, the name, help and readout lines, and the menu bar
// item names.
#include <math.h>
#include <stdint.h>

#include "core/engine.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "render/layer2d.h"
#include "tools/virtual_editor.h"

// Turns an element's slot words into the text that the virtual editor shows for it.
// virtual_field_text picks the unit of a raw value from its field number, so the number that a
// readout passes along decides how the value is written. The name and readout lines are built in a
// text of their own and copied to the result text at the end. The help and readout lines both test
// velocity mode before scaling, so they agree on the mode they describe. Menu items are 16-pixel
// columns looked up in a name table.
enum { DEGREE_SIGN = 248 };

// Indexed by item - VIRTUAL_MENU_FIRST, so the order must follow the item numbers. If the range
// grows without a new name here, the last entries are null pointers, and virtual_menu_name would
// hand one to text_set.
static const char* const MENU_NAMES[VIRTUAL_MENU_LAST - VIRTUAL_MENU_FIRST + 1] = {
    "Sprites editing mode (Clipped/Unclipped switch)",
    "Select previous element (PgUp or Shift+PgUp)",
    "Select next element (PgDn or Shift+PgDn)",
    "Virtual edit mode (F5)",
    "Top View edit mode (F6)",
    "Back View edit mode (F7)",
    "Right View edit mode (F8)",
    "Reset X position to 0",
    "Reset Y position to 0",
    "Reset Z position to 0",
    "Reset X rotation to 0",
    "Reset Y rotation to 0",
    "Reset Z rotation to 0",
    "Restore original scaling (S)",
    "Undo last operation (U)",
    "Move menu bar",
    "Minimize application (Alt+Tab)",
    "Exit Virtual Editor (Esc)",
};

// An item outside the range gives an empty text. The degree sign is added by item number and is
// not part of the stored names, so the test for 32 to 34 has to move along if items are
// renumbered.
text* virtual_menu_name(int32_t item) {
  text* r = text_result();
  r->length = 0;
  if (item < VIRTUAL_MENU_FIRST || item > VIRTUAL_MENU_LAST) return r;
  text_set(r, MENU_NAMES[item - VIRTUAL_MENU_FIRST]);
  if (item >= 32 && item <= 34) r->chars[r->length++] = (char)DEGREE_SIGN;
  return r;
}

// The row must lie within the VIRTUAL_MENU_ROWS rows that start at menu_y. Each item is 16 pixels
// wide, so x 530 gives 530 / 16 = 33. A result of 0 means no item.
int32_t virtual_menu_item(int32_t x, int32_t y) {
  if (y < VIRTUAL.menu_y || y >= VIRTUAL.menu_y + VIRTUAL_MENU_ROWS) return 0;
  int32_t item = x / 16;
  return item >= VIRTUAL_MENU_FIRST && item <= VIRTUAL_MENU_LAST ? item : 0;
}

// 64-bit product divided with truncation towards zero, kept in 32 bits.
static int32_t scaled(int32_t v, int64_t mul, int64_t div) {
  // v * 1000 leaves 32 bits once v passes about 2.1 million, hence the wide product; the clamp
  // below catches a quotient that is still too large.
  int64_t r = (int64_t)v * mul / div;
  if (r > INT32_MAX) r = INT32_MAX;
  if (r < INT32_MIN) r = INT32_MIN;
  return (int32_t)r;
}

static int32_t plain_kind(int32_t element) {
  int32_t type = record_field_int(element, F_TYPE);
  return type == TYPE_SPRITE || type == TYPE_COUNTER;
}

// Brings a raw value to thousandths by its field group; sprites, counters and fields 29 to 41 are
// written as plain integers. A position of 768000 becomes 768000 >> 9 = 1500, or 1.5 metres, and a
// rotation of 46080 becomes 46080 * 1000 / 512 = 90000, or 90 degrees. Fields outside the groups,
// such as the scales 42 to 44, are taken as thousandths already.
text* virtual_field_text(int32_t element, int32_t field, int32_t v) {
  if (plain_kind(element) || (field >= 29 && field <= 41)) return text_from_int(v);
  if (field >= 5 && field <= 10) return text_from_milli(v >> 9);
  if (field >= 11 && field <= 16) return text_from_milli(scaled(v, 1000, 512));
  if (field >= 17 && field <= 22) return text_from_milli(scaled(v, 1000, 17067));
  if (field >= 23 && field <= 28) return text_from_milli(scaled(v, 10000, 1024));
  return text_from_milli(v);
}

// Appends the written form of a value (in the unit of `field`), then `tail`.
static void add(text* line, int32_t element, int32_t field, int32_t v, const char* tail) {
  text* part = text_new();
  text_copy(part, virtual_field_text(element, field, v));
  text_append(line, part);
  text_release(part);
  text_append_c(line, tail);
}

static void add_degree(text* line, const char* tail) {
  // A full line drops the sign instead of writing past the text's characters.
  if (line->length < TEXT_CAPACITY) line->chars[line->length++] = (char)DEGREE_SIGN;
  text_append_c(line, tail);
}

// The mask keeps the index within 0 to 255, so element 256 lands on slot 0. The pointer leads into
// the live slot block, not to a copy.
static int32_t* slot_at(int32_t element) { return BLOCKS.slots + (element & 255) * SLOT_WORDS; }

// Types whose readout is the position and rotation (camera, 3D kinds, light).
static int32_t three_d(int32_t type) {
  return type == TYPE_CAMERA || type == TYPE_OLD_SHAPE || type == TYPE_OLD_SHADOW || type == TYPE_LIGHT ||
         type == TYPE_VISUAL || type == TYPE_XVISUAL;
}

// The suffix depends on the STATUS_ON bit of the live slot, while the name comes from the element
// record.
text* virtual_name_line(int32_t element) {
  text* line = text_new();
  text_copy(line, record_field(element, F_NAME));
  if (!(slot_at(element)[W_STATUS] & STATUS_ON)) text_append_c(line, " (DISABLED, NOT VISIBLE)");
  text* r = text_result();
  text_copy(r, line);
  text_release(line);
  return r;
}

// The view is looked at when neither velocity mode nor scaling is on. A type without a branch here
// gives an empty line.
text* virtual_help_line(int32_t element) {
  int32_t type = record_field_int(element, F_TYPE);
  const char* s = "";
  if (three_d(type)) {
    if (SETTINGS.velocity_mode) s = "Mouse = set element's velocity vector";
    else if (VIRTUAL.scaling) s = "RightMouseClick & drag = scale current visual";
    else if (SETTINGS.view == VIRTUAL_VIEW_FREE) s = "A,Z,CurKeys = move camera, Mouse = position/rotate element";
    else s = "A,Z Keys = zoom, Mouse = position/rotate element";
  } else if (type == TYPE_FLAT) {
    s = "A,Z,CurKeys = move camera, Ctrl+Mouse = set element position";
  } else if (type == TYPE_SPRITE) {
    s = SETTINGS.sprite_clipping == 1 ? "H = show sprite, Ctrl+Mouse = set sprite position (CLIPPED MODE)"
                                      : "H = show sprite, Ctrl+Mouse = set sprite position (UNCLIPPED MODE)";
  } else if (type == TYPE_BACKGROUND || type == TYPE_COUNTER) {
    s = "Ctrl+Mouse = set element position";
  } else if (type == TYPE_TRACK) {
    s = "A,Z,CurKeys = move camera, Mouse set element position";
  }
  return text_set(text_result(), s);
}

// Field numbers 5 to 7 and 11 to 13 select metres and degrees in virtual_field_text. The degree
// sign goes in separately, between a value and its comma.
static void position_readout(text* line, int32_t element, const int32_t* slot) {
  add(line, element, 5, slot[W_POS_X], ",");
  add(line, element, 6, slot[W_POS_Y], ",");
  add(line, element, 7, slot[W_POS_Z], " meters & ");
  add(line, element, 11, slot[W_ROT_X], "");
  add_degree(line, ",");
  add(line, element, 12, slot[W_ROT_Y], "");
  add_degree(line, ",");
  add(line, element, 13, slot[W_ROT_Z], "");
  add_degree(line, "");
}

// Distance from the view's camera to the element, in thousandths of a metre.
static int32_t camera_distance_milli(const int32_t* slot) {
  if (VIRTUAL.camera < 0) return 0;
  const int32_t* c = slot_at(VIRTUAL.camera);
  // The differences are taken in double because subtracting two distant int32 positions could
  // overflow. 512 position units make a thousandth of a metre: offsets of 1536000 and 2048000 on
  // two axes give 2560000 / 512 = 5000, which is 5 metres.
  double dx = (double)slot[W_POS_X] - c[W_POS_X], dy = (double)slot[W_POS_Y] - c[W_POS_Y];
  double dz = (double)slot[W_POS_Z] - c[W_POS_Z];
  double d = sqrt(dx * dx + dy * dy + dz * dz) / 512.0;
  return d > INT32_MAX ? INT32_MAX : (int32_t)d;
}

// |v| of the velocity readout: the square root of the summed squares of the
// components without their low 10 bits, shifted back. A sum beyond 32 bits
// is held at the largest value so that fast elements do not wrap to small.
static int32_t velocity_length(const int32_t* slot) {
  uint64_t sum = 0;
  for (int32_t k = 0; k < 3; ++k) {
    // Components of 3072, 4096 and 0 become 3, 4 and 0 and sum to 25; a root of 5 shifted back
    // gives 5120. Positive components below 1024 count as 0.
    int64_t c = slot[W_VEL_X + k] >> 10;
    sum += (uint64_t)(c * c);
  }
  if (sum > 0xFFFFFFFFull) sum = 0xFFFFFFFFull;
  uint64_t r = (uint64_t)approx_sqrt((uint32_t)sum) << 10;
  return r > INT32_MAX ? INT32_MAX : (int32_t)r;
}

text* virtual_readout_line(int32_t element) {
  int32_t type = record_field_int(element, F_TYPE);
  const int32_t* slot = slot_at(element);
  text* line = text_new();
  if (three_d(type) && SETTINGS.velocity_mode) {
    text_set(line, " (");
    add(line, element, 17, slot[W_VEL_X], ",");
    add(line, element, 18, slot[W_VEL_Y], ",");
    add(line, element, 19, slot[W_VEL_Z], " = ");
    // The length is passed as field 17 too, so it gets the same scaling as its components.
    add(line, element, 17, velocity_length(slot), " m/sec)");
  } else if (three_d(type) && VIRTUAL.scaling) {
    text_set(line, "Scale: ");
    add(line, element, 42, slot[W_SCALE_X], ",");
    add(line, element, 43, slot[W_SCALE_Y], ",");
    add(line, element, 44, slot[W_SCALE_Z], "");
  } else if (three_d(type)) {
    position_readout(line, element, slot);
    text_append_c(line, " (distance: ");
    text_append(line, text_from_milli(camera_distance_milli(slot)));
    text_append_c(line, " m)");
  } else if (type == TYPE_FLAT || type == TYPE_TRACK) {
    text_set(line, "Position: ");
    add(line, element, 5, slot[W_POS_X], ",");
    add(line, element, 6, slot[W_POS_Y], ",");
    add(line, element, 7, slot[W_POS_Z], ", scale: ");
    add(line, element, 42, slot[W_SCALE_X], ",");
    add(line, element, 43, slot[W_SCALE_Y], "");
  } else if (type == TYPE_SPRITE || type == TYPE_BACKGROUND || type == TYPE_COUNTER) {
    int32_t x = slot[W_POS_X], y = slot[W_POS_Y];
    // For these instances the slot position carries 9 fraction bits, which are shifted off: a
    // stored 51200 reads as 100.
    if (layer2d_instance(element, "d3g.")) {
      x >>= 9;
      y >>= 9;
    }
    text_set(line, "(");
    text_append(line, text_from_int(x));
    text_append_c(line, ",");
    text_append(line, text_from_int(y));
    text_append_c(line, ")");
  }
  text* r = text_result();
  text_copy(r, line);
  text_release(line);
  return r;
}
