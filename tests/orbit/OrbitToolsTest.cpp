/*
 * Checks OrbitTools in three areas: turning positions into longitude and latitude and back,
 * writing degrees as text, and sampling ground tracks. The frame and text tests call static
 * functions with values worked out by hand. The track tests go through a fixture that first points
 * SatOrbitLibrary at the library built for the tests and afterwards restores the default name.
 * Both that name and the point limit are static state, so a test that changes either must put it
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "orbit/OrbitTools.h"
#include "orbit/SatOrbitLibrary.h"

namespace {

using engine::DateTime;
using engine::Vector2;
using engine::Vector3;
using vantaro::OrbitTools;

// Compares each axis by itself, so eps bounds the error of a component, not the distance between
// the points.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-6f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EarthFrame, DirectionsOfLongitudeAndLatitude) {
  // These cases fix the axes: longitude 0 lies on +z, north on +y, and east toward -x. Swapping
  // the sign of x would mirror the globe.
  ExpectNear(OrbitTools::GetLocalDirByLonLat({0, 0}), {0, 0, 1});
  ExpectNear(OrbitTools::GetLocalDirByLonLat({90, 0}), {-1, 0, 0});
  ExpectNear(OrbitTools::GetLocalDirByLonLat({0, 90}), {0, 1, 0});
  ExpectNear(OrbitTools::GetLocalDirByLonLat({-90, 0}), {1, 0, 0});
  ExpectNear(OrbitTools::GetLocalDirByLonLat({180, 0}), {0, 0, -1});
  EXPECT_NEAR(OrbitTools::GetLocalDirByLonLat({37, -61}).magnitude(), 1.0f, 1e-6f);
}

TEST(EarthFrame, PositionAndDirectionAreInverses) {
  // The steps end at longitude 175.75 and latitude 87, so the loop stays off the poles, where
  // longitude has no meaning. The factor 6.4 shows that the distance from the centre does not
  // matter.
  for (float lon = -179.5f; lon <= 180.0f; lon += 12.25f) {
    for (float lat = -89.0f; lat < 90.0f; lat += 11.0f) {
      const Vector2 back = OrbitTools::GetLonLatByPosition(OrbitTools::GetLocalDirByLonLat({lon, lat}) * 6.4f);
      EXPECT_NEAR(back.x, lon, 2e-4f) << lon << "," << lat;
      EXPECT_NEAR(back.y, lat, 2e-4f) << lon << "," << lat;
    }
  }
  const Vector2 back = OrbitTools::GetLonLatByPosition(OrbitTools::GetLocalDirByLonLat({180, 10}));
  EXPECT_NEAR(back.x, 180.0f, 1e-4f);
  EXPECT_FLOAT_EQ(OrbitTools::GetLonLatByPosition({3, 0, 0}).x, -90.0f);
  // Both signs of a zero x must give +180. With atan2 the sign of the zero would otherwise choose
  // between +180 and -180 for the same point.
  EXPECT_FLOAT_EQ(OrbitTools::GetLonLatByPosition({0, 0, -2}).x, 180.0f);
  EXPECT_FLOAT_EQ(OrbitTools::GetLonLatByPosition({-0.0f, 0, -2}).x, 180.0f);
  EXPECT_FLOAT_EQ(OrbitTools::GetLonLatByPosition({0, 5, 0}).y, 90.0f);  // pole: longitude 0
  EXPECT_FLOAT_EQ(OrbitTools::GetLonLatByPosition({0, 5, 0}).x, 0.0f);
}

TEST(EarthFrame, LongitudeFollowsTheTurningEarth) {
  // 06:00:00 -> theta = 360 * 21600 / 86164 degrees.
  const DateTime six(2024, 3, 1, 6, 0, 0);
  // One full turn takes 86164 seconds, so by 06:00 the Earth has turned about 90.25 degrees,
  // slightly more than a quarter.
  const double theta = 360.0 * 21600 / 86164 * M_PI / 180.0;
  // The scene direction over which longitude 0 stands at that time; e below is 90 degrees further
  // east. A scene longitude is therefore the Earth longitude plus theta.
  const Vector3 m(static_cast<float>(-std::sin(theta)), 0, static_cast<float>(std::cos(theta)));
  const Vector3 e(static_cast<float>(-std::cos(theta)), 0, static_cast<float>(-std::sin(theta)));
  EXPECT_NEAR(OrbitTools::GetLonLat(m * 7.0f, six).x, 0.0f, 1e-4f);
  EXPECT_NEAR(OrbitTools::GetLonLat(e, six).x, 90.0f, 1e-4f);
  EXPECT_NEAR(OrbitTools::GetLonLat(-e, six).x, -90.0f, 1e-4f);
  EXPECT_NEAR(OrbitTools::GetLonLat(-m, six).x, 180.0f, 1e-4f);
  // Equal parts of up and sideways make a latitude of 45 degrees, which the turn about the y axis
  // must leave alone.
  EXPECT_NEAR(OrbitTools::GetLonLat(Vector3(0, 3, 0) + m * 3.0f, six).y, 45.0f, 1e-4f);
  EXPECT_NEAR(OrbitTools::GetLonLat(Vector3(0, -3, 0) + e * 3.0f, six).y, -45.0f, 1e-4f);
  // The date and the fraction of a second do not turn the Earth.
  const Vector2 a = OrbitTools::GetLonLat({1, 2, 3}, DateTime(2024, 3, 1, 6, 0, 0));
  const Vector2 b = OrbitTools::GetLonLat({1, 2, 3}, DateTime(1999, 12, 31, 6, 0, 0, 999));
  EXPECT_EQ(a.x, b.x);
  // At midnight the Earth's frame is the scene frame.
  for (const Vector3 p : {Vector3(1, 2, 3), Vector3(-4, 0.5f, -1), Vector3(0.2f, -3, 0)}) {
    const Vector2 at = OrbitTools::GetLonLat(p, DateTime(2024, 3, 1, 0, 0, 0));
    const Vector2 local = OrbitTools::GetLonLatByPosition(p);
    EXPECT_NEAR(at.x, local.x, 1e-4f);
    EXPECT_NEAR(at.y, local.y, 1e-4f);
  }
}

TEST(EarthFrame, MapProjection) {
  // The map's origin is its centre: x is longitude / 360 * width and y is latitude / 180 * height.
  // Longitude 180 on a width of 1000 gives 500, and latitude -45 on a height of 500 gives -125.
  const Vector2 corner = OrbitTools::GetPosFromLatAndLong({180, 90}, 1000, 500);
  EXPECT_FLOAT_EQ(corner.x, 500);
  EXPECT_FLOAT_EQ(corner.y, 250);
  const Vector2 p = OrbitTools::GetPosFromLatAndLong({-90, -45}, 1000, 500);
  EXPECT_FLOAT_EQ(p.x, -250);
  EXPECT_FLOAT_EQ(p.y, -125);
  EXPECT_FLOAT_EQ(OrbitTools::GetPosFromLatAndLong({-180, 0}, 1000, 500).x, -500);
}

TEST(DegreeText, DegreesMinutesSeconds) {
  // Minutes and seconds are cut off, not rounded: 179.9999 gives 59.994 minutes and then 59.64
  // seconds, written as 59, so 60 never shows up. Exactly zero takes the west or south word,
  // whatever its sign. The 1e20 row is past the range of a 64-bit integer and must still print in
  // full.
  struct Case {
    double value;
    bool isLon;
    const char* text;
  } cases[] = {
      {120.5, true, "东经120°30′0″"},    {-33.25, false, "南纬33°15′0″"}, {0.0, true, "西经0°0′0″"},
      {0.0, false, "南纬0°0′0″"},        {-0.5, false, "南纬0°30′0″"},    {-0.0, true, "西经0°0′0″"},
      {45.51, false, "北纬45°30′35″"} /* 0.51 * 60 is 30.5999... in doubles */,   {-179.9999, true, "西经179°59′59″"},
      {1e20, true, "东经100000000000000000000°0′0″"},
  };
  for (const Case& c : cases) EXPECT_EQ(OrbitTools::ConvertDigitalToDegrees(c.value, c.isLon), c.text) << c.value;
  EXPECT_THROW(OrbitTools::ConvertDigitalToDegrees(NAN, true), std::invalid_argument);
}

