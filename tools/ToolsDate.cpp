// Dates and times of Tools.
#include <algorithm>
#include <charconv>

#include "engine/time/TimeSpan.h"
#include "engine/time/TimeZoneInfo.h"
#include "tools/Tools.h"

namespace vantaro {

using engine::DateTime;
using engine::DateTimeError;
using engine::DateTimeKind;
using engine::TimeSpan;

// Seconds that GetDateTimeNow adds to the machine's clock. Zero, until SetDateTime is called,
// leaves that clock as it is.
int64_t Tools::timeDiff = 0;

namespace {

constexpr int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;

// Whole seconds of a span, the fraction dropped toward zero.
int64_t WholeSeconds(TimeSpan span) { return span.Ticks() / kTicksPerSecond; }

// `value` plus whole seconds; a result outside the calendar raises DateTimeError.
DateTime PlusSeconds(const DateTime& value, int64_t seconds) {
  // Bounds the count before it is multiplied, so the product in ticks cannot overflow 64 bits. The
  // extra second leaves the exact check at the calendar's edge to AddTicks.
  constexpr int64_t kLimit = DateTime::MaxTicks / kTicksPerSecond + 1;
  if (seconds > kLimit || seconds < -kLimit)
    throw DateTimeError("DateTime: " + std::to_string(seconds) + " seconds leave 0001-01-01 to 9999-12-31");
  return value.AddTicks(seconds * kTicksPerSecond);
}

[[noreturn]] void NotDecimal(std::string_view ticks) {
  throw DateTimeError("invalid ticks \"" + std::string(ticks) + "\": not a decimal integer");
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Midnight of 1970-01-01 moved by the zone's base offset, 08:00 at UTC+8. Dates are turned into
// seconds by subtracting this value.
DateTime Tools::StandardOffsetEpoch() {
  return DateTime(1970, 1, 1) + engine::TimeZoneInfo::BaseUtcOffset();
}

// Seconds are turned into dates from this epoch, not from StandardOffsetEpoch. The two directions
// undo each other as long as both epochs are the same moment in the local zone.
DateTime Tools::ConvertedEpoch() { return DateTime::UnixEpoch().ToLocalTime(); }

int64_t Tools::GetTimeSp() { return WholeSeconds(DateTime::UtcNow() - DateTime::UnixEpoch()); }

// Keeps the difference instead of the time itself, so the corrected clock goes on running. With
// the machine at 1000000 and a given time of 1000050, timeDiff becomes 50.
void Tools::SetDateTime(int64_t time) { timeDiff = time - GetTimeSp(); }

// Corrected on the universal clock: a local clock reading plus seconds lands an hour off when the
// correction reaches across a change of summer time.
DateTime Tools::GetDateTimeNow() { return PlusSeconds(DateTime::UtcNow(), timeDiff).ToLocalTime(); }

int64_t Tools::GetTimeSpNow() {
  return WholeSeconds(PlusSeconds(DateTime::UtcNow(), timeDiff) - DateTime::UnixEpoch());
}

// The time of day alone counts: 01:02:03 gives 3723 on any date.
int Tools::GetSecondInDay(const DateTime& dt) {
  return dt.Hour() * 3600 + dt.Minute() * 60 + dt.Second();
}

DateTime Tools::GetDateTimeFromSpan(int64_t sp) {
  // The offset joins on the local side: near the calendar's ends the universal instant may lie
  // outside it while its local reading does not. Offsets stay within a day.
  constexpr int64_t kDay = 86400;
  constexpr int64_t kFirst = -DateTime::UnixEpochTicks / kTicksPerSecond - kDay;
  constexpr int64_t kLast = (DateTime::MaxTicks - DateTime::UnixEpochTicks) / kTicksPerSecond + kDay;
  const auto outside = [sp] {
    return DateTimeError("DateTime: timestamp " + std::to_string(sp) + " leaves 0001-01-01 to 9999-12-31");
  };
  if (sp < kFirst || sp > kLast) throw outside();
  const int64_t ticks = DateTime::UnixEpochTicks + sp * kTicksPerSecond +
                        engine::TimeZoneInfo::GetUtcOffsetAtUnixTime(sp).Ticks();
  if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks) throw outside();
  return DateTime(ticks, DateTimeKind::Local);
}

std::string Tools::GetTimeString(const DateTime& dt) {
  std::string text = dt.ToString("HH:mm");
  // Compares calendar days, not elapsed hours: at 23:50, a time twenty minutes ahead reads
  // "00:10(+1)". A negative count brings its own minus sign, as in "(-1)", and today gets no
  // suffix.
  const int days = (dt.Date() - GetDateTimeNow().Date()).Days();
  if (days > 0) text += "(+" + std::to_string(days) + ")";
  else if (days < 0) text += "(" + std::to_string(days) + ")";
  return text;
}

std::string Tools::GetTimeString(int64_t sp) { return GetTimeString(GetDateTimeFromSpan(sp)); }

std::string Tools::DateTimeFormat(const DateTime& dt, std::string_view format) {
  return dt.ToString(format);
}

std::string Tools::DateTimeFormat(int64_t time, std::string_view format) {
  return GetDateTimeFromSpan(time).ToString(format);
}

std::string Tools::GetMonthAndDay() {
  const DateTime now = GetDateTimeNow();
  // The numbers are not padded, so the fifth of March reads as year:3:5.
  return std::to_string(now.Year()) + ":" + std::to_string(now.Month()) + ":" + std::to_string(now.Day());
}

int Tools::GetMonthDays(int month) {
  // December is answered here because month + 1 below would be 13. For month 2 the first of March
  // minus one day gives 28 or 29, depending on the year of the machine's clock.
  if (month == 12) return 31;
  if (month < 0 || month > 11)
    throw DateTimeError("invalid month " + std::to_string(month) + ": GetMonthDays takes 0 to 12");
  // The day before the first of the next month; month 0 reaches back into the last December.
  return DateTime(DateTime::Now().Year(), month + 1, 1).AddDays(-1).Day();
}

int Tools::GetWeek(int month, int day) { return DateTime(DateTime::Now().Year(), month, day).DayOfWeek(); }

DateTime Tools::GetDateTimeFromTicks(std::string_view ticks) {
  std::string_view digits = ticks;
  while (!digits.empty() && IsSpace(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && IsSpace(digits.back())) digits.remove_suffix(1);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) NotDecimal(ticks);
  // Read as unsigned after the sign is stripped, so a second sign as in "+-5" is refused. "-0"
  // passes as zero, while "-1" is a range error.
  uint64_t magnitude = 0;
  const char* end = digits.data() + digits.size();
  auto [stop, error] = std::from_chars(digits.data(), end, magnitude);
  // Tested before the range: digits too many for 64 bits but followed by a letter are reported as
  // not decimal, since from_chars still stops at the letter.
  if (error == std::errc::invalid_argument || stop != end) NotDecimal(ticks);
  if (error == std::errc::result_out_of_range || magnitude > static_cast<uint64_t>(DateTime::MaxTicks) ||
      (negative && magnitude != 0)) {
    throw DateTimeError("DateTime: ticks " + std::string(ticks) + " are outside 0 to " +
                        std::to_string(DateTime::MaxTicks));
  }
  return DateTime(static_cast<int64_t>(magnitude), DateTimeKind::Unspecified);
}

int64_t Tools::GetTimeSpFromYMDHMS(int Y, int M, int D, int H, int m, int s) {
  return DTToSp(DateTime(Y, M, D, H, m, s));
}

int64_t Tools::DTToSp(const DateTime& dt) {
  // The value's fields are a clock reading of the zone whatever its kind, as everywhere in these
  // functions (a repeated hour counts as standard time, a skipped one takes the offset before the
  // change).
  const int64_t offset =
      engine::TimeZoneInfo::GetUtcOffset(DateTime::SpecifyKind(dt, DateTimeKind::Local)).Ticks();
  return (dt.Ticks() - offset - DateTime::UnixEpochTicks) / kTicksPerSecond;
}

// Finds the start of the day that holds the moment when days begin at `hour`. With hour 5, 03:00
// on the 10th gives 05:00 on the 9th, and 05:30 on the 10th gives 05:00 on the 10th.
DateTime Tools::GetDateTimeCorrectDayFromSpan(int hour, int64_t span) {
  if (hour < 0 || hour > 23)
    throw DateTimeError("invalid time: hour " + std::to_string(hour) + " is outside 0 to 23");
  const DateTime t = GetDateTimeFromSpan(span);
  const DateTime start = t.Date().AddHours(hour);
  return t.Hour() < hour ? start.AddDays(-1) : start;
}

int Tools::GetTimeToTomorrow() {
  const DateTime now = GetDateTimeNow();
  // Within the last second before midnight the whole seconds left are 0; a countdown to tomorrow
  // shows 1 there, so the answer is never 0.
  return static_cast<int>(std::max<int64_t>(1, WholeSeconds(now.Date().AddDays(1) - now)));
}

bool Tools::IsInSameWeek(const DateTime& dtmS, const DateTime& dtmE) {
  // Each value's calendar date as it reads, stepped back to the Monday of its week.
  const auto monday = [](const DateTime& dt) {
    const int64_t day = dt.Ticks() / TimeSpan::TicksPerDay;
    return day - (dt.DayOfWeek() + 6) % 7;
  };
  return monday(dtmS) == monday(dtmE);
}

}  // namespace vantaro
