/*
 * Reads and writes two-line element sets by fixed column positions. ParseTle wraps both lines,
 * checks their line numbers and checksums, converts the fields one by one and finally derives the
 * Julian epoch through the calendar functions. A field that cannot be read throws TleError, while
 * a doubtful but readable set goes to Warn. FormatTle works the other way and reports values that
 * do not fit with std::invalid_argument. The warning handler is the one piece of shared state, and
 * a mutex guards it.
 */
#include "sgp4/Tle.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <cstdlib>
#include <string>

#include "sgp4/Time.h"

namespace sgp4 {

namespace {

// A function-local static is built on first use, and that construction is thread-safe, so warnings
// work even during the static initialisation of other files. Hold this mutex for any access to
// Handler().
std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}
WarningHandler& Handler() {
  static WarningHandler handler;
  return handler;
}

// The result points into the caller's characters. The casts matter because isspace is undefined
// for negative char values, which bytes above 127 can be.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// One element line and the rules for reading its columns (1-based, inclusive).
class Line {
 public:
  // Keeps a view and not a copy, so the text must outlive the Line.
  Line(std::string_view text, int number) : text_(text), number_(number) {
    // Line ends (CR from files written elsewhere) are not part of the columns.
    while (!text_.empty() && (text_.back() == '\r' || text_.back() == '\n')) text_.remove_suffix(1);
  }

  // Clips at the end of the text: a line cut short gives a shorter or empty view instead of an
  // exception from substr. Columns 69 to 69 become index 68, length 1.
  std::string_view Columns(int first, int last) const {
    const size_t begin = static_cast<size_t>(first - 1);
    if (begin >= text_.size()) return {};
    return text_.substr(begin, std::min(text_.size(), static_cast<size_t>(last)) - begin);
  }

  [[noreturn]] void Fail(int first, int last, const std::string& message) const {
    throw TleError(number_, first, last, message);
  }

  // Returns the trimmed field, so the callers never see an empty view. Blank columns and columns
  // past the end of the line both count as missing.
  std::string_view Required(int first, int last, const char* field) const {
    std::string_view s = Trim(Columns(first, last));
    if (s.empty()) Fail(first, last, std::string(field) + " is missing");
    return s;
  }

  double Double(int first, int last, const char* field) const {
    std::string_view s = Required(first, last, field);
    double value = 0;
    if (!ParseDouble(s, value)) Fail(first, last, std::string(field) + " '" + std::string(s) + "' is not a number");
    return value;
  }

  // A blank optional field reads as 0, but one with unreadable content still throws.
  long Integer(int first, int last, const char* field, bool optional = false) const {
    std::string_view s = Trim(Columns(first, last));
    if (s.empty()) {
      if (optional) return 0;
      Fail(first, last, std::string(field) + " is missing");
    }
    long value = 0;
    // from_chars does not accept a leading plus sign.
    if (s.front() == '+') s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end check refuses trailing characters, as in "12x", and ec reports a number too large
    // for long.
    if (ec != std::errc() || end != s.data() + s.size())
      Fail(first, last, std::string(field) + " '" + std::string(s) + "' is not a whole number");
    return value;
  }

  // Eight columns "sMMMMMsE": a signed mantissa with an assumed leading decimal point and a signed
  // power of ten, as in " 28098-4" = 0.28098e-4.
  double Exponential(int first, const char* field) const {
    const int last = first + 7;
    std::string_view raw = Columns(first, last);
    if (Trim(raw).empty()) Fail(first, last, std::string(field) + " is missing");
    // The first six columns hold the sign and mantissa, the last two the signed exponent. "
    // 28098-4" splits into "28098" and "-4".
    std::string_view mantissa = Trim(raw.substr(0, std::min<size_t>(6, raw.size())));
    std::string_view exponent = raw.size() > 6 ? Trim(raw.substr(6)) : std::string_view{};
    double sign = 1.0;
    if (!mantissa.empty() && (mantissa.front() == '-' || mantissa.front() == '+')) {
      if (mantissa.front() == '-') sign = -1.0;
      mantissa.remove_prefix(1);
    }
    // A decimal point that is written out is dropped, since it is put back below.
    if (!mantissa.empty() && mantissa.front() == '.') mantissa.remove_prefix(1);
    if (mantissa.empty() || !AllDigits(mantissa))
      Fail(first, last, std::string(field) + " '" + std::string(Trim(raw)) + "' is not a number like 12345-4");
    // A blank exponent leaves the power at 0.
    int power = 0;
    if (!exponent.empty()) {
      int esign = 1;
      if (exponent.front() == '-' || exponent.front() == '+') {
        if (exponent.front() == '-') esign = -1;
        exponent.remove_prefix(1);
      }
      if (exponent.empty() || !AllDigits(exponent))
        Fail(first, last, std::string(field) + " '" + std::string(Trim(raw)) + "' has no valid exponent");
      // At most two characters reach stoi, all of them digits, so it cannot throw.
      power = esign * std::stoi(std::string(exponent));
    }
    double value = 0;
    // The result needs no check, as the mantissa is known to be digits. "28098" becomes 0.28098,
    // and with power -4 the field is 0.000028098.
    ParseDouble("0." + std::string(mantissa), value);
    return sign * value * std::pow(10.0, power);
  }

