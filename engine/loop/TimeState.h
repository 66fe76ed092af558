#pragma once
// Kernel-internal: the frame time the Engine writes and Time reads.
#include <cstdint>

#include "engine/loop/Time.h"

namespace engine::detail {

struct TimeState {
  double time = 0.0;
  double unscaledTime = 0.0;
  double deltaTime = 0.0;
  double unscaledDeltaTime = 0.0;
  int64_t frameCount = 0;
  float timeScale = 1.0f;
  float maximumDeltaTime = Time::kDefaultMaximumDeltaTime;
  double startClock = 0.0;  // clock reading when the engine started
  double lastClock = 0.0;   // clock reading at the last frame
};

extern TimeState g_time;

}  // namespace engine::detail
