// sound_builtins.cpp -- the sound built-ins: play, stop, status, mode, rate,
// hearer, and stopping and restarting the whole sound system.
#include "brain/builtins/builtins.h"
#include "media/sound.h"
#include "platform/audio.h"
#include "project/slot.h"
#include "replay/replay.h"

// Connects the brain's sound instructions to the sound system, turning each element reference into
// an index with slot_index. Playing, stopping and the hearer go straight through to the functions
// of sound.cpp, while mode and rate are written into the slot words here. The playing state passes
// through replay_value before the brain sees it.
int32_t sound_play_sound(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  sound_element_play(slot_index(e));
  return e;
}

int32_t sound_stop_sound(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  sound_element_stop(slot_index(e));
  return e;
}

int32_t sound_sound_status(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  return replay_value(RV_SOUND, sound_element_playing(slot_index(e)) ? -1 : 0);
}

int32_t sound_sound_mode_set(int32_t*, int32_t e, int32_t mode, int32_t, int32_t, int32_t) {
  int32_t* s = slot_checked(e);
  // Only bit 0 counts. A sound already playing goes on as it is, since looping is chosen in
  // sound_element_play.
  if (mode & 1) s[W_STATUS] |= STATUS_SOUND_ONCE;
  else s[W_STATUS] &= ~STATUS_SOUND_ONCE;
  return s[W_STATUS];
}

int32_t sound_samplerate_set(int32_t*, int32_t e, int32_t rate, int32_t, int32_t, int32_t) {
  int32_t* s = slot_checked(e);
  s[W_SOUND_RATE] = rate;
  int32_t i = slot_index(e);
  // The rate word is stored even without a loaded sound; only a live handle is retuned at once.
  if (SOUND.ready && i >= 0 && SOUND.sound[i] && s[W_SOUND_PRESENT] == 0)
    audio_sound_frequency(SOUND.sound[i], sound_frequency(rate, s[W_SOUND_HZ]));
  return rate;
}

int32_t sound_stop_sound_system(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  sound_system_stop();
  return 0;
}

int32_t sound_restart_sound_system(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  sound_system_restart();
  return 0;
}

int32_t sound_hearer(int32_t*, int32_t e, int32_t, int32_t, int32_t, int32_t) {
  int32_t i = slot_index(e);
  if (i >= 0) sound_hearer_set(i);
  return e;
}