  int number() const noexcept { return number_; }
  std::string_view text() const noexcept { return text_; }

  // True for an empty view, so callers rule out emptiness themselves.
  static bool AllDigits(std::string_view s) {
    for (char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  }

  // Accepts a whole finite decimal number and nothing else. On failure value may already have been
  // written: "12x" stores 12 before the end check returns false.
  static bool ParseDouble(std::string_view s, double& value) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // from_chars would read "inf" and "nan" as numbers. Their signed forms pass this test and are
    // stopped by isfinite below.
    if (s.empty() || s.front() == '+' || s.front() == 'i' || s.front() == 'n' || s.front() == 'I' || s.front() == 'N')
      return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
  }

 private:
  std::string_view text_;
  int number_;
};

// Reads columns 3 to 7 in either form, plain digits or a letter followed by four digits. Both
// element lines go through here, so their numbers can be compared.
long SatelliteNumber(const Line& line) {
  std::string_view s = Trim(line.Columns(3, 7));
  if (!s.empty() && std::isalpha(static_cast<unsigned char>(s.front()))) {
    // Alpha-5: a letter for the ten-thousands from A = 10 on, skipping I and O.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s.front())));
    if (c == 'I' || c == 'O' || s.size() != 5 || !Line::AllDigits(s.substr(1)))
      line.Fail(3, 7, "satellite number '" + std::string(s) + "' is not a catalogue number");
    // Each skipped letter lowers the ones after it by one: J is 19 - 1 = 18, so J0000 is 180000,
    // and Z is 35 - 2 = 33.
    int lead = c - 'A' + 10;
    if (c > 'I') --lead;
    if (c > 'O') --lead;
    return lead * 10000L + std::stol(std::string(s.substr(1)));
  }
  return line.Integer(3, 7, "satellite number");
}

// A wrong line number is an error, since it suggests swapped or foreign lines whose columns mean
// something else. A missing or wrong checksum is only a warning and the fields are still read.
void CheckLine(const Line& line) {
  if (line.Columns(1, 1) != std::to_string(line.number()))
    line.Fail(1, 1, "line number should be '" + std::to_string(line.number()) + "'");
  const std::string_view given = line.Columns(69, 69);
  const int expected = Checksum(line.text());
  if (given.empty() || given[0] < '0' || given[0] > '9') {
    Warn("line " + std::to_string(line.number()) + " has no checksum in column 69 (expected " +
         std::to_string(expected) + ")");
  } else if (given[0] - '0' != expected) {
    Warn("line " + std::to_string(line.number()) + " checksum " + std::string(given) + " does not match (computed " +
         std::to_string(expected) + "): " + std::string(line.text().substr(0, 69)));
  }
}

}  // namespace

// The message names a single column or a range, and the numbers are also kept for callers that
// want to mark the place.
TleError::TleError(int line, int firstColumn, int lastColumn, const std::string& message)
    : std::runtime_error("element line " + std::to_string(line) +
                         (firstColumn == lastColumn ? ", column " + std::to_string(firstColumn)
                                                    : ", columns " + std::to_string(firstColumn) + "-" +
                                                          std::to_string(lastColumn)) +
                         ": " + message),
      line_(line),
      first_(firstColumn),
      last_(lastColumn) {}

// Replaces the handler for the whole process. An empty function brings back the output to stderr.
void SetWarningHandler(WarningHandler handler) {
  std::lock_guard lock(HandlerMutex());
  Handler() = std::move(handler);
}

