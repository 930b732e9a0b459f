// sound.h -- element sounds: the sound system (mixer, listener, primary
// volume), one static 3D sound per element loaded from its .wav file, the
// per-frame 3D update with the near-sound list, and the sound built-ins.
//
// Slot words (slot.h): 28 = 0 has a sound / -1 none; 29 = -1 while its sound
// is not playing (refreshed every frame); 33 rate factor (4096 = the file's
// own rate); 34 the file's own sample rate in Hz; 22 bit 4 plays once.
//
// Quality word (display.h) bits 9-10 sound quality: 0 off (no sound system),
// 1 normal 11025 Hz, 2 high 22050 Hz, 3 ultra-high 44100 Hz output; bits
// 11-12 mixing quality: 0 low (no 3D placement, no per-frame update), 1
// normal, 2 high, 3 ultra-high: 2, 4 or 16 sounds keep their full range.
#pragma once
#include <stdint.h>
#include "core/engine.h"

enum {
  SOUND_RATE_ONE = 4096,            // rate factor of the file's own rate
  SOUND_HZ_MIN = 100, SOUND_HZ_MAX = 100000,
  SOUND_NEAR_MAX = 16,
  SOUND_VOLUME_MUTED = -10000,      // hundredths of a decibel
};

// The sound system and the per-element tables.
struct SoundSystem {
  int32_t ready;                    // 1 while the sound system exists
  int32_t rate;                     // output rate, Hz
  int32_t mixing;                   // mixing quality 0..3
  int32_t near_limit;               // N of the near-sound list (0 for low)
  int32_t primary_volume;           // master volume found at set-up (hundredths dB)
  int32_t volume;                   // master volume now
  int32_t hearer;                   // element the listener follows
  int32_t sound[MAX_ELEMENTS];      // mixer handle per element, 0 none
  int32_t minimum[MAX_ELEMENTS];    // 3D minimum distance, whole metres
  int32_t was_playing[MAX_ELEMENTS];  // remembered by stop_sound_system
  int32_t near_element[SOUND_NEAR_MAX];   // near-sound list of this frame
  int32_t near_distance[SOUND_NEAR_MAX];
  int32_t near_count;
};
extern SoundSystem SOUND;

// ---- sound_wave.cpp: RIFF/WAVE files ------------------------------------------
struct WaveInfo {
  int32_t channels;     // 1 or 2
  int32_t bits;         // 8 or 16
  int32_t rate;         // samples per second
  int32_t data_offset;  // first sample byte in the file
  int32_t data_bytes;   // whole sample frames only
};
// Reads the header and chunk list of a wave file held in memory: "RIFF",
// length, "WAVE", then chunks (id, length, data padded to even length); a
// "fmt " chunk of at least 14 bytes with PCM samples, 1 or 2 channels, 8 or
// 16 bits, 100..100000 Hz, and a "data" chunk that lies wholly inside the
// file. 1 when usable, else 0.
int32_t wave_parse(const uint8_t* bytes, int32_t size, WaveInfo* info);

// ---- sound.cpp: system, loading, frame update ----------------------------------
// Creates the sound system by the quality word, hearer := element 0, then
// loads every element's sound. An existing system is released first.
void sound_setup(void);
// Loads element's sound from record field 3 and its settings from field 39
// (only while a sound system exists): words 28, 33, 34 and status bit 4.
void sound_element_load(int32_t element);
// Releases every sound, the listener and the mixer (end of a run).
void sound_release_all(void);
// Playback frequency of a rate factor and a file rate, clamped to 100..100000.
int32_t sound_frequency(int32_t rate, int32_t file_hz);
// Master volume in hundredths of a decibel (pause mutes and restores it).
int32_t sound_volume_get(void);
void sound_volume_set(int32_t volume);
int32_t sound_hearer_index(void);
void sound_hearer_set(int32_t element);
// play_sound / stop_sound by element index (switching on and off use them).
void sound_element_play(int32_t element);
void sound_element_stop(int32_t element);
int32_t sound_element_playing(int32_t element);  // 1 while its sound plays
// Start of a run: the looping sound of every switched-on element whose
// status bit 4 is clear starts; every other sound stops.
void run_sounds_start(void);
void run_sounds_release(void);
// Scene build, draw frame: set-up, 3D update, commit of deferred settings.
void scene_sound_setup(void);
void frame_sound_update(void);
void frame_sound_commit(void);
// stop_sound_system / restart_sound_system.
void sound_system_stop(void);
void sound_system_restart(void);

// ---- sound_builtins.cpp: the brain built-ins -------------------------------------
int32_t sound_play_sound(int32_t* self, int32_t e, int32_t, int32_t, int32_t, int32_t);
int32_t sound_stop_sound(int32_t* self, int32_t e, int32_t, int32_t, int32_t, int32_t);
int32_t sound_sound_status(int32_t* self, int32_t e, int32_t, int32_t, int32_t, int32_t);
int32_t sound_sound_mode_set(int32_t* self, int32_t e, int32_t mode, int32_t, int32_t, int32_t);
int32_t sound_samplerate_set(int32_t* self, int32_t e, int32_t rate, int32_t, int32_t, int32_t);
int32_t sound_stop_sound_system(int32_t* self, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t sound_restart_sound_system(int32_t* self, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t sound_hearer(int32_t* self, int32_t e, int32_t, int32_t, int32_t, int32_t);
