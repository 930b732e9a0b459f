// track.h -- recorded tracks: the .i3d loader of track-type elements, the
// engine-wide recorder, the players that feed a track into an element's
// velocity and spin, and the file of the track recorded during a run.
//
// Track file (.i3d), no header, records of 24 bytes:
//   +0  position x   +4  position y   +8  position z     (1/512 mm)
//   +12 rotation x   +16 rotation y   +20 rotation z     (1/512 degree)
//   each a signed 32-bit little-endian value. Record 0 holds absolute
//   values, every later record the change from the record before.
//
// Loaded track (visual instance, tag "d3i."):
//   word 0 tag, word 1 address of the first record, word 2 address just
//   after the last. The track element's slot word 36 is its play position,
//   the address of the next record to play.
#pragma once
#include <stdint.h>

#include "text/text.h"

#ifndef BUILTIN_ARGS
#define BUILTIN_ARGS int32_t* self, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5
#endif

enum {
  TRACK_RECORD_BYTES = 24,
  TRACK_RECORD_VALUES = 6,
  TRACK_BUFFER_RECORDS = 524288 / TRACK_RECORD_BYTES,  // 21,845
  TRACK_INSTANCE_COUNT = 4096,
};

struct TrackLoaded {
  int32_t first;    // address of record 0 (0: the entry holds no track)
  int32_t records;  // whole records, at least 1 when loaded
};

struct TrackState {
  TrackLoaded loaded[TRACK_INSTANCE_COUNT];  // per visual instance entry
  int32_t write_position;                    // recorder: bytes from buffer start
  int32_t last[TRACK_RECORD_VALUES];         // recorder: absolute values last recorded
};
extern TrackState TRACKS;

// ---- track.cpp: loading and the recorder ------------------------------------------
// Reads the .i3d named by path whole into the general arena; a missing file,
// one without a whole record or no room left gives one record of zeros.
int32_t aspect_load_track(int32_t element, const text* path, int32_t instance);
// Address of the first record of a loaded entry (0 when it holds none).
int32_t track_first_record(int32_t instance);
// Recorder back to the buffer's start (run set-up).
void track_buffer_reset(void);
// Writes the recorded bytes unchanged to data/currtrck.i3d of the working folder.
void track_write_current(void);

int32_t track_record(BUILTIN_ARGS);        // track_record(e)
int32_t track_record_reset(BUILTIN_ARGS);  // track_record_reset()

// ---- track_play.cpp: players ------------------------------------------------------
int32_t track_play(BUILTIN_ARGS);          // track_play(e, t)
int32_t track_play_loop(BUILTIN_ARGS);     // track_play_loop(e, t)
int32_t track_play_back(BUILTIN_ARGS);     // track_play_back(e, t)
int32_t track_play_reset(BUILTIN_ARGS);    // track_play_reset(t, n)
