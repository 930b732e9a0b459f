// sound.cpp -- the sound system: set-up by the quality word, loading every
// element's wave into its own 3D sound, playing and stopping by element, the
// per-frame 3D update with the near-sound list, and the run's start and end.
#include "media/sound.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/testrun.h"
#include "platform/audio.h"
#include "project/aspects.h"
#include "project/project.h"
#include "project/slot.h"
#include "render/display.h"
#include "render/frame.h"
#include "text/files.h"
#include "text/text.h"

// Holds one mixer sound per element in SOUND and steers it from the element's slot words.
// sound_setup opens the mixer by the quality word and loads the elements; playing, stopping and
// the frame update then check sound_has before they touch a handle. frame_sound_update refreshes
// the idle words, rebuilds the near list and sets positions in deferred mode, and
// frame_sound_commit must follow to put them into effect. Stopping the system remembers what was
// playing, so that a restart, which loads everything anew, can resume it.
SoundSystem SOUND;

enum {
  SOUND_DOPPLER_MILLI = 1200, SOUND_ROLLOFF_MILLI = 700,
  VELOCITY_PER_SECOND = 17067,  // slot velocity units per step -> metres per second
};
// Maximum distance of a sound that keeps its full range; one off the near list gets its own
// minimum distance instead.
static const float SOUND_FAR = 1.0e8f;

static int32_t* sound_slot(int32_t e) { return BLOCKS.slots + e * SLOT_WORDS; }

// Clamped so that loops over the elements stay inside the MAX_ELEMENTS tables of SOUND.
static int32_t sound_count(void) {
  int32_t n = project_element_count();
  return n < 0 ? 0 : n > MAX_ELEMENTS ? MAX_ELEMENTS : n;
}

static int32_t sound_valid(int32_t e) { return BLOCKS.slots && e >= 0 && e < MAX_ELEMENTS; }

// The element has a loaded sound and the system exists.
static int32_t sound_has(int32_t e) {
  // sound_valid comes before the table and slot reads, so an index out of range ends the test
  // there.
  return SOUND.ready && sound_valid(e) && SOUND.sound[e] && sound_slot(e)[W_SOUND_PRESENT] == 0;
}

// Fixed point with 12 fraction bits: 4096 leaves 22050 Hz as it is, 2048 halves it to 11025. The
// product needs 64 bits, since a rate of 65536 at 44100 Hz already exceeds a signed 32-bit
// integer. A zero or negative rate ends at the lower limit.
int32_t sound_frequency(int32_t rate, int32_t file_hz) {
  int64_t hz = ((int64_t)rate * file_hz) >> 12;
  return hz < SOUND_HZ_MIN ? SOUND_HZ_MIN : hz > SOUND_HZ_MAX ? SOUND_HZ_MAX : (int32_t)hz;
}

// Item n of the sound settings field (field 39), 0 when absent.
static int32_t sound_setting(int32_t e, int32_t n, int32_t absent) {
  text* settings = text_new();
  text_copy(settings, record_field(e, F_SOUND_SETTINGS));
  int32_t value = absent;
  // A missing or empty item gives the caller's `absent`, which is 4096 for the rate and 0 for the
  // other items.
  if (field_count(settings, '/') >= n && settings->length) {
    text* item = field_get(settings, n, '/');
    if (item->length) value = text_to_int(item);
  }
  text_release(settings);
  return value;
}

// Turns slot units into metres and metres per second for the mixer. Checks neither slot nor
// handle, so callers test sound_has first.
static void sound_place(int32_t e) {
  const int32_t* s = sound_slot(e);
  float p[3], v[3];
  for (int k = 0; k < 3; ++k) {
    p[k] = s[W_POS_X + k] / (float)UNITS_PER_METRE;
    v[k] = s[W_VEL_X + k] / (float)VELOCITY_PER_SECOND;
  }
  audio_sound_place(SOUND.sound[e], p, v);
}

// ---- set-up and release -------------------------------------------------------