class Sampling : public ::testing::Test {
 protected:
  void SetUp() override { vantaro::SatOrbitLibrary::SetLibraryName(SATORBIT_LIBRARY); }
  // Runs even when an ASSERT has ended the test early, so the test library does not leak into
  // later tests.
  void TearDown() override { vantaro::SatOrbitLibrary::SetLibraryName(vantaro::SatOrbitLibrary::kDefaultName); }
};

TEST_F(Sampling, TrackHasOnePointPerWholeStep) {
  // The count is the span divided by the step, rounded down: 5040 / 14 = 360 and 5000 / 14 =
  // 357.1, so 357. The first point is the start itself.
  const auto track = OrbitTools::GetTrackPosList({120, 30}, 0, 5040, 14);
  ASSERT_EQ(track.size(), 360u);
  EXPECT_FLOAT_EQ(track[0].x, 120);
  EXPECT_FLOAT_EQ(track[0].y, 30);
  EXPECT_EQ(OrbitTools::GetTrackPosList({120, 30}, 0, 5000, 14).size(), 357u);
  EXPECT_TRUE(OrbitTools::GetTrackPosList({120, 30}, 0, 13, 14).empty());
  // A step of zero gives an empty list instead of a division by zero. Two negative values are
  // empty too, although their quotient would be 360.
  EXPECT_TRUE(OrbitTools::GetTrackPosList({120, 30}, 0, 5040, 0).empty());
  EXPECT_TRUE(OrbitTools::GetTrackPosList({120, 30}, 0, -5040, -14).empty());
}

