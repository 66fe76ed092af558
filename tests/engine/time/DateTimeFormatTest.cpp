/*
 * Checks DateTime's custom patterns in both directions, ToString for writing and ParseExact or
 * TryParseExact for reading, mostly through tables of value, pattern and expected text. Equality
 * between DateTime values ignores the kind, so the tests check Kind separately where it matters.
 * Results that depend on the zone set TZ through ScopedTimeZone, and the test for missing fields
 * also replaces the process-wide UTC clock, which it must put back.
 */
#include <gtest/gtest.h>

#include "ScopedTimeZone.h"
#include "engine/time/DateTime.h"

using engine::DateTime;
using engine::DateTimeError;
using engine::DateTimeKind;
using engine::TimeSpan;

namespace {

// 2024-03-09 (a Saturday) 08:05:09.0123456
DateTime Morning(DateTimeKind kind = DateTimeKind::Unspecified) {
  // The constructor stops at milliseconds, so the rest is added in ticks of 100 ns: 12 ms is
  // 120000 ticks, plus 3456 gives 123456, printed as .0123456. The kind must survive AddTicks,
  // because the offset tests depend on it.
  return DateTime(2024, 3, 9, 8, 5, 9, 12, kind).AddTicks(3456);
}

}  // namespace

// A pattern of one letter is an ordinary custom pattern here, so "d" gives the day 9 and not a
// whole short date. "y" prints the year modulo 100 without padding: 2009 becomes 9.
TEST(DateTimeFormat, PatternTable) {
  // Single-digit fields and a fraction with a leading zero show the padding rules. Fractions are
  // cut, not rounded: .0123456 gives "01" for ff and "0" for f.
  const DateTime morning = Morning();
  // An afternoon hour for the 12-hour clock, and a fraction of .120 whose last zero FFF drops.
  const DateTime evening = DateTime(2009, 11, 23, 20, 45, 30, 120);
  // Hour 0 must print as 12 AM. With a zero fraction, FFF prints nothing and takes the dot before
  // it away too.
  const DateTime midnight = DateTime(2024, 12, 25);
  struct Case {
    DateTime value;
    const char* format;
    const char* text;
  };
  for (const Case& c : {
           Case{morning, "yyyy-MM-dd HH:mm:ss", "2024-03-09 08:05:09"},
           Case{morning, "yyyy/M/d H:m:s", "2024/3/9 8:5:9"},
           Case{morning, "yy MM dd", "24 03 09"},
           Case{evening, "y", "9"},
           Case{evening, "yy", "09"},
           Case{morning, "yyyyy", "02024"},
           Case{morning, "d", "9"},
           Case{morning, "M", "3"},
           Case{morning, "%d/%M", "9/3"},
           Case{morning, "HH:mm", "08:05"},
           Case{evening, "HH:mm", "20:45"},
           Case{evening, "hh:mm tt", "08:45 PM"},
           Case{evening, "h:mm t", "8:45 P"},
           Case{morning, "h tt", "8 AM"},
           Case{midnight, "hh:mm tt", "12:00 AM"},
           Case{midnight.AddHours(12), "h tt H", "12 PM 12"},
           Case{morning, "ss.fff", "09.012"},
           Case{morning, "ff|f|fffffff", "01|0|0123456"},
           Case{evening, "ss.FFF", "30.12"},
           Case{midnight, "HH:mm:ss.FFF", "00:00:00"},
           Case{morning, "ss.FFFFFFF", "09.0123456"},
           Case{morning, "dddd, MMMM d", "Saturday, March 9"},
           Case{morning, "ddd dd MMM", "Sat 09 Mar"},
           Case{morning, "'Date:' yyyy", "Date: 2024"},
           Case{morning, "\"at\" HH 'o''clock'", "at 08 oclock"},
           Case{morning, "'it''s' \"q\\\"uote\"", "its q\"uote"},
           Case{morning, "HH\\h mm\\m", "08h 05m"},
           Case{morning, "yyyy年M月d日 HH:mm", "2024年3月9日 08:05"},
           Case{morning, "yyyy-MM-ddTHH:mm:ss", "2024-03-09T08:05:09"},
           Case{morning, "g", "A.D."},
           Case{morning, "", ""},
       }) {
    EXPECT_EQ(c.value.ToString(c.format), c.text) << c.format;
  }
  // Without a pattern the text is the same as for "yyyy-MM-dd HH:mm:ss"; the fraction is left out.
  EXPECT_EQ(morning.ToString(), "2024-03-09 08:05:09");
}

