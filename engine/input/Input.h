#pragma once
// Input: the mouse, the touches and the axes as the current frame sees them.
//
// Devices (the program's window, a test's scripted pointer) feed events at any time; the Input
// phase of the next frame latches them, so every behaviour of a frame reads the same state and
// "down" and "up" hold for exactly one frame. A press and a release fed between the same two
// frames are spread over two frames (down, then up), as are a touch's start and end, so no edge is
// ever lost; and what moves after a press or release (or after a touch began) waits for the next
// frame, so each edge is seen where it happened, however slow the frames. With simulateMouseWithTouches (the default) the first finger down also drives the
// mouse: its position and button 0.
//
// Screen points are pixels, origin at the lower-left corner.
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 rawPosition;    // where it started
  Vector2 deltaPosition;  // moved since the last frame
  float deltaTime = 0.0f;  // seconds since the last change
  int tapCount = 1;       // quick taps at the same place count up
  TouchPhase phase = TouchPhase::Began;
};

enum class TouchAction { Down, Move, Up, Cancel };

class Input {
 public:
  static constexpr int kMouseButtons = 7;
  // Taps closer in time and place than these count as a multi-tap.
  static constexpr float kMultiTapTime = 0.5f;
  static constexpr float kMultiTapDistance = 50.0f;
  // Pixels of movement per unit of the "Mouse X"/"Mouse Y" axes (the usual sensitivity 0.1).
  static constexpr float kMouseAxisSensitivity = 0.1f;

  // ---- the latched state ----
  static Vector3 mousePosition();  // z is 0
  static Vector2 mouseScrollDelta();
  // Buttons 0 (primary) to 6; other numbers throw std::invalid_argument.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  static int touchCount();
  // Throws std::out_of_range for an index outside 0..touchCount()-1.
  static Touch GetTouch(int index);
  static std::vector<Touch> touches();
  static bool touchSupported() { return true; }
  static bool mousePresent() { return true; }
  // Off: only the first finger is reported.
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool on);
  static bool simulateMouseWithTouches();
  static void SetSimulateMouseWithTouches(bool on);

  // "Mouse X", "Mouse Y" (the mouse's movement this frame in pixels times 0.1), "Mouse ScrollWheel"
  // (the wheel's y times 0.1), "Horizontal" and "Vertical" (keys; there is no keyboard, so 0).
  // Other names throw std::invalid_argument "Input Axis <name> is not setup.".
  static float GetAxis(std::string_view axisName);
  static float GetAxisRaw(std::string_view axisName) { return GetAxis(axisName); }

  // ---- feeding ----
  static void FeedMousePosition(const Vector2& position);
  static void FeedMouseButton(int button, bool down);
  static void FeedScroll(const Vector2& delta);
  static void FeedTouch(int fingerId, TouchAction action, const Vector2& position);

  // Applies the fed events; the Input phase calls it (once a device has fed anything).
  static void Latch();
  // Forgets every event and all state (the engine's shutdown does this too).
  static void Reset();
};

}  // namespace engine
