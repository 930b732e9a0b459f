// audio_openal.cpp -- the mixer of audio.h over OpenAL Soft: one device and
// context, a buffer and a source per sound, muting beyond the maximum
// distance worked out here, deferred updates through AL_SOFT_deferred_updates
// when the library has it.
#include "platform/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Plays sounds through one OpenAL device and context, with a source and a buffer behind each
// handle. Calls look the handle up with audio_sound and do nothing when it is not in use, so they
// are harmless while the mixer is closed. Volume, distances and positions are kept beside the
// OpenAL state because audio_refresh works out the muting from them. Between audio_defer and
// audio_commit that step waits, and the commit does it for every sound. Positions are stored with
// z already mirrored, so distances compare like with like.
typedef void (AL_APIENTRY* DeferFn)(void);

// A zeroed entry is a free handle, and a source other than 0 marks it as taken.
struct AudioSound {
  ALuint source, buffer;  // 0 when the handle is free
  int32_t channels;
  int32_t rate;           // the samples' own rate
  float volume;           // linear gain from the volume setting
  float minimum, maximum; // distances in metres
  int32_t placed;         // 1 while 3D placement is on
  float position[3];      // OpenAL frame
  float pitch;
  float gain;             // effective gain last applied
};

// The mixer.
static struct {
  ALCdevice* device;      // 0 while closed
  ALCcontext* context;
  float rolloff;          // listener roll-off factor, copied to every source
  float listener[3];      // listener position, OpenAL frame
  int32_t deferring;      // 1 between audio_defer and audio_commit
  DeferFn defer, process; // alDeferUpdatesSOFT / alProcessUpdatesSOFT, or 0
  AudioSound sounds[AUDIO_SOUNDS + 1];  // index 0 unused
} AUDIO;

// Gives 0 for a closed mixer, a handle out of range or one that was released. A released number is
// handed out again, so an old handle may reach a newer sound.
static AudioSound* audio_sound(int32_t h) {
  if (!AUDIO.device || h < 1 || h > AUDIO_SOUNDS || !AUDIO.sounds[h].source) return 0;
  return &AUDIO.sounds[h];
}

// Divides by 2000 because 20 decibels, each of 100 hundredths, are a factor of ten in amplitude:
// -2000 gives 0.1 and -600 about 0.5.
static float audio_db_gain(int32_t hundredths_db) {
  if (hundredths_db >= 0) return 1.0f;
  if (hundredths_db <= -10000) return 0.0f;
  return powf(10.0f, hundredths_db / 2000.0f);
}

// The gain the sound gets now: muted beyond its maximum distance.
static void audio_refresh(AudioSound* s) {
  float g = s->volume;
  // Only placed mono sounds can be muted by distance. OpenAL's clamped model merely stops lowering
  // the gain at the maximum distance, so silence beyond it has to be set here.
  if (s->placed && s->channels == 1) {
    float dx = s->position[0] - AUDIO.listener[0], dy = s->position[1] - AUDIO.listener[1];
    float dz = s->position[2] - AUDIO.listener[2];
    if (sqrtf(dx * dx + dy * dy + dz * dz) > s->maximum) g = 0.0f;
  }
  s->gain = g;
  alSourcef(s->source, AL_GAIN, g);
}

// For changes that can affect muting: applied at once, or left to audio_commit while updates are
// deferred.
static void audio_changed(AudioSound* s) {
  if (!AUDIO.deferring) audio_refresh(s);
}

// An open mixer is closed first, which releases its sounds and makes their handles invalid.
int32_t audio_open(int32_t rate, int32_t silent) {
  if (AUDIO.device) audio_close();
  // The library reads this variable when it starts up, so it has to be set before the device is
  // opened.
  if (silent) setenv("ALSOFT_DRIVERS", "null", 1);
  ALCdevice* device = alcOpenDevice(0);
  if (!device) {
    fprintf(stderr, "AUDIO: no sound device\n");
    return 0;
  }
  // Asks for enough sources of either kind that every handle could be mono or stereo.
  ALCint attributes[] = {ALC_FREQUENCY, rate, ALC_MONO_SOURCES, AUDIO_SOUNDS,
                         ALC_STEREO_SOURCES, AUDIO_SOUNDS, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    fprintf(stderr, "AUDIO: no sound context\n");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return 0;
  }
  memset(&AUDIO, 0, sizeof AUDIO);
  AUDIO.device = device;
  AUDIO.context = context;
  AUDIO.rolloff = 1.0f;
  // Without the extension both pointers stay 0. Gains still wait for audio_commit then, but the
  // other settings reach OpenAL at once.
  if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
    AUDIO.defer = (DeferFn)alGetProcAddress("alDeferUpdatesSOFT");
    AUDIO.process = (DeferFn)alGetProcAddress("alProcessUpdatesSOFT");
  }
  // The model that gives the attenuation formula of audio.h, with the distance held between a
  // source's minimum and maximum.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alListenerf(AL_GAIN, 1.0f);
  return 1;
}

