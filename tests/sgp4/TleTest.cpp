/*
 * Checks the reading and writing of two-line element sets. Most tests take a valid pair of lines,
 * change some characters and compare what ParseTle returns, warns about or throws. Warnings travel
 * through a process-wide handler, which the fixture points at its own list and removes afterwards.
 * Unreadable fields throw a TleError, while a wrong or absent checksum and lines for different
 * satellites only warn. The last test goes the other way, through FormatTle, and expects the same
 * text back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "sgp4/Tle.h"

namespace {

// The tests edit copies of this pair by position, so the column layout matters as much as the
// values. The index in the string is one less than the column number.
const char* kLine1 = "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753";
const char* kLine2 = "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667";

class Warnings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler captures this fixture by pointer, so it must not outlive it. TearDown removes it
    // for that reason.
    sgp4::SetWarningHandler([this](const std::string& m) { messages.push_back(m); });
  }
  void TearDown() override { sgp4::SetWarningHandler(nullptr); }
  std::vector<std::string> messages;
};

using Tle = Warnings;

TEST_F(Tle, ReadsEveryFieldByColumn) {
  const sgp4::Elements e = sgp4::ParseTle("0 VANGUARD 1  ", kLine1, kLine2);
  // The leading "0 " of the name line and the blanks at its end are not part of the name.
  EXPECT_EQ(e.name, "VANGUARD 1");
  EXPECT_EQ(e.satnum, 5);
  EXPECT_EQ(e.classification, 'U');
  EXPECT_EQ(e.intldesg, "58002B");
  EXPECT_EQ(e.epochyr, 0);
  EXPECT_EQ(e.epochYear, 2000);
  EXPECT_DOUBLE_EQ(e.epochdays, 179.78495062);
  EXPECT_DOUBLE_EQ(e.ndot, 0.00000023);
  EXPECT_DOUBLE_EQ(e.nddot, 0.0);
  // The field 28098-4 has an implied leading decimal point and a power of ten at its end: 0.28098
  // times 10 to the -4.
  EXPECT_DOUBLE_EQ(e.bstar, 0.28098e-4);
  EXPECT_EQ(e.elnum, 475);
  EXPECT_DOUBLE_EQ(e.inclination, 34.2682);
  EXPECT_DOUBLE_EQ(e.raan, 348.7242);
  EXPECT_DOUBLE_EQ(e.eccentricity, 0.1859667);
  EXPECT_DOUBLE_EQ(e.argPerigee, 331.7664);
  EXPECT_DOUBLE_EQ(e.meanAnomaly, 19.3264);
  EXPECT_DOUBLE_EQ(e.meanMotion, 10.82419157);
  // The line ends in 10.82419157413667 without separators, and only the columns split it: mean
  // motion 10.82419157, revolution 41366, checksum 7.
  EXPECT_EQ(e.revnum, 41366);
  // 2000 June 27 (day 179) 18:50:19.73 UTC.
  EXPECT_EQ(e.jdEpoch, 2451722.5);
  EXPECT_NEAR(e.jdEpochFraction, 0.78495062, 1e-12);
  EXPECT_TRUE(messages.empty());
}

TEST_F(Tle, ExponentFieldsSignsAndCenturies) {
  const sgp4::Elements e = sgp4::ParseTle("1 16925U 86065D   06151.67415771  .02550794 -30915-6  18784-3 0  4486",
                                          "2 16925  62.0906 295.0239 5596327 245.1593  47.9690  4.88511875148616");
  EXPECT_DOUBLE_EQ(e.nddot, -0.30915e-6);
  EXPECT_DOUBLE_EQ(e.bstar, 0.18784e-3);
  const sgp4::Elements old = sgp4::ParseTle("1 11801U          80230.29629788  .01431103  00000-0  14311-1      13",
                                            "2 11801  46.7916 230.4354 7318036  47.4722  10.4117  2.28537848    13");
  // The two-digit year 80 falls in the 1900s, while the 00 of the first test falls in the 2000s.
  EXPECT_EQ(old.epochYear, 1980);
  EXPECT_EQ(old.intldesg, "");
  EXPECT_DOUBLE_EQ(old.bstar, 0.14311e-1);
  const sgp4::Elements neg = sgp4::ParseTle("1 21897U 92011A   06176.02341244 -.00001273  00000-0 -13525-3 0  3044",
                                            "2 21897  62.1749 198.0096 7421690 253.0462  20.1561  2.01269994104880");
  EXPECT_DOUBLE_EQ(neg.ndot, -0.00001273);
  EXPECT_DOUBLE_EQ(neg.bstar, -0.13525e-3);
}

TEST_F(Tle, ChecksumMismatchWarnsAndParsingGoesOn) {
  std::string line1 = kLine1;
  // Index 68 is column 69, the checksum digit. The computed 3 is the last digit of the sum over
  // the first 68 columns, where each minus sign counts as 1: 131 from the digits and 2 from the
  // signs make 133.
  line1[68] = '9';
  const sgp4::Elements e = sgp4::ParseTle(line1, kLine2);
  EXPECT_EQ(e.satnum, 5);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("line 1 checksum 9 does not match (computed 3)"), std::string::npos) << messages[0];
  EXPECT_EQ(sgp4::Checksum(kLine1), 3);
  EXPECT_EQ(sgp4::Checksum(kLine2), 7);

  messages.clear();
  // Cutting the line to 68 characters removes just the checksum, which warns but does not throw.
  sgp4::ParseTle(std::string(kLine1).substr(0, 68), kLine2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("no checksum"), std::string::npos);
}

TEST_F(Tle, UnreadableFieldsNameTheirColumns) {
  struct Case {
    int line, column;
    char replacement;
    const char* fragment;
  };
  const Case cases[] = {
      {1, 1, '3', "element line 1, column 1: line number should be '1'"},
      {1, 4, 'x', "element line 1, columns 3-7: satellite number"},
      {1, 22, 'q', "element line 1, columns 21-32: epoch day '1q9.78495062' is not a number"},
      {1, 37, '?', "element line 1, columns 34-43: first derivative of mean motion"},
      {1, 57, 'z', "element line 1, columns 54-61: drag term '28z98-4' is not a number like 12345-4"},
      {2, 10, 'a', "element line 2, columns 9-16: inclination"},
      {2, 28, '.', "element line 2, columns 27-33: eccentricity '1.59667' must be digits"},
      {2, 55, '#', "element line 2, columns 53-63: mean motion"},
  };
  for (const Case& c : cases) {
    // New copies for each case keep the damage to a single character. The damage can upset the
    // checksum too, but that only warns, so the error caught is the one about the field.
    std::string l1 = kLine1, l2 = kLine2;
    (c.line == 1 ? l1 : l2)[c.column - 1] = c.replacement;
    try {
      sgp4::ParseTle(l1, l2);
      ADD_FAILURE() << "no error for " << c.fragment;
    } catch (const sgp4::TleError& error) {
      EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos) << error.what();
      EXPECT_EQ(error.line(), c.line);
    }
  }
  // A line cut short before a required field.
  EXPECT_THROW(sgp4::ParseTle(kLine1, std::string(kLine2).substr(0, 50)), sgp4::TleError);
  EXPECT_THROW(sgp4::ParseTle("", ""), sgp4::TleError);
}

TEST_F(Tle, AlphaFiveNumbersAndMismatchedLines) {
  std::string l1 = kLine1, l2 = kLine2;
  l1.replace(2, 5, "A0005");
  l2.replace(2, 5, "A0005");
  EXPECT_EQ(sgp4::ParseTle(l1, l2).satnum, 100005);
  l1.replace(2, 5, "Z9999");
  l2.replace(2, 5, "Z9999");
  EXPECT_EQ(sgp4::ParseTle(l1, l2).satnum, 339999);
  messages.clear();
  sgp4::ParseTle(kLine1, l2);
  bool named = false;
  for (const auto& m : messages) named = named || m.find("line 2 is for satellite 339999") != std::string::npos;
  EXPECT_TRUE(named);
}

}  // namespace

namespace {

// Written lines read back to the same lines: the sample orbits' sets (made by
// tests/orbit/oracle/passes.py) and a verification set with negative and exponent fields.
TEST(FormatTle, WritesWhatItReads) {
  const char* sets[][2] = {
      {"1 90001U          24080.00000000  .00001000  00000-0  20000-4 0  9991",
       "2 90001  51.6400 120.0000 0005000  90.0000   0.0000 15.50000000    17"},
      {"1 90005U          24080.00000000  .00000000  00000-0  00000-0 0  9998",
       "2 90005  63.4000 300.0000 7200000 270.0000  10.0000  2.00600000    10"},
      {"1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534",
       "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708"},
      {"1 23333U 94071A   94305.49999999 -.00172956  26967-3  10000-3 0    15",
       "2 23333  28.7490   2.3720 9728298  30.4360   1.3500  0.07309491    70"},
  };
  for (const auto& set : sets) {
    std::string line1, line2;
    // Comparing whole lines also covers the padding, the blank designators, the zero exponent
    // fields and the checksums, which a comparison of parsed values would miss.
    sgp4::FormatTle(sgp4::ParseTle(set[0], set[1]), line1, line2);
    EXPECT_EQ(line1, set[0]);
    EXPECT_EQ(line2, set[1]);
  }
  sgp4::Elements bad = sgp4::ParseTle(sets[0][0], sets[0][1]);
  // Six digits do not fit the five columns as they are, and FormatTle throws for this number
  // instead of writing a shortened one.
  bad.satnum = 123456;
  std::string l1, l2;
  EXPECT_THROW(sgp4::FormatTle(bad, l1, l2), std::invalid_argument);
}

}  // namespace
