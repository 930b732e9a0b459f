// gl_context.cpp -- the GL context on the engine window (SDL2 + libepoxy)
// and the present of the back buffer into the window.
#include "platform/gl.h"
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stdio.h>
#include <stdlib.h>

GlContext GLCTX;

static void gl_error_text(char* error, int32_t size, const char* what, const char* detail) {
  if (error && size > 0) snprintf(error, (size_t)size, "%s%s%s", what, detail && *detail ? ": " : "", detail ? detail : "");
}

int32_t gl_context_create(void* window, int32_t software, int32_t windowed, char* error, int32_t size) {
  gl_context_destroy();
  if (software) {
    // Mesa reads these when its driver loads; they pick the software path.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
  }
  SDL_Window* w = (SDL_Window*)window;
  if (!w) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      gl_error_text(error, size, "No video display is available", SDL_GetError());
      return 0;
    }
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    w = SDL_CreateWindow("Zelko", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) {
      gl_error_text(error, size, "OpenGL is not available (no OpenGL window)", SDL_GetError());
      return 0;
    }
    GLCTX.own_window = 1;
  }
  GLCTX.window = w;
  GLCTX.windowed = windowed;
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (!c) {
    gl_error_text(error, size, "OpenGL is not available (no context)", SDL_GetError());
    gl_context_destroy();
    return 0;
  }
  GLCTX.context = c;
  SDL_GL_MakeCurrent(w, c);
  int version = epoxy_gl_version();
  int fbo = version >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object");
  if (version < 21 || !fbo) {
    char detail[160];
    snprintf(detail, sizeof detail, "this display offers OpenGL %d.%d%s (%s)", version / 10, version % 10,
             fbo ? "" : " without framebuffer objects", (const char*)glGetString(GL_RENDERER));
    gl_error_text(error, size, "OpenGL 2.1 with framebuffer objects is required", detail);
    gl_context_destroy();
    return 0;
  }
  SDL_GL_SetSwapInterval(0);
  if (windowed) {
    SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowSize(w, 640, 480);
    // ZELKO_WINDOW_AT=X,Y places the window (the local session tiles them).
    const char* at = getenv("ZELKO_WINDOW_AT");
    int x, y;
    if (at && sscanf(at, "%d,%d", &x, &y) == 2) SDL_SetWindowPosition(w, x, y);
  } else {
    // Without a window manager the full-screen request changes nothing (and
    // showing the window would wait for its answer), so the window covers
    // the desktop by its own place and size, and asks only where one runs.
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(w) < 0 ? 0 : SDL_GetWindowDisplayIndex(w), &desktop) == 0) {
      SDL_SetWindowPosition(w, 0, 0);
      SDL_SetWindowSize(w, desktop.w, desktop.h);
    }
    if (gl_window_manager_runs(w)) SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    else SDL_SetWindowBordered(w, SDL_FALSE);
  }
  SDL_ShowWindow(w);

  glGenTextures(1, &GLCTX.present_texture);
  glBindTexture(GL_TEXTURE_2D, GLCTX.present_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, 640, 480, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &GLCTX.present_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, GLCTX.present_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLCTX.present_texture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return 1;
}

void gl_context_destroy(void) {
  if (GLCTX.context) {
    SDL_GL_MakeCurrent((SDL_Window*)GLCTX.window, (SDL_GLContext)GLCTX.context);
    if (GLCTX.present_fbo) glDeleteFramebuffers(1, &GLCTX.present_fbo);
    if (GLCTX.present_texture) glDeleteTextures(1, &GLCTX.present_texture);
    SDL_GL_MakeCurrent((SDL_Window*)GLCTX.window, 0);
    SDL_GL_DeleteContext((SDL_GLContext)GLCTX.context);
  }
  if (GLCTX.own_window && GLCTX.window) SDL_DestroyWindow((SDL_Window*)GLCTX.window);
  GLCTX = GlContext();
}

void gl_make_current(void) {
  if (GLCTX.context && SDL_GL_GetCurrentContext() != (SDL_GLContext)GLCTX.context)
    SDL_GL_MakeCurrent((SDL_Window*)GLCTX.window, (SDL_GLContext)GLCTX.context);
}

// Uploads the picture into present_texture; row 0 of the texture is the top
// line of the picture (so blits flip y).
static void gl_upload(const uint16_t* pixels, int32_t pitch_bytes) {
  glBindTexture(GL_TEXTURE_2D, GLCTX.present_texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch_bytes / 2);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 640, 480, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void gl_present(const uint16_t* pixels, int32_t pitch_bytes) {
  if (!GLCTX.context || !pixels) return;
  gl_make_current();
  gl_upload(pixels, pitch_bytes);
  int w = 640, h = 480;
  SDL_GL_GetDrawableSize((SDL_Window*)GLCTX.window, &w, &h);
  // Largest 4:3 rectangle centred in the drawable.
  int dw = w, dh = w * 3 / 4;
  if (dh > h) { dh = h; dw = h * 4 / 3; }
  int x0 = (w - dw) / 2, y0 = (h - dh) / 2;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLCTX.present_fbo);
  glBlitFramebuffer(0, 0, 640, 480, x0, y0 + dh, x0 + dw, y0, GL_COLOR_BUFFER_BIT,
                    (dw == 640 && dh == 480) ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow((SDL_Window*)GLCTX.window);
}

// Copies the picture into the given framebuffer (GL orientation), so the 3D
// views draw over what the 2D pre-pass put into the back buffer.
void gl_picture_to_framebuffer(const uint16_t* pixels, int32_t pitch_bytes, uint32_t fbo) {
  if (!GLCTX.context || !pixels) return;
  gl_upload(pixels, pitch_bytes);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLCTX.present_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  glBlitFramebuffer(0, 0, 640, 480, 0, 480, 640, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}
