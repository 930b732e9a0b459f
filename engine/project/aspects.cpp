// aspects.cpp -- the aspect pass: instance counting, the sharing map and
// one loader call per visual instance of every element.
#include <string.h>

#include "core/engine.h"
#include "project/aspects.h"
#include "project/bytes.h"
#include "project/project.h"
#include "project/project_internal.h"
#include "project/setup.h"
#include "project/slot.h"
#include "text/files.h"
#include "ui/panel.h"

// Fills the table of visual instances for a run. aspect_pass walks the elements in index order and
// gives each a consecutive stretch of entries: a copy when an earlier element of a sharable kind
// has the same type and path, otherwise what element_load gets from the kind's loader.
// SETUP.instance_counter is the next free entry, and ASPECTS records where a stretch starts, how
// long it is and whose it copies. The path helpers answer in text_result(), so a caller that needs
// the path longer copies it into its own text.
Aspects ASPECTS;
Setup SETUP = {0, 0, 0, 0, -1, {}, {}, 0, 0, 0};

uint8_t* instance_entry(int32_t index) {
  // The limits give an element that finds the table full a valid address: index 4096 yields entry
  // 4095.
  if (index < 0) index = 0;
  if (index > INSTANCE_COUNT - 1) index = INSTANCE_COUNT - 1;
  return BLOCKS.instances + INSTANCE_BYTES * index;
}

// Copies four characters and no end mark, so the tag must be at least four long.
void instance_set_tag(int32_t index, const char* tag) { memcpy(instance_entry(index), tag, 4); }

static int sharable(int32_t type) {
  return type == TYPE_FLAT || type == TYPE_SPRITE || type == TYPE_FRAME || type == TYPE_BACKGROUND ||
         type == TYPE_COUNTER || type == TYPE_VISUAL;
}

// Highest frame number (field 1) of a .v3d, reading up to the first empty
// line; the default visual when the file is missing; at least 1.
static int32_t visual_frames(const text* path) {
  int32_t size = 0;
  uint8_t* b = bytes_read_whole(path, &size);
  if (!b) {
    text* d = text_new();
    text_copy(d, project_working_folder());
    text_append_c(d, "visuals/default_.v3d");
    b = bytes_read_whole(d, &size);
    text_release(d);
  }
  int32_t highest = 1;
  if (b) {
    LineCursor c = {b, size, 0, 0};
    text* line = text_new();
    while (c.pos < size) {
      line_next(&c, line);
      if (line->length == 0) break;
      int32_t f = text_to_int(field_get(line, 1, '|'));
      if (f > highest) highest = f;
    }
    text_release(line);
    bytes_free(b);
  }
  return highest > INSTANCE_COUNT ? INSTANCE_COUNT : highest;
}

// Path of picture frame k of an aspect: frame 1 is the aspect itself,
// frame k >= 2 the aspect without its last three characters + k as "00k".
static text* frame_path(const text* aspect, int32_t k) {
  if (k <= 1) {
    text_copy(text_result(), aspect);
    return text_result();
  }
  text* t = text_new();
  // Frame 2 of "walk.bmp" becomes "walk." followed by "002".
  text_copy(t, text_drop_right(aspect, 3));
  text_append(t, text_zero_pad(k, 3));
  text_copy(text_result(), t);
  text_release(t);
  return text_result();
}

static int32_t picture_frames(const text* aspect) {
  if (SETUP.virtual_editor) return 1;
  // Frame 1 counts without a look for its file, and counting ends at the first gap: with 002, 003
  // and 005 on disk, k stops at 4 and the result is 3.
  int32_t k = 2;
  while (k <= INSTANCE_COUNT && file_exists(frame_path(aspect, k))) ++k;
  return k - 1;
}

static int32_t instance_count(int32_t type, const text* aspect) {
  switch (type) {
    case TYPE_OLD_SHAPE: case TYPE_OLD_SHADOW: case TYPE_PARTICLES: return 0;
    case TYPE_VISUAL: return visual_frames(aspect);
    case TYPE_FLAT: case TYPE_SPRITE: return picture_frames(aspect);
  }
  return 1;
}

