// movie.cpp -- the play instructions: a video the brain waits for, shown in
// the play_set rectangle over the engine's picture the set number of times
// until any key or button stops it, and a video playing in the background
// while the run goes on, drawn into every frame. Pictures go through the
// engine's own back buffer and flip; the sound through the engine's mixer.
#include "media/movie.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "brain/builtins/state.h"
#include "core/engine.h"
#include "core/testrun.h"
#include "media/sound.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "platform/watchdog.h"
#include "render/display.h"
#include "text/text.h"
#include "ui/panel.h"

enum {
  MOVIE_MAX_SIDE = 2048,
  MOVIE_SOUND_RATE = 44100,
  MOVIE_SOUND_FRAMES = MOVIE_SOUND_RATE * 180,  // up to three minutes of sound
};

struct MovieChannel {
  uint16_t* picture;  // the picture shown, width x height
  uint16_t* ahead;    // the next picture, decoded before it is due
  int32_t ahead_valid;
  double ahead_time;  // its display time, seconds from the start
  int32_t x, y, width, height;
  int32_t sound;      // mixer handle of the sound track, 0 none
  int32_t shown;      // 1 once a picture is in `picture`
  int32_t ended;      // 1 once the last picture has been shown
  uint64_t start;     // clock count when the video started
};

static MovieChannel MOVIES[VIDEOFILE_CHANNELS];

static double movie_now(const MovieChannel* m) {
  return (double)(clock_counter() - m->start) / (double)clock_frequency();
}

static void movie_release(int32_t channel) {
  MovieChannel* m = &MOVIES[channel];
  if (m->sound) {
    audio_sound_stop(m->sound);
    audio_sound_release(m->sound);
  }
  free(m->picture);
  free(m->ahead);
  *m = MovieChannel{};
  videofile_close(channel);
}

static void movie_report(const text* path) {
  text* body = text_new();
  text_set(body, "Video file could not be played:|");
  text_append(body, path);
  panel_report(body);
  text_release(body);
}

// Opens the file on a channel with the play_set rectangle. 1 ok.
static int32_t movie_open(int32_t channel, const text* path) {
  movie_release(channel);
  MovieChannel* m = &MOVIES[channel];
  m->width = VIDEO.width < 1 ? 1 : VIDEO.width > MOVIE_MAX_SIDE ? MOVIE_MAX_SIDE : VIDEO.width;
  m->height = VIDEO.height < 1 ? 1 : VIDEO.height > MOVIE_MAX_SIDE ? MOVIE_MAX_SIDE : VIDEO.height;
  m->x = VIDEO.x;
  m->y = VIDEO.y;
  m->picture = (uint16_t*)calloc((size_t)m->width * m->height, 2);
  m->ahead = (uint16_t*)calloc((size_t)m->width * m->height, 2);
  if (!m->picture || !m->ahead || !videofile_open(channel, text_cstr(path))) {
    movie_release(channel);
    return 0;
  }
  return 1;
}

// Starts the video from its first picture: the sound track (decoded whole
// the first time) and the clock of the pictures.
static void movie_start(int32_t channel) {
  MovieChannel* m = &MOVIES[channel];
  if (!m->sound && SOUND.ready && audio_is_open()) {
    int32_t frames = 0;
    int16_t* pcm = videofile_sound(channel, MOVIE_SOUND_RATE, MOVIE_SOUND_FRAMES, &frames);
    if (pcm) m->sound = audio_sound_create(2, 16, MOVIE_SOUND_RATE, pcm, frames * 4);
    free(pcm);
  }
  if (m->sound) audio_sound_play(m->sound, 0);
  m->start = clock_counter();
  m->ahead_valid = 0;
  m->shown = 0;
  m->ended = 0;
}

// Makes the latest picture that is due the one shown (the first one at
// once) and decodes the next ahead. 1 while more pictures follow; 0 at the
// end of the video (the last picture stays shown).
static int32_t movie_advance(int32_t channel) {
  MovieChannel* m = &MOVIES[channel];
  double now = movie_now(m);
  if (m->ended) return 0;
  for (;;) {
    if (!m->ahead_valid) {
      if (!videofile_next(channel, m->ahead, m->width * 2, m->width, m->height, &m->ahead_time)) {
        m->ended = 1;  // the file stays open for another repetition
        return 0;
      }
      m->ahead_valid = 1;
    }
    if (m->shown && m->ahead_time > now) return 1;
    uint16_t* t = m->picture;
    m->picture = m->ahead;
    m->ahead = t;
    m->ahead_valid = 0;
    m->shown = 1;
  }
}

