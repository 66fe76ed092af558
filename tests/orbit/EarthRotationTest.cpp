/*
 * Checks the Earth's rotation angle in both of its modes, first by clock time of day and then by
 * sidereal time. The mode is one setting shared by the whole process, so the sidereal tests hold a
 * guard object while they run, and the first test relies on finding the setting off. The last test
 * goes through the full chain, from element set to propagated position to longitude and latitude.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/time/DateTime.h"
#include "orbit/EarthRotation.h"
#include "orbit/OrbitTools.h"
#include "orbit/Propagation.h"

namespace {

using engine::DateTime;
using engine::DateTimeKind;
using vantaro::EarthRotation;

// Restores the process-wide setting whatever a test does.
struct SiderealOn {
  SiderealOn() { EarthRotation::SetUseSiderealTime(true); }
  // Sets the mode to off, not to its earlier value, so an inner guard would end an outer one's
  // effect too early.
  ~SiderealOn() { EarthRotation::SetUseSiderealTime(false); }
};

// Wraps the difference into -180..180, so 359.9 against 0.1 gives -0.2 and not 359.8.
double LonDiff(double a, double b) { return std::remainder(a - b, 360.0); }

TEST(EarthRotation, DefaultTurnsByTheClockTimeOfDay) {
  EXPECT_FALSE(EarthRotation::UseSiderealTime());
  EXPECT_DOUBLE_EQ(EarthRotation::AngleDegrees(DateTime(2024, 3, 1, 0, 0, 0)), 0.0);
  EXPECT_DOUBLE_EQ(EarthRotation::AngleDegrees(DateTime(2024, 3, 1, 6, 0, 0)), 360.0 * 21600 / 86164);
  // Only the time of day counts, milliseconds included in neither.
  EXPECT_DOUBLE_EQ(EarthRotation::AngleDegrees(DateTime(1999, 7, 9, 13, 5, 7, 900)),
                   EarthRotation::AngleDegrees(DateTime(2031, 1, 2, 13, 5, 7)));
}

TEST(EarthRotation, SiderealAngleFollowsGreenwichMeanSiderealTime) {
  const SiderealOn on;
  // J2000.0 (2000-01-01 12:00 UT): GMST = 280.46061837 deg.
  EXPECT_NEAR(LonDiff(EarthRotation::AngleDegrees(DateTime(2000, 1, 1, 12, 0, 0, DateTimeKind::Utc)),
                      280.46061837 - 90.0),
              0.0, 1e-6);
  // One solar day later the Earth has turned a little more than a full turn.
  const DateTime a(2021, 5, 4, 3, 2, 1, DateTimeKind::Utc);
  const double turn = EarthRotation::AngleDegrees(a.AddDays(1)) - EarthRotation::AngleDegrees(a);
  // LonDiff drops whole turns, so only the surplus of about 0.9856 degrees is compared.
  EXPECT_NEAR(LonDiff(turn, 0.0), 0.98564736, 1e-6);
}

// Sub-satellite points of the ISS-like element set 29238, made by tests/orbit/oracle/subsatellite.py
// (python3-sgp4 and the IAU 1982 GMST formula).
TEST(EarthRotation, SiderealSubSatellitePointsMatchAReferenceTracker) {
  struct Case {
    int when[6];
    double lon, lat;
  };
  // The element set's epoch, day 177.28732010 of 2006, is 26 June 06:53:44.5, so the first case
  // lies half a second after it and the last about 20 hours later.
  const Case cases[] = {
      {{2006, 6, 26, 6, 53, 45}, -163.432178, 0.603021},   {{2006, 6, 26, 12, 0, 0}, -97.902944, 36.582451},
      {{2006, 6, 26, 18, 30, 15}, -126.419667, -35.550036}, {{2006, 6, 27, 0, 0, 0}, 16.602272, 51.226936},
      {{2006, 6, 27, 3, 17, 30}, 41.472792, 26.620289},
  };
  const sgp4::Satellite sat(
      vantaro::ParseElementSet("ISS-LIKE", "1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101",
                               "2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061"));
  const SiderealOn on;
  for (const Case& c : cases) {
    const DateTime t(c.when[0], c.when[1], c.when[2], c.when[3], c.when[4], c.when[5], DateTimeKind::Utc);
    const sgp4::Vec3 p = vantaro::PositionAt(sat, t).position;
    // Scene axes exchange y and z, and lengths are divided by 1000.
    const engine::Vector3 scene(static_cast<float>(p.x / 1000), static_cast<float>(p.z / 1000),
                                static_cast<float>(p.y / 1000));
    const engine::Vector2 ll = vantaro::OrbitTools::GetLonLat(scene, t);
    EXPECT_NEAR(LonDiff(ll.x, c.lon), 0.0, 0.05) << t.ToString();
    EXPECT_NEAR(ll.y, c.lat, 0.05) << t.ToString();
  }
}

}  // namespace