void sound_release_all(void) {
  // The master volume is put back while the output is still open, hence before audio_close.
  if (SOUND.ready) audio_master_volume_set(SOUND.primary_volume);
  audio_close();
  SOUND.ready = 0;
  memset(SOUND.sound, 0, sizeof SOUND.sound);
  SOUND.near_count = 0;
}

static int32_t sound_system_create(void) {
  uint32_t quality = DISPLAY.quality;
  // A quality word of 0x1600, for example, gives level 3 and mixing 2: 44100 Hz output and a near
  // list of 4.
  int32_t level = (quality >> 9) & 3;
  static const int32_t rates[4] = {11025, 11025, 22050, 44100};
  static const int32_t near[4] = {0, 2, 4, 16};
  SOUND.rate = rates[level];
  SOUND.mixing = (quality >> 11) & 3;
  SOUND.near_limit = near[SOUND.mixing];
  if (level == 0) return 0;
  // The headless run (no frames, no waiting) mixes into the null output.
  if (!audio_open(SOUND.rate, TESTRUN.options.fast)) return 0;
  audio_listener_factors(SOUND_DOPPLER_MILLI / 1000.0f, SOUND_ROLLOFF_MILLI / 1000.0f);
  SOUND.primary_volume = 0;
  SOUND.volume = 0;
  return 1;
}

void sound_setup(void) {
  if (SOUND.ready || audio_is_open()) sound_release_all();
  // ready must be set before the loading loop, because sound_element_load returns at once without
  // it.
  SOUND.ready = sound_system_create();
  SOUND.hearer = 0;
  memset(SOUND.sound, 0, sizeof SOUND.sound);
  memset(SOUND.minimum, 0, sizeof SOUND.minimum);
  SOUND.near_count = 0;
  if (!SOUND.ready || !BLOCKS.slots) return;
  for (int32_t e = 0; e < sound_count(); ++e) sound_element_load(e);
}

// The wave of a sound path into memory: a stand-alone copy unpacks it into
// the engine path file first. Empty when unreadable.
static int32_t sound_file_read(const text* path, uint8_t** bytes) {
  *bytes = 0;
  text* name = text_new();
  text_copy(name, path);
  if (ENGINE.standalone) {
    if (!aspect_unpack(path, ENGINE.engine_path)) {
      text_release(name);
      return 0;
    }
    text_copy(name, ENGINE.engine_path);
  }
  // On success the caller owns the buffer and frees it; on failure the pointer is null and the
  // size 0.
  int32_t size = file_size(name);
  if (size > 0) {
    *bytes = (uint8_t*)calloc((size_t)size, 1);
    if (!*bytes || file_read_piece(name, 0, size, *bytes) != 0) {
      free(*bytes);
      *bytes = 0;
      size = 0;
    }
  }
  text_release(name);
  return size > 0 ? size : 0;
}