// The file a loader reads: in stand-alone play the aspect unpacked into the
// engine path file (X-visuals and visuals unpack their own parts).
static text* loader_path(int32_t type, const text* path) {
  if (!ENGINE.standalone || type == TYPE_VISUAL || type == TYPE_XVISUAL) {
    text_copy(text_result(), path);
    return text_result();
  }
  text* p = text_new();
  text_copy(p, path);
  // The same engine path file is written again for the next aspect, so a loader has to be done
  // with it before loader_path is called again.
  aspect_unpack(p, ENGINE.engine_path);
  text_copy(text_result(), ENGINE.engine_path);
  text_release(p);
  return text_result();
}

// Loads the instances of element i starting at entry `at`; returns how many
// entries were filled (never past the table).
static int32_t element_load(int32_t i, int32_t type, const text* aspect, int32_t at, int32_t count) {
  int32_t room = INSTANCE_COUNT - at;
  if (room <= 0) return 0;
  text* p = text_new();
  int32_t n = 0;
  switch (type) {
    case TYPE_CAMERA:
      text_copy(p, loader_path(type, aspect));
      n = aspect_load_camera(i, p, at) ? 1 : 0;
      break;
    case TYPE_FLAT: case TYPE_SPRITE: {
      int32_t opaque = (record_field_int(i, F_STATUS) >> 2) & 1;
      // Frames count from 1 and entries from 0, so frame 1 goes to entry at. Frames beyond the
      // room left are not loaded.
      for (int32_t k = 1; k <= count && n < room; ++k) {
        text_copy(p, frame_path(aspect, k));
        text_copy(p, loader_path(type, p));
        if (type == TYPE_FLAT) aspect_load_flat(i, p, at + n, k, opaque);
        else aspect_load_sprite(i, p, at + n, k);
        ++n;
      }
      break;
    }
    case TYPE_FRAME:
      text_copy(p, loader_path(type, aspect));
      n = aspect_load_frame(i, p, at) ? 1 : 0;
      break;
    case TYPE_BACKGROUND:
      text_copy(p, loader_path(type, aspect));
      n = aspect_load_background(i, p, at) ? 1 : 0;
      break;
    case TYPE_COUNTER:
      text_copy(p, loader_path(type, aspect));
      n = aspect_load_counter(i, p, at) ? 1 : 0;
      break;
    case TYPE_TRACK:
      text_copy(p, loader_path(type, aspect));
      n = aspect_load_track(i, p, at) ? 1 : 0;
      break;
    case TYPE_LIGHT:
      text_copy(p, record_field(i, F_AREA));
      n = aspect_load_light(i, p, at) ? 1 : 0;
      break;
    case TYPE_VISUAL:
      text_copy(p, aspect);
      for (int32_t k = 1; k <= count && n < room; ++k, ++n) aspect_load_visual(i, p, at + n, k);
      break;
    case TYPE_BOUNDARY:
      text_copy(p, loader_path(type, aspect));
      n = aspect_load_boundary(i, p, at) ? 1 : 0;
      break;
    case TYPE_XVISUAL: {
      text_copy(p, aspect);
      int32_t more = 1;
      // The call that returns 0 has still filled its entry, and n is raised after it. For two
      // frames the loader returns 1, then 0, and n ends at 2.
      for (int32_t k = 1; more && n < room; ++k, ++n) more = aspect_load_xvisual(i, p, at + n, k);
      break;
    }
  }
  text_release(p);
  return n;
}

// Field 38 item 2 := n, keeping the other items.
static void aspect_state_frames(int32_t i, int32_t n) {
  text* state = text_new();
  text* v = text_new();
  text_copy(state, record_field(i, F_ASPECT_STATE));
  text_copy(v, text_from_int(n));
  text_copy(state, field_set(state, 2, v, '/'));
  // Written for n = 0 as well, so the record agrees with slot word W_FRAMES.
  record_set_field(i, F_ASPECT_STATE, state);
  text_release(v);
  text_release(state);
}

