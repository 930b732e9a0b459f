// slots.cpp -- the slot pass: every object slot filled from its element
// record (units converted, random ranges, parameters, display areas,
// status bits), then the post-set-up steps.
#include <stdlib.h>
#include <string.h>

#include "brain/brainfile.h"
#include "core/engine.h"
#include "project/aspects.h"
#include "project/project.h"
#include "project/setup.h"
#include "project/slot.h"
#include "project/units.h"
#include "text/files.h"

// Turns the loaded element records into the object slots a run works on. slot_pass fills one slot
// per element through slot_setup_element, where value_rule converts the numbers and later steps
// add status, display areas and boxes. It then copies the last slot into the unused ones, keeps
// the unscaled boxes in SETUP and scales the live ones. The aspect pass must come first, because
// instance words and frame counts are taken from its results. slot_net_identity works from the
// records alone and leaves slots and SETUP untouched.
int32_t* slot_of(int32_t element) {
  if (element < 0) element = 0;
  if (element > MAX_ELEMENTS - 1) element = MAX_ELEMENTS - 1;
  return BLOCKS.slots + SLOT_WORDS * element;
}

// Unit of field f outside 2D mode.
static int32_t field_unit(int32_t f) {
  if (f >= 5 && f <= 10) return UNIT_METRES;
  if (f >= 11 && f <= 16) return UNIT_DEGREES;
  if (f >= 17 && f <= 22) return UNIT_VELOCITY;
  if (f >= 23 && f <= 28) return UNIT_SPIN;
  return 0;
}

static void value_rule(int32_t element, int32_t f, int32_t two_d, int32_t* word) {
  // Up to field 28 the fields come in sixes, three values and then their three ranges, so position
  // x in field 5 has its range in field 8. Later fields have their range directly after them.
  int32_t r = f <= 28 ? f + 3 : f + 1;
  int32_t value, range;
  if (two_d) {
    value = record_field_int(element, f);
    range = record_field_int(element, r);
  } else if (f >= 5 && f <= 28) {
    // Value and range are both converted before the draw, so the random number is picked in engine
    // units.
    value = unit_convert(field_unit(f), record_field_milli(element, f));
    range = unit_convert(field_unit(f), record_field_milli(element, r));
  } else if (f >= 42) {
    // Fields from 42 on stay in thousandths: a written 1.5 is stored as 1500.
    value = record_field_milli(element, f);
    range = record_field_milli(element, r);
  } else {
    // The remaining fields are whole numbers, and the fraction is dropped: 2.9 is read as 2900 and
    // gives 2.
    value = record_field_milli(element, f) / 1000;
    range = record_field_milli(element, r) / 1000;
  }
  if (SETUP.randomise && range > 0 && f < 31) {
    // The limits are formed in 64 bits and clamped, as value plus or minus range can leave the
    // 32-bit range.
    int64_t low = (int64_t)value - range, high = (int64_t)value + range;
    if (low < INT32_MIN) low = INT32_MIN;
    if (high > INT32_MAX) high = INT32_MAX;
    value = random_between((int32_t)low, (int32_t)high);
  }
  // Outside 2D mode the radius is read again in thousandths, so whatever the branches above made
  // of it is dropped. In 2D the value found above is kept without its sign.
  if (f == F_RADIUS) {
    value = two_d ? abs(value) : abs(record_field_milli(element, f));
    if (value < 0) value = INT32_MAX;
  }
  *word = value;
}

// Only sprites and counters count as 2D here; other kinds, backgrounds included, get the unit
// conversions. With SETUP.randomise set, a further call draws new random values.
void slot_fill_values(int32_t element, int32_t* slot) {
  int32_t type = record_field_int(element, F_TYPE);
  int32_t two_d = type == TYPE_SPRITE || type == TYPE_COUNTER;
  for (int32_t f = 5; f <= 28; ++f) {
    if ((f - 5) % 6 >= 3) continue;  // range fields
    // Group picks position, rotation, velocity or spin, and axis picks x, y or z. Field 18 gives
    // group 2 and axis 1, hence word 3 + 6 + 1 = 10, velocity y.
    int32_t group = (f - 5) / 6, axis = (f - 5) % 6;
    value_rule(element, f, two_d, &slot[W_POS_X + 3 * group + axis]);
  }
  value_rule(element, F_CREDITS, two_d, &slot[W_CREDITS]);
  value_rule(element, F_ID, two_d, &slot[W_ID]);
  value_rule(element, F_RADIUS, two_d, &slot[W_RADIUS]);
  value_rule(element, F_SCALE_X, two_d, &slot[W_SCALE_X]);
  value_rule(element, F_SCALE_Y, two_d, &slot[W_SCALE_Y]);
  value_rule(element, F_SCALE_Z, two_d, &slot[W_SCALE_Z]);
}

static int32_t item_int(const text* list, int32_t n, char d) { return text_to_int(field_get(list, n, d)); }

