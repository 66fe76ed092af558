/*
 * Checks the date helpers of Tools under fixed clocks and time zones: timestamps to local
 * date-times and back, the server correction, texts and calendar questions. A test chooses its
 * zone with ScopedTimeZone, or runs once per zone through ToolsDateInZone, and then pins the clock
 * with SetUtcNow or SetLocalNow. The zone has to come first, because SetLocalNow converts through
 * it. The clock source and Tools::timeDiff are static state, so the fixture resets both to keep
 * one test from shifting the next.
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
  void SetUp() override { Tools::timeDiff = 0; }
  void TearDown() override {
    Tools::timeDiff = 0;
    // An empty source drops the pinned clock, so tests that run later do not inherit it.
    DateTime::SetUtcNowSource({});
  }
  static void SetUtcNow(DateTime utc) {
    // The instant is captured by value because the source is called long after this parameter is
    // gone.
    DateTime::SetUtcNowSource([utc] { return utc; });
  }
  // Pins the clock so that the local zone shows `local`.
  static void SetLocalNow(DateTime local) {
    // Marking the value as Local makes ToUniversalTime read it in the zone in force: 08:30 under
    // Asia/Shanghai pins 00:30 UTC.
    SetUtcNow(DateTime::SpecifyKind(local, Local).ToUniversalTime());
  }
};

// The same behaviour in zones whose two epochs coincide, with and without daylight saving.
class ToolsDateInZone : public ToolsDate, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ToolsDate::SetUp();
    // The zone is entered before the test body runs, so each SetLocalNow in the body already
    // converts through it.
    zone_.emplace(GetParam());
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the zone is left first, then the correction and the
    // clock are reset.
    zone_.reset();
    ToolsDate::TearDown();
  }

 private:
  // Optional so that the zone can be entered in SetUp and left in TearDown instead of lasting as
  // long as the fixture object.
  std::optional<ScopedTimeZone> zone_;
};

INSTANTIATE_TEST_SUITE_P(Zones, ToolsDateInZone, ::testing::Values("UTC", "Asia/Shanghai", "Europe/Berlin"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "Asia/Shanghai" becomes "Asia_Shanghai".
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// ---- The two epochs in several zones ----

TEST_F(ToolsDate, ShanghaiEpochsCoincideAndConversionsAreExactInverses) {
  ScopedTimeZone tz("Asia/Shanghai");
  EXPECT_EQ(Tools::StandardOffsetEpoch(), DateTime(1970, 1, 1, 8, 0, 0));
  EXPECT_EQ(Tools::ConvertedEpoch(), DateTime(1970, 1, 1, 8, 0, 0));
  EXPECT_EQ(Tools::GetDateTimeFromSpan(0), DateTime(1970, 1, 1, 8, 0, 0));
  EXPECT_EQ(Tools::GetDateTimeFromSpan(0).Kind(), Local);
  EXPECT_EQ(Tools::DTToSp(DateTime(1970, 1, 1, 8, 0, 0)), 0);
  EXPECT_EQ(Tools::DateTimeFormat(int64_t{0}, "yyyy-MM-dd HH:mm"), "1970-01-01 08:00");
  // The round trip covers zero, one second on either side of it, and 4102444800, which no longer
  // fits in 32 signed bits.
  for (int64_t sp : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{1709944215}, int64_t{4102444800}}) {
    EXPECT_EQ(Tools::DTToSp(Tools::GetDateTimeFromSpan(sp)), sp) << sp;
    EXPECT_EQ(Tools::GetDateTimeFromSpan(sp).ToUnixSeconds(), sp) << sp;
  }

  // 00:30:15 UTC is 08:30:15 in Shanghai; taking the 08:00 epoch from the local time leaves the
  // true Unix seconds.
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

// Both epochs are 01:00 in Berlin (no daylight saving in January 1970), but neither follows the
// summer clock: timestamps read against the standard offset run an hour ahead of Unix time in
// summer, and timestamps turned back into date-times show the winter clock.
TEST_F(ToolsDate, BerlinTimestampsIgnoreSummerTime) {
  ScopedTimeZone tz("Europe/Berlin");
  EXPECT_EQ(Tools::StandardOffsetEpoch(), DateTime(1970, 1, 1, 1, 0, 0));
  EXPECT_EQ(Tools::ConvertedEpoch(), DateTime(1970, 1, 1, 1, 0, 0));

  const DateTime winter(2024, 1, 15, 11, 0, 0, Utc);
  SetUtcNow(winter);
  EXPECT_EQ(Tools::GetTimeSp(), winter.ToUnixSeconds());

  const DateTime summer(2024, 7, 1, 10, 0, 0, Utc);  // 12:00 on Berlin clocks
  SetUtcNow(summer);
  const int64_t unix = summer.ToUnixSeconds();
  // Berlin clocks show 12:00, and 12:00 less the 01:00 epoch is 11 hours into the day, one more
  // than the 10:00 UTC of the instant.
  EXPECT_EQ(Tools::GetTimeSp(), unix + 3600);
  EXPECT_EQ(Tools::DTToSp(DateTime(2024, 7, 1, 12, 0, 0)), unix + 3600);
  // The way back adds only the epoch's 01:00 to 10:00 UTC, which gives 11:00 while Berlin clocks
  // show 12:00.
  EXPECT_EQ(Tools::GetDateTimeFromSpan(unix), DateTime(2024, 7, 1, 11, 0, 0));
  EXPECT_EQ(Tools::GetTimeSpFromYMDHMS(2024, 7, 1, 12, 0, 0), unix + 3600);

  // A server sending true Unix time corrects the hour away.
  Tools::SetDateTime(unix);
  // The correction is the server's time minus the device timestamp: unix - (unix + 3600) = -3600.
  EXPECT_EQ(Tools::timeDiff, -3600);
  EXPECT_EQ(Tools::GetTimeSpNow(), unix);
  EXPECT_EQ(Tools::GetDateTimeNow(), DateTime(2024, 7, 1, 11, 0, 0));
}

// London kept +1 all year in 1970 but is at +0 in standard time today: here the epochs
// themselves are an hour apart, so a timestamp turned into a date-time and back gains an hour.
TEST_F(ToolsDate, LondonEpochsDifferByAnHour) {
  ScopedTimeZone tz("Europe/London");
  EXPECT_EQ(Tools::StandardOffsetEpoch(), DateTime(1970, 1, 1, 0, 0, 0));
  EXPECT_EQ(Tools::ConvertedEpoch(), DateTime(1970, 1, 1, 1, 0, 0));
  EXPECT_EQ(Tools::ConvertedEpoch().Kind(), Local);
  EXPECT_EQ(Tools::GetDateTimeFromSpan(0), DateTime(1970, 1, 1, 1, 0, 0));
  // The way out starts from the converted epoch, 01:00, and the way back subtracts the standard
  // one, 00:00, so 0 returns as 3600.
  EXPECT_EQ(Tools::DTToSp(Tools::GetDateTimeFromSpan(0)), 3600);
  EXPECT_EQ(Tools::DateTimeFormat(int64_t{0}, "HH:mm"), "01:00");
}

// ---- Now, the server correction and the 32-bit device timestamp ----

TEST_F(ToolsDate, ServerCorrectionShiftsNowButNotTheDeviceTimestamp) {
  ScopedTimeZone tz("Asia/Shanghai");
  // The extra 700 ms tell the two forms apart: the timestamps drop them, while GetDateTimeNow
  // keeps them.
  SetUtcNow(DateTime(2024, 3, 9, 0, 30, 15, Utc).AddMilliseconds(700));
  EXPECT_EQ(Tools::GetDateTimeNow(), DateTime::Now());
  EXPECT_EQ(Tools::GetDateTimeNow().Kind(), Local);
  EXPECT_EQ(Tools::GetTimeSpNow(), Tools::GetTimeSp());

  // With the device at 1709944215, a server an hour ahead leaves a correction of 3600, which shows
  // in GetTimeSpNow but not in GetTimeSp.
  Tools::SetDateTime(Tools::GetTimeSp() + 3600);
  EXPECT_EQ(Tools::timeDiff, 3600);
  EXPECT_EQ(Tools::GetDateTimeNow() - DateTime::Now(), TimeSpan(1, 0, 0));
  EXPECT_EQ(Tools::GetTimeSp(), 1709944215);
  EXPECT_EQ(Tools::GetTimeSpNow(), 1709944215 + 3600);

  // The server's answer replaces the correction; it does not add to it.
  Tools::SetDateTime(1709944215 - 90);
  EXPECT_EQ(Tools::timeDiff, -90);
  // 08:30:15.7 less 90 seconds is 08:28:45.7; had the corrections added up, the result would be
  // near 09:28.
  EXPECT_EQ(Tools::GetDateTimeNow(), DateTime(2024, 3, 9, 8, 28, 45).AddMilliseconds(700));

  // A correction that leaves the calendar is an error, not a wrapped date.
  Tools::timeDiff = int64_t{1} << 62;
  EXPECT_THROW(Tools::GetDateTimeNow(), DateTimeError);
  EXPECT_THROW(Tools::GetTimeToTomorrow(), DateTimeError);
}

TEST_F(ToolsDate, DeviceTimestampStopsAtTheEndOf32Bits) {
  ScopedTimeZone tz("UTC");
  struct Case {
    DateTime utc;
    int64_t sp;
  };
  // The rows step over both ends of the signed 32-bit range. 03:14:07 on 19 January 2038 is
  // exactly 2147483647, and a second later the result stays there instead of wrapping to a
  // negative number; the 1901 row is exactly -2147483648, and 1800 stays at that value.
  for (const Case& c : {
           Case{DateTime(2038, 1, 19, 3, 14, 6, Utc), 2147483646},
           Case{DateTime(2038, 1, 19, 3, 14, 7, 999, Utc), 2147483647},
           Case{DateTime(2038, 1, 19, 3, 14, 8, Utc), 2147483647},
           Case{DateTime(2100, 1, 1, 0, 0, 0, Utc), 2147483647},
           Case{DateTime(1901, 12, 13, 20, 45, 52, Utc), -2147483648},
           Case{DateTime(1800, 1, 1, 0, 0, 0, Utc), -2147483648},
       }) {
    SetUtcNow(c.utc);
    EXPECT_EQ(Tools::GetTimeSp(), c.sp) << c.utc.ToString();
  }
  // The server-corrected timestamp is 64-bit throughout.
  SetUtcNow(DateTime(2100, 1, 1, 0, 0, 0, Utc));
  EXPECT_EQ(Tools::GetTimeSpNow(), 4102444800);
}

TEST_F(ToolsDate, TimestampsDropTheFractionTowardZero) {
  ScopedTimeZone tz("UTC");
  const DateTime epoch(1970, 1, 1);
  EXPECT_EQ(Tools::DTToSp(epoch.AddMilliseconds(999)), 0);
  // -0.999 s gives 0 because the fraction is cut off; rounding down would give -1. In the same way
  // -1.001 s gives -1, not -2.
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
  // The suffix counts the midnights between the two dates, not spans of 24 hours: 00:05 on the
  // 10th is less than 16 hours after 08:30 on the 9th, yet it shows (+1). A time on today's date
  // has no suffix. The last row is -366 because 29 February 2024 lies in between.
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
  // The same date-time showed (+1) in the table; with today now the 10th it has no suffix, and the
  // 9th becomes (-1).
  EXPECT_EQ(Tools::GetTimeString(DateTime(2024, 3, 10, 0, 5, 0)), "00:05");
  EXPECT_EQ(Tools::GetTimeString(DateTime(2024, 3, 9, 8, 30, 0)), "08:30(-1)");
}

TEST_P(ToolsDateInZone, DateTimeFormatPatternTable) {
  // 2024-03-09 (Saturday) 14:05:07.0123400 local.
  const DateTime dt = DateTime(2024, 3, 9, 14, 5, 7, 12).AddTicks(3400);
  // The zones of this suite have equal epochs, so the timestamp leads back to the same local time,
  // less the fraction of a second.
  const int64_t sp = Tools::DTToSp(dt);
  struct Case {
    const char* format;
    const char* text;
    const char* textOfTimestamp;  // the same pattern on the timestamp (no fraction)
  };
  // f keeps trailing zeros and F drops them, hence 0123400 against 01234. When the fraction is
  // zero, F yields nothing and takes the point before it along, so ss.FFF on the timestamp is just
  // 07. Quotes and a backslash mark literal text, and % lets a single letter stand as a pattern of
  // its own.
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
  // These throw instead of returning partial text: a quote left open, an eighth f where ticks give
  // only seven decimal places, and a timestamp of 2^50 seconds, which is past the year 9999.
  EXPECT_THROW(Tools::DateTimeFormat(dt, "'open"), DateTimeError);
  EXPECT_THROW(Tools::DateTimeFormat(dt, "ffffffff"), DateTimeError);
  EXPECT_THROW(Tools::DateTimeFormat(int64_t{1} << 50, "HH:mm"), DateTimeError);
}

// ---- Calendar questions ----

TEST_F(ToolsDate, MonthAndDayIsTheCorrectedDateWithoutLeadingZeros) {
  ScopedTimeZone tz("Asia/Shanghai");
  SetLocalNow(DateTime(2024, 3, 9, 23, 30, 0));
  EXPECT_EQ(Tools::GetMonthAndDay(), "2024:3:9");
  // An hour's correction carries 23:30 over midnight, so the day changes while the device clock
  // still shows the 9th.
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
  // Month 0 is accepted and answers 31, unlike 13 and -1 below, which throw.
  for (const Case& c : {Case{0, 31, 31}, Case{1, 31, 31}, Case{2, 29, 28}, Case{3, 31, 31},
                        Case{4, 30, 30}, Case{6, 30, 30}, Case{7, 31, 31}, Case{8, 31, 31},
                        Case{9, 30, 30}, Case{11, 30, 30}, Case{12, 31, 31}}) {
    // The year is taken from the pinned clock, so each month is asked once under 2024 and once
    // under 2023; only February differs.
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
  EXPECT_EQ(Tools::GetMonthAndDay(), "2024:1:1");
  // 28 belongs to the device's 2023; the server's 2024 would give 29.
  EXPECT_EQ(Tools::GetMonthDays(2), 28);
  EXPECT_EQ(Tools::GetWeek(1, 1), 0);  // 1 January 2023 was a Sunday
}

TEST_F(ToolsDate, WeekDayOfADateInTheDeviceYear) {
  ScopedTimeZone tz("Europe/Berlin");
  SetLocalNow(DateTime(2024, 8, 15, 9, 0, 0));
  // Weekdays count from Sunday as 0, the numbering DayOfWeek uses.
  EXPECT_EQ(Tools::GetWeek(1, 1), DateTime(2024, 1, 1).DayOfWeek());
  EXPECT_EQ(Tools::GetWeek(1, 1), 1);    // a Monday
  EXPECT_EQ(Tools::GetWeek(3, 10), 0);   // Sunday
  EXPECT_EQ(Tools::GetWeek(2, 29), 4);   // Thursday, a leap day
  EXPECT_EQ(Tools::GetWeek(12, 31), 2);  // Tuesday
  // Dates that do not exist throw instead of rolling over: 30 February does not become 1 March.
  for (auto [month, day] : {std::pair{2, 30}, {13, 1}, {0, 1}, {4, 31}, {1, 0}})
    EXPECT_THROW(Tools::GetWeek(month, day), DateTimeError) << month << "-" << day;
  SetLocalNow(DateTime(2023, 8, 15, 9, 0, 0));
  // The call that answered Thursday above throws here, because the device year has no leap day.
  EXPECT_THROW(Tools::GetWeek(2, 29), DateTimeError);
}

TEST_F(ToolsDate, SecondInDay) {
  EXPECT_EQ(Tools::GetSecondInDay(DateTime(2024, 3, 9)), 0);
  // 8 * 3600 + 30 * 60 + 15 = 30615; the 999 ms are dropped, not rounded up.
  EXPECT_EQ(Tools::GetSecondInDay(DateTime(2024, 3, 9, 8, 30, 15, 999)), 30615);
  // The Utc kind causes no conversion: the hour, minute and second are counted as they stand.
  EXPECT_EQ(Tools::GetSecondInDay(DateTime(2024, 3, 9, 23, 59, 59, Utc)), 86399);
}

TEST_F(ToolsDate, DateTimeFromTicksText) {
  struct Valid {
    const char* text;
    int64_t ticks;
  };
  // White space around the number, a leading sign and leading zeros are accepted. "-0" passes
  // because its value is zero, while "-1" throws further down. The last row is the greatest tick
  // count a DateTime holds.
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
    EXPECT_EQ(dt.Kind(), DateTimeKind::Unspecified) << c.text;
  }
  EXPECT_EQ(Tools::GetDateTimeFromTicks("638455698150000000"), DateTime(2024, 3, 9, 8, 30, 15));

  // None of these is one plain decimal integer: signs are doubled or stand alone, there are
  // fractions, exponents and hex, and the last text is a digit outside ASCII.
  for (const char* text : {"", " ", "abc", "12a", "1.5", "1e9", "0x10", "--1", "+-1", "1 2", "+", "٣"})
    EXPECT_THROW(Tools::GetDateTimeFromTicks(text), DateTimeError) << '"' << text << '"';
  // Here the digits are well formed but the value is not usable: below zero, one past MaxTicks,
  // one past the int64_t range, or longer still. The second text fails because more follows the
  // number.
  for (const char* text : {"-1", "3155378975999999999 0", "3155378976000000000", "9223372036854775808",
                           "99999999999999999999999"})
    EXPECT_THROW(Tools::GetDateTimeFromTicks(text), DateTimeError) << text;
  // Embedded NUL is not a digit.
  EXPECT_THROW(Tools::GetDateTimeFromTicks(std::string("12\0", 3)), DateTimeError);
}

TEST_F(ToolsDate, TimestampFromFields) {
  ScopedTimeZone tz("Asia/Shanghai");
  EXPECT_EQ(Tools::GetTimeSpFromYMDHMS(1970, 1, 1, 8, 0, 0), 0);
  EXPECT_EQ(Tools::GetTimeSpFromYMDHMS(2024, 3, 9, 8, 30, 15), 1709944215);
  // -62135596800 and 253402300799 are the Unix times of the first and last second of the calendar
  // in UTC. The fields are read as Shanghai time, eight hours ahead, so 8 * 3600 is taken off
  // both.
  EXPECT_EQ(Tools::GetTimeSpFromYMDHMS(1, 1, 1, 0, 0, 0), -62135596800 - 8 * 3600);
  EXPECT_EQ(Tools::GetTimeSpFromYMDHMS(9999, 12, 31, 23, 59, 59), 253402300799 - 8 * 3600);
  struct Bad {
    int Y, M, D, H, m, s;
  };
  // Each row breaks a single field, so a check missing for one field fails its own row. Hour 24 is
  // an error, not the next midnight.
  for (const Bad& b : {Bad{2024, 13, 1, 0, 0, 0}, Bad{2024, 0, 1, 0, 0, 0}, Bad{0, 1, 1, 0, 0, 0},
                       Bad{10000, 1, 1, 0, 0, 0}, Bad{2023, 2, 29, 0, 0, 0}, Bad{2024, 1, 1, 24, 0, 0},
                       Bad{2024, 1, 1, 0, 60, 0}, Bad{2024, 1, 1, 0, 0, -1}})
    EXPECT_THROW(Tools::GetTimeSpFromYMDHMS(b.Y, b.M, b.D, b.H, b.m, b.s), DateTimeError)
        << b.Y << "-" << b.M << "-" << b.D << " " << b.H << ":" << b.m << ":" << b.s;
}

TEST_F(ToolsDate, DateTimeFromSpanOutsideTheCalendarIsAnError) {
  ScopedTimeZone tz("Asia/Shanghai");
  // The limit applies to the local result: with Shanghai's eight hours added, this timestamp is
  // the last second of 9999, and one second more throws.
  EXPECT_EQ(Tools::GetDateTimeFromSpan(253402300799 - 8 * 3600), DateTime(9999, 12, 31, 23, 59, 59));
  // The int64_t extremes check that adding the epoch ends in the same error instead of an
  // overflowed date.
  for (int64_t sp : {int64_t{253402300800 - 8 * 3600}, int64_t{-62135596801 - 8 * 3600}, INT64_MAX, INT64_MIN})
    EXPECT_THROW(Tools::GetDateTimeFromSpan(sp), DateTimeError) << sp;
}

TEST_P(ToolsDateInZone, StartOfADayThatBeginsAtAnHour) {
  struct Case {
    int hour;
    DateTime at;
    DateTime start;
  };
  // A time before the starting hour belongs to the previous day: with hour 5, 03:00 on 7 May gives
  // 05:00 on 6 May, while 05:00 exactly opens the new day. Stepping back also crosses month and
  // year ends, as from 1 March to 29 February and from 1 January to 31 December.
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
  // Timestamp 0 is valid in itself, so the throw comes from the hour, which has to lie between 0
  // and 23.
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
  // The remainder is cut to whole seconds: one tick after midnight leaves just under 86400 and
  // reports 86399, and the last half second of the day reports 0. Midnight itself counts the whole
  // day ahead, never 0.
  for (const Case& c : {
           Case{DateTime(2024, 3, 9, 0, 0, 0), 86400},
           Case{DateTime(2024, 3, 9, 0, 0, 0).AddTicks(1), 86399},
           Case{DateTime(2024, 3, 9, 12, 0, 0), 43200},
           Case{DateTime(2024, 3, 9, 23, 59, 59), 1},
           Case{DateTime(2024, 3, 9, 23, 59, 59, 500), 0},
           // Clock values, not elapsed time: Berlin's 23-hour day still counts a whole day.
           Case{DateTime(2024, 3, 31, 0, 0, 0), 86400},
           Case{DateTime(2024, 3, 31, 12, 0, 0), 43200},
       }) {
    // No row falls between 02:00 and 03:00 on 31 March, an hour that Berlin clocks skip, so each
    // local time here maps to a real instant.
    SetLocalNow(c.local);
    EXPECT_EQ(Tools::GetTimeToTomorrow(), c.seconds) << c.local.ToString("yyyy-MM-dd HH:mm:ss.fff");
  }
  // Measured from the corrected now.
  SetLocalNow(DateTime(2024, 3, 9, 12, 0, 0));
  Tools::timeDiff = 12 * 3600;
  // Noon plus the 12-hour correction is midnight on the 10th, so a whole day lies ahead again.
  EXPECT_EQ(Tools::GetTimeToTomorrow(), 86400);
}

TEST_F(ToolsDate, SameWeekOnFractionalDays) {
  struct Case {
    DateTime s;
    DateTime e;
    bool same;
  };
  // 2024-03-10 is a Sunday, 2024-03-11 a Monday.
  for (const Case& c : {
           Case{DateTime(2024, 3, 10, 23, 0, 0), DateTime(2024, 3, 13, 10, 0, 0), true},  // 2.46 < 3
           Case{DateTime(2024, 3, 11, 0, 0, 0), DateTime(2024, 3, 17, 23, 59, 0), true},  // Mon..Sun
           Case{DateTime(2024, 3, 11, 0, 0, 0), DateTime(2024, 3, 18, 0, 0, 0), false},   // 7 days
           Case{DateTime(2024, 3, 9, 10, 0, 0), DateTime(2024, 3, 11, 9, 0, 0), false},   // Sat..Mon
           Case{DateTime(2024, 3, 12, 12, 0, 0), DateTime(2024, 3, 13, 11, 0, 0), true},
           Case{DateTime(2024, 3, 11, 23, 0, 0), DateTime(2024, 3, 13, 1, 0, 0), true},   // 1.08 < 3
           Case{DateTime(2024, 3, 10, 1, 0, 0), DateTime(2024, 3, 13, 2, 0, 0), false},   // 3.04 >= 3
           // Fractional days, not calendar days: an hour across Sunday midnight still counts.
           Case{DateTime(2024, 3, 10, 23, 0, 0), DateTime(2024, 3, 11, 0, 30, 0), true},
           Case{DateTime(2024, 3, 13, 10, 0, 0), DateTime(2024, 3, 10, 23, 0, 0), true},  // reversed
           Case{DateTime(2024, 3, 13, 10, 0, 0), DateTime(2024, 3, 13, 10, 0, 0), true},
           Case{DateTime(2024, 3, 1), DateTime(2024, 3, 10, 12, 0, 0), false},
       }) {
    EXPECT_EQ(Tools::IsInSameWeek(c.s, c.e), c.same) << c.s.ToString() << " .. " << c.e.ToString();
  }
  // Kinds are ignored in the difference.
  EXPECT_TRUE(Tools::IsInSameWeek(DateTime(2024, 3, 11, 0, 0, 0, Utc), DateTime(2024, 3, 12, 0, 0, 0, Local)));
}

}  // namespace
