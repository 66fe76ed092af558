#pragma once
// Internal to engine/time: offsets of the local zone from the C library's zone database.
#include <cstdint>

namespace engine::localzone {

struct Offset {
  int64_t seconds = 0;  // local minus universal
  bool daylight = false;
};

// Re-reads TZ; localtime_r alone keeps whatever zone it loaded first.
void Refresh();
// The offset in force at a Unix instant.
Offset AtInstant(int64_t unixSeconds);
// The offset to read a local clock time (seconds on the local clock since 1970-01-01 00:00).
Offset ForClockTime(int64_t localSeconds);

constexpr int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace engine::localzone
