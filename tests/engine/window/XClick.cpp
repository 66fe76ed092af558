/*
 * Fakes pointer input by building core X events and passing them to XSendEvent, so a window sees a
 * click or drag while the real pointer stays where it is. Each sender opens its own connection by
 * display name, sends, flushes and closes it. A true result means the events were sent, not that
 * the window has handled them, so callers have to wait for the effect.
 */
#include "tests/engine/window/XClick.h"

#include <X11/Xlib.h>

namespace {

void Motion(Display* display, unsigned long window, int x, int y, unsigned int state) {
  XEvent e{};
  e.xmotion.type = MotionNotify;
  e.xmotion.display = display;
  e.xmotion.window = window;
  e.xmotion.x = x;
  e.xmotion.y = y;
  e.xmotion.state = state;
  e.xmotion.same_screen = True;
  // With propagation on, the event goes to clients that selected motion on the window, or can
  // climb to an ancestor where one did.
  XSendEvent(display, window, True, PointerMotionMask, &e);
}

void Button(Display* display, unsigned long window, int type, int x, int y) {
  XEvent b{};
  b.xbutton.type = type;
  b.xbutton.display = display;
  b.xbutton.window = window;
  b.xbutton.x = x;
  b.xbutton.y = y;
  b.xbutton.button = Button1;
  b.xbutton.same_screen = True;
  // X reports the buttons held just before the event: a press carries none yet, a release still
  // carries the left one.
  b.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
  XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &b);
}

}  // namespace

bool SendClickX11(const std::string& name, unsigned long window, int x, int y) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return false;
  Motion(display, window, x, y, 0);
  Button(display, window, ButtonPress, x, y);
  Button(display, window, ButtonRelease, x, y);
  XFlush(display);
  XCloseDisplay(display);
  return true;
}

bool SendMotionX11(const std::string& name, unsigned long window, int x, int y, bool held) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return false;
  Motion(display, window, x, y, held ? Button1Mask : 0);
  XFlush(display);
  XCloseDisplay(display);
  return true;
}

bool SendButtonX11(const std::string& name, unsigned long window, int x, int y, bool down) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return false;
  Button(display, window, down ? ButtonPress : ButtonRelease, x, y);
  XFlush(display);
  XCloseDisplay(display);
  return true;
}

bool CanOpenX11(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (display != nullptr) XCloseDisplay(display);
  return display != nullptr;
}
