#pragma once
// The calendar date-time: 100-nanosecond ticks since 0001-01-01 00:00:00 (proleptic Gregorian)
// and a kind telling whether the value is universal, local or unspecified time. Local time
// follows the system's time zone database, including a TZ set in the environment at run time.
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time/TimeSpan.h"

namespace engine {

enum class DateTimeKind { Unspecified, Utc, Local };

class DateTime {
 public:
  static constexpr int64_t MinTicks = 0;
  static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00:00

  // 0001-01-01 00:00:00, unspecified.
  constexpr DateTime() = default;
  // Invalid input (ticks out of range, month 13, 30 February, hour 24, ...) raises DateTimeError.
  explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, int hour, int minute, int second,
           DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
           DateTimeKind kind = DateTimeKind::Unspecified);

  static DateTime Now();     // local
  static DateTime UtcNow();  // universal
  static DateTime Today();   // local date at 00:00
  static constexpr DateTime MinValue() { return DateTime(); }
  static DateTime MaxValue() { return DateTime(MaxTicks); }
  static DateTime UnixEpoch() { return DateTime(UnixEpochTicks, DateTimeKind::Utc); }
  static DateTime SpecifyKind(DateTime value, DateTimeKind kind) {
    value.kind_ = kind;
    return value;
  }
  static int DaysInMonth(int year, int month);
  static bool IsLeapYear(int year);

  // Unix time: seconds since 1970-01-01 00:00:00 UTC. FromUnixSeconds gives universal time;
  // ToUnixSeconds takes local and unspecified values as local time (as ToUniversalTime does)
  // and rounds down to the whole second.
  static DateTime FromUnixSeconds(int64_t seconds);
  int64_t ToUnixSeconds() const;

  // Test seam: where UtcNow (and so Now and Today) reads the current instant; an empty
  // function returns to the system clock.
  static void SetUtcNowSource(std::function<DateTime()> source);

  constexpr int64_t Ticks() const { return ticks_; }
  constexpr DateTimeKind Kind() const { return kind_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
  int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
  int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
  int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
  // Sunday = 0 ... Saturday = 6.
  int DayOfWeek() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerDay + 1) % 7); }
  int DayOfYear() const;  // 1 to 366
  DateTime Date() const {
    return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_, Unchecked{});
  }
  TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

  // Arithmetic keeps the kind; a result outside 0001-01-01 .. 9999-12-31 raises DateTimeError.
  // Fractional amounts are rounded to the nearest tick.
  DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
  DateTime AddTicks(int64_t ticks) const;
  DateTime AddMilliseconds(double milliseconds) const;
  DateTime AddSeconds(double seconds) const;
  DateTime AddMinutes(double minutes) const;
  DateTime AddHours(double hours) const;
  DateTime AddDays(double days) const;
  // Keeps the day of the month where it exists, else takes the month's last day
  // (2024-01-31 + 1 month = 2024-02-29; 2024-02-29 + 1 year = 2025-02-28).
  DateTime AddMonths(int months) const;
  DateTime AddYears(int years) const;

  // Universal time to local; unspecified values are taken as universal. Local values stay.
  DateTime ToLocalTime() const;
  // Local time to universal; unspecified values are taken as local. Universal values stay.
  // A local time that occurs twice (clocks going back) is taken as standard time; one that
  // does not occur (clocks going forward) is read with the offset in force before the change.
  DateTime ToUniversalTime() const;

  // Custom pattern (every format is a custom pattern, so a lone "d" is the day of the month):
  //   yyyy yyy yy y  year (4 digits / at least 3 / two last digits / last digits unpadded)
  //   MMMM MMM MM M  month (January / Jan / 01 / 1)
  //   dddd ddd dd d  day (Monday / Mon / 09 / 9)
  //   HH H  hh h     hour 0-23, hour 1-12      mm m  minute      ss s  second
  //   f..fffffff     fraction digits (truncated); F..FFFFFFF the same without trailing zeros
  //   tt t           AM/PM, A/P                 z zz zzz  offset from UTC (+8, +08, +08:00)
  //   K              "Z" for universal values, the offset for local ones, nothing otherwise
  //   '...' "..."    literal text; \c  the character c; %c  the pattern letter c on its own
  // Any other character (":" "/" "-" " " ...) is copied. A broken pattern raises DateTimeError.
  std::string ToString(std::string_view format) const;
  // "yyyy-MM-dd HH:mm:ss".
  std::string ToString() const;

  // Reads text written with a custom pattern (the letters above; names in English). Fields the
  // pattern lacks take the usual defaults: no date at all means today, a missing year the
  // current year, a missing month or day 1. An offset (z, K) gives the local time of that
  // instant, kind local. Text that does not match raises DateTimeError.
  static DateTime ParseExact(std::string_view text, std::string_view format,
                             DateTimeKind kind = DateTimeKind::Unspecified);
  static std::optional<DateTime> TryParseExact(std::string_view text, std::string_view format,
                                               DateTimeKind kind = DateTimeKind::Unspecified);

  // Differences and comparisons look at the ticks only, never at the kinds.
  TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks_ - other.ticks_); }
  DateTime operator+(TimeSpan span) const { return AddTicks(span.Ticks()); }
  DateTime operator-(TimeSpan span) const;
  DateTime& operator+=(TimeSpan span) { return *this = *this + span; }
  DateTime& operator-=(TimeSpan span) { return *this = *this - span; }
  constexpr bool operator==(const DateTime& other) const { return ticks_ == other.ticks_; }
  constexpr std::strong_ordering operator<=>(const DateTime& other) const {
    return ticks_ <=> other.ticks_;
  }

 private:
  struct Unchecked {};
  constexpr DateTime(int64_t ticks, DateTimeKind kind, Unchecked) : ticks_(ticks), kind_(kind) {}

  int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace engine
