// The browser build's floating-point conversions (compat/charconv) against the native library's:
// the same text for the same value, and the same value read back.
#include "compat/charconv"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

// fmt: a format, or none for the overload without one.
template <class T>
std::string Native(T value, std::optional<std::chars_format> fmt) {
  // Fixed notation needs the most room: 5e-324 prints as "0.", 323 zeros and a 5, which is 326
  // characters, and the largest double has 309 digits before the point.
  char buffer[512];
  auto [end, ec] = fmt ? std::to_chars(buffer, buffer + sizeof buffer, value, *fmt)
                       : std::to_chars(buffer, buffer + sizeof buffer, value);
  EXPECT_EQ(ec, std::errc());
  return std::string(buffer, end);
}

// Hands ShortestChars the same cases as Native. No format becomes a true last argument, because
// to_chars without a format chooses the shorter of fixed and scientific, which is a different rule
// from general.
template <class T>
std::string Compat(T value, std::optional<std::chars_format> fmt) {
  char buffer[512];
  auto [end, ec] = vantaro_compat::ShortestChars(buffer, buffer + sizeof buffer, value,
                                                 fmt.value_or(std::chars_format::general), !fmt);
  EXPECT_EQ(ec, std::errc());
  return std::string(buffer, end);
}

// T must stay the type of the value, since the shortest digits depend on it: 0.1f prints as 0.1,
// but widened to double it would need 0.10000000149011612. The cast to double serves only the
// failure message.
template <class T>
void ExpectSameText(T value) {
  for (auto fmt : {std::optional<std::chars_format>(), std::optional(std::chars_format::general),
                   std::optional(std::chars_format::scientific), std::optional(std::chars_format::fixed)})
    EXPECT_EQ(Compat(value, fmt), Native(value, fmt)) << "value " << double(value) << " format " << (fmt ? int(*fmt) : 0);
}

TEST(CompatCharconv, ShortestTextMatchesTheLibraryOnChosenValues) {
  // Among these are both zeros, the smallest subnormal, the limits of the normal range, a value
  // that needs 17 digits (0.30000000000000004), and 2^53 + 1, which no double can hold and which
  // is stored as 9007199254740992.
  for (double v : {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 100.0, 123456.0, 1e20, 1e21, 1e22, 1e-5, 1e-7, 5e-324,
                   std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), 3.141592653589793,
                   2.5e-10, 1234567890123456789.0, 0.30000000000000004, 9007199254740993.0, 1e100})
    ExpectSameText(v);
  for (float v : {0.0f, 1.0f, 0.1f, 3.4028235e38f, 1.17549435e-38f, 16777216.0f, 1e-3f, 7.0e-45f})
    ExpectSameText(v);
}

TEST(CompatCharconv, ShortestTextMatchesTheLibraryOnRandomBits) {
  // The seed is fixed and the generator's sequence is set by the standard, so a failure comes back
  // on the next run.
  std::mt19937_64 random(35);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    double v;
    // Random bit patterns spread over all exponents, subnormals included, which evenly drawn
    // numbers would hardly reach.
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    ExpectSameText(v);
    // EXPECT lets the loop go on, so without this return one fault could print thousands of
    // failures.
    if (HasFailure()) return;
  }
  for (int i = 0; i < 20000; ++i) {
    uint32_t bits = uint32_t(random());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    ExpectSameText(v);
    if (HasFailure()) return;
  }
}

TEST(CompatCharconv, GivenPrecisionMatchesTheLibrary) {
  std::mt19937_64 random(9);
  for (int i = 0; i < 2000; ++i) {
    uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // Infinities, NaN and huge values become a multiple of 1/1024 between -976.5625 and 976.5625.
    // A remainder of 1000512 gives 512 / 1024 = 0.5, exact in binary and a tie when rounded at
    // precision 0. The isfinite check is needed because NaN > 1e30 is false.
    if (!std::isfinite(v) || std::fabs(v) > 1e30) v = double(int64_t(bits % 2000001) - 1000000) / 1024.0;
    for (auto fmt : {std::chars_format::general, std::chars_format::scientific, std::chars_format::fixed}) {
      for (int precision : {0, 1, 3, 6, 10, 17}) {
        char a[512], b[512];
        auto mine = vantaro_compat::PrecisionChars(a, a + sizeof a, v, fmt, precision);
        auto theirs = std::to_chars(b, b + sizeof b, v, fmt, precision);
        ASSERT_EQ(std::string(a, mine.ptr), std::string(b, theirs.ptr)) << v << " format " << int(fmt) << " precision " << precision;
      }
    }
  }
}

TEST(CompatCharconv, ReadsWhatTheLibraryReads) {
  // from_chars skips no blanks and takes no plus sign, so " 1" and "+1" fail. "12abc" stops after
  // two characters, "0x1p3" after the zero because general does not read hex, and "1e400" is out
  // of range.
  for (const char* text : {"0", "-0", "1.5", "1e5", "1E-5", "12abc", ".5", "5.", "inf", "-inf", "nan", "0x1p3",
                           "1e400", "-1e-400", " 1", "+1", "", "-", "e5", "1.2.3"}) {
    const char* end = text + std::strlen(text);
    double mine = 42, theirs = 42;
    auto a = vantaro_compat::FromChars(text, end, mine, std::chars_format::general);
    auto b = std::from_chars(text, end, theirs);
    EXPECT_EQ(a.ec, b.ec) << text;
    EXPECT_EQ(a.ptr - text, b.ptr - text) << text;
    // The values count only after a successful read, and NaN is left out because it never equals
    // itself.
    if (a.ec == std::errc() && !std::isnan(theirs)) {
      EXPECT_EQ(mine, theirs) << text;
    }
  }
}

}  // namespace
