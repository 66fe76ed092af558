// The browser's frame loop: the browser calls each frame (emscripten_set_main_loop, at the
// display's rate), since the page must never block; the loop's state lives here between calls.
// The limits, the stop condition and the end are those of the native loop.
//
// For tests the page can put the run on a manual clock (1/60 s per frame, whatever the browser's
// rate) and hold the loop, so a picture is taken at the instant `exec` takes it:
//   vantaro_manual_clock()   before the run starts (the page's ?clock=manual);
//   vantaro_hold_at(TEXT)    hold after the frame that logs a line containing TEXT (?hold=TEXT);
//   vantaro_step(N)          run N frames, then hold; a negative N runs on without holding;
//   vantaro_held()           1 while the loop is held.
// A held loop runs no frame: the screen stays as last drawn.
#include "app/FrameLoop.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/loop/Clock.h"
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

// What the page asked for; set before the run starts or between frames, so it outlives WebLoop.
struct PageHold {
  bool manualClock = false;
  engine::ManualClock* clock = nullptr;  // the run's, once made
  bool held = false;
  int64_t steps = -1;                    // frames left before holding; negative: no limit
  std::string holdText;
  std::unique_ptr<engine::LogCapture> capture;  // only while a hold line is awaited
};

PageHold& ThePageHold() {
  static PageHold* control = new PageHold;
  return *control;
}

// After a frame: the page's hold begins when its steps are run or its line is logged.
void HoldAfterFrame() {
  PageHold& page = ThePageHold();
  if (page.steps > 0 && --page.steps == 0) page.held = true;
  if (page.capture && page.capture->Contains(page.holdText)) {
    page.capture.reset();
    page.holdText.clear();
    page.held = true;
  }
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
  ThePageHold().clock = nullptr;  // the engine that owned it goes
  std::fflush(stdout);
  std::fflush(stderr);
  emscripten_force_exit(status);
}

void RunWebFrame() {
  WebLoop& loop = TheLoop();
  if (loop.limits.frames && loop.frame >= *loop.limits.frames) return End(LoopEnd::Frames);
  if (loop.limits.seconds && (emscripten_get_now() - loop.start) / 1000 >= *loop.limits.seconds)
    return End(LoopEnd::Seconds);
  PageHold& page = ThePageHold();
  if (page.held) return;
  if (page.clock) page.clock->Advance(1.0 / 60.0);
  loop.engine->RunFrame();
  ++loop.frame;
  HoldAfterFrame();
  if (loop.engine->quitRequested()) return End(LoopEnd::Quit);
  if (loop.stop && loop.stop()) return End(LoopEnd::Stopped);
}

}  // namespace

std::unique_ptr<engine::Clock> MakeLoopClock() {
  PageHold& page = ThePageHold();
  if (!page.manualClock) {
    page.clock = nullptr;
    return std::make_unique<engine::RealClock>();
  }
  auto clock = std::make_unique<engine::ManualClock>();
  page.clock = clock.get();
  return clock;
}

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

extern "C" EMSCRIPTEN_KEEPALIVE void vantaro_manual_clock() { vantaro::app::ThePageHold().manualClock = true; }

extern "C" EMSCRIPTEN_KEEPALIVE void vantaro_hold_at(const char* text) {
  auto& page = vantaro::app::ThePageHold();
  page.holdText = text ? text : "";
  if (page.holdText.empty()) {
    page.capture.reset();
  } else {
    page.capture = std::make_unique<engine::LogCapture>();
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE void vantaro_step(int frames) {
  auto& page = vantaro::app::ThePageHold();
  page.steps = frames < 0 ? -1 : frames;
  page.held = frames == 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE int vantaro_held() { return vantaro::app::ThePageHold().held ? 1 : 0; }
