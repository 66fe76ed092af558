/*
 * Parses a three-line element set, converts an engine date to a Julian date and checks that
 * PositionAt gives the same state as asking the satellite by minutes since its epoch.
 */
#include <gtest/gtest.h>

#include "engine/time/DateTime.h"
#include "orbit/Propagation.h"
#include "tests/support/Harness.h"

namespace {

TEST(Propagation, ElementSetFromTheThreeLinesAtAnEngineDateTime) {
  testsupport::Harness harness;
  const sgp4::Elements e =
      vantaro::ParseElementSet("CBERS 2", "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1830",
                               "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550");
  EXPECT_EQ(e.name, "CBERS 2");
  EXPECT_DOUBLE_EQ(e.meanMotion, 14.35478080);  // revolutions per day, as written
  EXPECT_TRUE(harness.log().Contains("checksum"));  // a wrong checksum is logged, the set read anyway

  const sgp4::Satellite sat(e);
  // 2006-06-27 18:52:04.080 UTC is 1440 minutes after the epoch (day 177.78615833).
  const engine::DateTime day(2006, 6, 27, 18, 52, 4, 80, engine::DateTimeKind::Utc);
  const sgp4::JulianDate jd = vantaro::ToJulianDate(day);
  // Julian days begin at noon, so the .5 marks midnight; the time of day is kept apart from it.
  EXPECT_EQ(jd.day, 2453913.5);
  EXPECT_NEAR(sat.MinutesSinceEpoch(jd), 1440.0, 1e-5);
  const sgp4::StateVector a = vantaro::PositionAt(sat, day);
  const sgp4::StateVector b = sat.At(sat.MinutesSinceEpoch(jd));
  EXPECT_DOUBLE_EQ(a.position.x, b.position.x);
  EXPECT_DOUBLE_EQ(a.velocity.y, b.velocity.y);
  EXPECT_THROW(vantaro::ParseElementSet("X", "1 garbage", "2 garbage"), sgp4::TleError);
}

}  // namespace