void aspect_reset(void) { boundary_reset(); }

void aspect_pass(void) {
  flush_input();
  aspect_reset();
  BLOCKS.arena_fill = 0;
  memset(BLOCKS.slots, 0, BLOCK_SLOTS);
  memset(BLOCKS.instances, 0, BLOCK_INSTANCES);
  // Entries start as their own source; only the sharing branch below changes this.
  for (int32_t k = 0; k < INSTANCE_COUNT; ++k) ASPECTS.share_of[k] = k;
  ASPECTS.table_full = 0;
  // Has to follow aspect_reset, whose boundary_reset forgets the ground map; the other way round
  // the new map would be lost.
  if (!ENGINE.standalone) aspect_ground_build();
  SETUP.instance_counter = 0;
  text* aspect = text_new();
  text* other = text_new();
  for (int32_t i = 0; i <= PROJECT.last; ++i) {
    int32_t at = SETUP.instance_counter;
    int32_t* slot = slot_of(i);
    // The slot words are 32 bits wide, so the instance table must lie at an address that fits in
    // them.
    slot[W_INSTANCE] = slot[W_FIRST_INSTANCE] = (int32_t)(uintptr_t)instance_entry(at);
    slot[W_ANIM_ACC] = 0;
    int32_t type = record_field_int(i, F_TYPE);
    text_copy(aspect, record_field(i, F_ASPECT));
    ASPECTS.first[i] = at;
    ASPECTS.shares[i] = i;
    if (sharable(type))
      for (int32_t e = 0; e < i; ++e) {
        text_copy(other, record_field(e, F_ASPECT));
        // text_equal gives 0 for equal texts. The search runs upwards and stops at the first
        // match, which therefore loaded its own instances, so a share never leads to another
        // share. The type must match too, since a flat and a sprite with one picture need
        // different entries.
        if (record_field_int(e, F_TYPE) == type && text_equal(aspect, other) == 0) {
          ASPECTS.shares[i] = e;
          break;
        }
      }
    int32_t n;
    if (ASPECTS.shares[i] != i) {
      int32_t e = ASPECTS.shares[i];
      n = ASPECTS.count[e];
      // A copy is cut to the room left: at entry 4090, a source with 10 instances gives 6.
      if (n > INSTANCE_COUNT - at) n = INSTANCE_COUNT - at;
      for (int32_t j = 0; j < n; ++j) {
        // The whole entry is copied, so words that name an element, such as word 3 of a visual,
        // still name the source element.
        memcpy(instance_entry(at + j), instance_entry(ASPECTS.first[e] + j), INSTANCE_BYTES);
        // If the source's three instances are entries 0 to 2 and the copies start at 7, entries 7
        // to 9 get 0 to 2.
        ASPECTS.share_of[at + j] = ASPECTS.share_of[ASPECTS.first[e] + j];
      }
    } else {
      // X-visuals are not counted beforehand, because their loader tells when the last frame is
      // done.
      int32_t count = type == TYPE_XVISUAL ? 0 : instance_count(type, aspect);
      n = element_load(i, type, aspect, at, count);
    }
    // Set only when an element starts with no entry left, not when its frames were merely cut
    // short. The three kinds named here take no entries and so miss nothing.
    if (at >= INSTANCE_COUNT && type != TYPE_OLD_SHAPE && type != TYPE_OLD_SHADOW && type != TYPE_PARTICLES)
      ASPECTS.table_full = 1;
    // Later elements that share this one read its count, so it must be final here. With at 10 and
    // n 3 the next element starts at entry 13.
    ASPECTS.count[i] = n;
    SETUP.instance_counter = at + n;
    slot[W_FRAMES] = n;
    aspect_state_frames(i, n);
  }
  text_release(other);
  text_release(aspect);
  // Reported after the loop, so one message covers however many elements went without.
  if (ASPECTS.table_full) {
    text* body = text_new();
    text_set(body, "Too many animation frames and pictures:|the table of 4096 visual instances is full,|"
                   "some elements are shown without their aspect");
    panel_report(body);
    text_release(body);
  }
}
