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
  // The offset in force at a Unix instant (seconds since 1970-01-01 00:00:00 UTC), also for
  // instants whose universal date lies just outside 0001-01-01 .. 9999-12-31.
  static TimeSpan GetUtcOffsetAtUnixTime(int64_t unixSeconds);
  static bool IsDaylightSavingTime(const DateTime& value);
};

}  // namespace engine
