#pragma once
// Shared pieces of the satellite view tests: a device clock that stands still at a set local
// time (in Shanghai time) until moved, and no server correction.
#include "engine/time/DateTime.h"
#include "tests/engine/time/ScopedTimeZone.h"
#include "tools/Tools.h"

namespace vantaro::testing {

class StillClock {
 public:
  StillClock() { vantaro::Tools::timeDiff = 0; }
  ~StillClock() {
    engine::DateTime::SetUtcNowSource({});
    vantaro::Tools::timeDiff = 0;
  }
  StillClock(const StillClock&) = delete;
  StillClock& operator=(const StillClock&) = delete;

  // The device's local clock now shows `local`.
  void Set(const engine::DateTime& local) {
    const engine::DateTime utc =
        engine::DateTime::SpecifyKind(local, engine::DateTimeKind::Local).ToUniversalTime();
    engine::DateTime::SetUtcNowSource([utc] { return utc; });
  }

 private:
  ScopedTimeZone zone_{"Asia/Shanghai"};
};

}  // namespace vantaro::testing
