// display.h -- the display and 3D device: the OpenGL context on the engine
// window, the offscreen frame the 3D views render into, and the quality word
// with its file quality.dat.
//
// Quality word bits (default 0x30F):
//   0-1  device: 0 software (RGB), 1 hardware, 2 software (ramp), 3 hardware
//        preferring the mono model; bit 0 clear = Mesa's software renderer
//   2    display: 0 test mode (wireframe, random colours), 1 normal
//   3    texture filtering: 0 nearest, 1 linear
//   4    fog on the solid and translucent scenes
//   5    dithering of the 16-bit read-back
//   6    specular highlights
//   7    high quality textures (never downsampled)
//   8    3D background
//   9-10 sound quality, 11-12 mixing quality (sound family)
//   13-31 always 0
//
// Window setting: the engine shows full-screen on the desktop with the
// picture's aspect kept; the environment variable ZELKO_WINDOWED=1, or a
// line "windowed" in the working folder's "display.ini", gives a plain
// 640 x 480 window instead.
#pragma once
#include <stdint.h>

enum : uint32_t {
  QUALITY_DEFAULT = 0x30F,
  QUALITY_DEVICE_MASK = 3, QUALITY_HARDWARE = 1 << 0, QUALITY_MONO = 1 << 1,
  QUALITY_NORMAL_DISPLAY = 1 << 2, QUALITY_FILTERING = 1 << 3, QUALITY_FOG = 1 << 4,
  QUALITY_DITHER = 1 << 5, QUALITY_SPECULAR = 1 << 6, QUALITY_HIGH_TEXTURES = 1 << 7,
  QUALITY_BACKGROUND = 1 << 8, QUALITY_USED_BITS = 0x1FFF,
};

struct Display {
  uint32_t quality;      // the quality word, held for the whole run
  int32_t started;       // 1 while the GL context and frames exist
  int32_t software;      // 1 when the context runs on Mesa's software renderer
  int32_t windowed;      // 1 for a plain 640 x 480 window
  int32_t own_window;    // 1 when display_start made the window itself
  void* window;          // SDL_Window*
  void* context;         // SDL_GLContext
  uint32_t render_fbo;   // 3D frame: colour + depth, 640 x 480
  uint32_t render_colour, render_depth;
  uint32_t picture_fbo;  // the back buffer as a texture (pre-pass, present)
  uint32_t picture_texture;
  int32_t width, height; // 640 x 480
  int32_t gl_major, gl_minor;
  char renderer[128];    // GL_RENDERER text
};
extern Display DISPLAY;

// quality.dat: when present, its 4 bytes (little-endian) become the quality
// word and the file is deleted; otherwise the word is left as it is.
void quality_load(void);
// Creates or truncates quality.dat and writes the quality word.
void quality_save(void);
// The word's device field decides: bit 0 set = hardware OpenGL allowed.
int32_t quality_hardware(void);

// Shows the window (full-screen or plain window), creates the GL context and
// the offscreen frames. 1 ok. Without any display (ENGINE.headless and no
// offscreen GL) returns 0 quietly; a display whose OpenGL is missing or too
// old shows a message naming what is missing and returns 0.
int32_t display_start(void);
void display_stop(void);
// Makes the engine's GL context current (other libraries may share the window).
void display_make_current(void);
// The text of the last display_start failure ("" when none).
const char* display_error(void);
