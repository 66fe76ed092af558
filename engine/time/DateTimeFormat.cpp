// Custom date-time patterns: writing (DateTime::ToString) and reading (DateTime::ParseExact).
#include <array>
#include <charconv>
#include <cstdio>

#include "engine/time/DateTime.h"
#include "engine/time/TimeZoneInfo.h"

namespace engine {
namespace {

// Writing indexes this with month - 1 and reading turns the index back into k + 1, so the order
// matters.
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kMonthAbbreviations = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday comes first because DayOfWeek counts from Sunday = 0; writing and reading both use that
// number as the index.
constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> kDayAbbreviations = {"Sun", "Mon", "Tue", "Wed",
                                                          "Thu", "Fri", "Sat"};
// Converts between ticks and fraction digits: a second has 10^7 ticks, so n digits go with the
// factor kPow10[7 - n], for n from 0 to 7.
constexpr int kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// ParseExact recognises a pattern error by the opening words of this message, so the two texts
// must change together.
[[noreturn]] void BadPattern(std::string_view format, const std::string& why) {
  throw DateTimeError("invalid date-time pattern \"" + std::string(format) + "\": " + why);
}

size_t RunLength(std::string_view s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && s[i + n] == s[i]) ++n;
  return n;
}

// `value` in decimal, zero-padded to `width` characters (the sign counts); a run of pattern
// letters can be any length, so the padding is not bounded by a buffer.
void AppendNumber(std::string& out, int64_t value, size_t width) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::string_view digits(buffer, static_cast<size_t>(end - buffer));
  // The sign takes one place of the width: -5 at width 3 becomes "-05".
  if (value < 0) {
    out += '-';
    digits.remove_prefix(1);
    width = width > 0 ? width - 1 : 0;
  }
  // The test comes before the subtraction because both sizes are unsigned and the difference would
  // wrap for a number longer than its width.
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

// Reads a quoted literal starting at the opening quote; returns the index after the closing one.
size_t ReadQuoted(std::string_view format, size_t i, std::string& literal) {
  char quote = format[i++];
  while (i < format.size() && format[i] != quote) {
    // A backslash keeps the next character, even the quote itself. As the last character it leaves
    // i at the end, so the check below raises the unterminated error.
    if (format[i] == '\\') {
      if (++i == format.size()) break;
    }
    literal += format[i++];
  }
  if (i == format.size()) BadPattern(format, std::string("unterminated ") + quote + " quote");
  return i + 1;
}

// Splits a pattern into letters with their repeat count, or literal text. Both directions
// walk patterns the same way through this.
template <class OnToken, class OnLiteral>
void WalkPattern(std::string_view format, OnToken onToken, OnLiteral onLiteral) {
  // Patterns are checked only as the walk reaches them, so when reading, a text mismatch near the
  // start is reported before a pattern error further on.
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    switch (c) {
      case 'y': case 'M': case 'd': case 'h': case 'H': case 'm': case 's':
      case 'f': case 'F': case 't': case 'z': case 'g': {
        size_t n = RunLength(format, i);
        // This limit keeps the index 7 - n inside kPow10 for the callbacks of both directions.
        if ((c == 'f' || c == 'F') && n > 7) BadPattern(format, "more than 7 fraction digits");
        onToken(c, n);
        i += n;
        break;
      }
      case 'K':
        onToken(c, 1);
        ++i;
        break;
      case '\'':
      case '"': {
        std::string literal;
        i = ReadQuoted(format, i, literal);
        onLiteral(std::string_view(literal));
        break;
      }
      case '\\':
        if (i + 1 == format.size()) BadPattern(format, "a backslash ends the pattern");
        onLiteral(format.substr(i + 1, 1));
        i += 2;
        break;
      case '%': {
        // "%d" is the letter d on its own, whatever follows it.
        if (i + 1 == format.size() || format[i + 1] == '%')
          BadPattern(format, "\"%\" must be followed by a pattern letter");
        char next = format[i + 1];
        // These are the same letters as the cases above. A letter added there but not here would
        // come out as plain text after "%".
        if (std::string_view("yMdhHmsfFtzgK").find(next) != std::string_view::npos)
          onToken(next, 1);
        else
          onLiteral(format.substr(i + 1, 1));
        i += 2;
        break;
      }
      default:
        // Goes byte by byte: a multi-byte UTF-8 character arrives as several literals in order,
        // which yields the same bytes.
        onLiteral(format.substr(i, 1));
        ++i;
    }
  }
}

