#pragma once
// Frame time of the current Engine. All values are fixed for the whole frame (set when the frame
// begins), except realtimeSinceStartup, which reads the clock. Without an engine everything is 0
// (timeScale 1).
//
//   unscaledDeltaTime  clock time since the previous frame (since the engine started, for the first)
//   deltaTime          min(unscaledDeltaTime, maximumDeltaTime) * timeScale
//   time               sum of deltaTime; unscaledTime: sum of unscaledDeltaTime
//   frameCount         frames begun so far (1 during the first frame)
#include <cstdint>

namespace engine {

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup();
  static int64_t frameCount();
  static float timeScale();
  // Negative values are taken as 0. Kept by the engine until it shuts down.
  static void SetTimeScale(float scale);
  // The cap on one frame's deltaTime; 1/3 s unless changed.
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);

  static constexpr float kDefaultMaximumDeltaTime = 1.0f / 3.0f;
};

}  // namespace engine
