#pragma once
// A left click sent through the X server to a window (kept apart: Xlib's macros clash with
// engine names).
#include <string>

// Pointer motion to (x, y) in window pixels (origin top-left), then press and release.
bool SendClickX11(const std::string& display, unsigned long window, int x, int y);
// Whether the X server `display` takes a connection.
bool CanOpenX11(const std::string& display);