TEST(DateTimeFormat, OffsetPatternsFollowTheKind) {
  ScopedTimeZone tz("Asia/Shanghai");
  EXPECT_EQ(Morning(DateTimeKind::Local).ToString("zzz|zz|z|K"), "+08:00|+08|+8|+08:00");
  // For an unspecified kind, zzz falls back to the local offset while K prints nothing, hence the
  // empty end after the bar.
  EXPECT_EQ(Morning(DateTimeKind::Unspecified).ToString("zzz|K"), "+08:00|");
  // A UTC value ignores the Shanghai setting.
  EXPECT_EQ(Morning(DateTimeKind::Utc).ToString("zzz|K"), "+00:00|Z");
  // The zones stack up: destructors run in reverse order, so each puts back the TZ it found and
  // the last one restores the original.
  ScopedTimeZone ny("America/New_York");
  EXPECT_EQ(Morning(DateTimeKind::Local).ToString("zzz"), "-05:00");
  // 9 March 2024 is the day before New York's clocks change, so it is still at -5. Four months
  // later, 9 July is in daylight time at -4.
  EXPECT_EQ(Morning(DateTimeKind::Local).AddMonths(4).ToString("zzz"), "-04:00");
  ScopedTimeZone india("Asia/Kolkata");
  EXPECT_EQ(Morning(DateTimeKind::Local).ToString("zzz"), "+05:30");
}

TEST(DateTimeFormat, LongRunsPadToTheirLength) {
  // Script authors can write any run of letters; a run longer than a number buffer still pads.
  EXPECT_EQ(Morning().ToString(std::string(40, 'y')), std::string(36, '0') + "2024");
}

TEST(DateTimeFormat, BrokenPatternsRaise) {
  // In turn: two quotes left open, a backslash with nothing to escape, a % with no letter after
  // it, a % followed by another, and eight f's, one more than the seven decimals a tick can give.
  for (const char* format : {"'open", "HH \"open", "HH\\", "%", "%%", "ffffffff"}) {
    EXPECT_THROW(Morning().ToString(format), DateTimeError) << format;
  }
}

TEST(DateTimeParse, ReadsWhatThePatternDescribes) {
  struct Case {
    const char* text;
    const char* format;
    DateTime value;
  };
  // Single letters accept one or two digits. Two-digit years pick a century, 24 becoming 2024 and
  // 95 becoming 1995. Names and AM/PM match in any case, 12:10 am is hour 0, and a day that the
  // pattern leaves out is 1.
  for (const Case& c : {
           Case{"2024-03-09 08:05:09", "yyyy-MM-dd HH:mm:ss", DateTime(2024, 3, 9, 8, 5, 9)},
           Case{"2024/3/9 8:5:9", "yyyy/M/d H:m:s", DateTime(2024, 3, 9, 8, 5, 9)},
           Case{"2024/12/31 23:59:59", "yyyy/M/d H:m:s", DateTime(2024, 12, 31, 23, 59, 59)},
           Case{"09/03/24", "dd/MM/yy", DateTime(2024, 3, 9)},
           Case{"1 1 95", "d M yy", DateTime(1995, 1, 1)},
           Case{"2024-03-09 08:45 PM", "yyyy-MM-dd hh:mm tt", DateTime(2024, 3, 9, 20, 45, 0)},
           Case{"2024-03-09 12:10 am", "yyyy-MM-dd hh:mm tt", DateTime(2024, 3, 9, 0, 10, 0)},
           Case{"Saturday, 09 March 2024", "dddd, dd MMMM yyyy", DateTime(2024, 3, 9)},
           Case{"sat 9 mar 2024", "ddd d MMM yyyy", DateTime(2024, 3, 9)},
           Case{"2024-03-09T08:05:09.0123456", "yyyy-MM-ddTHH:mm:ss.fffffff", Morning()},
           Case{"2024年3月9日", "yyyy年M月d日", DateTime(2024, 3, 9)},
           Case{"Date: 2024-03", "'Date:' yyyy-MM", DateTime(2024, 3, 1)},
       }) {
    DateTime parsed = DateTime::ParseExact(c.text, c.format);
    EXPECT_EQ(parsed, c.value) << c.text;
    EXPECT_EQ(parsed.Kind(), DateTimeKind::Unspecified);
  }
  EXPECT_EQ(DateTime::ParseExact("2024-03-09", "yyyy-MM-dd", DateTimeKind::Local).Kind(),
            DateTimeKind::Local);
}

