/*
 * Checks conversions between UTC and local time against real zone rules, including the hours that
 * daylight saving skips or repeats. A test picks its zone by holding a ScopedTimeZone, and
 * DateTime and TimeZoneInfo must follow the TZ variable as it stands at the call. DateTime
 * equality compares clock readings without the kind, so Kind is checked on its own. The expected
 * values rest on the system's time zone data.
 */
#include <gtest/gtest.h>

#include "ScopedTimeZone.h"
#include "engine/time/DateTime.h"
#include "engine/time/TimeZoneInfo.h"

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;
using engine::TimeZoneInfo;

namespace {
const DateTimeKind Utc = DateTimeKind::Utc;
const DateTimeKind Local = DateTimeKind::Local;
}  // namespace

TEST(TimeZone, ShanghaiIsUtcPlusEight) {
  ScopedTimeZone tz("Asia/Shanghai");
  EXPECT_EQ(TimeZoneInfo::BaseUtcOffset(), TimeSpan(8, 0, 0));
  DateTime epochLocal = DateTime::UnixEpoch().ToLocalTime();
  EXPECT_EQ(epochLocal, DateTime(1970, 1, 1, 8, 0, 0));
  EXPECT_EQ(epochLocal.Kind(), Local);
  EXPECT_EQ(epochLocal.ToUniversalTime(), DateTime::UnixEpoch());
  EXPECT_EQ(epochLocal.ToUniversalTime().Kind(), Utc);
  // The local value is turned back to UTC before counting: 08:00 in Shanghai is second 0, not
  // 28800.
  EXPECT_EQ(epochLocal.ToUnixSeconds(), 0);
  EXPECT_EQ(DateTime(2026, 12, 23, 8, 0, 0, Local).ToUnixSeconds(),
            DateTime(2026, 12, 23, 0, 0, 0, Utc).ToUnixSeconds());
  EXPECT_EQ(TimeZoneInfo::GetUtcOffset(DateTime(2024, 7, 1, 0, 0, 0, Utc)), TimeSpan(8, 0, 0));
  EXPECT_FALSE(TimeZoneInfo::IsDaylightSavingTime(DateTime(2024, 7, 1, 0, 0, 0, Local)));
}

TEST(TimeZone, NewYorkFollowsDaylightSaving) {
  ScopedTimeZone tz("America/New_York");
  // The base offset is the standard one without daylight time, so this holds on whatever day the
  // test runs.
  EXPECT_EQ(TimeZoneInfo::BaseUtcOffset(), -TimeSpan(5, 0, 0));
  EXPECT_EQ(DateTime(2024, 1, 15, 12, 0, 0, Utc).ToLocalTime(), DateTime(2024, 1, 15, 7, 0, 0));
  EXPECT_EQ(DateTime(2024, 7, 1, 12, 0, 0, Utc).ToLocalTime(), DateTime(2024, 7, 1, 8, 0, 0));
  EXPECT_TRUE(TimeZoneInfo::IsDaylightSavingTime(DateTime(2024, 7, 1, 12, 0, 0, Utc)));
  EXPECT_FALSE(TimeZoneInfo::IsDaylightSavingTime(DateTime(2024, 1, 1, 12, 0, 0, Local)));
  EXPECT_EQ(TimeZoneInfo::GetUtcOffset(DateTime(2024, 7, 1, 12, 0, 0, Local)), -TimeSpan(4, 0, 0));

  // 2024-03-10 02:30 never shows on New York clocks: read with the offset before the change.
  EXPECT_EQ(DateTime(2024, 3, 10, 2, 30, 0, Local).ToUniversalTime(), DateTime(2024, 3, 10, 7, 30, 0));
  // The two sides of the gap touch: 01:59 at -5 is 06:59 UTC, and 03:00 at -4 is 07:00 UTC, one
  // minute later.
  EXPECT_EQ(DateTime(2024, 3, 10, 1, 59, 0, Local).ToUniversalTime(), DateTime(2024, 3, 10, 6, 59, 0));
  EXPECT_EQ(DateTime(2024, 3, 10, 3, 0, 0, Local).ToUniversalTime(), DateTime(2024, 3, 10, 7, 0, 0));
  // 2024-11-03 01:30 shows twice: taken as standard time.
  EXPECT_EQ(DateTime(2024, 11, 3, 1, 30, 0, Local).ToUniversalTime(), DateTime(2024, 11, 3, 6, 30, 0));
  EXPECT_FALSE(TimeZoneInfo::IsDaylightSavingTime(DateTime(2024, 11, 3, 1, 30, 0, Local)));
  // 05:30 UTC is the first showing of 01:30, at -4. Going back from that clock time gives 06:30
  // UTC, so this hour does not round-trip.
  EXPECT_EQ(DateTime(2024, 11, 3, 5, 30, 0, Utc).ToLocalTime(), DateTime(2024, 11, 3, 1, 30, 0));
}

