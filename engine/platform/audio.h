// audio.h -- the mixer under the sound family, over OpenAL Soft: one output
// device and context, one source per loaded sound (a static buffer of PCM
// samples), the listener with Doppler and roll-off factors, deferred
// updates committed at once.
//
// Positions, velocities and directions arrive in the engine's left-handed
// frame (metres, metres per second); the layer turns them into OpenAL's
// right-handed one by mirroring z. Distance attenuation follows
//   gain = min / (min + rolloff * (d - min))   for d >= min, 1 nearer,
// and a sound farther than its maximum distance is muted. A sound whose 3D
// placement is off plays at the listener, unattenuated. Stereo sounds are
// never placed.
#pragma once
#include <stdint.h>

enum { AUDIO_SOUNDS = 256 };  // handles 1..AUDIO_SOUNDS, 0 = none

// Opens the default device with a stereo 16-bit mix at `rate` Hz. 1 ok;
// 0 when there is no device or context (nothing is left open). `silent`
// asks for the library's null output instead of the sound card (it holds
// when it comes before the first open of the process).
int32_t audio_open(int32_t rate, int32_t silent);
void audio_close(void);              // releases every sound, the context and device
int32_t audio_is_open(void);
// Doppler and roll-off factors of the listener (roll-off applies to every sound).
void audio_listener_factors(float doppler, float rolloff);
void audio_listener_place(const float position[3], const float front[3], const float up[3]);
// Master volume in hundredths of a decibel (0 full, -10000 silent).
void audio_master_volume_set(int32_t hundredths_db);

// A sound from PCM samples: channels 1 or 2, bits 8 (unsigned) or 16
// (signed little-endian), rate in Hz. Returns its handle, 0 on failure.
int32_t audio_sound_create(int32_t channels, int32_t bits, int32_t rate,
                           const void* samples, int32_t bytes);
void audio_sound_release(int32_t sound);
void audio_sound_play(int32_t sound, int32_t loop);  // from the start
void audio_sound_stop(int32_t sound);
int32_t audio_sound_playing(int32_t sound);          // 1 while playing
void audio_sound_frequency(int32_t sound, int32_t hz);
void audio_sound_volume(int32_t sound, int32_t hundredths_db);
void audio_sound_distances(int32_t sound, float minimum, float maximum);
void audio_sound_placed(int32_t sound, int32_t placed);  // 3D placement on/off
void audio_sound_place(int32_t sound, const float position[3], const float velocity[3]);

// Deferred updates: settings made after audio_defer take effect together at
// audio_commit (muting beyond the maximum distance is worked out there too).
void audio_defer(void);
void audio_commit(void);

// Test seams: a sound's effective gain after muting (0..1), its pitch, and
// whether the mixer runs at all.
float audio_sound_gain(int32_t sound);
float audio_sound_pitch(int32_t sound);