void sound_element_load(int32_t e) {
  if (!SOUND.ready || !sound_valid(e)) return;
  int32_t* s = sound_slot(e);
  // Marked as having no sound first, so that every early return below leaves the element silent;
  // the word goes to 0 only once the mixer has made the new sound.
  s[W_SOUND_PRESENT] = -1;
  if (SOUND.sound[e]) audio_sound_release(SOUND.sound[e]);
  SOUND.sound[e] = 0;
  text* path = text_new();
  text_copy(path, record_field(e, F_SOUND));
  // Nine characters is the length of "null_.wav"; lower case makes the match ignore the case of
  // the path.
  text* tail = text_lower(text_right(path, 9));
  int32_t none = tail->length == 9 && !memcmp(tail->chars, "null_.wav", 9);
  if (none || !file_exists(path)) {
    text_release(path);
    return;
  }
  uint8_t* bytes = 0;
  int32_t size = sound_file_read(path, &bytes);
  text_release(path);
  WaveInfo wave;
  int32_t handle = 0;
  if (size && wave_parse(bytes, size, &wave))
    handle = audio_sound_create(wave.channels, wave.bits, wave.rate, bytes + wave.data_offset,
                                wave.data_bytes);
  free(bytes);
  // wave is filled in only when the file was read, so its fields may be used only after this
  // check.
  if (!handle) return;
  SOUND.sound[e] = handle;
  s[W_SOUND_PRESENT] = 0;
  int32_t rate = sound_setting(e, 1, SOUND_RATE_ONE);
  // Bit 0 of item 4 sets or clears the play-once bit, so loading again overrides a mode set by the
  // brain.
  if (sound_setting(e, 4, 0) & 1) s[W_STATUS] |= STATUS_SOUND_ONCE;
  else s[W_STATUS] &= ~STATUS_SOUND_ONCE;
  s[W_SOUND_RATE] = rate;
  s[W_SOUND_HZ] = wave.rate;
  audio_sound_frequency(handle, sound_frequency(rate, wave.rate));
  SOUND.minimum[e] = sound_setting(e, 2, 0);
  audio_sound_distances(handle, (float)SOUND.minimum[e], SOUND_FAR);
  audio_sound_placed(handle, SOUND.mixing != 0);
  // Volume in decibels; below -100 dB stays silent rather than wrapping.
  int32_t volume = sound_setting(e, 5, 0);
  // Item 5 is in whole decibels, the mixer takes hundredths: -6 becomes -600, +3 is cut to 0 and
  // -250 to -100, which gives -10000.
  if (volume > 0) volume = 0;
  if (volume < -100) volume = -100;
  audio_sound_volume(handle, volume * 100);
}

// ---- by element ---------------------------------------------------------------

void sound_element_play(int32_t e) {
  if (!sound_has(e)) return;
  int32_t h = SOUND.sound[e];
  // The second argument asks for looping, so a sound repeats unless its play-once bit is set.
  audio_sound_play(h, !(sound_slot(e)[W_STATUS] & STATUS_SOUND_ONCE));
  audio_defer();
  sound_place(e);
  audio_commit();
}

void sound_element_stop(int32_t e) {
  // A switched-off element is left alone, so code that switches one off must stop its sound before
  // clearing STATUS_ON.
  if (!sound_has(e) || !(sound_slot(e)[W_STATUS] & STATUS_ON)) return;
  audio_sound_stop(SOUND.sound[e]);
}

int32_t sound_element_playing(int32_t e) { return sound_has(e) && audio_sound_playing(SOUND.sound[e]); }

int32_t sound_volume_get(void) { return SOUND.volume; }

void sound_volume_set(int32_t volume) {
  SOUND.volume = volume;
  if (SOUND.ready) audio_master_volume_set(volume);
}

int32_t sound_hearer_index(void) { return SOUND.hearer; }

void sound_hearer_set(int32_t e) {
  // An index out of range keeps the old hearer, so the near list can read the hearer's slot
  // without a check.
  if (e >= 0 && e < MAX_ELEMENTS) SOUND.hearer = e;
}

// ---- the run ------------------------------------------------------------------

void run_sounds_start(void) {
  if (!SOUND.ready) return;
  for (int32_t e = 0; e < sound_count(); ++e) {
    if (!sound_has(e)) continue;
    int32_t status = sound_slot(e)[W_STATUS];
    if ((status & STATUS_ON) && !(status & STATUS_SOUND_ONCE)) sound_element_play(e);
    else audio_sound_stop(SOUND.sound[e]);
  }
}

void run_sounds_release(void) { sound_release_all(); }

void scene_sound_setup(void) { sound_setup(); }

