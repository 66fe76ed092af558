#pragma once
// The local time zone as the system's time zone database describes it (TZ in the environment,
// else the system setting). Every call reads the current TZ, so a changed TZ applies at once.
#include "engine/time/DateTime.h"
#include "engine/time/TimeSpan.h"

namespace engine {

class TimeZoneInfo {
 public:
  // The zone's standard offset from UTC, without daylight saving (UTC+8 gives 08:00:00,
  // New York -05:00:00 all year).
  static TimeSpan BaseUtcOffset();
  // The offset in force: at that instant for a universal value, else for that local clock time
  // (a repeated clock time counts as standard time, a skipped one takes the earlier offset).
  static TimeSpan GetUtcOffset(const DateTime& value);
  static bool IsDaylightSavingTime(const DateTime& value);
};

}  // namespace engine
