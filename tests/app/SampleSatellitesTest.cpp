/*
 * Requests the sample element sets for three moments and follows them through the whole chain: the
 * answer's text, its checksums, ParseTle, the propagator's initialisation and the pass
 * predictions. Warnings raised on the way are collected through the process-wide handler and must
 * be none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/SampleSatellites.h"
#include "orbit/PassPredictor.h"
#include "sgp4/Satellite.h"
#include "sgp4/Tle.h"

namespace {

struct ServedSet {
  std::string name, line1, line2;
};

// Separates the comment lines and groups the rest in threes. A leftover line fails the
// expectation, but the complete sets are still returned.
std::vector<ServedSet> ReadAnswer(const std::string& text, std::vector<std::string>& comments) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) {
      comments.push_back(line);
    } else {
      lines.push_back(line);
    }
  }
  std::vector<ServedSet> sets;
  for (size_t i = 0; i + 2 < lines.size(); i += 3) sets.push_back({lines[i], lines[i + 1], lines[i + 2]});
  EXPECT_EQ(lines.size() % 3, 0u);
  return sets;
}

// The first two times are the first and last second of one UTC day; the third is 2024-03-01 00:00,
// just after a leap day.
TEST(SampleSatellites, FiveLabelledSampleOrbitsDatedTheDayOfTheRequest) {
  std::vector<std::string> warnings;
  // The handler refers to a local vector, so it is removed at the end of the test.
  sgp4::SetWarningHandler([&](const std::string& m) { warnings.push_back(m); });
  for (const int64_t now : {int64_t{1767571200} /* 2026-01-05 00:00 */, int64_t{1767657599}, int64_t{1709251200}}) {
    std::vector<std::string> comments;
    const std::vector<ServedSet> sets = ReadAnswer(vantaro::app::SampleElementSets(now), comments);
    ASSERT_EQ(sets.size(), 5u);
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_NE(comments[0].find("not real satellites"), std::string::npos);
    EXPECT_EQ(comments[1], "# server time: " + std::to_string(now));
    const double jdNow = 2440587.5 + static_cast<double>(now) / 86400.0;
    for (const ServedSet& s : sets) {
      EXPECT_EQ(s.name.rfind("SAMPLE ", 0), 0u) << s.name;
      ASSERT_EQ(s.line1.size(), 69u) << s.line1;
      ASSERT_EQ(s.line2.size(), 69u) << s.line2;
      EXPECT_EQ(s.line1.back() - '0', sgp4::Checksum(s.line1)) << s.line1;
      EXPECT_EQ(s.line2.back() - '0', sgp4::Checksum(s.line2)) << s.line2;
      const sgp4::Elements e = sgp4::ParseTle(s.name, s.line1, s.line2);
      // An age in [0, 1) means that the epoch is not in the future and less than a day old.
      const double age = jdNow - (e.jdEpoch + e.jdEpochFraction);
      EXPECT_GE(age, 0.0) << s.line1;
      EXPECT_LT(age, 1.0) << s.line1;
      EXPECT_EQ(sgp4::Satellite(e).initError(), sgp4::Error::None) << s.name;
    }
    // The geostationary one stands over 105 E, seen from Beijing all day; the low one passes.
    const std::vector<vantaro::SatellitePass> geo =
        vantaro::PassPredictor::Predict(sets[3].line1, sets[3].line2, 116.39, 39.91, 0.05, now, 86400, 10);
    // A satellite that never sets counts as one pass, cut to the ends of the requested window.
    ASSERT_EQ(geo.size(), 1u);
    EXPECT_EQ(geo[0].rise, now);
    EXPECT_EQ(geo[0].set, now + 86400);
    EXPECT_NEAR(geo[0].riseAzimuth, 197.0, 3.0);  // a little west of south
    EXPECT_FALSE(vantaro::PassPredictor::Predict(sets[0].line1, sets[0].line2, 116.39, 39.91, 0.05, now, 86400, 10).empty());
  }
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  sgp4::SetWarningHandler({});
}

}  // namespace