// The sign is written first and the rest computed from the magnitude, so that division and
// remainder stay positive: -3:30 is 210 minutes and gives "-3", "-03" or "-03:30" for n of 1, 2 or
// 3. The shorter forms drop the minutes.
void AppendOffset(std::string& out, int64_t offsetTicks, size_t n) {
  out += offsetTicks < 0 ? '-' : '+';
  int64_t minutes = (offsetTicks < 0 ? -offsetTicks : offsetTicks) / TimeSpan::TicksPerMinute;
  if (n == 1) {
    AppendNumber(out, minutes / 60, 1);
  } else {
    AppendNumber(out, minutes / 60, 2);
    if (n >= 3) {
      out += ':';
      AppendNumber(out, minutes % 60, 2);
    }
  }
}

// An unspecified value is relabelled as local before the lookup, so "z" shows the local offset for
// it, while "K" writes nothing.
int64_t LocalOffsetTicks(const DateTime& value) {
  if (value.Kind() == DateTimeKind::Utc) return 0;
  return TimeZoneInfo::GetUtcOffset(DateTime::SpecifyKind(value, DateTimeKind::Local)).Ticks();
}

}  // namespace

std::string DateTime::ToString(std::string_view format) const {
  const int year = Year(), month = Month(), day = Day(), hour = Hour();
  // Ticks within the current second, 0 to 9,999,999; the "f" and "F" cases cut their digits from
  // this.
  const int64_t fraction = ticks_ % TimeSpan::TicksPerSecond;
  std::string out;
  out.reserve(format.size() + 8);
  auto onToken = [&](char c, size_t n) {
    switch (c) {
      case 'y':
        // For 2005, "yy" gives "05" and "y" gives "5"; from three letters on the whole year is
        // padded to the run's length.
        if (n <= 2) AppendNumber(out, year % 100, n);
        else AppendNumber(out, year, n);
        break;
      case 'M':
        if (n <= 2) AppendNumber(out, month, n);
        else out += (n == 3 ? kMonthAbbreviations : kMonthNames)[month - 1];
        break;
      case 'd':
        if (n <= 2) AppendNumber(out, day, n);
        else out += (n == 3 ? kDayAbbreviations : kDayNames)[DayOfWeek()];
        break;
      // Hours 0 and 12 both show as 12, and 13 shows as 1. Runs longer than two letters are
      // treated as two, here and in the cases below.
      case 'h': AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, std::min<size_t>(n, 2)); break;
      case 'H': AppendNumber(out, hour, std::min<size_t>(n, 2)); break;
      case 'm': AppendNumber(out, Minute(), std::min<size_t>(n, 2)); break;
      case 's': AppendNumber(out, Second(), std::min<size_t>(n, 2)); break;
      case 'f': AppendNumber(out, fraction / kPow10[7 - n], n); break;
      case 'F': {
        // With "FFF", 500,000 ticks (0.05 s) give 50 here; the loop strips it to 5 and n to 2, and
        // padding to n restores the leading zero: "05".
        int64_t digits = fraction / kPow10[7 - n];
        if (digits == 0) {
          // Nothing to show: a decimal point written just before goes too.
          if (!out.empty() && out.back() == '.') out.pop_back();
          break;
        }
        // Ends because digits is not 0 at this point; n shrinks along with it so that the padding
        // still fits.
        while (digits % 10 == 0) {
          digits /= 10;
          --n;
        }
        AppendNumber(out, digits, n);
        break;
      }
      case 't': {
        const char* designator = hour < 12 ? "AM" : "PM";
        out += n == 1 ? std::string(1, designator[0]) : std::string(designator);
        break;
      }
      case 'z': AppendOffset(out, LocalOffsetTicks(*this), n); break;
      case 'K':
        if (kind_ == DateTimeKind::Utc) out += 'Z';
        else if (kind_ == DateTimeKind::Local) AppendOffset(out, LocalOffsetTicks(*this), 3);
        break;
      case 'g': out += "A.D."; break;
    }
  };
  WalkPattern(format, onToken, [&](std::string_view literal) { out += literal; });
  return out;
}

