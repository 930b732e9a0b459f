// gl.h -- the OpenGL context on the engine window and the present of the
// 16-bit back buffer. Used by the display family (render/display.cpp) and by
// the surface flip; nothing else touches SDL's GL calls.
#pragma once
#include <stdint.h>

struct GlContext {
  void* window;          // SDL_Window* the context draws on
  void* context;         // SDL_GLContext
  int32_t own_window;    // 1 when gl_context_create made the window
  int32_t windowed;      // 1 plain window, 0 full-screen desktop
  uint32_t present_texture;  // RGB565 picture texture
  uint32_t present_fbo;      // read framebuffer over present_texture
};
extern GlContext GLCTX;

// Creates (or takes) the window, shows it, and creates a GL context on it.
// software = 1 asks for Mesa's software renderer. Returns 1 ok, 0 with a
// message in error (size bytes) naming what is missing.
int32_t gl_context_create(void* window, int32_t software, int32_t windowed, char* error, int32_t size);
void gl_context_destroy(void);
// 0 when the window's display is an X display without a window manager
// (wm_x11.cpp): nothing would answer a full-screen request there.
int32_t gl_window_manager_runs(void* window);
void gl_make_current(void);
// Uploads the 640 x 480 RGB565 picture and shows it in the window, scaled
// with the aspect kept (black bars). Does nothing without a context.
void gl_present(const uint16_t* pixels, int32_t pitch_bytes);
// Copies the picture into framebuffer fbo in GL orientation (row 0 bottom).
void gl_picture_to_framebuffer(const uint16_t* pixels, int32_t pitch_bytes, uint32_t fbo);
// Number of flips so far (surface.cpp).
uint32_t surface_flip_count(void);
