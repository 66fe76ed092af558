#pragma once
// Frames until a networked condition holds, for tests whose local servers answer on their own
// threads: between frames it waits for network activity (never a fixed sleep). Bounded by real
// time, generous for a loaded machine, so a broken request fails its test instead of hanging it.
#include <chrono>
#include <functional>

#include "engine/web/WebRequest.h"
#include "tests/support/Harness.h"

namespace testsupport {

inline bool RunFramesUntil(Harness& harness, const std::function<bool()>& done, double realSeconds = 60.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    harness.Step();
    engine::WebRequests::Wait(0.01);
  }
  return true;
}

}  // namespace testsupport