// Near-sound list: the first N playing elements, then each later one takes
// the place of the first entry farther from the hearer than itself.
static void sound_near_rebuild(void) {
  SOUND.near_count = 0;
  const int32_t* h = sound_slot(SOUND.hearer);
  for (int32_t e = 0; e < sound_count(); ++e) {
    const int32_t* s = sound_slot(e);
    // Relies on idle words written in this same frame, which is why frame_sound_update refreshes
    // them before it calls here.
    if (!(s[W_STATUS] & STATUS_ON) || !sound_has(e) || s[W_SOUND_IDLE] != 0) continue;
    // The distance is the sum of the three axis differences, so offsets of 3, 4 and 0 give 7. It
    // is summed in 64 bits and capped, since far positions could overflow 32.
    int64_t d = llabs((int64_t)s[W_POS_X] - h[W_POS_X]) + llabs((int64_t)s[W_POS_Y] - h[W_POS_Y]) +
                llabs((int64_t)s[W_POS_Z] - h[W_POS_Z]);
    int32_t distance = d > INT32_MAX ? INT32_MAX : (int32_t)d;
    if (SOUND.near_count < SOUND.near_limit) {
      SOUND.near_element[SOUND.near_count] = e;
      SOUND.near_distance[SOUND.near_count++] = distance;
      continue;
    }
    // With a full list of distances 50 and 90, a sound at 40 replaces the 50 and leaves 40 and 90;
    // the search ends at the first farther entry, not the farthest.
    for (int32_t k = 0; k < SOUND.near_count; ++k) {
      if (SOUND.near_distance[k] > distance) {
        SOUND.near_element[k] = e;
        SOUND.near_distance[k] = distance;
        break;
      }
    }
  }
}

static int32_t sound_is_near(int32_t e) {
  for (int32_t k = 0; k < SOUND.near_count; ++k)
    if (SOUND.near_element[k] == e) return 1;
  return 0;
}

void frame_sound_update(void) {
  if (!SOUND.ready || !BLOCKS.slots) return;
  int32_t any = 0;
  for (int32_t e = 0; e < sound_count(); ++e) {
    int32_t* s = sound_slot(e);
    if (!(s[W_STATUS] & STATUS_ON) || !sound_has(e)) continue;
    s[W_SOUND_IDLE] = 0;
    if (!audio_sound_playing(SOUND.sound[e])) s[W_SOUND_IDLE] = -1;
    else any = 1;
  }
  // Left before audio_defer, so a frame with nothing playing or without 3D mixing defers no
  // settings.
  if (!any || SOUND.mixing == 0) return;
  sound_near_rebuild();
  audio_defer();
  for (int32_t e = 0; e < sound_count(); ++e) {
    const int32_t* s = sound_slot(e);
    if (!(s[W_STATUS] & STATUS_ON)) continue;
    // The hearer is handled before the sound_has test because it moves the listener even when it
    // has no sound of its own.
    if (e == SOUND.hearer) {
      float p[3], front[3], up[3];
      for (int k = 0; k < 3; ++k) p[k] = s[W_POS_X + k] / (float)UNITS_PER_METRE;
      frame_orientation(s, front, up);
      audio_listener_place(p, front, up);
    }
    if (!sound_has(e)) continue;
    audio_sound_distances(SOUND.sound[e], (float)SOUND.minimum[e],
                          sound_is_near(e) ? SOUND_FAR : (float)SOUND.minimum[e]);
    sound_place(e);
  }
}

void frame_sound_commit(void) {
  if (SOUND.ready) audio_commit();
}

// ---- stopping and restarting the whole system ------------------------------------

void sound_system_stop(void) {
  // Returning before the loop keeps was_playing intact when the system is stopped twice.
  if (!SOUND.ready) return;
  for (int32_t e = 0; e < MAX_ELEMENTS; ++e) {
    SOUND.was_playing[e] = 0;
    if (!SOUND.sound[e]) continue;
    SOUND.was_playing[e] = audio_sound_playing(SOUND.sound[e]);
    audio_sound_stop(SOUND.sound[e]);
  }
  sound_release_all();
}

void sound_system_restart(void) {
  if (SOUND.ready) sound_system_stop();
  int32_t playing[MAX_ELEMENTS];
  memcpy(playing, SOUND.was_playing, sizeof playing);
  // Setting up again also puts the hearer back to element 0 and the volume to 0.
  sound_setup();
  for (int32_t e = 0; e < MAX_ELEMENTS; ++e) {
    // An element whose sound did not load this time is passed over by sound_element_play.
    if (playing[e]) sound_element_play(e);
    SOUND.was_playing[e] = 0;
  }
}