void Warn(const std::string& message) {
  // The handler is copied under the lock and called after its release, so a handler may itself
  // call Warn or SetWarningHandler without a deadlock. It also means a call already under way can
  // outlast a replacement on another thread.
  WarningHandler handler;
  {
    std::lock_guard lock(HandlerMutex());
    handler = Handler();
  }
  if (handler) handler(message);
  else std::fprintf(stderr, "sgp4: warning: %s\n", message.c_str());
}

// Stops after column 68, so a finished line of 69 columns and the 68 columns FormatTle has just
// built give the same digit. Letters, spaces, points and plus signs count 0.
int Checksum(std::string_view line) {
  int sum = 0;
  for (size_t i = 0; i < line.size() && i < 68; ++i) {
    const char c = line[i];
    if (c >= '0' && c <= '9') sum += c - '0';
    else if (c == '-') sum += 1;
  }
  return sum % 10;
}

Elements ParseTle(std::string_view line1, std::string_view line2) {
  const Line l1(line1, 1), l2(line2, 2);
  // Both lines are checked before any field is read, so a wrong line number is reported ahead of a
  // bad field.
  CheckLine(l1);
  CheckLine(l2);

  Elements e;
  e.satnum = SatelliteNumber(l1);
  const std::string_view cls = Trim(l1.Columns(8, 8));
  e.classification = cls.empty() ? 'U' : cls[0];
  e.intldesg = std::string(Trim(l1.Columns(10, 17)));
  e.epochyr = static_cast<int>(l1.Integer(19, 20, "epoch year"));
  // Two columns can also hold a sign and a digit, as in "-5", which Integer accepts.
  if (e.epochyr < 0 || e.epochyr > 99) l1.Fail(19, 20, "epoch year must have two digits");
  e.epochdays = l1.Double(21, 32, "epoch day");
  // The upper bound is 367 because day 366 carries a fraction: 366.99 is late on that day.
  if (e.epochdays < 1.0 || e.epochdays >= 367.0) l1.Fail(21, 32, "epoch day must lie between 1 and 366");
  e.ndot = l1.Double(34, 43, "first derivative of mean motion");
  e.nddot = l1.Exponential(45, "second derivative of mean motion");
  e.bstar = l1.Exponential(54, "drag term");
  e.ephtype = static_cast<int>(l1.Integer(63, 63, "ephemeris type", true));
  e.elnum = static_cast<int>(l1.Integer(65, 68, "element set number", true));

  const long satnum2 = SatelliteNumber(l2);
  if (satnum2 != e.satnum)
    Warn("line 2 is for satellite " + std::to_string(satnum2) + ", line 1 for " + std::to_string(e.satnum));
  e.inclination = l2.Double(9, 16, "inclination");
  e.raan = l2.Double(18, 25, "right ascension of the node");
  const std::string_view ecc = l2.Required(27, 33, "eccentricity");
  if (!Line::AllDigits(ecc)) l2.Fail(27, 33, "eccentricity '" + std::string(ecc) + "' must be digits (decimal point assumed)");
  // "0006703" becomes 0.0006703. The digits were checked above, so the result of the parse is not
  // needed.
  Line::ParseDouble("0." + std::string(ecc), e.eccentricity);
  e.argPerigee = l2.Double(35, 42, "argument of perigee");
  e.meanAnomaly = l2.Double(44, 51, "mean anomaly");
  e.meanMotion = l2.Double(53, 63, "mean motion");
  if (e.meanMotion <= 0.0) l2.Fail(53, 63, "mean motion must be positive");
  e.revnum = l2.Integer(64, 68, "revolution number", true);

  e.epochYear = e.epochyr < 57 ? 2000 + e.epochyr : 1900 + e.epochyr;
  int month, day, hour, minute;
  double second;
  // The epoch goes through the calendar to reach a Julian date: day 32.5 of 2024 is February 1st
  // 12:00, giving 2460341.5 and a fraction of 0.5.
  DaysToCalendar(e.epochYear, e.epochdays, month, day, hour, minute, second);
  const JulianDate jd = FromCalendar(e.epochYear, month, day, hour, minute, second);
  e.jdEpoch = jd.day;
  e.jdEpochFraction = jd.fraction;
  return e;
}

Elements ParseTle(std::string_view name, std::string_view line1, std::string_view line2) {
  Elements e = ParseTle(line1, line2);
  name = Trim(name);
  // Both characters must match, so a name that merely begins with 0, such as "0A", stays whole.
  if (name.size() >= 2 && name[0] == '0' && name[1] == ' ') name = Trim(name.substr(2));
  e.name = std::string(name);
  return e;
}

}  // namespace sgp4