// Takes half sizes and centres the box on the element's origin: 250 on an axis spans -250 to 250.
static void box_set(int32_t* slot, int32_t x, int32_t y, int32_t z) {
  slot[W_BOX_MAX_X] = x; slot[W_BOX_MAX_Y] = y; slot[W_BOX_MAX_Z] = z;
  slot[W_BOX_MIN_X] = -x; slot[W_BOX_MIN_Y] = -y; slot[W_BOX_MIN_Z] = -z;
}

static void slot_setup_element(int32_t i, text* work) {
  int32_t* slot = slot_of(i);
  int32_t type = record_field_int(i, F_TYPE);
  slot_fill_values(i, slot);
  // Status and sound settings.
  slot[W_STATUS] &= ~STATUS_BOX;
  if (record_field_int(i, F_STATUS) & 1) slot[W_STATUS] |= STATUS_ON;
  text_copy(work, record_field(i, F_SOUND_SETTINGS));
  // The default rate 4096 applies only to an empty settings field; otherwise item 1 is taken as it
  // stands.
  slot[W_SOUND_RATE] = work->length ? item_int(work, 1, '/') : 4096;
  if (item_int(work, 4, '/') & 1) slot[W_STATUS] |= STATUS_SOUND_ONCE;
  slot[W_SOUND_PRESENT] = -1;
  slot[W_SOUND_IDLE] = -1;
  brain_apply_parameters(i, slot);
  // Display areas and camera views.
  text_copy(work, record_field(i, F_AREA));
  if (type == TYPE_CAMERA) {
    // A full view has seven items between slashes, a pair such as 20&40 being one item. With
    // another count the record's aspect state becomes 0, which is read back below and leaves
    // STATUS_OPTION unset, so this must stay ahead of that read.
    if (field_count(work, '/') == 7) camera_view_set(i, work);
    else record_set_field(i, F_ASPECT_STATE, text_set(work, "0"));
  } else if (type == TYPE_SPRITE || type == TYPE_BACKGROUND) {
    for (int32_t k = 0; k < 4; ++k) slot[W_AREA_LEFT + k] = item_int(work, k + 1, '/');
    // From here work holds only the fifth item, so the four area words have to be read before it.
    // An item "64x32" gives tile width 64 and height 32.
    text_copy(work, field_get(work, 5, '/'));
    slot[W_TILE_WIDTH] = item_int(work, 1, 'x');
    slot[W_TILE_HEIGHT] = item_int(work, 2, 'x');
  } else if (type == TYPE_COUNTER) {
    for (int32_t k = 0; k < 3; ++k) slot[W_AREA_LEFT + k] = item_int(work, k + 1, '/');
  }
  text_copy(work, record_field(i, F_ASPECT_STATE));
  if (type == TYPE_CAMERA) {
    if (item_int(work, 1, '/') & 1) slot[W_STATUS] |= STATUS_OPTION;
  } else {
    slot[W_INSTANCE] = slot[W_FIRST_INSTANCE];
    // Item 2 of this field is the instance count that the aspect pass wrote into the record.
    slot[W_FRAMES] = item_int(work, 2, '/');
  }
  if (type == TYPE_TRACK) slot[W_TRACK_POS] = track_first_record(ASPECTS.first[i]);
  slot[W_NET_BITS] = record_field_int(i, F_NET_BITS);
  slot[W_OWNER] = record_field_int(i, F_MACHINE);
  if (type == TYPE_FLAT) box_set(slot, 1000, 1000, 1);
  else if (type == TYPE_CAMERA) box_set(slot, 250, 250, 250);
  else if (type == TYPE_VISUAL || type == TYPE_XVISUAL) aspect_shape_box(i, slot);
  slot[W_STATUS] |= STATUS_SHOWN | STATUS_COLLIDES;
  // A scale of 0 stands for unscaled, 1000 thousandths. Left at 0, it would shrink the box to a
  // point when slot_pass scales it.
  if (slot[W_SCALE_X] == 0) slot[W_SCALE_X] = 1000;
  if (slot[W_SCALE_Y] == 0) slot[W_SCALE_Y] = 1000;
  if (slot[W_SCALE_Z] == 0) slot[W_SCALE_Z] = 1000;
}

// Synchronised globals "12,40(2)": entries (owner << 16 | index, 0) into
// out (GLOBALS_COUNT entries); their count.
static int32_t net_globals_read(text* work, int32_t (*out)[2]) {
  int32_t count = 0;
  text* item = text_new();
  int32_t n = field_count(&PROJECT.synced_globals, ',');
  for (int32_t k = 1; k <= n && count < GLOBALS_COUNT; ++k) {
    text_copy(item, text_trim(field_get(&PROJECT.synced_globals, k, ',')));
    // Empty items, as in "12,,40", take up no entry.
    if (item->length == 0) continue;
    int32_t index = text_to_int(item), owner = 0;
    // This overwrites work, so a caller can't keep anything in it across the call.
    int32_t open = text_find(item, text_set(work, "("), 1);
    if (open > 0) owner = text_to_int(text_drop_left(item, open));
    int32_t* e = out[count++];
    // The index keeps 11 bits and the owner 16. "40(2)" gives 2 * 65536 + 40 = 131112; without a
    // bracket the owner is 0.
    e[0] = (int32_t)(((uint32_t)owner & 65535u) << 16 | ((uint32_t)index & 2047u));
    e[1] = 0;
  }
  text_release(item);
  return count;
}