namespace {

// Reading state: what the pattern asked for and what the text gave.
struct Parsed {
  // -1 marks a date field the pattern did not ask for, which Build needs to know to choose a
  // default. The time fields can simply start at 0.
  int year = -1, month = -1, day = -1;
  int hour = 0, minute = 0, second = 0;
  int64_t fraction = 0;  // ticks
  // Never used to find the date, only compared with it in Build.
  int dayOfWeek = -1;
  int meridiem = -1;  // 0 AM, 1 PM
  std::optional<int64_t> offsetTicks;
};

// A cursor over the text. A read that fails leaves the position where it was, so callers can try
// alternatives one after another, and pos_ never passes the end of the text.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }

  // Between minDigits and maxDigits decimal digits, as many as there are.
  bool Digits(size_t minDigits, size_t maxDigits, int64_t& value) {
    // Takes as many digits as allowed, then puts the position back if there were too few. Asked
    // for exactly two, "7:" fails and the 7 stays unread.
    size_t start = pos_;
    value = 0;
    while (pos_ < text_.size() && pos_ - start < maxDigits && text_[pos_] >= '0' &&
           text_[pos_] <= '9')
      value = value * 10 + (text_[pos_++] - '0');
    if (pos_ - start >= minDigits) return true;
    pos_ = start;
    return false;
  }
  // A single letter reads one or two digits, greedily: "Md" on "123" is month 12, day 3. Longer
  // runs need exactly n digits.
  bool Number(size_t n, int64_t& value) { return n == 1 ? Digits(1, 2, value) : Digits(n, n, value); }

  bool Literal(std::string_view literal) {
    if (text_.substr(pos_, literal.size()) != literal) return false;
    pos_ += literal.size();
    return true;
  }

  // The longest name of the list matching here, case-insensitively; its index or -1.
  template <size_t N>
  int Name(const std::array<const char*, N>& names) {
    int best = -1;
    size_t bestLength = 0;
    for (size_t k = 0; k < N; ++k) {
      std::string_view name = names[k];
      if (name.size() > bestLength && MatchesIgnoringCase(name)) {
        best = static_cast<int>(k);
        bestLength = name.size();
      }
    }
    pos_ += bestLength;
    return best;
  }