namespace sgp4 {

namespace {

// " 12345-6": the sign, five digits of the mantissa 0.12345 and the power of ten.
std::string TleExponential(double v, const char* field) {
  // Zero has no logarithm, so it is written directly.
  if (v == 0) return " 00000-0";
  // Picks the power that brings the mantissa into [0.1, 1). For 0.000028098 the logarithm is about
  // -4.55, its floor -5 and the exponent -4, which leaves 28098.
  int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
  long mantissa = std::lround(std::fabs(v) / std::pow(10.0, exponent) * 1e5);
  // Rounding can reach six digits: 0.9999996 gives 100000, which becomes 10000 with the exponent
  // raised to 1.
  if (mantissa >= 100000) {
    mantissa /= 10;
    ++exponent;
  }
  // The exponent has one column for its digit.
  if (exponent < -9 || exponent > 9) throw std::invalid_argument(std::string(field) + " does not fit its columns");
  char out[48];
  std::snprintf(out, sizeof out, "%c%05ld%c%d", v < 0 ? '-' : ' ', mantissa, exponent < 0 ? '-' : '+',
                std::abs(exponent));
  return out;
}

// Pads with spaces or zeros to exactly width characters. The check is on the printed text, so it
// covers rounding and the sign too: with width 8 and 4 decimals 100 fits, while 1000 needs nine
// characters and throws.
std::string TleFixed(double v, int width, int decimals, const char* field, bool zeros = false) {
  char out[48];
  std::snprintf(out, sizeof out, zeros ? "%0*.*f" : "%*.*f", width, decimals, v);
  if (static_cast<int>(std::string_view(out).size()) != width) {
    throw std::invalid_argument(std::string(field) + " does not fit its columns");
  }
  return out;
}

}  // namespace

void FormatTle(const Elements& e, std::string& line1, std::string& line2) {
  if (e.satnum < 0 || e.satnum > 99999) throw std::invalid_argument("the catalogue number does not fit its columns");
  // Written as a negated range so that NaN, for which both comparisons are false, is refused as
  // well.
  if (!(e.eccentricity >= 0 && e.eccentricity < 1)) throw std::invalid_argument("the eccentricity must lie in [0, 1)");
  if (!(std::fabs(e.ndot) < 1)) throw std::invalid_argument("the first derivative of mean motion does not fit its columns");
  char ndot[16];
  std::snprintf(ndot, sizeof ndot, "%.8f", std::fabs(e.ndot));  // "0.00001000"
  char buffer[256];
  // The pieces add up to exactly 68 columns, which the checksum step relies on. The ndot + 1 skips
  // the leading zero, so 0.00001000 fills nine columns after its sign. The designator is padded or
  // cut to eight, and the element number keeps its last four digits.
  std::snprintf(buffer, sizeof buffer, "1 %05ld%c %-8.8s %02d%s %c%s %s %s %d %4d", e.satnum, e.classification,
                e.intldesg.c_str(), e.epochYear % 100, TleFixed(e.epochdays, 12, 8, "the epoch day", true).c_str(),
                e.ndot < 0 ? '-' : ' ', ndot + 1, TleExponential(e.nddot, "the second derivative of mean motion").c_str(),
                TleExponential(e.bstar, "the drag term").c_str(), e.ephtype % 10, e.elnum % 10000);
  line1 = buffer;
  line1 += static_cast<char>('0' + Checksum(line1));
  // No space stands between mean motion (columns 53 to 63) and the revolution number (64 to 68),
  // so the fixed widths alone separate them. The revolution number wraps at 100000.
  std::snprintf(buffer, sizeof buffer, "2 %05ld %s %s %07ld %s %s %s%5ld", e.satnum,
                TleFixed(e.inclination, 8, 4, "the inclination").c_str(), TleFixed(e.raan, 8, 4, "the node").c_str(),
                std::lround(e.eccentricity * 1e7), TleFixed(e.argPerigee, 8, 4, "the argument of perigee").c_str(),
                TleFixed(e.meanAnomaly, 8, 4, "the mean anomaly").c_str(),
                TleFixed(e.meanMotion, 11, 8, "the mean motion").c_str(), e.revnum % 100000);
  line2 = buffer;
  line2 += static_cast<char>('0' + Checksum(line2));
}

}  // namespace sgp4
