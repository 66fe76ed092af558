/*
 * Turns calendar fields into 100-nanosecond ticks and back, reads the clock, and does date
 * arithmetic and local/universal conversion. Day counts are worked out relative to 1970 and
 * shifted by kDaysTo1970 to the year 1 origin of the ticks. Input is checked before ticks are
 * formed, and shifts by an amount of time pass through AddTicks, which holds the result inside the
 * supported range. Now and Today build on UtcNow, so a source installed with SetUtcNowSource
 * drives all three; that source is the state shared between threads here.
 */
#include "engine/time/DateTime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <mutex>

#include "engine/time/LocalZone.h"

namespace engine {
namespace {

constexpr int64_t kDaysTo1970 = 719'162;  // 0001-01-01 .. 1970-01-01

struct Civil {
  int year;
  int month;
  int day;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (eras of 400 years).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  y -= m <= 2;
  // The adjustment makes the division round down for negative years too.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // (153 * mp + 2) / 5 is the number of days before month mp, with March as 0: April gives 155 / 5
  // = 31.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and doe is 135080, together
  // 719468, so the result is 0.
  return era * 146097 + doe - 719468;
}

constexpr Civil CivilFromDays(int64_t z) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // Takes out the leap days counted so far, with corrections for century years and for the era's
  // last day, so that dividing by 365 gives the year within the era.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the calendar year that follows the March-based one.
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

static_assert(DaysFromCivil(1, 1, 1) == -kDaysTo1970);
static_assert(CivilFromDays(0).year == 1970);

constexpr bool Leap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month must already be 1 to 12, as it indexes the table.
constexpr int MonthLength(int year, int month) {
  constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && Leap(year) ? 29 : lengths[month - 1];
}

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

void CheckYearMonth(int year, int month) {
  if (year < 1 || year > 9999)
    throw DateTimeError("invalid date: year " + std::to_string(year) + " is outside 1 to 9999");
  if (month < 1 || month > 12)
    throw DateTimeError("invalid date: month " + std::to_string(month) + " is outside 1 to 12");
}

int64_t DateToTicks(int year, int month, int day) {
  CheckYearMonth(year, month);
  // The year and month check above has to come first, because MonthLength does not check its
  // index.
  int length = MonthLength(year, month);
  if (day < 1 || day > length)
    throw DateTimeError("invalid date: day " + std::to_string(day) + " is outside 1 to " +
                        std::to_string(length) + " for " + std::to_string(year) + "-" +
                        Two(month));
  return (DaysFromCivil(year, month, day) + kDaysTo1970) * TimeSpan::TicksPerDay;
}

// Hour 24 and second 60 are refused, so the result is less than a day and added to a date it
// cannot spill into the next one.
int64_t TimeToTicks(int hour, int minute, int second, int millisecond) {
  auto check = [](int v, int max, const char* what) {
    if (v < 0 || v > max)
      throw DateTimeError(std::string("invalid time: ") + what + " " + std::to_string(v) +
                          " is outside 0 to " + std::to_string(max));
  };
  check(hour, 23, "hour");
  check(minute, 59, "minute");
  check(second, 59, "second");
  check(millisecond, 999, "millisecond");
  return hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
         second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

[[noreturn]] void OutOfRange() {
  throw DateTimeError("DateTime: the result is outside 0001-01-01 to 9999-12-31");
}

// Ticks are never negative in a DateTime, so plain division finds the day.
Civil Fields(int64_t ticks) { return CivilFromDays(ticks / TimeSpan::TicksPerDay - kDaysTo1970); }

// Time-source seam: the flag keeps the common path free of the lock.
std::atomic<bool> g_hasSource{false};
std::mutex g_sourceMutex;
std::function<DateTime()> g_source;

// Used by the zone conversions: a value near either end of the range stops at the limit instead of
// raising an error. At +08:00, tick 0 taken as local becomes tick 0 universal.
int64_t Clamp(int64_t ticks) {
  return ticks < DateTime::MinTicks ? DateTime::MinTicks
                                    : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks);
}

}  // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
  if (ticks < MinTicks || ticks > MaxTicks)
    throw DateTimeError("DateTime: ticks " + std::to_string(ticks) + " are outside 0 to " +
                        std::to_string(MaxTicks));
}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : ticks_(DateToTicks(year, month, day)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second,
                   DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : ticks_(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second, millisecond)),
      kind_(kind) {}