void audio_close(void) {
  if (!AUDIO.device) return;
  // The sounds go first, while the context is still current, since OpenAL calls act on the current
  // context. It is then detached before it is destroyed.
  for (int32_t h = 1; h <= AUDIO_SOUNDS; ++h) audio_sound_release(h);
  alcMakeContextCurrent(0);
  alcDestroyContext(AUDIO.context);
  alcCloseDevice(AUDIO.device);
  memset(&AUDIO, 0, sizeof AUDIO);
}

int32_t audio_is_open(void) { return AUDIO.device != 0; }

void audio_listener_factors(float doppler, float rolloff) {
  if (!AUDIO.device) return;
  alDopplerFactor(doppler);
  // Kept for sounds created or placed later. Those that are not placed stay at 0, which means no
  // attenuation.
  AUDIO.rolloff = rolloff;
  for (int32_t h = 1; h <= AUDIO_SOUNDS; ++h)
    if (AudioSound* s = audio_sound(h)) alSourcef(s->source, AL_ROLLOFF_FACTOR, s->placed ? rolloff : 0.0f);
}

void audio_listener_place(const float position[3], const float front[3], const float up[3]) {
  if (!AUDIO.device) return;
  AUDIO.listener[0] = position[0];
  AUDIO.listener[1] = position[1];
  AUDIO.listener[2] = -position[2];
  float orientation[6] = {front[0], front[1], -front[2], up[0], up[1], -up[2]};
  alListener3f(AL_POSITION, AUDIO.listener[0], AUDIO.listener[1], AUDIO.listener[2]);
  alListenerfv(AL_ORIENTATION, orientation);
  // Moving the listener changes every distance, so each sound's muting is worked out again.
  if (!AUDIO.deferring)
    for (int32_t h = 1; h <= AUDIO_SOUNDS; ++h)
      if (AudioSound* s = audio_sound(h)) audio_refresh(s);
}

void audio_master_volume_set(int32_t hundredths_db) {
  if (AUDIO.device) alListenerf(AL_GAIN, audio_db_gain(hundredths_db));
}

