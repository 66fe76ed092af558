#pragma once
// Window: the frames on the desktop in an SDL2 window with an OpenGL ES 3 context (which becomes
// the process's GL context). Each frame it feeds the window's mouse, wheel and touch events into
// engine/input (the event system reads them from there) and, after the frame, shows the screen
// buffer. Closing the window quits the engine the way the app quits.
//
// Builds without SDL2 have no window: supported() is false and Open() says so.
#include <functional>
#include <string>

namespace engine {

class Engine;

class Window {
 public:
  static bool supported();
  // Opens a window of the given size (the screen takes that size). False with the reason.
  static bool Open(int width, int height, const std::string& title, std::string& error);
  // Adds the input and present hooks to `engine` (after Open).
  static void Attach(Engine& engine);
  // With `on`, the left mouse button is a finger (touch 0) rather than mouse button 0, so the
  // phone's one-finger gestures can be tried on the desktop; with simulateMouseWithTouches the
  // finger still moves the mouse and presses its button 0. Off by default.
  static void SetMouseAsTouch(bool on);
  static bool mouseAsTouch();
  static bool isOpen();
  // Key presses for the program's own tools (an overlay's keys), by key name ("F3", "Escape");
  // the app's input does not see keys. An empty listener stops them.
  static void SetToolKeyListener(std::function<void(const std::string& key)> listener);
  // The X11 window id when the window is on X11 (for tests that click through the X server), else 0.
  static unsigned long x11Window();
  static void Close();
};

}  // namespace engine
