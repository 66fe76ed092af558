#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "sgp4/SatelliteBatch.h"

namespace {

// Every set of the verification file: near-Earth and deep-space orbits, some that decay or fail.
std::vector<sgp4::Satellite> VerificationSets() {
  std::ifstream in(std::string(VANTARO_SOURCE_DIR) + "/tests/fixtures/sgp4/SGP4-VER.TLE");
  std::vector<sgp4::Satellite> sats;
  std::string line, first;
  sgp4::SetWarningHandler([](const std::string&) {});
  while (std::getline(in, line)) {
    if (line.rfind("1 ", 0) == 0) first = line.substr(0, 69);
    else if (line.rfind("2 ", 0) == 0 && !first.empty()) sats.emplace_back(sgp4::ParseTle(first, line.substr(0, 69)));
  }
  sgp4::SetWarningHandler(nullptr);
  return sats;
}

const sgp4::StateVector kUntouched{{-1, -2, -3}, {-4, -5, -6}};

// Same error as the one-by-one path; the same state within 1e-9 km and 1e-12 km/s, or the output
// left as it was.
void ExpectAgrees(const sgp4::Satellite& sat, double t, sgp4::Error error, const sgp4::StateVector& got,
                  const std::string& what) {
  sgp4::StateVector want = kUntouched;
  ASSERT_EQ(error, sat.Propagate(t, want)) << what << " at " << t;
  const double dp[3] = {got.position.x - want.position.x, got.position.y - want.position.y,
                        got.position.z - want.position.z};
  const double dv[3] = {got.velocity.x - want.velocity.x, got.velocity.y - want.velocity.y,
                        got.velocity.z - want.velocity.z};
  for (int k = 0; k < 3; ++k) {
    EXPECT_LE(std::fabs(dp[k]), 1e-9) << what << " at " << t;
    EXPECT_LE(std::fabs(dv[k]), 1e-12) << what << " at " << t;
  }
}

TEST(SatelliteBatch, ManySatellitesAtOneTimeAgreeWithOneByOne) {
  const std::vector<sgp4::Satellite> sats = VerificationSets();
  ASSERT_GE(sats.size(), 30u);
  int near = 0;
  for (const auto& s : sats) near += !s.deepSpace();
  ASSERT_GE(near, 8);  // enough near-Earth orbits for whole and partial vector groups
  const sgp4::SatelliteBatch batch(sats);
  ASSERT_EQ(batch.size(), sats.size());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double t : {0.0, -1440.0, 1.0, 360.5, 1440.0, 4320.0, 43200.0, 5.0e5, nan, 2.0e10, -2.0e10}) {
    std::vector<double> minutes(sats.size(), t);
    // One lane of each group at another time, so that lanes of a group do not share it.
    for (size_t i = 0; i < minutes.size(); i += 3) minutes[i] = std::isfinite(t) ? t + 17.25 * i : t;
    std::vector<sgp4::StateVector> out(sats.size(), kUntouched);
    std::vector<sgp4::Error> errors(sats.size(), sgp4::Error::None);
    batch.Propagate(minutes, out, errors);
    for (size_t i = 0; i < sats.size(); ++i)
      ExpectAgrees(sats[i], minutes[i], errors[i], out[i], std::to_string(sats[i].elements().satnum));
  }
}

TEST(SatelliteBatch, OneSatelliteAtManyTimesAndUtcInstants) {
  const std::vector<sgp4::Satellite> sats = VerificationSets();
  std::vector<double> minutes;
  for (int i = 0; i < 37; ++i) minutes.push_back(-600.0 + 97.3 * i);  // not a whole number of groups
  minutes[5] = std::numeric_limits<double>::infinity();
  for (const sgp4::Satellite& sat : sats) {
    std::vector<sgp4::StateVector> out(minutes.size(), kUntouched);
    std::vector<sgp4::Error> errors(minutes.size());
    sgp4::SatelliteBatch::Propagate(sat, minutes, out, errors);
    for (size_t i = 0; i < minutes.size(); ++i) ExpectAgrees(sat, minutes[i], errors[i], out[i], "times");
  }
  // All at one instant: each at its own minutes since its epoch.
  const sgp4::SatelliteBatch batch(sats);
  const sgp4::JulianDate utc{2451545.5, 0.25};
  std::vector<sgp4::StateVector> out(sats.size(), kUntouched);
  std::vector<sgp4::Error> errors(sats.size());
  batch.At(utc, out, errors);
  for (size_t i = 0; i < sats.size(); ++i) ExpectAgrees(sats[i], sats[i].MinutesSinceEpoch(utc), errors[i], out[i], "utc");
  std::vector<double> wrongSize(2);
  EXPECT_THROW(batch.Propagate(wrongSize, out, errors), std::invalid_argument);
}

}  // namespace
