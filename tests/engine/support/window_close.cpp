// window_close.cpp -- closes a window the way a desktop does: sends the
// WM_DELETE_WINDOW request (a WM_PROTOCOLS client message) to every window
// named NAME on the display in DISPLAY. Tests use it under a virtual X
// display, where no window manager turns Alt+F4 or a close button into it.
// Usage: window_close NAME. Status 0 once sent, 1 when no such window is
// there (yet), 2 without a display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

static int named(Display* d, Window w, const char* name) {
  XTextProperty p;
  if (!XGetWMName(d, w, &p)) return 0;
  int same = p.value && p.nitems == strlen(name) && memcmp(p.value, name, p.nitems) == 0;
  if (p.value) XFree(p.value);
  return same;
}

// Sends the request to the named windows at and below w; how many got it.
static int close_named(Display* d, Window w, const char* name, Atom protocols, Atom del) {
  int sent = 0;
  if (named(d, w, name)) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)del;
    e.xclient.data.l[1] = CurrentTime;
    if (XSendEvent(d, w, False, NoEventMask, &e)) ++sent;
  }
  Window root, parent, *children = 0;
  unsigned int count = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) sent += close_named(d, children[i], name, protocols, del);
    if (children) XFree(children);
  }
  return sent;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: window_close NAME\n");
    return 2;
  }
  Display* d = XOpenDisplay(0);
  if (!d) {
    fprintf(stderr, "window_close: cannot open the display\n");
    return 2;
  }
  Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
  int sent = close_named(d, DefaultRootWindow(d), argv[1], protocols, del);
  XSync(d, False);
  XCloseDisplay(d);
  return sent > 0 ? 0 : 1;
}
