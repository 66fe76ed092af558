/*
 * Runs engine frames at a steady pace and blocks until one of the end conditions holds, then lets
 * the caller's callback turn the reason into an exit status.
 */
#include "app/FrameLoop.h"

#include <chrono>
#include <thread>

#include "engine/loop/Engine.h"

namespace vantaro::app {

std::unique_ptr<engine::Clock> MakeLoopClock() { return std::make_unique<engine::RealClock>(); }

namespace {

LoopEnd RunFrames(engine::Engine& engine, const LoopLimits& limits, const std::function<bool()>& stop) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kFrameTime = std::chrono::microseconds(1000000 / 60);
  const auto start = Clock::now();
  auto next = start;
  for (int64_t frame = 0;; ++frame) {
    // Checked before the frame, so a limit of 0 runs none.
    if (limits.frames && frame >= *limits.frames) return LoopEnd::Frames;
    if (limits.seconds && Clock::now() - start >= std::chrono::duration<double>(*limits.seconds)) return LoopEnd::Seconds;
    engine.RunFrame();
    if (engine.quitRequested()) return LoopEnd::Quit;
    if (stop && stop()) return LoopEnd::Stopped;
    // Counts from the last deadline, so a 20 ms frame is followed at once by the next; after a 50
    // ms frame the deadline lies over one frame behind and is moved to now.
    next += kFrameTime;
    const auto now = Clock::now();
    // A slow frame is not made up for with a burst of frames afterwards.
    if (next < now - kFrameTime) next = now;
    std::this_thread::sleep_until(next);
  }
}

}  // namespace

std::optional<int> RunFrameLoop(engine::Engine& engine, const LoopLimits& limits, std::function<bool()> stop,
                                std::function<int(LoopEnd)> finished) {
  const LoopEnd end = RunFrames(engine, limits, stop);
  return finished(end);
}

}  // namespace vantaro::app
