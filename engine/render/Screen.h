#pragma once
// Screen: the size of the display in pixels (the screen buffer's size), its safe area and the
// sleep setting. The program sets the size from its window or the command line; tests set it.
#include "engine/math/Rect.h"

namespace engine {

class SleepTimeout {
 public:
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

class Screen {
 public:
  static int width();
  static int height();
  // Resizes the screen buffer too.
  static void SetResolution(int width, int height);

  // The part of the screen not covered by notches or rounded corners, in pixels; the whole screen
  // unless set.
  static Rect safeArea();
  static void SetSafeArea(const Rect& area);
  static void ResetSafeArea();

  static int sleepTimeout();
  static void SetSleepTimeout(int timeout);
};

}  // namespace engine