DateTime DateTime::UtcNow() {
  if (g_hasSource.load(std::memory_order_acquire)) {
    std::lock_guard lock(g_sourceMutex);
    // Checked again under the lock, since the source may have been cleared after the flag was
    // read. The result is labelled universal without conversion, whatever kind the source gave.
    // The source runs with the mutex held, so it must not call UtcNow or SetUtcNowSource itself.
    if (g_source) return SpecifyKind(g_source(), DateTimeKind::Utc);
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return DateTime(UnixEpochTicks + int64_t(now.tv_sec) * TimeSpan::TicksPerSecond + now.tv_nsec / 100,
                  DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }
DateTime DateTime::Today() { return Now().Date(); }

void DateTime::SetUtcNowSource(std::function<DateTime()> source) {
  std::lock_guard lock(g_sourceMutex);
  g_source = std::move(source);
  // The flag is set while the lock is held, and its release pairs with the acquire load in UtcNow.
  g_hasSource.store(static_cast<bool>(g_source), std::memory_order_release);
}

int DateTime::DaysInMonth(int year, int month) {
  CheckYearMonth(year, month);
  return MonthLength(year, month);
}

bool DateTime::IsLeapYear(int year) {
  CheckYearMonth(year, 1);
  return Leap(year);
}

DateTime DateTime::FromUnixSeconds(int64_t seconds) {
  constexpr int64_t kMin = -UnixEpochTicks / TimeSpan::TicksPerSecond;
  constexpr int64_t kMax = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerSecond;
  // Checked before the multiplication below, which could otherwise overflow for large input.
  if (seconds < kMin || seconds > kMax)
    throw DateTimeError("DateTime: Unix time " + std::to_string(seconds) + " is out of range");
  return DateTime(UnixEpochTicks + seconds * TimeSpan::TicksPerSecond, DateTimeKind::Utc);
}

int64_t DateTime::ToUnixSeconds() const {
  DateTime utc = ToUniversalTime();
  // Rounding down matters before 1970: half a second before the epoch gives -1, not 0.
  return localzone::FloorDiv(utc.ticks_ - UnixEpochTicks, TimeSpan::TicksPerSecond);
}

int DateTime::Year() const { return Fields(ticks_).year; }
int DateTime::Month() const { return Fields(ticks_).month; }
int DateTime::Day() const { return Fields(ticks_).day; }

int DateTime::DayOfYear() const {
  int year = Year();
  int64_t days = ticks_ / TimeSpan::TicksPerDay - kDaysTo1970;
  // For 2024-03-01 there are 31 + 29 = 60 days since 1 January, so the result is 61.
  return static_cast<int>(days - DaysFromCivil(year, 1, 1)) + 1;
}

DateTime DateTime::AddTicks(int64_t ticks) const {
  // Compares with the room left on each side instead of adding first, so no argument can overflow.
  // This check is what permits the unchecked constructor below.
  if (ticks > MaxTicks - ticks_ || ticks < MinTicks - ticks_) OutOfRange();
  return DateTime(ticks_ + ticks, kind_, Unchecked{});
}

namespace {

int64_t UnitsToTicks(double value, int64_t ticksPerUnit) {
  double ticks = value * static_cast<double>(ticksPerUnit);
  // Written as a negated <= so that NaN fails as well. The bound also keeps the value within what
  // llround can return.
  if (!(std::fabs(ticks) <= static_cast<double>(DateTime::MaxTicks))) OutOfRange();
  return std::llround(ticks);
}

}  // namespace

DateTime DateTime::AddMilliseconds(double v) const {
  return AddTicks(UnitsToTicks(v, TimeSpan::TicksPerMillisecond));
}
DateTime DateTime::AddSeconds(double v) const { return AddTicks(UnitsToTicks(v, TimeSpan::TicksPerSecond)); }
DateTime DateTime::AddMinutes(double v) const { return AddTicks(UnitsToTicks(v, TimeSpan::TicksPerMinute)); }
DateTime DateTime::AddHours(double v) const { return AddTicks(UnitsToTicks(v, TimeSpan::TicksPerHour)); }
DateTime DateTime::AddDays(double v) const { return AddTicks(UnitsToTicks(v, TimeSpan::TicksPerDay)); }

DateTime DateTime::AddMonths(int months) const {
  Civil c = Fields(ticks_);
  // Months counted from year 0. 2024-01 plus 1 is 24289, which splits into year 2024 and month 2;
  // 2024-01 minus 1 is 24287, year 2023 and month 12.
  int64_t index = int64_t(c.year) * 12 + (c.month - 1) + months;
  int64_t year = localzone::FloorDiv(index, 12);
  if (year < 1 || year > 9999) OutOfRange();
  int month = static_cast<int>(index - year * 12) + 1;
  // Without the cap, DateToTicks would reject 31 February.
  int day = std::min(c.day, MonthLength(static_cast<int>(year), month));
  return DateTime(DateToTicks(static_cast<int>(year), month, day) + ticks_ % TimeSpan::TicksPerDay,
                  kind_, Unchecked{});
}

DateTime DateTime::AddYears(int years) const {
  // Keeps years * 12 within int; a larger shift would leave the supported range from any date.
  if (years < -10000 || years > 10000) OutOfRange();
  return AddMonths(years * 12);
}

DateTime DateTime::operator-(TimeSpan span) const {
  // The smallest 64-bit value has no positive counterpart, so it cannot be negated.
  if (span.Ticks() == INT64_MIN) OutOfRange();
  return AddTicks(-span.Ticks());
}

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  localzone::Refresh();
  // AtInstant is given the universal instant in Unix seconds, while ToUniversalTime hands
  // ForClockTime the local clock reading, as that is all it knows.
  int64_t seconds = localzone::FloorDiv(ticks_ - UnixEpochTicks, TimeSpan::TicksPerSecond);
  int64_t offset = localzone::AtInstant(seconds).seconds * TimeSpan::TicksPerSecond;
  return DateTime(Clamp(ticks_ + offset), DateTimeKind::Local, Unchecked{});
}

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  localzone::Refresh();
  int64_t seconds = localzone::FloorDiv(ticks_ - UnixEpochTicks, TimeSpan::TicksPerSecond);
  int64_t offset = localzone::ForClockTime(seconds).seconds * TimeSpan::TicksPerSecond;
  // Local time is universal time plus the offset, so it is subtracted here: 10:00 at +08:00 is
  // 02:00.
  return DateTime(Clamp(ticks_ - offset), DateTimeKind::Utc, Unchecked{});
}

std::string DateTime::ToString() const { return ToString("yyyy-MM-dd HH:mm:ss"); }

}  // namespace engine
