/*
 * Checks DateTime as a count of 100 ns ticks from 0001-01-01, with a kind carried beside it.
 * Calendar fields are compared with known dates and with the C library, then come arithmetic,
 * range errors, Unix seconds and the clock. Equality looks at the ticks and not at the kind, so a
 * test that cares about the kind asserts it on its own. The last test replaces the shared clock
 * source and has to reset it before its local variable goes away.
 */
#include "engine/time/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using engine::DateTime;
using engine::DateTimeError;
using engine::DateTimeKind;
using engine::TimeSpan;

TEST(DateTime, KnownTicks) {
  EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
  EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
  // 730,119 days of 864,000,000,000 ticks.
  EXPECT_EQ(DateTime(2000, 1, 1).Ticks(), 630'822'816'000'000'000);
  // MaxTicks is the last tick of the year 9999; a millisecond has 10,000 ticks, so .999 leaves
  // 9,999 above it.
  EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks(), DateTime::MaxTicks - 9'999);
  EXPECT_EQ(DateTime(DateTime::MaxTicks).Year(), 9999);
  EXPECT_EQ(DateTime().Kind(), DateTimeKind::Unspecified);
  EXPECT_EQ(DateTime(2024, 3, 9, DateTimeKind::Local).Kind(), DateTimeKind::Local);
}

TEST(DateTime, FieldsAgreeWithTheCLibraryCalendarOverTheWholeRange) {
  // gmtime_r is an independent proleptic Gregorian calendar; step through all ten millennia.
  const int64_t lastDay = DateTime::MaxTicks / TimeSpan::TicksPerDay;
  // 97 is not a multiple of 7, so the weekday changes from one sample to the next while about
  // 37,650 days are tested.
  for (int64_t day = 0; day <= lastDay; day += 97) {
    // The last 1234 ticks lie below a millisecond; a date rebuilt from its fields loses them,
    // which is why the way back expects ticks - 1234.
    int64_t ticks = day * TimeSpan::TicksPerDay + 45'296'789'1234;  // 12:34:56.7891234
    DateTime dt(ticks);
    // Before 1970 the difference is negative and the division truncates toward zero, giving
    // 12:34:57 here. Midday keeps the date right all the same, and the clock fields below are
    // compared with constants instead of tm.
    std::time_t unix = (ticks - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond;
    std::tm tm{};
    // ASSERT ends the test at the first mismatch, where EXPECT could report thousands of days.
    ASSERT_TRUE(gmtime_r(&unix, &tm));
    ASSERT_EQ(dt.Year(), tm.tm_year + 1900) << day;
    // tm_mon and tm_yday count from 0, Month and DayOfYear from 1; the weekday needs no shift, as
    // both count from Sunday as 0.
    ASSERT_EQ(dt.Month(), tm.tm_mon + 1) << day;
    ASSERT_EQ(dt.Day(), tm.tm_mday) << day;
    ASSERT_EQ(dt.DayOfWeek(), tm.tm_wday) << day;
    ASSERT_EQ(dt.DayOfYear(), tm.tm_yday + 1) << day;
    ASSERT_EQ(dt.Hour(), 12);
    ASSERT_EQ(dt.Minute(), 34);
    ASSERT_EQ(dt.Second(), 56);
    ASSERT_EQ(dt.Millisecond(), 789);
    // And back from the fields.
    ASSERT_EQ(DateTime(dt.Year(), dt.Month(), dt.Day(), 12, 34, 56, 789).Ticks(), ticks - 1234);
  }
}

TEST(DateTime, DayOfWeekOfKnownDates) {
  struct Case {
    int y, m, d, dayOfWeek;
  };
  for (const Case& c : {Case{2026, 12, 23, 3}, Case{2024, 3, 9, 6}, Case{1970, 1, 1, 4},
                        Case{1, 1, 1, 1}, Case{2000, 2, 29, 2}, Case{9999, 12, 31, 5}}) {
    EXPECT_EQ(DateTime(c.y, c.m, c.d).DayOfWeek(), c.dayOfWeek) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(DateTime, LeapYears) {
  // A century year is a leap year if 400 divides it: 2000 is one, 1900 and 2100 are not.
  EXPECT_TRUE(DateTime::IsLeapYear(2000));
  EXPECT_FALSE(DateTime::IsLeapYear(1900));
  EXPECT_TRUE(DateTime::IsLeapYear(2024));
  EXPECT_FALSE(DateTime::IsLeapYear(2023));
  EXPECT_FALSE(DateTime::IsLeapYear(2100));
  EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DateTime::DaysInMonth(2023, 4), 30);
  EXPECT_EQ(DateTime::DaysInMonth(2023, 12), 31);
  // 31 days of January plus 29.
  EXPECT_EQ(DateTime(2024, 2, 29).DayOfYear(), 60);
  EXPECT_EQ(DateTime(2024, 12, 31).DayOfYear(), 366);
  EXPECT_EQ(DateTime(2023, 12, 31).DayOfYear(), 365);
  // A day past the month's end is refused, not rolled over into 1 March.
  EXPECT_THROW(DateTime(2023, 2, 29), DateTimeError);
  EXPECT_THROW(DateTime(1900, 2, 29), DateTimeError);
  EXPECT_NO_THROW(DateTime(2000, 2, 29));
}

TEST(DateTime, AddMonthsAndYearsClampToTheMonthEnd) {
  struct Case {
    DateTime from;
    int months;
    DateTime to;
  };
  // The day is cut back when the target month is too short: 31 January plus one month gives the
  // 29th or 28th of February, while the 15th stays. Months carry into years both ways: November
  // 2024 plus 14 is January 2026, and January 2024 minus 25 is December 2021.
  for (const Case& c : {
           Case{DateTime(2024, 1, 31), 1, DateTime(2024, 2, 29)},
           Case{DateTime(2023, 1, 31), 1, DateTime(2023, 2, 28)},
           Case{DateTime(2024, 3, 31), -1, DateTime(2024, 2, 29)},
           Case{DateTime(2024, 10, 31), 1, DateTime(2024, 11, 30)},
           Case{DateTime(2024, 11, 15), 14, DateTime(2026, 1, 15)},
           Case{DateTime(2024, 1, 15), -1, DateTime(2023, 12, 15)},
           Case{DateTime(2024, 1, 15), -25, DateTime(2021, 12, 15)},
       }) {
    EXPECT_EQ(c.from.AddMonths(c.months), c.to) << c.from.ToString() << " + " << c.months;
  }
  DateTime leapDay(2024, 2, 29, 13, 45, 0, DateTimeKind::Local);
  EXPECT_EQ(leapDay.AddYears(1), DateTime(2025, 2, 28, 13, 45, 0));
  EXPECT_EQ(leapDay.AddYears(4), DateTime(2028, 2, 29, 13, 45, 0));
  EXPECT_EQ(leapDay.AddYears(1).Kind(), DateTimeKind::Local);
  // 1900 has no 29 February, so the day is clamped even though 2000 had one.
  EXPECT_EQ(DateTime(2000, 2, 29).AddYears(-100), DateTime(1900, 2, 28));
  // Clamping applies to the day alone; leaving the years 1 to 9999 raises.
  EXPECT_THROW(DateTime(9999, 12, 1).AddMonths(1), DateTimeError);
  EXPECT_THROW(DateTime(1, 1, 1).AddYears(-1), DateTimeError);
}

TEST(DateTime, ArithmeticWithSpans) {
  DateTime a(2024, 3, 9, 12, 0, 0);
  DateTime b(2024, 3, 10, DateTimeKind::Utc);
  TimeSpan d = b - a;  // kinds are ignored
  EXPECT_DOUBLE_EQ(d.TotalDays(), 0.5);
  EXPECT_EQ(a + d, b);
  EXPECT_EQ(b - d, a);
  // The sum takes the kind of the DateTime on its left, a, and not that of b, from which d was
  // computed.
  EXPECT_EQ((a + d).Kind(), DateTimeKind::Unspecified);
  EXPECT_LT(a, b);
  EXPECT_EQ(DateTime(2024, 3, 10, DateTimeKind::Local), b);  // equality ignores the kind

  // 0.3 has no exact binary form, yet the result must be the exact tick count.
  EXPECT_EQ(a.AddSeconds(0.3).Ticks() - a.Ticks(), 3'000'000);
  // Fractions of a millisecond survive: 1.5 ms is 15,000 ticks, not rounded to 1 or 2 ms.
  EXPECT_EQ(a.AddMilliseconds(1.5).Ticks() - a.Ticks(), 15'000);
  EXPECT_EQ(a.AddHours(-1.5), DateTime(2024, 3, 9, 10, 30, 0));
  EXPECT_EQ(a.AddMinutes(90), DateTime(2024, 3, 9, 13, 30, 0));
  EXPECT_EQ(a.AddDays(-9), DateTime(2024, 2, 29, 12, 0, 0));
  EXPECT_EQ(a.AddTicks(1).Ticks(), a.Ticks() + 1);
  DateTime c = a;
  c += TimeSpan(1, 0, 0);
  c -= TimeSpan(0, 30, 0);
  EXPECT_EQ(c, DateTime(2024, 3, 9, 12, 30, 0));

  // Five ticks below the millisecond check that TimeOfDay returns the full remainder of the day,
  // not one rebuilt from the fields.
  DateTime precise = DateTime(2024, 3, 9, 23, 59, 59, 999).AddTicks(5);
  EXPECT_EQ(precise.Date(), DateTime(2024, 3, 9));
  EXPECT_EQ(precise.TimeOfDay(), TimeSpan(0, 23, 59, 59, 999) + TimeSpan(5));
}

TEST(DateTime, InvalidInputRaisesAClearError) {
  struct Case {
    int y, mo, d, h, mi, s, ms;
    const char* fragment;
  };
  // One field is wrong per row, and the message must name it with its value. Second 60 is refused
  // too, so leap seconds cannot be represented.
  for (const Case& c : {Case{0, 1, 1, 0, 0, 0, 0, "year 0"}, Case{10000, 1, 1, 0, 0, 0, 0, "year 10000"},
                        Case{2024, 0, 1, 0, 0, 0, 0, "month 0"}, Case{2024, 13, 1, 0, 0, 0, 0, "month 13"},
                        Case{2024, 4, 31, 0, 0, 0, 0, "day 31"}, Case{2024, 1, 0, 0, 0, 0, 0, "day 0"},
                        Case{2024, 1, 1, 24, 0, 0, 0, "hour 24"}, Case{2024, 1, 1, 0, 60, 0, 0, "minute 60"},
                        Case{2024, 1, 1, 0, 0, 60, 0, "second 60"},
                        Case{2024, 1, 1, 0, 0, 0, 1000, "millisecond 1000"},
                        Case{2024, 1, 1, -1, 0, 0, 0, "hour -1"}}) {
    try {
      DateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
      ADD_FAILURE() << "no error for " << c.fragment;
    } catch (const DateTimeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(DateTime(int64_t(-1)), DateTimeError);
  EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), DateTimeError);
  EXPECT_THROW(DateTime::MaxValue().AddTicks(1), DateTimeError);
  EXPECT_THROW(DateTime::MinValue() - TimeSpan(1), DateTimeError);
  // 1 January 2024 is day 738,885, so three million more pass the last day, 3,652,058.
  EXPECT_THROW(DateTime(2024, 1, 1).AddDays(3e6), DateTimeError);
  // NaN has no tick count and must raise instead of being converted to an arbitrary integer.
  EXPECT_THROW(DateTime(2024, 1, 1).AddSeconds(NAN), DateTimeError);
  EXPECT_THROW(DateTime::DaysInMonth(2024, 13), DateTimeError);
  EXPECT_THROW(DateTime::IsLeapYear(0), DateTimeError);
}

TEST(DateTime, UnixSeconds) {
  DateTime t = DateTime::FromUnixSeconds(1'700'000'000);
  EXPECT_EQ(t.Kind(), DateTimeKind::Utc);
  EXPECT_EQ(t, DateTime(2023, 11, 14, 22, 13, 20));
  EXPECT_EQ(t.ToUnixSeconds(), 1'700'000'000);
  EXPECT_EQ(DateTime::FromUnixSeconds(-1), DateTime(1969, 12, 31, 23, 59, 59));
  // Whole seconds, rounded down, also before 1970.
  EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc).ToUnixSeconds(), -1);
  // Rounding to the nearest second would give 1 here.
  EXPECT_EQ(DateTime(1970, 1, 1, 0, 0, 0, 999, DateTimeKind::Utc).ToUnixSeconds(), 0);
  EXPECT_EQ(DateTime::UnixEpoch().ToUnixSeconds(), 0);
  // These are the exact limits: the first second of year 1 is accepted, one less raises, and
  // 253,402,300,800 is the first second of year 10000.
  EXPECT_EQ(DateTime::FromUnixSeconds(-62'135'596'800), DateTime::MinValue());
  EXPECT_THROW(DateTime::FromUnixSeconds(-62'135'596'801), DateTimeError);
  EXPECT_THROW(DateTime::FromUnixSeconds(253'402'300'800), DateTimeError);
}

TEST(DateTime, NowComesFromTheSourceSeamOrTheSystemClock) {
  DateTime fixed(2024, 1, 15, 12, 0, 0, DateTimeKind::Utc);
  // The lambda holds a reference, so the later change of fixed shows in UtcNow without setting the
  // source again.
  DateTime::SetUtcNowSource([&] { return fixed; });
  EXPECT_EQ(DateTime::UtcNow(), fixed);
  EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
  EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
  EXPECT_EQ(DateTime::Today().TimeOfDay(), TimeSpan());
  fixed = fixed.AddSeconds(1);
  EXPECT_EQ(DateTime::UtcNow(), fixed);
  // Null returns to the system clock. It also drops the lambda before the variable it refers to is
  // destroyed.
  DateTime::SetUtcNowSource(nullptr);

  int64_t system = static_cast<int64_t>(std::time(nullptr));
  int64_t ours = DateTime::UtcNow().ToUnixSeconds();
  // The two clocks are read one after the other, so a gap is allowed for.
  EXPECT_LE(std::abs(ours - system), 60);
  EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
}