// A list past the limit is refused before anything is allocated (2e9 points would take 48 GB
// from the library alone), with the count in the message; the limit can be moved.
TEST_F(Sampling, TrackPastThePointLimitIsAnErrorNamingTheCount) {
  const int64_t limit = OrbitTools::maxTrackPoints;
  EXPECT_EQ(limit, 1'000'000);
  try {
    OrbitTools::GetTrackPosList({120, 30}, 0, 2'000'000'000, 1);
    ADD_FAILURE() << "no error";
  } catch (const std::length_error& e) {
    EXPECT_NE(std::string(e.what()).find("2000000000 points"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("1000000"), std::string::npos) << e.what();
  }
  // The limit itself is still allowed: one point more is refused, and exactly 1,000,000 is built.
  EXPECT_THROW(OrbitTools::GetTrackPosList({120, 30}, 0, 1'000'001, 1), std::length_error);
  EXPECT_EQ(OrbitTools::GetTrackPosList({120, 30}, 0, 1'000'000, 1).size(), 1'000'000u);
  // The number of points counts, not the span: 2,000,000,000 / 2,000 is again exactly the limit.
  EXPECT_EQ(OrbitTools::GetTrackPosList({120, 30}, 0, 2'000'000'000, 2'000).size(), 1'000'000u);
  OrbitTools::maxTrackPoints = 100;
  EXPECT_THROW(OrbitTools::GetTrackPosList({120, 30}, 0, 5040, 14), std::length_error);
  EXPECT_EQ(OrbitTools::GetTrackPosList({120, 30}, 0, 1400, 14).size(), 100u);
  // The limit is static, so the saved value must go back before other tests sample tracks.
  OrbitTools::maxTrackPoints = limit;
}

// The orbit starts over the start point wherever it lies, northern China and Russia included.
TEST_F(Sampling, TrackStartsOverTheStartPointAtHighLatitudes) {
  // A ground track cannot reach a latitude beyond the tilt of its orbit, so these starts fail if
  // the tilt is too small for them. The last one covers the southern side.
  for (const engine::Vector2 start : {engine::Vector2{122.5f, 52.97f}, engine::Vector2{37.62f, 55.76f},
                                      engine::Vector2{-67.3f, -58.0f}}) {
    const auto track = OrbitTools::GetTrackPosList(start, 0, 5040, 14);
    ASSERT_EQ(track.size(), 360u);
    EXPECT_NEAR(track[0].x, start.x, 1e-4) << start.ToString();
    EXPECT_NEAR(track[0].y, start.y, 1e-4) << start.ToString();
  }
}

// The map's transfer line cuts its path wherever the longitude drops: the library's orbit must run
// eastward, so that one turn drops only where it wraps from +180 to -180.
TEST_F(Sampling, FreeOrbitRunsEastward) {
  const auto track = OrbitTools::GetTrackPosList({120, 30}, 0, 5040, 14);
  ASSERT_EQ(track.size(), 360u);
  int drops = 0;
  // From 120 the longitude rises to 180, wraps once and climbs back toward 120. A westward orbit
  // would drop at nearly every step instead.
  for (size_t i = 1; i < track.size(); ++i) drops += track[i].x < track[i - 1].x ? 1 : 0;
  EXPECT_EQ(drops, 1);
}

TEST_F(Sampling, TransferPathOrNone) {
  const auto path = OrbitTools::GetChangeTrackPosList({120, 30}, {-100, -20}, 20000, 30);
  // An ASSERT, because the lines below dereference the optional.
  ASSERT_TRUE(path.has_value());
  ASSERT_GT(path->size(), 1u);
  EXPECT_FLOAT_EQ(path->front().x, 120);
  EXPECT_FLOAT_EQ(path->front().y, 30);
  EXPECT_NEAR(path->back().x, -100, 1e-3);
  EXPECT_NEAR(path->back().y, -20, 1e-3);
  // Start and target are opposite points of the globe. No path is reported as an empty optional,
  // not as an empty list.
  EXPECT_FALSE(OrbitTools::GetChangeTrackPosList({0, 0}, {180, 0}, 600, 10).has_value());
  // A zero step also means no path here, while GetTrackPosList answers it with an empty list.
  EXPECT_FALSE(OrbitTools::GetChangeTrackPosList({0, 0}, {10, 0}, 600, 0).has_value());
}

}  // namespace
