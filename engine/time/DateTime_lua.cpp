// Date-times and time spans as scripts see them: values copied in and out, with the operators
// of their arithmetic and comparisons.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time/DateTime.h"
#include "engine/time/TimeSpan.h"
#include "script/Lua.h"

namespace script::detail {

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

namespace {

// Registers spans. Functions taken directly by address keep their C++ signature; lambdas spell out
// the argument types where operators or several constructor forms are involved. Multiplication is
// given in both orders, so a factor can stand on either side of the span, while division takes the
// span on the left and a number or another span on the right.
void BindTimeSpan(State& s) {
  // The number of arguments separates the constructors. A single number is ticks of 100
  // nanoseconds, so 10,000,000 is one second, not a count of seconds or days; the forms with four
  // and five numbers start with days.
  Class<TimeSpan>(s, "TimeSpan")
      .Constructor(Ctor<TimeSpan>(), [](int64_t ticks) { return TimeSpan(ticks); }, Ctor<TimeSpan, int, int, int>(),
                   [](int d, int h, int m, int sec) { return TimeSpan(d, h, m, sec); },
                   [](int d, int h, int m, int sec, int ms) { return TimeSpan(d, h, m, sec, ms); })
      .Property("Ticks", &TimeSpan::Ticks)
      .Property("Days", &TimeSpan::Days)
      .Property("Hours", &TimeSpan::Hours)
      .Property("Minutes", &TimeSpan::Minutes)
      .Property("Seconds", &TimeSpan::Seconds)
      .Property("Milliseconds", &TimeSpan::Milliseconds)
      .Property("TotalDays", &TimeSpan::TotalDays)
      .Property("TotalHours", &TimeSpan::TotalHours)
      .Property("TotalMinutes", &TimeSpan::TotalMinutes)
      .Property("TotalSeconds", &TimeSpan::TotalSeconds)
      .Property("TotalMilliseconds", &TimeSpan::TotalMilliseconds)
      .Method("Duration", &TimeSpan::Duration)
      .Method("Negate", &TimeSpan::Negate)
      .Method("Add", [](const TimeSpan& a, const TimeSpan& b) { return a + b; })
      .Method("Subtract", [](const TimeSpan& a, const TimeSpan& b) { return a - b; })
      .Method("ToString", [](const TimeSpan& t) { return t.ToString(); })
      .StaticProperty("Zero", &TimeSpan::Zero)
      .StaticProperty("MaxValue", &TimeSpan::MaxValue)
      .StaticProperty("MinValue", &TimeSpan::MinValue)
      .StaticMethod("FromDays", &TimeSpan::FromDays)
      .StaticMethod("FromHours", &TimeSpan::FromHours)
      .StaticMethod("FromMinutes", &TimeSpan::FromMinutes)
      .StaticMethod("FromSeconds", &TimeSpan::FromSeconds)
      .StaticMethod("FromMilliseconds", &TimeSpan::FromMilliseconds)
      .StaticMethod("FromTicks", &TimeSpan::FromTicks)
      .Operator(Op::Add, [](const TimeSpan& a, const TimeSpan& b) { return a + b; })
      .Operator(Op::Sub, [](const TimeSpan& a, const TimeSpan& b) { return a - b; })
      .Operator(Op::Unm, [](const TimeSpan& t) { return -t; })
      .Operator(Op::Mul, [](const TimeSpan& t, double f) { return t * f; }, [](double f, const TimeSpan& t) { return f * t; })
      .Operator(Op::Div, [](const TimeSpan& t, double d) { return t / d; },
                [](const TimeSpan& a, const TimeSpan& b) { return a / b; })
      .Operator(Op::Eq, [](const TimeSpan& a, const TimeSpan& b) { return a == b; })
      .Operator(Op::Lt, [](const TimeSpan& a, const TimeSpan& b) { return a < b; })
      .Operator(Op::Le, [](const TimeSpan& a, const TimeSpan& b) { return a <= b; })
      .Operator(Op::ToString, [](const TimeSpan& t) { return t.ToString(); });
}

// Registers the kind enum and the date-time class. The Add... and conversion methods are const and
// return a new value, so a script has to keep the result: calling AddDays alone leaves the
// original as it was. Subtraction has two overloads, as operator and as method: another date-time
// gives a TimeSpan, a span gives a DateTime. Addition is bound only with the date-time on the left
// and the span on the right.
void BindDateTime(State& s) {
  // The enum goes first because the constructors, SpecifyKind and ParseExact below all take a
  // DateTimeKind.
  Enum<DateTimeKind>(s, "DateTimeKind",
                     {{"Unspecified", DateTimeKind::Unspecified}, {"Utc", DateTimeKind::Utc}, {"Local", DateTimeKind::Local}});
  // Only the tick form and the form with milliseconds accept a kind; dates built from three or six
  // numbers are unspecified, and SpecifyKind can relabel them. Equality and ordering use ticks
  // alone, so equal ticks with different kinds compare equal, and CompareTo returns 0 for them.
  // The default text stops at whole seconds, so two values that print alike can still differ.
  Class<DateTime>(s, "DateTime")
      .Constructor(Ctor<DateTime>(), [](int64_t ticks, std::optional<DateTimeKind> kind) {
        // Ticks are taken as int64_t because a double is exact only up to 2^53, about 9.0e15, and
        // the Unix epoch alone is about 6.2e17 ticks. A C++ default argument does not carry over
        // into a lambda, hence the optional kind with its fallback.
        return DateTime(ticks, kind.value_or(DateTimeKind::Unspecified));
      },
                   [](int y, int m, int d) { return DateTime(y, m, d); },
                   [](int y, int m, int d, int h, int mi, int sec) { return DateTime(y, m, d, h, mi, sec); },
                   [](int y, int m, int d, int h, int mi, int sec, int ms, std::optional<DateTimeKind> kind) {
                     // Eight arguments at most: to set a kind here, the milliseconds must be given
                     // too, even when they are 0.
                     return DateTime(y, m, d, h, mi, sec, ms, kind.value_or(DateTimeKind::Unspecified));
                   })
      .Property("Year", &DateTime::Year)
      .Property("Month", &DateTime::Month)
      .Property("Day", &DateTime::Day)
      .Property("Hour", &DateTime::Hour)
      .Property("Minute", &DateTime::Minute)
      .Property("Second", &DateTime::Second)
      .Property("Millisecond", &DateTime::Millisecond)
      .Property("DayOfWeek", &DateTime::DayOfWeek)
      .Property("DayOfYear", &DateTime::DayOfYear)
      .Property("Ticks", &DateTime::Ticks)
      .Property("Kind", &DateTime::Kind)
      .Property("Date", &DateTime::Date)
      .Property("TimeOfDay", &DateTime::TimeOfDay)
      .Method("Add", &DateTime::Add)
      .Method("AddTicks", &DateTime::AddTicks)
      .Method("AddMilliseconds", &DateTime::AddMilliseconds)
      .Method("AddSeconds", &DateTime::AddSeconds)
      .Method("AddMinutes", &DateTime::AddMinutes)
      .Method("AddHours", &DateTime::AddHours)
      .Method("AddDays", &DateTime::AddDays)
      .Method("AddMonths", &DateTime::AddMonths)
      .Method("AddYears", &DateTime::AddYears)
      .Method("Subtract", [](const DateTime& a, const DateTime& b) { return a - b; },
              [](const DateTime& a, const TimeSpan& b) { return a - b; })
      .Method("ToLocalTime", &DateTime::ToLocalTime)
      .Method("ToUniversalTime", &DateTime::ToUniversalTime)
      .Method("ToString", [](const DateTime& dt, std::optional<std::string_view> format) {
        // A missing format and an empty one differ: without a format the text is "yyyy-MM-dd
        // HH:mm:ss", while an empty pattern has no tokens and gives an empty string.
        return format ? dt.ToString(*format) : dt.ToString();
      })
      .Method("CompareTo", [](const DateTime& a, const DateTime& b) { return a < b ? -1 : a == b ? 0 : 1; })
      .Method("Equals", [](const DateTime& a, const DateTime& b) { return a == b; })
      .StaticProperty("Now", &DateTime::Now)
      .StaticProperty("UtcNow", &DateTime::UtcNow)
      .StaticProperty("Today", &DateTime::Today)
      .StaticProperty("MinValue", &DateTime::MinValue)
      .StaticProperty("MaxValue", &DateTime::MaxValue)
      .StaticProperty("UnixEpoch", &DateTime::UnixEpoch)
      .StaticMethod("DaysInMonth", &DateTime::DaysInMonth)
      .StaticMethod("IsLeapYear", &DateTime::IsLeapYear)
      .StaticMethod("SpecifyKind", &DateTime::SpecifyKind)
      .StaticMethod("ParseExact", [](std::string_view text, std::string_view format, std::optional<DateTimeKind> kind) {
        // The kind applies only when the text carries no offset; one read through "z" or "K" makes
        // the result local. Text that does not match raises DateTimeError.
        return DateTime::ParseExact(text, format, kind.value_or(DateTimeKind::Unspecified));
      })
      .Operator(Op::Sub, [](const DateTime& a, const DateTime& b) { return a - b; },
                [](const DateTime& a, const TimeSpan& b) { return a - b; })
      .Operator(Op::Add, [](const DateTime& a, const TimeSpan& b) { return a + b; })
      .Operator(Op::Eq, [](const DateTime& a, const DateTime& b) { return a == b; })
      .Operator(Op::Lt, [](const DateTime& a, const DateTime& b) { return a < b; })
      .Operator(Op::Le, [](const DateTime& a, const DateTime& b) { return a <= b; })
      .Operator(Op::ToString, [](const DateTime& dt) { return dt.ToString(); });
}

}  // namespace

void RegisterDateTimes(State& state) {
  // Spans come first because the date-time signatures use them, as in Add, TimeOfDay and the
  // subtraction operators.
  BindTimeSpan(state);
  BindDateTime(state);
}

}  // namespace script::detail
