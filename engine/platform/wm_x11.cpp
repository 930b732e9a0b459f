// wm_x11.cpp -- whether a window manager runs on the window's X display: one
// that follows the desktop conventions announces itself on the root window.
// Without one, a full-screen request is never answered and waiting for it
// only delays the first picture.
#include "platform/gl.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The window that the property names on window `on`, or None.
static Window wm_check_window(Display* d, Window on, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = 0;
  Window found = None;
  if (XGetWindowProperty(d, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data)
    found = (Window) * (unsigned long*)data;
  if (data) XFree(data);
  return found;
}

int32_t gl_window_manager_runs(void* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Other window systems than X answer full-screen requests themselves.
  if (!window || !SDL_GetWindowWMInfo((SDL_Window*)window, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
  Display* d = info.info.x11.display;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return 0;
  Window wm = wm_check_window(d, DefaultRootWindow(d), check);
  // A window manager that ended leaves the root's property behind; its own
  // window names itself only while it exists.
  return wm != None && wm_check_window(d, wm, check) == wm;
}
