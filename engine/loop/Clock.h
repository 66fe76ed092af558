#pragma once
// The time source the engine reads once per frame: the real clock in the program, a manual clock
// in tests (so timed behaviour is tested without sleeping).
#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since an arbitrary fixed point; never decreases.
  virtual double Now() = 0;
};

class RealClock final : public Clock {
 public:
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(double start = 0.0) : now_(start) {}
  double Now() override { return now_; }
  // Negative steps are ignored: time never goes back.
  void Advance(double seconds) {
    if (seconds > 0) now_ += seconds;
  }
  void Set(double seconds) {
    if (seconds > now_) now_ = seconds;
  }

 private:
  double now_;
};

}  // namespace engine