TEST(TimeZone, OffsetAtAUnixInstantIncludingJustOutsideTheCalendar) {
  ScopedTimeZone tz("America/New_York");
  EXPECT_EQ(TimeZoneInfo::GetUtcOffsetAtUnixTime(1719849600), -TimeSpan(4, 0, 0));  // July 2024
  EXPECT_EQ(TimeZoneInfo::GetUtcOffsetAtUnixTime(1705334400), -TimeSpan(5, 0, 0));  // January
  // The same instant given as a date: 1719849600 is 16:00 UTC on 1 July 2024, so both ways of
  // asking must agree.
  EXPECT_EQ(TimeZoneInfo::GetUtcOffsetAtUnixTime(1719849600),
            TimeZoneInfo::GetUtcOffset(DateTime(2024, 7, 1, 16, 0, 0, Utc)));
  // The instant below is four hours before the year 10000 in UTC and four hours after it in
  // Shanghai. That local time is past the last DateTime, so the offset cannot be found by building
  // one.
  ScopedTimeZone shanghai("Asia/Shanghai");
  // 9999-12-31 20:00 UTC is already 10000-01-01 on Shanghai's clock, and the offset still answers.
  EXPECT_EQ(TimeZoneInfo::GetUtcOffsetAtUnixTime(253402300800 - 4 * 3600), TimeSpan(8, 0, 0));
}

TEST(TimeZone, UniversalLocalUniversalRoundTripsThroughAYear) {
  // Lord Howe shifts its clocks by half an hour and Kolkata sits on a half-hour offset, which
  // would expose code that assumes whole hours.
  for (const char* zone : {"Asia/Shanghai", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe"}) {
    ScopedTimeZone tz(zone);
    // The odd millisecond shows that conversion keeps the part below a second.
    DateTime u(2024, 1, 1, 0, 0, 0, 1, Utc);
    // 2024 is a leap year: 366 days of 96 quarter hours make 35136 steps.
    for (int step = 0; step < 366 * 24 * 4; ++step, u = u.AddMinutes(15)) {
      DateTime local = u.ToLocalTime();
      // Subtraction ignores the kinds, so the difference of the two clock readings is exactly the
      // offset.
      ASSERT_EQ(local - u, TimeZoneInfo::GetUtcOffset(u)) << zone << " " << u.ToString();
      // Repeated clock times come back as their standard-time instant, all others exactly.
      DateTime back = local.ToUniversalTime();
      // A mismatch is allowed only for the first pass through a repeated hour, while daylight time
      // still holds, and the instant returned must show the same clock time.
      if (back != u) {
        ASSERT_TRUE(TimeZoneInfo::IsDaylightSavingTime(u)) << zone << " " << u.ToString();
        ASSERT_EQ(back.ToLocalTime(), local) << zone << " " << u.ToString();
      }
    }
  }
}

// An unspecified value is taken as whatever makes the conversion do something: UTC when going to
// local, local when going to UTC. Noon therefore moves to 20:00 one way and to 04:00 the other.
TEST(TimeZone, UnspecifiedValuesAreUniversalForToLocalAndLocalForToUniversal) {
  ScopedTimeZone tz("Asia/Shanghai");
  DateTime plain(2024, 3, 9, 12, 0, 0);
  EXPECT_EQ(plain.ToLocalTime(), DateTime(2024, 3, 9, 20, 0, 0));
  EXPECT_EQ(plain.ToUniversalTime(), DateTime(2024, 3, 9, 4, 0, 0));
  EXPECT_EQ(DateTime(2024, 3, 9, 12, 0, 0, Local).ToLocalTime(), plain);  // already local
  EXPECT_EQ(DateTime(2024, 3, 9, 12, 0, 0, Utc).ToUniversalTime(), plain);
  // Conversions at the ends of the range stay inside it.
  EXPECT_EQ(DateTime::MaxValue().ToLocalTime().Ticks(), DateTime::MaxTicks);
  // Read as Shanghai time, tick 0 would fall eight hours before the range starts; the result is
  // held at 0.
  EXPECT_EQ(DateTime::MinValue().ToUniversalTime().Ticks(), 0);
}

TEST(TimeZone, ChangingTzTakesEffectAtOnce) {
  // One instant is converted under three zones in a row, so a zone remembered from the first block
  // would show up as hour 20 in the next.
  DateTime noon(2024, 1, 15, 12, 0, 0, Utc);
  {
    ScopedTimeZone tz("Asia/Shanghai");
    EXPECT_EQ(noon.ToLocalTime().Hour(), 20);
  }
  {
    ScopedTimeZone tz("America/New_York");
    EXPECT_EQ(noon.ToLocalTime().Hour(), 7);
  }
  {
    ScopedTimeZone tz("UTC");
    EXPECT_EQ(noon.ToLocalTime().Hour(), 12);
    EXPECT_EQ(TimeZoneInfo::BaseUtcOffset(), TimeSpan());
  }
}

TEST(TimeZone, NowIsLocalUtcNowShiftedByTheOffset) {
  ScopedTimeZone tz("Asia/Shanghai");
  DateTime::SetUtcNowSource([] { return DateTime(2024, 3, 9, 20, 30, 0, DateTimeKind::Utc); });
  // 20:30 UTC plus 8 hours crosses midnight, so Now and Today must both land on the 10th.
  EXPECT_EQ(DateTime::Now(), DateTime(2024, 3, 10, 4, 30, 0));
  EXPECT_EQ(DateTime::Now().Kind(), Local);
  EXPECT_EQ(DateTime::Today(), DateTime(2024, 3, 10));
  EXPECT_EQ(DateTime::Today().Kind(), Local);
  // Gives the real clock back to the tests that run after this one.
  DateTime::SetUtcNowSource(nullptr);
}
