// track.cpp -- loading .i3d tracks into the general arena and the engine-wide
// recorder that turns an element's path into a track, one record per step.
#include "brain/builtins/track.h"

#include <stdio.h>
#include <string.h>

#include "brain/builtins/builtins.h"
#include "core/engine.h"
#include "core/testrun.h"
#include "project/aspects.h"
#include "project/slot.h"
#include "text/files.h"

TrackState TRACKS;

// The track of an element whose file cannot be used: one record of zeros.
// Players only read records, so every such element shares it.
static const int32_t zero_record[TRACK_RECORD_VALUES] = {0, 0, 0, 0, 0, 0};

static uint8_t* arena_take(uint32_t bytes) {
  uint32_t fill = (BLOCKS.arena_fill + 3u) & ~3u;
  if (fill > (uint32_t)BLOCK_ARENA || bytes > (uint32_t)BLOCK_ARENA - fill) return 0;
  BLOCKS.arena_fill = fill + bytes;
  return BLOCKS.arena + fill;
}

int32_t aspect_load_track(int32_t, const text* path, int32_t instance) {
  if (instance < 0 || instance >= TRACK_INSTANCE_COUNT) return 0;
  instance_set_tag(instance, "d3i.");
  int32_t size = file_size(path);
  int32_t records = size > 0 ? size / TRACK_RECORD_BYTES : 0;
  uint8_t* data = 0;
  if (records > 0) {
    data = arena_take((uint32_t)records * TRACK_RECORD_BYTES);
    if (!data) fprintf(stderr, "TRACK: [%s] no room left for the track\n", text_cstr(path));
    else if (file_read_piece(path, 0, records * TRACK_RECORD_BYTES, data) != 0) data = 0;
  } else if (size != 0) {
    fprintf(stderr, "TRACK: [%s] missing or without a whole record, using a standing track\n", text_cstr(path));
  }
  if (!data) {
    data = (uint8_t*)zero_record;
    records = 1;
  }
  TRACKS.loaded[instance].first = (int32_t)(uintptr_t)data;
  TRACKS.loaded[instance].records = records;
  int32_t* entry = (int32_t*)instance_entry(instance);
  entry[1] = (int32_t)(uintptr_t)data;
  entry[2] = (int32_t)(uintptr_t)(data + records * TRACK_RECORD_BYTES);
  return 1;
}

int32_t track_first_record(int32_t instance) {
  if (instance < 0 || instance >= TRACK_INSTANCE_COUNT) return 0;
  return TRACKS.loaded[instance].first;
}

void track_buffer_reset(void) {
  TRACKS.write_position = 0;
  memset(TRACKS.last, 0, sizeof TRACKS.last);
  TESTRUN.track_bytes = 0;
}

// The six values go into the record as changes from the values recorded
// last; the first record of the buffer holds them as they are.
int32_t track_record(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  if (!BLOCKS.track_buffer) return 0;
  if (TRACKS.write_position > BLOCK_TRACK_BUFFER - TRACK_RECORD_BYTES) return 0;  // full
  const int32_t* slot = slot_checked(e);
  if (TRACKS.write_position == 0) memset(TRACKS.last, 0, sizeof TRACKS.last);
  int32_t record[TRACK_RECORD_VALUES];
  for (int32_t k = 0; k < TRACK_RECORD_VALUES; ++k) {
    int32_t value = slot[W_POS_X + k];
    record[k] = (int32_t)((uint32_t)value - (uint32_t)TRACKS.last[k]);
    TRACKS.last[k] = value;
  }
  memcpy(BLOCKS.track_buffer + TRACKS.write_position, record, TRACK_RECORD_BYTES);
  TRACKS.write_position += TRACK_RECORD_BYTES;
  TESTRUN.track_bytes = TRACKS.write_position;
  return 0;
}

int32_t track_record_reset(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  track_buffer_reset();
  return 0;
}

void track_write_current(void) {
  int32_t bytes = TRACKS.write_position;
  if (bytes <= 0 || !BLOCKS.track_buffer) return;
  text* name = text_new();
  text_copy(name, ENGINE.working_folder);
  text_append_c(name, "data/currtrck.i3d");
  if (file_open_write(0, name)) {
    file_select_output(0);
    file_write_bytes(BLOCKS.track_buffer, bytes);
    file_close(0);
    file_deselect_output();
  } else {
    fprintf(stderr, "TRACK: [%s] cannot be written\n", text_cstr(name));
  }
  text_release(name);
}
