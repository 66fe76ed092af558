#include "engine/time/TimeZoneInfo.h"

#include <ctime>

#include "engine/time/LocalZone.h"

namespace engine {
namespace localzone {
namespace {

constexpr int64_t kDay = 86400;

}  // namespace

Offset AtInstant(int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm parts{};
  if (!localtime_r(&t, &parts)) return {};
  return {static_cast<int64_t>(parts.tm_gmtoff), parts.tm_isdst > 0};
}

Offset ForClockTime(int64_t localSeconds) {
  // One day on either side brackets the instant that shows this clock time (offsets stay within
  // a day), so these two are the offsets in force before and after any change near it.
  Offset before = AtInstant(localSeconds - kDay);
  Offset after = AtInstant(localSeconds + kDay);
  if (before.seconds == after.seconds) return before;
  bool beforeFits = AtInstant(localSeconds - before.seconds).seconds == before.seconds;
  bool afterFits = AtInstant(localSeconds - after.seconds).seconds == after.seconds;
  if (beforeFits && afterFits) {  // shown twice: prefer standard time
    if (before.daylight && !after.daylight) return after;
    return before;
  }
  if (afterFits) return after;
  return before;  // shown once with `before`, or skipped
}

void Refresh() { tzset(); }

}  // namespace localzone

TimeSpan TimeZoneInfo::BaseUtcOffset() {
  localzone::Refresh();
  // Half a year apart, one of the two is in standard time in any zone with daylight saving.
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  localzone::Offset a = localzone::AtInstant(now);
  if (!a.daylight) return TimeSpan(a.seconds * TimeSpan::TicksPerSecond);
  localzone::Offset b = localzone::AtInstant(now + 183 * 86400);
  if (!b.daylight) return TimeSpan(b.seconds * TimeSpan::TicksPerSecond);
  localzone::Offset c = localzone::AtInstant(now - 183 * 86400);
  return TimeSpan((c.daylight ? a.seconds : c.seconds) * TimeSpan::TicksPerSecond);
}

namespace {

localzone::Offset OffsetFor(const DateTime& value) {
  localzone::Refresh();
  int64_t seconds = localzone::FloorDiv(value.Ticks() - DateTime::UnixEpochTicks,
                                        TimeSpan::TicksPerSecond);
  return value.Kind() == DateTimeKind::Utc ? localzone::AtInstant(seconds)
                                           : localzone::ForClockTime(seconds);
}

}  // namespace

TimeSpan TimeZoneInfo::GetUtcOffset(const DateTime& value) {
  return TimeSpan(OffsetFor(value).seconds * TimeSpan::TicksPerSecond);
}

TimeSpan TimeZoneInfo::GetUtcOffsetAtUnixTime(int64_t unixSeconds) {
  localzone::Refresh();
  return TimeSpan(localzone::AtInstant(unixSeconds).seconds * TimeSpan::TicksPerSecond);
}

bool TimeZoneInfo::IsDaylightSavingTime(const DateTime& value) { return OffsetFor(value).daylight; }

}  // namespace engine
