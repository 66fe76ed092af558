/*
 * Builds spans from components or fractional units, does checked arithmetic on them and prints
 * them. The whole state is one signed 64-bit tick count, and the operators return new spans.
 * Integer arithmetic detects overflow as it happens, while everything computed in double passes
 * one range check before rounding, so a result that does not fit raises DateTimeError instead of
 * wrapping.
 */
#include "engine/time/TimeSpan.h"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {

// Rounds halves away from zero, so 2.5 ticks give 3. NaN needs its own test because it fails both
// comparisons; infinity is caught by them. The check must come before llround, whose result is
// unspecified for a value that does not fit.
TimeSpan FromDoubleTicks(double ticks, const char* what) {
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (std::isnan(ticks) || ticks >= 9223372036854775808.0 || ticks < -9223372036854775808.0)
    throw DateTimeError(std::string("TimeSpan: ") + what + " is out of range");
  return TimeSpan(static_cast<int64_t>(std::llround(ticks)));
}

[[noreturn]] void Overflow() { throw DateTimeError("TimeSpan: the result is out of range"); }

}  // namespace

TimeSpan::TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds, 0) {}

// Signs are kept while summing, so mixed components cancel. 1 day, 2 h, 3 min, 4 s and 500 ms make
// 93,784,500 ms, or 937,845,000,000 ticks.
TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
  // In 64 bits the int components cannot overflow before the final multiplication.
  int64_t ms = ((int64_t(days) * 86400 + int64_t(hours) * 3600 + int64_t(minutes) * 60 + seconds) *
                1000) + milliseconds;
  if (__builtin_mul_overflow(ms, TicksPerMillisecond, &ticks_))
    throw DateTimeError("TimeSpan: the components are out of range");
}

TimeSpan TimeSpan::FromDays(double days) { return FromDoubleTicks(days * TicksPerDay, "days"); }
TimeSpan TimeSpan::FromHours(double hours) { return FromDoubleTicks(hours * TicksPerHour, "hours"); }
TimeSpan TimeSpan::FromMinutes(double minutes) {
  return FromDoubleTicks(minutes * TicksPerMinute, "minutes");
}
TimeSpan TimeSpan::FromSeconds(double seconds) {
  return FromDoubleTicks(seconds * TicksPerSecond, "seconds");
}
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
  return FromDoubleTicks(milliseconds * TicksPerMillisecond, "milliseconds");
}

TimeSpan TimeSpan::Duration() const {
  // The lowest tick count has no positive counterpart in 64 bits.
  if (ticks_ == INT64_MIN) Overflow();
  return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_);
}

TimeSpan TimeSpan::operator+(TimeSpan other) const {
  int64_t sum;
  if (__builtin_add_overflow(ticks_, other.ticks_, &sum)) Overflow();
  return TimeSpan(sum);
}

TimeSpan TimeSpan::operator-(TimeSpan other) const {
  int64_t difference;
  if (__builtin_sub_overflow(ticks_, other.ticks_, &difference)) Overflow();
  return TimeSpan(difference);
}

TimeSpan TimeSpan::operator-() const {
  if (ticks_ == INT64_MIN) Overflow();
  return TimeSpan(-ticks_);
}

// Double holds whole ticks exactly only up to 2^53, so a longer span can shift slightly even with
// a factor of 1.
TimeSpan TimeSpan::operator*(double factor) const {
  return FromDoubleTicks(static_cast<double>(ticks_) * factor, "the product");
}

// A zero divisor gives infinity or NaN, which FromDoubleTicks turns into DateTimeError.
TimeSpan TimeSpan::operator/(double divisor) const {
  return FromDoubleTicks(static_cast<double>(ticks_) / divisor, "the quotient");
}

std::string TimeSpan::ToString() const {
  // Work on the magnitude as unsigned so that MinValue prints too.
  uint64_t magnitude = ticks_ < 0 ? uint64_t(0) - uint64_t(ticks_) : uint64_t(ticks_);
  uint64_t days = magnitude / TicksPerDay;
  uint64_t rest = magnitude % TicksPerDay;
  // For a span of 90 minutes, hours is 1 and minutes is 90 % 60 = 30.
  unsigned hours = unsigned(rest / TicksPerHour);
  unsigned minutes = unsigned(rest / TicksPerMinute % 60);
  unsigned seconds = unsigned(rest / TicksPerSecond % 60);
  unsigned fraction = unsigned(rest % TicksPerSecond);
  char buffer[64];
  int n = 0;
  if (ticks_ < 0) buffer[n++] = '-';
  if (days) n += std::snprintf(buffer + n, sizeof buffer - n, "%llu.", (unsigned long long)days);
  n += std::snprintf(buffer + n, sizeof buffer - n, "%02u:%02u:%02u", hours, minutes, seconds);
  if (fraction) std::snprintf(buffer + n, sizeof buffer - n, ".%07u", fraction);
  return buffer;
}

}  // namespace engine
