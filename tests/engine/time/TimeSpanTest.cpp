/*
 * Checks TimeSpan, a signed 64-bit count of 100 ns ticks: building it, splitting it into
 * components, fractional totals, arithmetic and text. The number of constructor arguments decides
 * their meaning: one is ticks, three start at hours, four or five start at days. Results that do
 * not fit the count must raise DateTimeError rather than wrap.
 */
#include "engine/time/TimeSpan.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::DateTimeError;
using engine::TimeSpan;

TEST(TimeSpan, ConstructorsAndComponents) {
  TimeSpan a(1, 30, 15);
  EXPECT_EQ(a.Ticks(), (3600 + 1800 + 15) * TimeSpan::TicksPerSecond);
  TimeSpan b(2, 3, 4, 5, 678);
  EXPECT_EQ(b.Days(), 2);
  EXPECT_EQ(b.Hours(), 3);
  EXPECT_EQ(b.Minutes(), 4);
  EXPECT_EQ(b.Seconds(), 5);
  EXPECT_EQ(b.Milliseconds(), 678);
  EXPECT_EQ(TimeSpan(0, 90, 0), TimeSpan(1, 30, 0));  // components may overflow their range
  // Components are summed with their signs: one hour minus 30 minutes.
  EXPECT_EQ(TimeSpan(0, 1, -30, 0), TimeSpan(0, 30, 0));

  // A negative span has negative components, truncated toward zero.
  TimeSpan c = -TimeSpan(1, 30, 0);
  EXPECT_EQ(c.Hours(), -1);
  EXPECT_EQ(c.Minutes(), -30);
  EXPECT_EQ(c.Days(), 0);
  EXPECT_DOUBLE_EQ(c.TotalHours(), -1.5);
  EXPECT_EQ(c.Duration(), TimeSpan(1, 30, 0));
}

TEST(TimeSpan, TotalsAreFractional) {
  TimeSpan span(1, 12, 0, 0);
  EXPECT_DOUBLE_EQ(span.TotalDays(), 1.5);
  EXPECT_DOUBLE_EQ(span.TotalHours(), 36);
  EXPECT_DOUBLE_EQ(span.TotalMinutes(), 2160);
  EXPECT_DOUBLE_EQ(span.TotalSeconds(), 129600);
  EXPECT_DOUBLE_EQ(span.TotalMilliseconds(), 129600000);
  EXPECT_DOUBLE_EQ(TimeSpan(1).TotalMilliseconds(), 0.0001);
}

TEST(TimeSpan, FromUnitsRoundToTheNearestTick) {
  EXPECT_EQ(TimeSpan::FromSeconds(1.5).Ticks(), 15'000'000);
  EXPECT_EQ(TimeSpan::FromSeconds(0.3).Ticks(), 3'000'000);
  EXPECT_EQ(TimeSpan::FromMilliseconds(0.5).Ticks(), 5'000);
  EXPECT_EQ(TimeSpan::FromMinutes(-2).Ticks(), -2 * TimeSpan::TicksPerMinute);
  EXPECT_EQ(TimeSpan::FromHours(0.25), TimeSpan(0, 15, 0));
  // A third of 864,000,000,000 ticks; the inexact double must still give the whole number.
  EXPECT_EQ(TimeSpan::FromDays(1.0 / 3).Ticks(), 288'000'000'000);
  EXPECT_THROW(TimeSpan::FromDays(NAN), DateTimeError);
  // Too many ticks for 64 bits, so the range has to be checked before the conversion to an
  // integer.
  EXPECT_THROW(TimeSpan::FromDays(1e20), DateTimeError);
}

TEST(TimeSpan, ArithmeticAndComparisons) {
  TimeSpan hour(1, 0, 0), minute(0, 1, 0);
  EXPECT_EQ(hour + minute, TimeSpan(1, 1, 0));
  EXPECT_EQ(hour - minute, TimeSpan(0, 59, 0));
  EXPECT_EQ(hour * 1.5, TimeSpan(1, 30, 0));
  EXPECT_EQ(2.0 * minute, TimeSpan(0, 2, 0));
  EXPECT_EQ(hour / 4.0, TimeSpan(0, 15, 0));
  // Dividing by a span gives a plain ratio, dividing by a number gives a span.
  EXPECT_DOUBLE_EQ(hour / minute, 60.0);
  TimeSpan sum = minute;
  sum += hour;
  sum -= minute;
  EXPECT_EQ(sum, hour);
  EXPECT_LT(minute, hour);
  EXPECT_GT(hour, -hour);
  EXPECT_EQ(TimeSpan::Zero(), TimeSpan());
  EXPECT_THROW(TimeSpan::MaxValue() + TimeSpan(1), DateTimeError);
  EXPECT_THROW(TimeSpan::MinValue() - TimeSpan(1), DateTimeError);
  // The lowest 64-bit value has no positive counterpart, so negation cannot represent the result.
  EXPECT_THROW(-TimeSpan::MinValue(), DateTimeError);
  // That many days are about 1.9e21 ticks, past the 9.2e18 limit even before the multiplication.
  EXPECT_THROW(TimeSpan(2147483647, 0, 0, 0, 0) * 1e9, DateTimeError);
}

TEST(TimeSpan, ToStringShowsDaysAndFractionOnlyWhenPresent) {
  struct Case {
    TimeSpan span;
    const char* text;
  };
  // Days are unpadded and followed by a point; a fraction is written with all seven digits, so
  // half a second is .5000000. MinValue cannot be negated first to print its digits.
  for (const Case& c : {Case{TimeSpan(), "00:00:00"}, Case{TimeSpan(1, 2, 3), "01:02:03"},
                        Case{TimeSpan(1, 2, 3, 4, 500), "1.02:03:04.5000000"},
                        Case{-TimeSpan(0, 0, 30), "-00:00:30"}, Case{TimeSpan(1), "00:00:00.0000001"},
                        Case{TimeSpan::MinValue(), "-10675199.02:48:05.4775808"}}) {
    EXPECT_EQ(c.span.ToString(), c.text);
  }
}