TEST(DateTimeParse, FormatThenParseRoundTrips) {
  // Seven decimals reach down to one tick, so even the last tick of MaxValue comes back unchanged.
  const char* format = "yyyy-MM-dd HH:mm:ss.fffffff";
  for (DateTime value : {Morning(), DateTime::MinValue(), DateTime::MaxValue(), DateTime(2024, 2, 29)}) {
    EXPECT_EQ(DateTime::ParseExact(value.ToString(format), format), value) << value.ToString(format);
  }
}

TEST(DateTimeParse, MissingFieldsTakeTheUsualDefaults) {
  ScopedTimeZone tz("Asia/Shanghai");
  // 20:00 UTC on 22 December is 04:00 on the 23rd in Shanghai. Expecting the 23rd below proves
  // that "today" is the local date, not the UTC one.
  DateTime::SetUtcNowSource([] { return DateTime(2026, 12, 22, 20, 0, 0, DateTimeKind::Utc); });
  EXPECT_EQ(DateTime::ParseExact("10:30", "HH:mm"), DateTime(2026, 12, 23, 10, 30, 0));  // today
  // FFF accepts fewer digits than letters, and .5 means 500 ms, not 5.
  EXPECT_EQ(DateTime::ParseExact("08:05:09.5", "HH:mm:ss.FFF"),
            DateTime(2026, 12, 23, 8, 5, 9, 500));
  EXPECT_EQ(DateTime::ParseExact("03-09", "MM-dd"), DateTime(2026, 3, 9));  // this year
  // Once a year is given, the missing month and day are 1 and do not come from the clock.
  EXPECT_EQ(DateTime::ParseExact("2024", "yyyy"), DateTime(2024, 1, 1));
  // The source is shared by the whole process; left in place, it would freeze the clock for later
  // tests.
  DateTime::SetUtcNowSource(nullptr);
}

TEST(DateTimeParse, OffsetsGiveLocalTime) {
  ScopedTimeZone tz("Asia/Shanghai");
  // An offset in the text fixes an instant, which is then shifted to the local zone: midnight UTC
  // plus 8 hours is 08:00.
  DateTime z = DateTime::ParseExact("2024-03-09 00:00:00Z", "yyyy-MM-dd HH:mm:ssK");
  EXPECT_EQ(z, DateTime(2024, 3, 9, 8, 0, 0));
  EXPECT_EQ(z.Kind(), DateTimeKind::Local);
  // Midnight at +09:00 is 15:00 UTC the day before, which is 23:00 in Shanghai.
  EXPECT_EQ(DateTime::ParseExact("2024-03-09 00:00:00+09:00", "yyyy-MM-dd HH:mm:sszzz"),
            DateTime(2024, 3, 8, 23, 0, 0));
  // K also matches no text at all; the value is then neither shifted nor marked as local.
  EXPECT_EQ(DateTime::ParseExact("2024-03-09 00:00:00", "yyyy-MM-dd HH:mm:ssK").Kind(),
            DateTimeKind::Unspecified);
}

TEST(DateTimeParse, MismatchesRaiseAndTryParseSaysNo) {
  struct Case {
    const char* text;
    const char* format;
    const char* fragment;
  };
  // Some rows fail on form, such as a one-digit month for MM. Others read well but contradict the
  // calendar or themselves: February 2024 has 29 days, and 9 March 2024 was a Saturday.
  for (const Case& c : {
           Case{"2024-02-30", "yyyy-MM-dd", "day 30"},
           Case{"2024-3-09", "yyyy-MM-dd", "expected the month"},
           Case{"2024-03-09 extra", "yyyy-MM-dd", "unexpected text"},
           Case{"2024/03/09", "yyyy-MM-dd", "expected \"-\""},
           Case{"Friday, 09 March 2024", "dddd, dd MMMM yyyy", "day name"},
           Case{"13:00 PM", "hh:mm tt", "AM/PM"},
           Case{"24:00", "HH:mm", "hour 24"},
           Case{"", "yyyy", "expected the year"},
       }) {
    try {
      DateTime::ParseExact(c.text, c.format);
      // Reached only if ParseExact returned without raising.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const DateTimeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
    EXPECT_FALSE(DateTime::TryParseExact(c.text, c.format)) << c.text;
  }
  EXPECT_EQ(DateTime::TryParseExact("2024-03-09", "yyyy-MM-dd"), DateTime(2024, 3, 9));
  // Here the pattern is at fault, not the text, and the error type is the same.
  EXPECT_THROW(DateTime::ParseExact("x", "'x"), DateTimeError);
}
