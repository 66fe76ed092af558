// The browser's frame loop: the browser calls each frame (emscripten_set_main_loop, at the
// display's rate), since the page must never block; the loop's state lives here between calls.
// The limits, the stop condition and the end are those of the native loop.
#include "app/FrameLoop.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <exception>

#include "engine/loop/Engine.h"

namespace vantaro::app {
namespace {

struct WebLoop {
  engine::Engine* engine = nullptr;
  LoopLimits limits;
  std::function<bool()> stop;
  std::function<int(LoopEnd)> finished;
  double start = 0;
  int64_t frame = 0;
};

WebLoop& TheLoop() {
  static WebLoop* loop = new WebLoop;
  return *loop;
}

void End(LoopEnd end) {
  WebLoop& loop = TheLoop();
  emscripten_cancel_main_loop();
  int status = 1;
  try {
    status = loop.finished(end);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantaro run: %s\n", e.what());
  }
  loop = WebLoop{};
  std::fflush(stdout);
  std::fflush(stderr);
  emscripten_force_exit(status);
}

void RunWebFrame() {
  WebLoop& loop = TheLoop();
  if (loop.limits.frames && loop.frame >= *loop.limits.frames) return End(LoopEnd::Frames);
  if (loop.limits.seconds && (emscripten_get_now() - loop.start) / 1000 >= *loop.limits.seconds)
    return End(LoopEnd::Seconds);
  loop.engine->RunFrame();
  ++loop.frame;
  if (loop.engine->quitRequested()) return End(LoopEnd::Quit);
  if (loop.stop && loop.stop()) return End(LoopEnd::Stopped);
}

}  // namespace

std::optional<int> RunFrameLoop(engine::Engine& engine, const LoopLimits& limits, std::function<bool()> stop,
                                std::function<int(LoopEnd)> finished) {
  WebLoop& loop = TheLoop();
  loop.engine = &engine;
  loop.limits = limits;
  loop.stop = std::move(stop);
  loop.finished = std::move(finished);
  loop.start = emscripten_get_now();
  loop.frame = 0;
  // 0: the browser's frame rate; false: this call returns, and the frames go on after it.
  emscripten_set_main_loop(&RunWebFrame, 0, false);
  return std::nullopt;
}

}  // namespace vantaro::app