  bool Sign(int& sign) {
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
      sign = text_[pos_++] == '-' ? -1 : 1;
      return true;
    }
    return false;
  }

  size_t Position() const { return pos_; }

 private:
  // Folds ASCII letters only, which is enough for the English name tables.
  bool MatchesIgnoringCase(std::string_view name) const {
    if (text_.size() - pos_ < name.size()) return false;
    for (size_t k = 0; k < name.size(); ++k) {
      char a = text_[pos_ + k], b = name[k];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
      if (a != b) return false;
    }
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// Internal signal that the text does not fit. ParseExact turns it into a DateTimeError, so it does
// not reach callers.
struct ParseFailure {
  std::string why;
};

// Reads `text`; throws ParseFailure when it does not match (DateTimeError for a bad pattern).
Parsed Read(std::string_view text, std::string_view format) {
  Parsed p;
  Reader r(text);
  // Always throws, so the code after a call to it runs only when the read succeeded.
  auto fail = [&](const std::string& why) -> void {
    throw ParseFailure{why + " at position " + std::to_string(r.Position())};
  };
  auto number = [&](size_t n, const char* what) {
    int64_t v = 0;
    if (!r.Number(n, v)) fail(std::string("expected the ") + what);
    return v;
  };
  auto offset = [&](size_t n) {
    int sign = 1;
    if (!r.Sign(sign)) fail("expected the offset sign");
    int64_t hours = number(n == 1 ? 1 : 2, "offset hours");
    int64_t minutes = 0;
    if (n >= 3) {
      if (!r.Literal(":")) fail("expected \":\" in the offset");
      minutes = number(2, "offset minutes");
    }
    // Accepts hours up to 14 and minutes up to 59, with either sign.
    if (hours > 14 || minutes > 59) fail("offset out of range");
    p.offsetTicks = sign * (hours * TimeSpan::TicksPerHour + minutes * TimeSpan::TicksPerMinute);
  };
  auto onToken = [&](char c, size_t n) {
    switch (c) {
      case 'y':
        if (n <= 2) {
          // Two digits: 00-49 are 2000-2049, 50-99 are 1950-1999.
          int64_t v = number(n, "year");
          p.year = static_cast<int>(v < 50 ? 2000 + v : (v < 100 ? 1900 + v : v));
        } else {
          int64_t v = 0;
          // "yyyy" needs exactly four digits, while "yyy" takes three or four.
          if (!r.Digits(n, std::max<size_t>(n, 4), v)) fail("expected the year");
          p.year = static_cast<int>(v);
        }
        break;
      case 'M':
        if (n <= 2) {
          p.month = static_cast<int>(number(n, "month"));
        } else {
          int k = r.Name(n == 3 ? kMonthAbbreviations : kMonthNames);
          if (k < 0) fail("expected a month name");
          p.month = k + 1;
        }
        break;
      case 'd':
        if (n <= 2) {
          p.day = static_cast<int>(number(n, "day"));
        } else {
          p.dayOfWeek = r.Name(n == 3 ? kDayAbbreviations : kDayNames);
          if (p.dayOfWeek < 0) fail("expected a day name");
        }
        break;
      case 'h':
        p.hour = static_cast<int>(number(std::min<size_t>(n, 2), "hour"));
        break;
      case 'H': p.hour = static_cast<int>(number(std::min<size_t>(n, 2), "hour")); break;
      case 'm': p.minute = static_cast<int>(number(std::min<size_t>(n, 2), "minute")); break;
      case 's': p.second = static_cast<int>(number(std::min<size_t>(n, 2), "second")); break;
      case 'f':
      case 'F': {
        int64_t v = 0;
        size_t start = r.Position();
        // "f" demands all n digits; "F" accepts fewer, even none. The scale follows the digits
        // actually read: "25" under "FFF" is 25 * 10^5 = 2,500,000 ticks, a quarter of a second.
        if (!r.Digits(c == 'f' ? n : 0, n, v)) fail("expected the fraction");
        size_t digits = r.Position() - start;
        p.fraction = v * kPow10[7 - digits];
        break;
      }
      case 't': {
        // Takes all capitals or all small letters, not a mixture. The !am test stops a second
        // marker from being consumed after the first.
        bool am = r.Literal(n == 1 ? "A" : "AM") || r.Literal(n == 1 ? "a" : "am");
        bool pm = !am && (r.Literal(n == 1 ? "P" : "PM") || r.Literal(n == 1 ? "p" : "pm"));
        if (!am && !pm) fail("expected AM or PM");
        p.meridiem = pm ? 1 : 0;
        break;
      }
      case 'z': offset(n); break;
      case 'K':
        // The offset is optional here: with neither "Z" nor a sign nothing is consumed,
        // offsetTicks stays empty and the caller's kind is kept.
        if (r.Literal("Z")) p.offsetTicks = 0;
        else if (!r.AtEnd() && (text[r.Position()] == '+' || text[r.Position()] == '-')) offset(3);
        break;
      case 'g':
        if (!r.Literal("A.D.") && !r.Literal("AD")) fail("expected the era");
        break;
    }
  };
  WalkPattern(format, onToken, [&](std::string_view literal) {
    if (!r.Literal(literal)) fail("expected \"" + std::string(literal) + "\"");
  });
  // The pattern must account for the whole text, trailing spaces included.
  if (!r.AtEnd()) fail("unexpected text");
  return p;
}

// Turns the fields into a value in a fixed order: the 12-hour clock, missing date fields, the
// range checks of the DateTime constructor, the day name, and last the offset.
DateTime Build(const Parsed& parsed, DateTimeKind kind) {
  Parsed p = parsed;
  if (p.meridiem >= 0) {
    if (p.hour > 12) throw ParseFailure{"hour " + std::to_string(p.hour) + " with AM/PM"};
    // 12 AM is hour 0 and 12 PM stays 12; 1 PM becomes 13.
    if (p.meridiem == 0 && p.hour == 12) p.hour = 0;
    if (p.meridiem == 1 && p.hour < 12) p.hour += 12;
  }
  if (p.year < 0 || p.month < 0 || p.day < 0) {
    // Read once, so that year, month and day come from the same date even around midnight. A time
    // alone lands on today, but "MM" alone gives the first of that month in the current year.
    DateTime today = DateTime::Today();
    if (p.month < 0 && p.day < 0 && p.year < 0) {
      p.year = today.Year();
      p.month = today.Month();
      p.day = today.Day();
    } else {
      if (p.year < 0) p.year = today.Year();
      if (p.month < 0) p.month = 1;
      if (p.day < 0) p.day = 1;
    }
  }
  DateTime value(p.year, p.month, p.day, p.hour, p.minute, p.second, kind);
  // The fraction is below one second, so adding it cannot carry into the next second or day.
  value = value.AddTicks(p.fraction);
  // Must come before the offset is applied: the name belongs to the date as written, and the
  // conversion can move the value to another day.
  if (p.dayOfWeek >= 0 && p.dayOfWeek != value.DayOfWeek())
    throw ParseFailure{"the day name does not match the date"};
  if (p.offsetTicks) {
    // The written time minus its offset is universal time: 12:00 +08:00 becomes 04:00 UTC, then
    // local time. The kind argument has no effect on this path.
    value = DateTime::SpecifyKind(value, DateTimeKind::Utc).AddTicks(-*p.offsetTicks).ToLocalTime();
  }
  return value;
}

}  // namespace

DateTime DateTime::ParseExact(std::string_view text, std::string_view format, DateTimeKind kind) {
  try {
    return Build(Read(text, format), kind);
  } catch (const ParseFailure& failure) {
    throw DateTimeError("cannot read \"" + std::string(text) + "\" as \"" + std::string(format) +
                        "\": " + failure.why);
  } catch (const DateTimeError& error) {
    // A pattern error already names the pattern and goes on unchanged. Others, such as the
    // constructor refusing 30 February, are wrapped so that the message shows the text and
    // pattern.
    if (std::string_view(error.what()).starts_with("invalid date-time pattern")) throw;
    throw DateTimeError("cannot read \"" + std::string(text) + "\" as \"" + std::string(format) +
                        "\": " + error.what());
  }
}

std::optional<DateTime> DateTime::TryParseExact(std::string_view text, std::string_view format,
                                                DateTimeKind kind) {
  // Since pattern errors are DateTimeErrors too, a broken pattern gives an empty result here, just
  // like text that does not match.
  try {
    return ParseExact(text, format, kind);
  } catch (const DateTimeError&) {
    return std::nullopt;
  }
}

}  // namespace engine
