// The windows of an X server as another client sees them: found by their UTF-8 title, read
// back as pixels, sent keys. For the end-to-end tests of real windows (with
// platform/testing/XServer.h); include it last, as Xlib defines short macro names.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdint>
#include <string>
#include <vector>

namespace x_windows {

// One connection to the server, closed at the end.
class Connection {
 public:
  // A window can go between two requests about it: the error that follows is no reason to
  // end the process, as Xlib's own handler would (the requests then answer failure).
  explicit Connection(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  bool IsOpen() const { return m_display != nullptr; }

  // The viewable top-level window whose _NET_WM_NAME is `titleUtf8`; 0 when there is none.
  unsigned long FindByTitle(const std::string& titleUtf8) {
    ::Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, root, &root, &parent, &children, &count) == 0) return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(m_display, children[i], &attributes) == 0) continue;
      if (attributes.map_state == IsViewable && Title(children[i]) == titleUtf8) found = children[i];
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // The window's title as a client reads it: _NET_WM_NAME in UTF-8.
  std::string Title(unsigned long window) {
    Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(m_display, window, name, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
            Success &&
        data != nullptr) {
      if (type == utf8 && format == 8) title.assign(reinterpret_cast<const char*>(data), items);
      XFree(data);
    }
    return title;
  }

  // The window's pixels as 0xRRGGBB, row by row; false when they cannot be read.
  bool Pixels(unsigned long window, int* width, int* height, std::vector<uint32_t>* out) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_display, window, &attributes) == 0) return false;
    XImage* image = XGetImage(m_display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                              static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    *width = attributes.width;
    *height = attributes.height;
    out->assign(static_cast<size_t>(attributes.width) * attributes.height, 0);
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        (*out)[static_cast<size_t>(y) * attributes.width + x] =
            static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
      }
    }
    XDestroyImage(image);
    return true;
  }

  // A press and release of the key, sent to the window as its keyboard events.
  void SendKey(unsigned long window, KeySym key) {
    XKeyEvent e{};
    e.display = m_display;
    e.window = window;
    e.root = DefaultRootWindow(m_display);
    // Each event a second after the last: a release and a press at one time would be taken
    // for the key's auto-repeat.
    m_time += 1000;
    e.time = m_time;
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(m_display, key);
    e.type = KeyPress;
    XSendEvent(m_display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
    e.type = KeyRelease;
    m_time += 1000;
    e.time = m_time;
    XSendEvent(m_display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    XFlush(m_display);
  }

 private:
  Display* m_display;
  Time m_time = 1000;
};

}  // namespace x_windows
