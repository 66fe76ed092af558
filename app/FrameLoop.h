#pragma once
// The program's frame loop: frames on the real clock at up to 60 per second until the app quits,
// a limit is reached or the caller's stop condition holds.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Clock;
class Engine;
}  // namespace engine

namespace vantaro::app {

struct LoopLimits {
  std::optional<int64_t> frames;   // stop once this many frames have run
  std::optional<double> seconds;   // stop once this much real time has passed
};

enum class LoopEnd { Quit, Frames, Seconds, Stopped };

// `stop` is asked after every frame; a null one never stops the loop. When the loop ends,
// `finished` is called with why and gives the program's exit status; after it the engine is not
// touched again (it may destroy it). Natively all of it happens inside this call, which returns
// that status. In the browser the browser calls each frame (the page must never block): this call
// returns none at once, and at the end the status ends the program.
// The clock a run's engine reads: the real one; in the browser the page may ask for a manual clock
// that moves 1/60 s per frame, so a test reaches the same instants as `exec` does.
std::unique_ptr<engine::Clock> MakeLoopClock();

std::optional<int> RunFrameLoop(engine::Engine& engine, const LoopLimits& limits, std::function<bool()> stop,
                                std::function<int(LoopEnd)> finished);

}  // namespace vantaro::app