// Takes the lowest free handle and leaves nothing allocated on failure. OpenAL copies the samples,
// so the caller may free them afterwards.
int32_t audio_sound_create(int32_t channels, int32_t bits, int32_t rate,
                           const void* samples, int32_t bytes) {
  if (!AUDIO.device || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
      rate <= 0 || bytes <= 0)
    return 0;
  int32_t h = 1;
  while (h <= AUDIO_SOUNDS && AUDIO.sounds[h].source) ++h;
  if (h > AUDIO_SOUNDS) return 0;
  ALenum format = channels == 1 ? (bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                : (bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
  int32_t frame = channels * bits / 8;
  // Drops an incomplete last frame: 16-bit stereo has 4 bytes per frame, so 1003 bytes become
  // 1000.
  bytes -= bytes % frame;
  if (bytes <= 0) return 0;
  // Clears any older error, so that the checks below see only their own calls.
  alGetError();
  ALuint buffer = 0, source = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  alBufferData(buffer, format, samples, bytes, rate);
  if (alGetError() == AL_NO_ERROR) alGenSources(1, &source);
  // Catches both failures: when the samples were refused, the error has already been read above,
  // but the source is still 0.
  if (alGetError() != AL_NO_ERROR || !source) {
    if (source) alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  alSourcei(source, AL_BUFFER, (ALint)buffer);
  AudioSound* s = &AUDIO.sounds[h];
  memset(s, 0, sizeof *s);
  s->source = source;
  s->buffer = buffer;
  s->channels = channels;
  s->rate = rate;
  s->volume = 1.0f;
  s->minimum = 1.0f;
  // So far away that the sound is in practice never muted until audio_sound_distances sets a
  // limit.
  s->maximum = 1.0e8f;
  s->pitch = 1.0f;
  s->gain = 1.0f;
  // Comes last because it looks the handle up, which needs the source stored. It also sets the
  // roll-off and applies the first gain.
  audio_sound_placed(h, 1);
  return h;
}

void audio_sound_release(int32_t h) {
  AudioSound* s = audio_sound(h);
  if (!s) return;
  alSourceStop(s->source);
  // OpenAL refuses to delete a buffer that is still attached to a source, hence this order.
  alSourcei(s->source, AL_BUFFER, 0);
  alDeleteSources(1, &s->source);
  alDeleteBuffers(1, &s->buffer);
  memset(s, 0, sizeof *s);
}

void audio_sound_play(int32_t h, int32_t loop) {
  AudioSound* s = audio_sound(h);
  if (!s) return;
  alSourceRewind(s->source);
  alSourcei(s->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(s->source);
}

void audio_sound_stop(int32_t h) {
  if (AudioSound* s = audio_sound(h)) alSourceStop(s->source);
}

int32_t audio_sound_playing(int32_t h) {
  AudioSound* s = audio_sound(h);
  if (!s) return 0;
  // Stays the answer if the query fails.
  ALint state = AL_STOPPED;
  alGetSourcei(s->source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void audio_sound_frequency(int32_t h, int32_t hz) {
  AudioSound* s = audio_sound(h);
  if (!s) return;
  // Pitch is relative to the samples' own rate: 44100 Hz for samples at 22050 gives 2. The rate
  // cannot be 0, as audio_sound_create refuses that.
  s->pitch = (float)hz / (float)s->rate;
  alSourcef(s->source, AL_PITCH, s->pitch);
}

void audio_sound_volume(int32_t h, int32_t hundredths_db) {
  AudioSound* s = audio_sound(h);
  if (!s) return;
  s->volume = audio_db_gain(hundredths_db);
  audio_changed(s);
}

void audio_sound_distances(int32_t h, float minimum, float maximum) {
  AudioSound* s = audio_sound(h);
  if (!s) return;
  // Keeps 0 <= minimum <= maximum: a call with 10 and 5 stores 10 and 10, and a negative minimum
  // becomes 0.
  s->minimum = minimum > 0.0f ? minimum : 0.0f;
  s->maximum = maximum > s->minimum ? maximum : s->minimum;
  alSourcef(s->source, AL_REFERENCE_DISTANCE, s->minimum);
  alSourcef(s->source, AL_MAX_DISTANCE, s->maximum);
  audio_changed(s);
}

void audio_sound_placed(int32_t h, int32_t placed) {
  AudioSound* s = audio_sound(h);
  if (!s) return;
  s->placed = placed != 0;
  // A relative source at the origin sits at the listener wherever the listener goes, and with
  // roll-off 0 it is not attenuated.
  alSourcei(s->source, AL_SOURCE_RELATIVE, s->placed ? AL_FALSE : AL_TRUE);
  alSourcef(s->source, AL_ROLLOFF_FACTOR, s->placed ? AUDIO.rolloff : 0.0f);
  if (!s->placed) {
    alSource3f(s->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(s->source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  }
  audio_changed(s);
}

void audio_sound_place(int32_t h, const float position[3], const float velocity[3]) {
  AudioSound* s = audio_sound(h);
  // A position given while placement is off is dropped, not remembered.
  if (!s || !s->placed) return;
  s->position[0] = position[0];
  s->position[1] = position[1];
  s->position[2] = -position[2];
  alSource3f(s->source, AL_POSITION, s->position[0], s->position[1], s->position[2]);
  alSource3f(s->source, AL_VELOCITY, velocity[0], velocity[1], -velocity[2]);
  audio_changed(s);
}

void audio_defer(void) {
  // Calls do not nest: a second one changes nothing, and a single audio_commit ends the deferral.
  if (!AUDIO.device || AUDIO.deferring) return;
  AUDIO.deferring = 1;
  if (AUDIO.defer) AUDIO.defer();
}

void audio_commit(void) {
  if (!AUDIO.device) return;
  AUDIO.deferring = 0;
  // Gains are worked out from the final positions and before the library is released, so they take
  // effect together with the other deferred settings.
  for (int32_t h = 1; h <= AUDIO_SOUNDS; ++h)
    if (AudioSound* s = audio_sound(h)) audio_refresh(s);
  if (AUDIO.process) AUDIO.process();
}

// Covers volume and muting only, not the master volume or OpenAL's own attenuation. During a
// deferral it still gives the value applied before.
float audio_sound_gain(int32_t h) {
  AudioSound* s = audio_sound(h);
  return s ? s->gain : 0.0f;
}

float audio_sound_pitch(int32_t h) {
  AudioSound* s = audio_sound(h);
  return s ? s->pitch : 0.0f;
}
