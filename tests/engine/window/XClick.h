#pragma once
// A left click sent through the X server to a window (kept apart: Xlib's macros clash with
// engine names).
#include <string>

// Pointer motion to (x, y) in window pixels (origin top-left), then press and release.
bool SendClickX11(const std::string& display, unsigned long window, int x, int y);
// Pointer motion to (x, y), with the left button held or not; the left button pressed or released
// at (x, y). For drags in steps.
bool SendMotionX11(const std::string& display, unsigned long window, int x, int y, bool held);
bool SendButtonX11(const std::string& display, unsigned long window, int x, int y, bool down);
// Whether the X server `display` takes a connection.
bool CanOpenX11(const std::string& display);
