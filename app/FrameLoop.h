#pragma once
// The program's frame loop: frames on the real clock at up to 60 per second until the app quits,
// a limit is reached or the caller's stop condition holds.
#include <cstdint>
#include <functional>
#include <optional>

namespace engine {
class Engine;
}

namespace vantaro::app {

struct LoopLimits {
  std::optional<int64_t> frames;   // stop once this many frames have run
  std::optional<double> seconds;   // stop once this much real time has passed
};

enum class LoopEnd { Quit, Frames, Seconds, Stopped };

// `stop` is asked after every frame; a null one never stops the loop.
LoopEnd RunFrameLoop(engine::Engine& engine, const LoopLimits& limits, const std::function<bool()>& stop);

}  // namespace vantaro::app
