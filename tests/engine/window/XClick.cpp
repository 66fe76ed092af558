#include "tests/engine/window/XClick.h"

#include <X11/Xlib.h>

bool SendClickX11(const std::string& name, unsigned long window, int x, int y) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return false;
  XEvent e{};
  e.xmotion.type = MotionNotify;
  e.xmotion.display = display;
  e.xmotion.window = window;
  e.xmotion.x = x;
  e.xmotion.y = y;
  e.xmotion.same_screen = True;
  XSendEvent(display, window, True, PointerMotionMask, &e);
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent b{};
    b.xbutton.type = type;
    b.xbutton.display = display;
    b.xbutton.window = window;
    b.xbutton.x = x;
    b.xbutton.y = y;
    b.xbutton.button = Button1;
    b.xbutton.same_screen = True;
    b.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &b);
  }
  XFlush(display);
  XCloseDisplay(display);
  return true;
}

bool CanOpenX11(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (display != nullptr) XCloseDisplay(display);
  return display != nullptr;
}
