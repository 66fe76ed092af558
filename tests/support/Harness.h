#pragma once
// The frame harness every engine-level test uses:
//   - an Engine on a ManualClock (time only moves when the test says so),
//   - temporary packaged and persistent folders set through engine::Paths (restored afterwards),
//   - a LogCapture collecting every log line written while it lives,
//   - a scripted pointer (a finger feeding engine::Input; ScriptedPointer.h).
//
//   TEST(Fader, FadesOverHalfASecond) {
//     testsupport::Harness h;
//     auto* go = engine::GameObject::Create("fader");
//     ...
//     h.Step(0.25);                       // advance the clock, then run one frame
//     h.RunFrames(10);                    // ten frames of 1/60 s
//     ASSERT_TRUE(h.RunUntil([&] { return done; }));
//   }
//
// Or as a fixture base: `class MyTest : public ::testing::Test, protected testsupport::Harness {};`.
// The destructor shuts the engine down (every object is destroyed, OnDestroy runs), so nothing
// leaks from one test into the next.
#include <functional>
#include <string>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/loop/Clock.h"
#include "engine/loop/Engine.h"
#include "ScriptedPointer.h"
#include "TempDir.h"

namespace testsupport {

class Harness {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  engine::Engine& engine() { return engine_; }
  engine::ManualClock& clock() { return clock_; }
  engine::LogCapture& log() { return log_; }
  ScriptedPointer& pointer() { return pointer_; }
  // The temporary folders (also what engine::Paths returns while the harness lives).
  const std::string& packaged() const { return packaged_.path(); }
  const std::string& persistent() const { return persistent_.path(); }

  // Advances the clock by `seconds`, then runs one frame.
  void Step(double seconds = kFrame);
  void RunFrames(int frames, double seconds = kFrame);
  // Steps frames until `done()` holds (checked before each frame and after the last); false when
  // it still does not hold after `maxFrames` frames.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 1000, double seconds = kFrame);

 private:
  TempDir packaged_;
  TempDir persistent_;
  std::string oldPackaged_;
  std::string oldPersistent_;
  engine::LogCapture log_;
  engine::ManualClock clock_;
  engine::Engine engine_;
  ScriptedPointer pointer_;
};

}  // namespace testsupport