static void movie_nap(void) {
  struct timespec t = {0, 2000000};
  nanosleep(&t, 0);
}

// The channel's picture into the back buffer, cut at the screen.
static void movie_blit(int32_t channel, uint16_t* back, int32_t pitch) {
  const MovieChannel* m = &MOVIES[channel];
  if (!m->picture || !m->shown || !back) return;
  for (int32_t row = 0; row < m->height; ++row) {
    int32_t y = m->y + row;
    if (y < 0 || y >= SURFACE_HEIGHT) continue;
    int32_t left = m->x < 0 ? -m->x : 0;
    int32_t right = m->x + m->width > SURFACE_WIDTH ? SURFACE_WIDTH - m->x : m->width;
    if (right <= left) return;
    memcpy((uint8_t*)back + (size_t)y * pitch + 2 * (m->x + left), m->picture + (size_t)row * m->width + left,
           (size_t)(right - left) * 2);
  }
}

// ---- waited for ----------------------------------------------------------------

int32_t movie_play(const text* path) {
  if (!movie_open(VIDEOFILE_WAITED, path)) {
    movie_report(path);
    return 0;
  }
  // Without a display (the headless run) nothing is shown and nothing waited for.
  if (TESTRUN.options.fast || !DISPLAY.started || !SURFACE.back) {
    movie_release(VIDEOFILE_WAITED);
    return 1;
  }
  watchdog_suspend();
  // The engine's picture, put back under every video picture and at the end.
  int32_t pitch = SURFACE.pitch;
  size_t bytes = (size_t)pitch * SURFACE_HEIGHT;
  uint16_t* saved = (uint16_t*)malloc(bytes);
  if (saved) memcpy(saved, SURFACE.back, bytes);
  // A key or button held from before does not stop the video; once all are
  // up, any press does.
  int32_t armed = !state_any_input_held();
  int32_t times = VIDEO.times < 1 ? 1 : VIDEO.times, stopped = 0;
  MovieChannel* m = &MOVIES[VIDEOFILE_WAITED];
  for (int32_t k = 0; k < times && !stopped; ++k) {
    if (k > 0 && !videofile_rewind(VIDEOFILE_WAITED)) break;
    movie_start(VIDEOFILE_WAITED);
    for (;;) {
      int32_t more = movie_advance(VIDEOFILE_WAITED);
      if (saved) memcpy(SURFACE.back, saved, bytes);
      movie_blit(VIDEOFILE_WAITED, SURFACE.back, pitch);
      surface_flip();
      if (!more) break;
      while (!stopped && movie_now(m) < m->ahead_time) {
        int32_t held = state_any_input_held();
        stopped = armed && held;
        armed = armed || !held;
        if (!stopped) movie_nap();
      }
      if (stopped) break;
    }
  }
  movie_release(VIDEOFILE_WAITED);
  if (saved) {
    memcpy(SURFACE.back, saved, bytes);
    free(saved);
  }
  surface_flip();
  RUNCTL.frame_timer = timer_ticks() + FRAME_TIMER_AHEAD;
  RUNCTL.frame_timer_reset = 1;
  watchdog_resume();
  return 1;
}

// ---- in the background ---------------------------------------------------------------

int32_t movie_task_start(const text* path) {
  if (!movie_open(VIDEOFILE_TASK, path)) {
    movie_report(path);
    return 0;
  }
  movie_start(VIDEOFILE_TASK);
  return 1;
}

int32_t movie_task_playing(void) {
  if (!MOVIES[VIDEOFILE_TASK].picture) return 0;
  if (movie_advance(VIDEOFILE_TASK)) return 1;
  if (MOVIES[VIDEOFILE_TASK].sound && audio_sound_playing(MOVIES[VIDEOFILE_TASK].sound)) return 1;
  movie_release(VIDEOFILE_TASK);
  return 0;
}

void movie_task_stop(void) { movie_release(VIDEOFILE_TASK); }

void movie_task_draw(uint16_t* back, int32_t pitch) {
  if (!MOVIES[VIDEOFILE_TASK].picture) return;
  movie_task_playing();
  movie_blit(VIDEOFILE_TASK, back, pitch);
}