static void net_globals_parse(text* work) {
  SETUP.net_globals_count = net_globals_read(work, SETUP.net_globals);
}

// Has to add the same terms as the sum at the end of slot_pass, or the number shown differs from
// SETUP.net_check. With three elements the last record counts 254 times, once for itself and once
// for each of slots 3 to 255.
int32_t slot_net_identity(void) {
  uint32_t sum = 0;
  int32_t last = PROJECT.last < MAX_ELEMENTS ? PROJECT.last : MAX_ELEMENTS - 1;
  // Slots past the last element are copies of the last one.
  for (int32_t i = 0; i < MAX_ELEMENTS && last >= 0; ++i)
    sum += (uint32_t)record_field_int(i < last ? i : last, F_NET_BITS);
  static int32_t entries[GLOBALS_COUNT][2];  // the run's own entries stay untouched
  text* work = text_new();
  int32_t count = net_globals_read(work, entries);
  text_release(work);
  for (int32_t k = 0; k < count; ++k) sum += (uint32_t)entries[k][0];
  return (int32_t)sum;
}

static int scaled_kind(int32_t type) {
  // Words 15-20 of 2D kinds hold display areas, which a scale must not touch.
  return type != TYPE_SPRITE && type != TYPE_FRAME && type != TYPE_BACKGROUND && type != TYPE_COUNTER;
}

void slot_pass(void) {
  text* work = text_new();
  for (int32_t i = 0; i <= PROJECT.last; ++i) slot_setup_element(i, work);
  SETUP.slot_counter = PROJECT.last + 1;
  aspect_scene_build();
  SETUP.ground_map_slot = -1;
  for (int32_t i = 0; i <= PROJECT.last; ++i) {
    // The word is an address kept in 32 bits. It is checked against the instance block before the
    // tag is read, so a slot without an instance doesn't lead to a read elsewhere. The last match
    // wins.
    const uint8_t* entry = (const uint8_t*)(uintptr_t)(uint32_t)slot_of(i)[W_INSTANCE];
    if (entry >= BLOCKS.instances && entry < BLOCKS.instances + BLOCK_INSTANCES &&
        memcmp(entry, "d3m.", 4) == 0)
      SETUP.ground_map_slot = i;
  }
  // With no elements, slot_of(-1) would clamp to slot 0 and spread that slot. The copies are made
  // before the scaling below, which stops at the last element, so they hold unscaled boxes.
  if (PROJECT.last >= 0)
    for (int32_t i = PROJECT.last + 1; i < MAX_ELEMENTS; ++i)
      memcpy(slot_of(i), slot_of(PROJECT.last), SLOT_BYTES);
  track_buffer_reset();
  collision_setup();
  for (int32_t i = 0; i <= PROJECT.last; ++i) {
    int32_t type = record_field_int(i, F_TYPE);
    if (type == TYPE_COUNTER) continue;
    int32_t* slot = slot_of(i);
    int32_t* box = SETUP.unscaled_box[i];
    // The box is saved before it is scaled, for 2D kinds too; only counters are left out.
    for (int32_t k = 0; k < 6; ++k) box[k] = slot[W_BOX_MAX_X + k];
    box[6] = slot[W_RADIUS];
    box[7] = slot[W_LARGEST_RADIUS];
    if (!scaled_kind(type)) continue;
    const int32_t scale[3] = {slot[W_SCALE_X], slot[W_SCALE_Y], slot[W_SCALE_Z]};
    // k % 3 applies the same axis scale to the maximum and the minimum: 250 and -250 at scale 2000
    // become 500 and -500. The 64-bit product keeps large boxes from overflowing before the
    // division.
    for (int32_t k = 0; k < 6; ++k)
      slot[W_BOX_MAX_X + k] = (int32_t)((int64_t)box[k] * scale[k % 3] / 1000);
  }
  video_settings_reset();
  motion_settings_reset();
  net_delay_reset();
  race_tables_reset();
  net_globals_parse(work);
  if (SETUP.network_active) {
    // Unsigned, so the sum wraps in the same way as in slot_net_identity. All 256 slots count,
    // copies included.
    uint32_t sum = 0;
    for (int32_t i = 0; i < MAX_ELEMENTS; ++i) sum += (uint32_t)slot_of(i)[W_NET_BITS];
    for (int32_t k = 0; k < SETUP.net_globals_count; ++k) sum += (uint32_t)SETUP.net_globals[k][0];
    SETUP.net_check = (int32_t)sum;
  }
  text_release(work);
}
