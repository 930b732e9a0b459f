// display.cpp -- quality word, quality.dat, and the display start and stop:
// the GL context on the engine window and the offscreen 3D frame.
#include "render/display.h"
#include "render/scene_run.h"
#include "core/engine.h"
#include "platform/gl.h"
#include "platform/surface.h"
#include "platform/window.h"
#include <epoxy/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

Display DISPLAY = [] { Display d{}; d.quality = QUALITY_DEFAULT; return d; }();

static char display_failure[256];  // why the last display_start failed

void quality_load(void) {
  FILE* f = fopen("quality.dat", "rb");
  if (!f) return;
  uint8_t b[4];
  size_t n = fread(b, 1, 4, f);
  fclose(f);
  // A short file is unusable: the word stays as it is. Bits 13-31 are never
  // set, so a damaged word cannot switch on options that do not exist.
  if (n == 4)
    DISPLAY.quality = ((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24) &
                      QUALITY_USED_BITS;
  remove("quality.dat");
}

void quality_save(void) {
  FILE* f = fopen("quality.dat", "wb");
  if (!f) return;
  uint32_t q = DISPLAY.quality;
  uint8_t b[4] = {(uint8_t)q, (uint8_t)(q >> 8), (uint8_t)(q >> 16), (uint8_t)(q >> 24)};
  fwrite(b, 1, 4, f);
  fclose(f);
}

int32_t quality_hardware(void) { return (DISPLAY.quality & QUALITY_HARDWARE) != 0; }

const char* display_error(void) { return display_failure; }

// The window setting: ZELKO_WINDOWED=1, or a line "windowed" in display.ini.
static int32_t display_wants_window(void) {
  const char* e = getenv("ZELKO_WINDOWED");
  if (e && e[0] == '1') return 1;
  FILE* f = fopen("display.ini", "rb");
  if (!f) return 0;
  char line[64];
  int32_t windowed = 0;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "windowed", 8) == 0) windowed = 1;
  fclose(f);
  return windowed;
}

static int32_t display_frames_create(void) {
  glGenRenderbuffers(1, &DISPLAY.render_colour);
  glBindRenderbuffer(GL_RENDERBUFFER, DISPLAY.render_colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, SURFACE_WIDTH, SURFACE_HEIGHT);
  glGenRenderbuffers(1, &DISPLAY.render_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, DISPLAY.render_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, SURFACE_WIDTH, SURFACE_HEIGHT);
  glGenFramebuffers(1, &DISPLAY.render_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, DISPLAY.render_fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, DISPLAY.render_colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, DISPLAY.render_depth);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The initial render state: Gouraud shading, depth test less-or-equal with
// writes, nearest filtering (per texture), no dithering, no fog.
static void display_initial_state(void) {
  glShadeModel(GL_SMOOTH);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_DITHER);
  glDisable(GL_FOG);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_NORMALIZE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

int32_t display_start(void) {
  display_failure[0] = 0;
  if (DISPLAY.started) return 1;
  surface_init();
  DISPLAY.width = SURFACE_WIDTH;
  DISPLAY.height = SURFACE_HEIGHT;
  DISPLAY.windowed = display_wants_window() || ENGINE.headless;
  DISPLAY.software = !quality_hardware();
  void* window = window_sdl();
  char why[200] = "";
  if (!gl_context_create(window, DISPLAY.software, DISPLAY.windowed, why, sizeof why)) {
    snprintf(display_failure, sizeof display_failure, "%s", why);
    if (!ENGINE.headless) window_message_box("Zelko", display_failure);
    else fprintf(stderr, "DISPLAY: %s\n", display_failure);
    return 0;
  }
  DISPLAY.window = GLCTX.window;
  DISPLAY.context = GLCTX.context;
  DISPLAY.own_window = GLCTX.own_window;
  int v = epoxy_gl_version();
  DISPLAY.gl_major = v / 10;
  DISPLAY.gl_minor = v % 10;
  const char* r = (const char*)glGetString(GL_RENDERER);
  snprintf(DISPLAY.renderer, sizeof DISPLAY.renderer, "%s", r ? r : "");
  if (!display_frames_create()) {
    snprintf(display_failure, sizeof display_failure, "The 640 x 480 offscreen frame could not be created (%s)",
             DISPLAY.renderer);
    if (!ENGINE.headless) window_message_box("Zelko", display_failure);
    else fprintf(stderr, "DISPLAY: %s\n", display_failure);
    display_stop();
    return 0;
  }
  display_initial_state();
  DISPLAY.started = 1;
  return 1;
}

void display_stop(void) {
  if (GLCTX.context) {
    // The scene's textures go while their context still exists. (This call
    // also keeps the scene build linked over the project's weak defaults.)
    scene_teardown();
    gl_make_current();
    if (DISPLAY.render_fbo) glDeleteFramebuffers(1, &DISPLAY.render_fbo);
    if (DISPLAY.render_colour) glDeleteRenderbuffers(1, &DISPLAY.render_colour);
    if (DISPLAY.render_depth) glDeleteRenderbuffers(1, &DISPLAY.render_depth);
  }
  gl_context_destroy();
  uint32_t q = DISPLAY.quality;
  DISPLAY = Display();
  DISPLAY.quality = q;
}

void display_make_current(void) { gl_make_current(); }
