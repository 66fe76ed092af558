/*
 * Exercises the date functions of Tools: conversion between Unix timestamps and local date-times,
 * the server's correction of the clock, date texts and calendar questions. The current time comes
 * from a source installed by the tests, and the local zone from a ScopedTimeZone where it matters,
 * so results do not depend on the machine. Both the source and Tools::timeDiff are static state,
 * which the fixture clears around each test. A zone has to be in force before a local time is
 * pinned, because the pinned instant is computed through that zone. The TEST_P cases repeat the
 * same expectations in four zones, while the TEST_F cases choose a zone for its particular history
 * or offset.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "engine/time/DateTime.h"
#include "engine/time/TimeSpan.h"
#include "tests/engine/time/ScopedTimeZone.h"
#include "tools/Tools.h"

using engine::DateTime;
using engine::DateTimeError;
using engine::DateTimeKind;
using engine::TimeSpan;
using vantaro::Tools;

namespace {

constexpr DateTimeKind Utc = DateTimeKind::Utc;
constexpr DateTimeKind Local = DateTimeKind::Local;

// Each test pins the device clock and starts with no server correction.
class ToolsDate : public ::testing::Test {
 protected:
  // timeDiff is static and survives a test, so a correction left behind would shift the corrected
  // now of whatever runs next. It is cleared before and after the body.
  void SetUp() override { Tools::timeDiff = 0; }
  void TearDown() override {
    Tools::timeDiff = 0;
    DateTime::SetUtcNowSource({});
  }
  // The lambda holds its own copy of `utc`, so the pinned instant outlives the caller's argument.
  // Time stands still between calls, which is why tests can compare two readings of now for
  // equality.
  static void SetUtcNow(DateTime utc) {
    DateTime::SetUtcNowSource([utc] { return utc; });
  }
  // Pins the clock so that the local zone shows `local`.
  static void SetLocalNow(DateTime local) {
    // SpecifyKind only labels the fields as local; ToUniversalTime then moves them by the offset
    // of the zone in force. With Asia/Shanghai set, 08:30 is pinned as 00:30 UTC. Changing the
    // zone afterwards would leave the instant alone but change the local reading.
    SetUtcNow(DateTime::SpecifyKind(local, Local).ToUniversalTime());
  }
};

// The same behaviour in zones with and without summer time.
class ToolsDateInZone : public ToolsDate, public ::testing::WithParamInterface<const char*> {
 protected:
  // The zone is already in place when the test body starts, so a body may call SetLocalNow at
  // once.
  void SetUp() override {
    ToolsDate::SetUp();
    zone_.emplace(GetParam());
  }
  // Undoes SetUp in reverse order: the zone goes first, then the base clears the correction and
  // the clock source.
  void TearDown() override {
    zone_.reset();
    ToolsDate::TearDown();
  }

 private:
  // Optional so that the zone begins in SetUp and ends in TearDown, instead of lasting as long as
  // the fixture object.
  std::optional<ScopedTimeZone> zone_;
};

// UTC has no offset, Shanghai stays at +8 on the dates used, and Berlin and New York change their
// clocks on different days (31 March and 10 March in 2024). A result that leans on elapsed time
// instead of the clock reading would differ between them.
INSTANTIATE_TEST_SUITE_P(Zones, ToolsDateInZone,
                         ::testing::Values("UTC", "Asia/Shanghai", "Europe/Berlin", "America/New_York"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name, so "Asia/Shanghai" becomes "Asia_Shanghai".
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// ---- The two epochs in several zones ----

TEST_F(ToolsDate, ShanghaiEpochsCoincideAndConversionsAreExactInverses) {
  ScopedTimeZone tz("Asia/Shanghai");
  // Shanghai was at +8 in 1970 and its standard offset is still +8, so the epoch built from either
  // offset reads 08:00.
  EXPECT_EQ(Tools::StandardOffsetEpoch(), DateTime(1970, 1, 1, 8, 0, 0));
  EXPECT_EQ(Tools::ConvertedEpoch(), DateTime(1970, 1, 1, 8, 0, 0));
  EXPECT_EQ(Tools::GetDateTimeFromSpan(0), DateTime(1970, 1, 1, 8, 0, 0));
  // Equality of date-times ignores the kind, as the later comparison of a local now with a Utc
  // value relies on, so the kind needs a check of its own.
  EXPECT_EQ(Tools::GetDateTimeFromSpan(0).Kind(), Local);
  EXPECT_EQ(Tools::DTToSp(DateTime(1970, 1, 1, 8, 0, 0)), 0);
  EXPECT_EQ(Tools::DateTimeFormat(int64_t{0}, "yyyy-MM-dd HH:mm"), "1970-01-01 08:00");
  // Covers one second before the epoch and 2100-01-01 UTC, which no longer fits in a signed 32-bit
  // count.
  for (int64_t sp : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{1709944215}, int64_t{4102444800}}) {
    EXPECT_EQ(Tools::DTToSp(Tools::GetDateTimeFromSpan(sp)), sp) << sp;
    EXPECT_EQ(Tools::GetDateTimeFromSpan(sp).ToUnixSeconds(), sp) << sp;
  }

  // This instant reads 08:30:15 in Shanghai. DateTime::Now() returns that local reading, and
  // DTToSp must take the eight hours off again to arrive at 1709944215.
  SetUtcNow(DateTime(2024, 3, 9, 0, 30, 15, Utc));
  EXPECT_EQ(Tools::GetTimeSp(), 1709944215);
  EXPECT_EQ(Tools::GetTimeSpNow(), 1709944215);
  EXPECT_EQ(Tools::DTToSp(DateTime::Now()), 1709944215);
}

TEST_F(ToolsDate, UtcEpochsAreTheUnixEpoch) {
  ScopedTimeZone tz("UTC");
  EXPECT_EQ(Tools::StandardOffsetEpoch(), DateTime(1970, 1, 1));
  EXPECT_EQ(Tools::ConvertedEpoch(), DateTime(1970, 1, 1));
  SetUtcNow(DateTime(2024, 7, 1, 12, 0, 0, Utc));
  EXPECT_EQ(Tools::GetTimeSp(), DateTime(2024, 7, 1, 12, 0, 0, Utc).ToUnixSeconds());
  EXPECT_EQ(Tools::GetDateTimeFromSpan(1719835200), DateTime(2024, 7, 1, 12, 0, 0));
}

// Timestamps are Unix time in every zone and season: the device's, the server's and those of
// the conversions agree, so a server that agrees with the device leaves no correction.
TEST_F(ToolsDate, TimestampsAreUnixTimeInEveryZoneAndSeason) {
  struct Case {
    const char* zone;
    DateTime utc;
    DateTime local;  // the zone's clock at that instant
  };
  // 16:00 UTC is midnight of the following day in Shanghai, so a wrong offset there shows in the
  // date as well as the hour. In New York it reads 11:00 in winter (-5) and 12:00 in summer (-4).
  const DateTime winter(2024, 1, 15, 16, 0, 0, Utc), summer(2024, 7, 1, 16, 0, 0, Utc);
  // Both instants lie beyond 2147483647 seconds. The one in July 2040 also requires the summer
  // time rule to keep working out there.
  const DateTime after2038(2038, 2, 1, 0, 0, 0, Utc), summer2040(2040, 7, 1, 16, 0, 0, Utc);
  for (const Case& c : {
           Case{"America/New_York", winter, DateTime(2024, 1, 15, 11, 0, 0)},
           Case{"America/New_York", summer, DateTime(2024, 7, 1, 12, 0, 0)},
           Case{"America/New_York", summer2040, DateTime(2040, 7, 1, 12, 0, 0)},
           Case{"America/New_York", after2038, DateTime(2038, 1, 31, 19, 0, 0)},
           Case{"Europe/Berlin", winter, DateTime(2024, 1, 15, 17, 0, 0)},
           Case{"Europe/Berlin", summer, DateTime(2024, 7, 1, 18, 0, 0)},
           Case{"Europe/London", summer, DateTime(2024, 7, 1, 17, 0, 0)},
           Case{"Asia/Shanghai", winter, DateTime(2024, 1, 16, 0, 0, 0)},
           Case{"Asia/Shanghai", summer, DateTime(2024, 7, 2, 0, 0, 0)},
           Case{"Asia/Shanghai", after2038, DateTime(2038, 2, 1, 8, 0, 0)},
           Case{"Asia/Shanghai", DateTime(2038, 1, 31, 16, 0, 0, Utc), DateTime(2038, 2, 1, 0, 0, 0)},
           Case{"UTC", after2038, DateTime(2038, 2, 1, 0, 0, 0)},
       }) {
    // Scoped to the loop body, so each zone is released before the next case sets its own.
    ScopedTimeZone tz(c.zone);
    const std::string at = std::string(c.zone) + " " + c.utc.ToString();
    // The expected timestamp comes from plain tick subtraction, without the Tools functions under
    // test. The cases fall on whole seconds, so the division loses nothing.
    const int64_t unix = (c.utc - DateTime(1970, 1, 1)).Ticks() / TimeSpan::TicksPerSecond;
    SetUtcNow(c.utc);
    // The previous case ended with a correction of 60, and the fixture only clears it between
    // tests.
    Tools::timeDiff = 0;
    EXPECT_EQ(Tools::GetTimeSp(), unix) << at;
    EXPECT_EQ(Tools::GetTimeSpNow(), unix) << at;
    EXPECT_EQ(Tools::GetDateTimeNow(), c.local) << at;
    EXPECT_EQ(Tools::DTToSp(c.local), unix) << at;
    // The fields are a clock reading whatever the kind.
    EXPECT_EQ(Tools::DTToSp(DateTime::SpecifyKind(c.local, Utc)), unix) << at;
    EXPECT_EQ(Tools::GetTimeSpFromYMDHMS(c.local.Year(), c.local.Month(), c.local.Day(), c.local.Hour(),
                                         c.local.Minute(), c.local.Second()),
              unix)
        << at;
    EXPECT_EQ(Tools::GetDateTimeFromSpan(unix), c.local) << at;
    EXPECT_EQ(Tools::GetDateTimeFromSpan(unix).Kind(), Local) << at;
    EXPECT_EQ(Tools::DateTimeFormat(unix, "yyyy-MM-dd HH:mm"), c.local.ToString("yyyy-MM-dd HH:mm")) << at;

    // A server that agrees with the device leaves no correction; one a minute ahead leaves 60.
    Tools::SetDateTime(unix);
    EXPECT_EQ(Tools::timeDiff, 0) << at;
    EXPECT_EQ(Tools::GetDateTimeNow(), c.local) << at;
    Tools::SetDateTime(unix + 60);
    EXPECT_EQ(Tools::timeDiff, 60) << at;
    EXPECT_EQ(Tools::GetTimeSpNow(), unix + 60) << at;
    EXPECT_EQ(Tools::GetDateTimeNow(), c.local.AddSeconds(60)) << at;
  }
}

// The correction is applied to the instant, so the corrected clock reading follows the zone's
// change of summer time: New York falls back at 06:00 UTC on 3 November 2024.
TEST_F(ToolsDate, CorrectionAcrossAChangeOfSummerTimeReadsTheNewClock) {
  ScopedTimeZone tz("America/New_York");
  SetUtcNow(DateTime(2024, 11, 3, 5, 59, 0, Utc));  // 01:59 EDT
  // Two minutes after 05:59 UTC is 06:01 UTC, already past the change, so the offset is -5 and the
  // clock reads 01:01. Adding the correction to the local reading 01:59 would give 02:01 instead.
  Tools::timeDiff = 120;
  EXPECT_EQ(Tools::GetDateTimeNow(), DateTime(2024, 11, 3, 1, 1, 0));  // 01:01 EST
  // 01:01 occurs twice that night, at 05:01 and at 06:01 UTC. The timestamp shows that the second
  // one is meant.
  EXPECT_EQ(Tools::GetTimeSpNow(), DateTime(2024, 11, 3, 6, 1, 0, Utc).ToUnixSeconds());
}

// London kept +1 all year in 1970 but is at +0 in standard time today: the epochs are an hour
// apart, and timestamps still go to date-times and back exactly.
TEST_F(ToolsDate, LondonEpochsDifferByAnHourAndConversionsStayInverses) {
  ScopedTimeZone tz("Europe/London");
  EXPECT_EQ(Tools::StandardOffsetEpoch(), DateTime(1970, 1, 1, 0, 0, 0));
  EXPECT_EQ(Tools::ConvertedEpoch(), DateTime(1970, 1, 1, 1, 0, 0));
  EXPECT_EQ(Tools::ConvertedEpoch().Kind(), Local);
  // Timestamps are converted with the offset in force at that instant, so 0 reads 01:00 like the
  // converted epoch, not 00:00 like the standard offset one.
  EXPECT_EQ(Tools::GetDateTimeFromSpan(0), DateTime(1970, 1, 1, 1, 0, 0));
  EXPECT_EQ(Tools::DTToSp(Tools::GetDateTimeFromSpan(0)), 0);
  EXPECT_EQ(Tools::DateTimeFormat(int64_t{0}, "HH:mm"), "01:00");
  // The middle two are 16:00 UTC on 1 July 2024, when London is at +1, and on 15 January 2024,
  // when it is at +0. The round trip has to pick the right offset for both.
  for (int64_t sp : {int64_t{0}, int64_t{1719849600}, int64_t{1705334400}, int64_t{4102444800}})
    EXPECT_EQ(Tools::DTToSp(Tools::GetDateTimeFromSpan(sp)), sp) << sp;
}

// ---- Now, the server correction and the 32-bit device timestamp ----

TEST_F(ToolsDate, ServerCorrectionShiftsNowButNotTheDeviceTimestamp) {
  ScopedTimeZone tz("Asia/Shanghai");
  // The 700 ms show that the corrected now keeps its fraction while the timestamps drop it.
  SetUtcNow(DateTime(2024, 3, 9, 0, 30, 15, Utc).AddMilliseconds(700));
  EXPECT_EQ(Tools::GetDateTimeNow(), DateTime::Now());
  EXPECT_EQ(Tools::GetDateTimeNow().Kind(), Local);
  EXPECT_EQ(Tools::GetTimeSpNow(), Tools::GetTimeSp());

  // SetDateTime stores the server's time minus the device's own timestamp, here 3600. GetTimeSp
  // must stay uncorrected, or a second answer from the server would be measured against an already
  // shifted clock.
  Tools::SetDateTime(Tools::GetTimeSp() + 3600);
  EXPECT_EQ(Tools::timeDiff, 3600);
  EXPECT_EQ(Tools::GetDateTimeNow() - DateTime::Now(), TimeSpan(1, 0, 0));
  EXPECT_EQ(Tools::GetTimeSp(), 1709944215);
  EXPECT_EQ(Tools::GetTimeSpNow(), 1709944215 + 3600);

  // The server's answer replaces the correction; it does not add to it.
  Tools::SetDateTime(1709944215 - 90);
  EXPECT_EQ(Tools::timeDiff, -90);
  // 08:30:15.700 less 90 seconds; the earlier hour is gone and the fraction remains.
  EXPECT_EQ(Tools::GetDateTimeNow(), DateTime(2024, 3, 9, 8, 28, 45).AddMilliseconds(700));

  // A correction that leaves the calendar is an error, not a wrapped date.
  Tools::timeDiff = int64_t{1} << 62;
  // A second has 10,000,000 ticks, and 2^62 times that is a multiple of 2^64. An unchecked
  // multiplication would therefore wrap to zero and quietly return the uncorrected now.
  EXPECT_THROW(Tools::GetDateTimeNow(), DateTimeError);
  EXPECT_THROW(Tools::GetTimeToTomorrow(), DateTimeError);
}

// 64-bit on both sides of 19 January 2038 and of 1901.
TEST_F(ToolsDate, DeviceTimestampDoesNotStopAtTheEndOf32Bits) {
  ScopedTimeZone tz("UTC");
  struct Case {
    DateTime utc;
    int64_t sp;
  };
  // The first two rows straddle the largest signed 32-bit value, 2147483647, and -2147483649 is
  // one below the smallest. The remaining rows lie well outside that range.
  for (const Case& c : {
           Case{DateTime(2038, 1, 19, 3, 14, 7, Utc), 2147483647},
           Case{DateTime(2038, 1, 19, 3, 14, 8, Utc), 2147483648},
           Case{DateTime(2038, 2, 1, 0, 0, 0, Utc), 2148595200},
           Case{DateTime(2100, 1, 1, 0, 0, 0, Utc), 4102444800},
           Case{DateTime(1901, 12, 13, 20, 45, 51, Utc), -2147483649},
           Case{DateTime(1800, 1, 1, 0, 0, 0, Utc), -5364662400},
       }) {
    SetUtcNow(c.utc);
    Tools::timeDiff = 0;
    EXPECT_EQ(Tools::GetTimeSp(), c.sp) << c.utc.ToString();
    EXPECT_EQ(Tools::GetTimeSpNow(), c.sp) << c.utc.ToString();
    // A server that agrees with the device leaves now where it is.
    Tools::SetDateTime(c.sp);
    EXPECT_EQ(Tools::timeDiff, 0) << c.utc.ToString();
    // In UTC the local reading has the same fields as the pinned instant, and equality ignores the
    // differing kinds.
    EXPECT_EQ(Tools::GetDateTimeNow(), c.utc) << c.utc.ToString();
  }
}

TEST_F(ToolsDate, TimestampsDropTheFractionTowardZero) {
  ScopedTimeZone tz("UTC");
  const DateTime epoch(1970, 1, 1);
  // Truncation is toward zero, not down: -999 ms gives 0 rather than -1, and -1001 ms gives -1
  // rather than -2. Timestamp 0 therefore covers almost two seconds around the epoch.
  EXPECT_EQ(Tools::DTToSp(epoch.AddMilliseconds(999)), 0);
  EXPECT_EQ(Tools::DTToSp(epoch.AddMilliseconds(-999)), 0);
  EXPECT_EQ(Tools::DTToSp(epoch.AddMilliseconds(-1001)), -1);
  SetUtcNow(DateTime(2024, 1, 1, 0, 0, 0, 999, Utc));
  EXPECT_EQ(Tools::GetTimeSp(), 1704067200);
  EXPECT_EQ(Tools::GetTimeSpNow(), 1704067200);
}

// ---- Texts ----

TEST_P(ToolsDateInZone, TimeStringCountsCalendarDaysFromTheCorrectedToday) {
  SetLocalNow(DateTime(2024, 3, 9, 8, 30, 0));
  struct Case {
    DateTime dt;
    const char* text;
  };
  // The number in brackets counts midnights, not spans of 24 hours: 00:05 on the 10th is under 16
  // hours away and still (+1). The same date gets no brackets. A year back is 366 days because 29
  // February 2024 lies between.
  for (const Case& c : {
           Case{DateTime(2024, 3, 9, 8, 30, 0), "08:30"},
           Case{DateTime(2024, 3, 9, 0, 0, 0), "00:00"},
           Case{DateTime(2024, 3, 9, 23, 59, 59), "23:59"},
           Case{DateTime(2024, 3, 10, 0, 5, 0), "00:05(+1)"},
           Case{DateTime(2024, 3, 7, 23, 10, 0), "23:10(-2)"},
           Case{DateTime(2024, 4, 8, 7, 0, 0), "07:00(+30)"},
           Case{DateTime(2023, 3, 9, 12, 0, 0), "12:00(-366)"},
       }) {
    EXPECT_EQ(Tools::GetTimeString(c.dt), c.text) << c.dt.ToString();
    // The timestamp form reads the same instant through the converted epoch.
    EXPECT_EQ(Tools::GetTimeString(Tools::DTToSp(c.dt)), c.text) << c.dt.ToString();
  }
  // "Today" is the server's today.
  Tools::timeDiff = 16 * 3600;  // 00:30 on the 10th
  // 08:30 plus 16 hours is 00:30 on the 10th. New York changes its clock only at 02:00 that night,
  // so the four zones still agree.
  EXPECT_EQ(Tools::GetTimeString(DateTime(2024, 3, 10, 0, 5, 0)), "00:05");
  EXPECT_EQ(Tools::GetTimeString(DateTime(2024, 3, 9, 8, 30, 0)), "08:30(-1)");
}

TEST_P(ToolsDateInZone, DateTimeFormatPatternTable) {
  // 2024-03-09 (Saturday) 14:05:07.0123400 local.
  const DateTime dt = DateTime(2024, 3, 9, 14, 5, 7, 12).AddTicks(3400);
  // The timestamp loses the .0123400 fraction, which is why the table needs a second expected text
  // for the f and F patterns.
  const int64_t sp = Tools::DTToSp(dt);
  struct Case {
    const char* format;
    const char* text;
    const char* textOfTimestamp;  // the same pattern on the timestamp (no fraction)
  };
  // f prints a fixed number of digits, while F drops trailing zeros, so 0123400 becomes 01234.
  // When nothing is left, the point before it goes too: "ss.FFF" gives "07" for the timestamp.
  // Quotes, the backslash and the percent sign steer the pattern and are not printed.
  for (const Case& c : {
           Case{"HH:mm", "14:05", "14:05"},
           Case{"yyyy-MM-dd HH:mm:ss", "2024-03-09 14:05:07", "2024-03-09 14:05:07"},
           Case{"yyyy/M/d H:m:s", "2024/3/9 14:5:7", "2024/3/9 14:5:7"},
           Case{"yy.MM.dd", "24.03.09", "24.03.09"},
           Case{"yyyyy", "02024", "02024"},
           Case{"MM-dd", "03-09", "03-09"},
           Case{"M月d日", "3月9日", "3月9日"},
           Case{"MMM MMMM", "Mar March", "Mar March"},
           Case{"ddd dddd", "Sat Saturday", "Sat Saturday"},
           Case{"hh:mm tt", "02:05 PM", "02:05 PM"},
           Case{"h t", "2 P", "2 P"},
           Case{"fff", "012", "000"},
           Case{"fffffff", "0123400", "0000000"},
           Case{"FFFFFFF", "01234", ""},
           Case{"ss.FFF", "07.012", "07"},
           Case{"'day' d", "day 9", "day 9"},
           Case{"\"at\" H\\h", "at 14h", "at 14h"},
           Case{"%d", "9", "9"},
           Case{"%H", "14", "14"},
           Case{"", "", ""},
       }) {
    EXPECT_EQ(Tools::DateTimeFormat(dt, c.format), c.text) << c.format;
    EXPECT_EQ(Tools::DateTimeFormat(sp, c.format), c.textOfTimestamp) << c.format;
  }
  // Morning hours and midnight on the 12-hour clock.
  EXPECT_EQ(Tools::DateTimeFormat(DateTime(2024, 3, 9, 0, 7, 0), "h:mm tt"), "12:07 AM");
  // A quote that is not closed is an error rather than literal text.
  EXPECT_THROW(Tools::DateTimeFormat(dt, "'open"), DateTimeError);
  // Seven digits already reach down to a single tick, so an eighth f is refused.
  EXPECT_THROW(Tools::DateTimeFormat(dt, "ffffffff"), DateTimeError);
  // 2^50 seconds lies far beyond the year 9999, so it has no date to format.
  EXPECT_THROW(Tools::DateTimeFormat(int64_t{1} << 50, "HH:mm"), DateTimeError);
}

// ---- Calendar questions ----

TEST_F(ToolsDate, MonthAndDayIsTheCorrectedDateWithoutLeadingZeros) {
  ScopedTimeZone tz("Asia/Shanghai");
  SetLocalNow(DateTime(2024, 3, 9, 23, 30, 0));
  EXPECT_EQ(Tools::GetMonthAndDay(), "2024:3:9");
  // 23:30 plus an hour is 00:30 on the 10th, so the day must come from the corrected now.
  Tools::timeDiff = 3600;
  EXPECT_EQ(Tools::GetMonthAndDay(), "2024:3:10");
  SetLocalNow(DateTime(2024, 12, 31, 12, 0, 0));
  Tools::timeDiff = 0;
  EXPECT_EQ(Tools::GetMonthAndDay(), "2024:12:31");
}

TEST_P(ToolsDateInZone, MonthDaysInTheDeviceYear) {
  struct Case {
    int month;
    int leapYear;
    int commonYear;
  };
  const DateTime leap(2024, 6, 1, 12, 0, 0);
  const DateTime common(2023, 6, 1, 12, 0, 0);
  // Month 0 is accepted and gives 31 days, although 13 and the negative months below throw.
  // February is the only row that depends on the year.
  for (const Case& c : {Case{0, 31, 31}, Case{1, 31, 31}, Case{2, 29, 28}, Case{3, 31, 31},
                        Case{4, 30, 30}, Case{6, 30, 30}, Case{7, 31, 31}, Case{8, 31, 31},
                        Case{9, 30, 30}, Case{11, 30, 30}, Case{12, 31, 31}}) {
    // The year is taken from the device clock at each call, so the clock is pinned again before
    // each of the two expectations.
    SetLocalNow(leap);
    EXPECT_EQ(Tools::GetMonthDays(c.month), c.leapYear) << c.month;
    SetLocalNow(common);
    EXPECT_EQ(Tools::GetMonthDays(c.month), c.commonYear) << c.month;
  }
  for (int month : {13, 14, -1, -2})
    EXPECT_THROW(Tools::GetMonthDays(month), DateTimeError) << month;

  // The device's year, not the server's: at new year the two disagree.
  SetLocalNow(DateTime(2023, 12, 31, 23, 30, 0));
  Tools::timeDiff = 3600;
  // Proves that the correction did cross into 2024, so the 28 days of February below can only come
  // from the device's 2023.
  EXPECT_EQ(Tools::GetMonthAndDay(), "2024:1:1");
  EXPECT_EQ(Tools::GetMonthDays(2), 28);
  EXPECT_EQ(Tools::GetWeek(1, 1), 0);  // 1 January 2023 was a Sunday
}

TEST_F(ToolsDate, WeekDayOfADateInTheDeviceYear) {
  ScopedTimeZone tz("Europe/Berlin");
  SetLocalNow(DateTime(2024, 8, 15, 9, 0, 0));
  EXPECT_EQ(Tools::GetWeek(1, 1), DateTime(2024, 1, 1).DayOfWeek());
  EXPECT_EQ(Tools::GetWeek(1, 1), 1);    // a Monday
  EXPECT_EQ(Tools::GetWeek(3, 10), 0);   // Sunday
  EXPECT_EQ(Tools::GetWeek(2, 29), 4);   // Thursday, a leap day
  EXPECT_EQ(Tools::GetWeek(12, 31), 2);  // Tuesday
  // A day that does not exist throws instead of rolling over, so 30 February does not become 1
  // March.
  for (auto [month, day] : {std::pair{2, 30}, {13, 1}, {0, 1}, {4, 31}, {1, 0}})
    EXPECT_THROW(Tools::GetWeek(month, day), DateTimeError) << month << "-" << day;
  SetLocalNow(DateTime(2023, 8, 15, 9, 0, 0));
  // The same arguments gave Thursday under 2024; only the pinned year has changed.
  EXPECT_THROW(Tools::GetWeek(2, 29), DateTimeError);
}

TEST_F(ToolsDate, SecondInDay) {
  EXPECT_EQ(Tools::GetSecondInDay(DateTime(2024, 3, 9)), 0);
  // 8 * 3600 + 30 * 60 + 15 = 30615, with the 999 ms dropped. The result comes from the value's
  // own fields, so this test needs neither a zone nor a pinned clock.
  EXPECT_EQ(Tools::GetSecondInDay(DateTime(2024, 3, 9, 8, 30, 15, 999)), 30615);
  EXPECT_EQ(Tools::GetSecondInDay(DateTime(2024, 3, 9, 23, 59, 59, Utc)), 86399);
}

TEST_F(ToolsDate, DateTimeFromTicksText) {
  struct Valid {
    const char* text;
    int64_t ticks;
  };
  // Surrounding white space, one sign and leading zeros are allowed, and "-0" counts as 0. The
  // last row is the largest tick count a date can hold.
  for (const Valid& c : {
           Valid{"0", 0},
           Valid{"638455698150000000", 638455698150000000},
           Valid{" 42\t", 42},
           Valid{"+7", 7},
           Valid{"-0", 0},
           Valid{"000123", 123},
           Valid{"3155378975999999999", DateTime::MaxTicks},
       }) {
    const DateTime dt = Tools::GetDateTimeFromTicks(c.text);
    EXPECT_EQ(dt.Ticks(), c.ticks) << c.text;
    // A tick count says nothing about a zone, so the result is neither Utc nor Local.
    EXPECT_EQ(dt.Kind(), DateTimeKind::Unspecified) << c.text;
  }
  EXPECT_EQ(Tools::GetDateTimeFromTicks("638455698150000000"), DateTime(2024, 3, 9, 8, 30, 15));

  // Only plain ASCII digits count: fractions, exponents, hex, doubled signs, inner spaces and
  // digits of other scripts are all refused.
  for (const char* text : {"", " ", "abc", "12a", "1.5", "1e9", "0x10", "--1", "+-1", "1 2", "+", "٣"})
    EXPECT_THROW(Tools::GetDateTimeFromTicks(text), DateTimeError) << '"' << text << '"';
  // Apart from the row with an inner space, these are well-formed numbers out of range: below
  // zero, one above MaxTicks, and 2^63 and larger, which do not fit in 64 signed bits.
  for (const char* text : {"-1", "3155378975999999999 0", "3155378976000000000", "9223372036854775808",
                           "99999999999999999999999"})
    EXPECT_THROW(Tools::GetDateTimeFromTicks(text), DateTimeError) << text;
  // Embedded NUL is not a digit.
  EXPECT_THROW(Tools::GetDateTimeFromTicks(std::string("12\0", 3)), DateTimeError);
}

// 29143 seconds. Local clocks were ahead by this much, so the timestamp of a local reading is
// smaller by the same amount.
constexpr int64_t kShanghaiMeanTime = 8 * 3600 + 5 * 60 + 43;

TEST_F(ToolsDate, TimestampFromFields) {
  ScopedTimeZone tz("Asia/Shanghai");
  EXPECT_EQ(Tools::GetTimeSpFromYMDHMS(1970, 1, 1, 8, 0, 0), 0);
  EXPECT_EQ(Tools::GetTimeSpFromYMDHMS(2024, 3, 9, 8, 30, 15), 1709944215);
  // Before 1901 the zone database keeps Shanghai's local mean time, 8:05:43 ahead.
  EXPECT_EQ(Tools::GetTimeSpFromYMDHMS(1, 1, 1, 0, 0, 0), -62135596800 - kShanghaiMeanTime);
  // By 9999 the offset is the modern +8 again, so eight hours are taken off and not the local mean
  // time.
  EXPECT_EQ(Tools::GetTimeSpFromYMDHMS(9999, 12, 31, 23, 59, 59), 253402300799 - 8 * 3600);
  struct Bad {
    int Y, M, D, H, m, s;
  };
  // Each row has one field out of range, which must throw rather than carry into the next field,
  // as 24:00 or 60 minutes otherwise might.
  for (const Bad& b : {Bad{2024, 13, 1, 0, 0, 0}, Bad{2024, 0, 1, 0, 0, 0}, Bad{0, 1, 1, 0, 0, 0},
                       Bad{10000, 1, 1, 0, 0, 0}, Bad{2023, 2, 29, 0, 0, 0}, Bad{2024, 1, 1, 24, 0, 0},
                       Bad{2024, 1, 1, 0, 60, 0}, Bad{2024, 1, 1, 0, 0, -1}})
    EXPECT_THROW(Tools::GetTimeSpFromYMDHMS(b.Y, b.M, b.D, b.H, b.m, b.s), DateTimeError)
        << b.Y << "-" << b.M << "-" << b.D << " " << b.H << ":" << b.m << ":" << b.s;
}

TEST_F(ToolsDate, DateTimeFromSpanOutsideTheCalendarIsAnError) {
  ScopedTimeZone tz("Asia/Shanghai");
  EXPECT_EQ(Tools::GetDateTimeFromSpan(253402300799 - 8 * 3600), DateTime(9999, 12, 31, 23, 59, 59));
  // The first second of the calendar on Shanghai's clock lies before it in universal time.
  EXPECT_EQ(Tools::GetDateTimeFromSpan(-62135596800 - kShanghaiMeanTime), DateTime(1, 1, 1));
  // The limit applies to the local reading. The first value is 16:00 UTC on the last day of 9999,
  // still a date in universal time but already the year 10000 in Shanghai. The 64-bit extremes
  // would overflow if seconds were turned into ticks before a range check.
  for (int64_t sp : {int64_t{253402300800 - 8 * 3600}, int64_t{-62135596801 - kShanghaiMeanTime}, INT64_MAX,
                     INT64_MIN, int64_t{253402300800 + 86400 * 2}, int64_t{-62135596800 - 86400 * 2}})
    EXPECT_THROW(Tools::GetDateTimeFromSpan(sp), DateTimeError) << sp;
}

TEST_P(ToolsDateInZone, StartOfADayThatBeginsAtAnHour) {
  struct Case {
    int hour;
    DateTime at;
    DateTime start;
  };
  // With hour 5 a day runs from 05:00 to 04:59:59, so 03:00 on the 7th belongs to the day that
  // began on the 6th, while 05:00 sharp starts a new one. Stepping back may cross a month, a leap
  // day or a year.
  for (const Case& c : {
           Case{5, DateTime(2024, 5, 7, 3, 0, 0), DateTime(2024, 5, 6, 5, 0, 0)},
           Case{5, DateTime(2024, 5, 7, 5, 30, 0), DateTime(2024, 5, 7, 5, 0, 0)},
           Case{5, DateTime(2024, 5, 7, 5, 0, 0), DateTime(2024, 5, 7, 5, 0, 0)},
           Case{5, DateTime(2024, 5, 7, 4, 59, 59), DateTime(2024, 5, 6, 5, 0, 0)},
           Case{5, DateTime(2024, 3, 1, 1, 0, 0), DateTime(2024, 2, 29, 5, 0, 0)},
           Case{0, DateTime(2024, 5, 7, 0, 0, 0), DateTime(2024, 5, 7, 0, 0, 0)},
           Case{0, DateTime(2024, 5, 7, 23, 59, 59), DateTime(2024, 5, 7, 0, 0, 0)},
           Case{23, DateTime(2024, 1, 1, 22, 0, 0), DateTime(2023, 12, 31, 23, 0, 0)},
       }) {
    const DateTime start = Tools::GetDateTimeCorrectDayFromSpan(c.hour, Tools::DTToSp(c.at));
    EXPECT_EQ(start, c.start) << c.hour << " " << c.at.ToString();
    EXPECT_EQ(start.Kind(), Local);
  }
  // Valid hours are 0 to 23. Timestamp 0 is itself fine, so the error can only come from the hour.
  for (int hour : {-1, 24, 100})
    EXPECT_THROW(Tools::GetDateTimeCorrectDayFromSpan(hour, 0), DateTimeError) << hour;
  // Before the first day of the calendar there is no earlier day to start.
  EXPECT_THROW(Tools::GetDateTimeCorrectDayFromSpan(5, Tools::DTToSp(DateTime(1, 1, 1, 3, 0, 0))),
               DateTimeError);
}

TEST_P(ToolsDateInZone, SecondsToTomorrow) {
  struct Case {
    DateTime local;
    int seconds;
  };
  // Fractions are dropped: one tick after midnight leaves 86399.9999999 seconds and gives 86399.
  // In the last second that would yield 0, so the result is raised to 1. Midnight itself counts
  // the whole day ahead, 86400.
  for (const Case& c : {
           Case{DateTime(2024, 3, 9, 0, 0, 0), 86400},
           Case{DateTime(2024, 3, 9, 0, 0, 0).AddTicks(1), 86399},
           Case{DateTime(2024, 3, 9, 12, 0, 0), 43200},
           Case{DateTime(2024, 3, 9, 23, 59, 59), 1},
           // Never 0: within the last second there is still one to go.
           Case{DateTime(2024, 3, 9, 23, 59, 59, 500), 1},
           Case{DateTime(2024, 3, 9, 23, 59, 59, 999).AddTicks(9999), 1},
           // Clock values, not elapsed time: Berlin's 23-hour day still counts a whole day.
           Case{DateTime(2024, 3, 31, 0, 0, 0), 86400},
           Case{DateTime(2024, 3, 31, 12, 0, 0), 43200},
       }) {
    SetLocalNow(c.local);
    EXPECT_EQ(Tools::GetTimeToTomorrow(), c.seconds) << c.local.ToString("yyyy-MM-dd HH:mm:ss.fff");
  }
  // Measured from the corrected now.
  SetLocalNow(DateTime(2024, 3, 9, 12, 0, 0));
  // Noon plus twelve hours is midnight on the 10th, the start of a new day, so the answer is a
  // full 86400 and not 0.
  Tools::timeDiff = 12 * 3600;
  EXPECT_EQ(Tools::GetTimeToTomorrow(), 86400);
}

TEST_P(ToolsDateInZone, SameWeekIsTheSameMondayToSundayCalendarWeekInEitherOrder) {
  struct Case {
    DateTime s;
    DateTime e;
    bool same;
  };
  // 2024-03-10 is a Sunday, 2024-03-11 a Monday.
  for (const Case& c : {
           Case{DateTime(2024, 3, 11, 0, 0, 0), DateTime(2024, 3, 17, 23, 59, 59), true},  // Mon..Sun
           Case{DateTime(2024, 3, 12, 12, 0, 0), DateTime(2024, 3, 13, 11, 0, 0), true},
           Case{DateTime(2024, 3, 13, 10, 0, 0), DateTime(2024, 3, 13, 10, 0, 0), true},
           Case{DateTime(2024, 3, 4, 0, 0, 0), DateTime(2024, 3, 10, 23, 0, 0), true},     // Mon..Sun night
           // Across Sunday midnight is another week, however short the gap.
           Case{DateTime(2024, 3, 10, 23, 0, 0), DateTime(2024, 3, 11, 0, 30, 0), false},
           Case{DateTime(2024, 3, 10, 23, 59, 59), DateTime(2024, 3, 11, 0, 0, 0), false},
           Case{DateTime(2024, 3, 10, 23, 0, 0), DateTime(2024, 3, 13, 10, 0, 0), false},  // Sun..Wed
           Case{DateTime(2024, 3, 11, 0, 0, 0), DateTime(2024, 3, 18, 0, 0, 0), false},
           Case{DateTime(2024, 3, 9, 10, 0, 0), DateTime(2024, 3, 11, 9, 0, 0), false},    // Sat..Mon
           // Either order: a start after the end is judged the same way.
           Case{DateTime(2024, 3, 13, 10, 0, 0), DateTime(2024, 3, 11, 1, 0, 0), true},
           Case{DateTime(2024, 3, 11, 0, 30, 0), DateTime(2024, 3, 10, 23, 0, 0), false},
           Case{DateTime(2024, 3, 20), DateTime(2024, 1, 1), false},
           // Weeks across the turn of a year, and the same weekday a year apart.
           Case{DateTime(2024, 12, 30), DateTime(2025, 1, 5, 23, 0, 0), true},
           Case{DateTime(2024, 3, 13), DateTime(2025, 3, 12), false},
           // Berlin and New York change their clocks within these weeks.
           Case{DateTime(2024, 3, 25), DateTime(2024, 3, 31, 23, 0, 0), true},
           Case{DateTime(2024, 3, 4), DateTime(2024, 3, 10, 23, 0, 0), true},
       }) {
    // Each row is checked with its arguments both ways round, so the answer cannot depend on which
    // date comes first.
    EXPECT_EQ(Tools::IsInSameWeek(c.s, c.e), c.same) << c.s.ToString() << " .. " << c.e.ToString();
    EXPECT_EQ(Tools::IsInSameWeek(c.e, c.s), c.same) << c.e.ToString() << " .. " << c.s.ToString();
  }
  // The dates as the values read, whatever their kinds.
  EXPECT_TRUE(Tools::IsInSameWeek(DateTime(2024, 3, 11, 0, 0, 0, Utc), DateTime(2024, 3, 17, 0, 0, 0, Local)));
}

}  // namespace
