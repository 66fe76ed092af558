#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/asset/Texture2D.h"
#include "orbit/DayNightMap.h"
#include "orbit/SunPosition.h"

namespace {

using vantaro::DayNightMap;
using vantaro::SunPosition;

// The equinoxes and solstices of 2024 (to the minute, UTC), where the Sun stands over the equator
// or a tropic. The sub-solar longitude is -15 deg/h * (UTC - 12 h + equation of time), with the
// almanac's equation of time of the day.
TEST(SunPosition, SubSolarPointsAtTheEquinoxesAndSolstices) {
  struct Case {
    const char* when;
    double sp, utcHours, equationOfTimeMinutes, lat;
  };
  const Case cases[] = {
      {"2024-03-20 03:06", 1710903960, 3.1, -7.4, 0.0},
      {"2024-06-20 20:51", 1718916660, 20.85, -1.7, 23.44},
      {"2024-09-22 12:44", 1727009040, 12.7333, 7.5, 0.0},
      {"2024-12-21 09:21", 1734772860, 9.35, 2.0, -23.44},
  };
  for (const Case& c : cases) {
    const double lon = std::remainder(-15.0 * (c.utcHours - 12.0 + c.equationOfTimeMinutes / 60.0), 360.0);
    double gotLon = 0, gotLat = 0;
    SunPosition::SubSolarPoint(c.sp, gotLon, gotLat);
    EXPECT_NEAR(std::remainder(gotLon - lon, 360.0), 0.0, 0.5) << c.when;
    EXPECT_NEAR(gotLat, c.lat, 0.5) << c.when;
    EXPECT_GT(gotLon, -180.0);
    EXPECT_LE(gotLon, 180.0);
  }
  // Noon at Greenwich on the March equinox day: within a few degrees of the prime meridian.
  EXPECT_NEAR(SunPosition::SubSolarPoint(1710936000).x, 0.0, 3.0);
}

TEST(DayNightMap, LightsTheSunlitSideAndBlendsAcrossTheTerminator) {
  EXPECT_DOUBLE_EQ(DayNightMap::Daylight(10, 5, 10, 5), 1.0);
  EXPECT_DOUBLE_EQ(DayNightMap::Daylight(-170, -5, 10, 5), 0.0);
  EXPECT_NEAR(DayNightMap::Daylight(100, 0, 10, 0), 0.5, 0.01);  // on the terminator
  EXPECT_NEAR(DayNightMap::Daylight(97, 0, 10, 0), 0.5 + 0.5 * 0.74, 0.1);  // 3 deg of Sun: mostly day

  // A white day picture and a black night one: at the March equinox (Sun over 135 E) the column
  // under the Sun is white, the opposite one dark, and the map is white on the day half only.
  const int w = 72, h = 36;
  engine::Texture2D day(w, h), night(w, h), target(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      day.SetPixel(x, y, engine::Color(1, 1, 1, 1));
      night.SetPixel(x, y, engine::Color(0, 0, 0, 1));
    }
  }
  DayNightMap::Paint(day, night, target, 1710903960);
  const auto column = [&](double lon) { return static_cast<int>((lon + 180.0) / 360.0 * w); };
  EXPECT_GT(target.GetPixel(column(135), h / 2).r, 0.99f);
  EXPECT_LT(target.GetPixel(column(-45), h / 2).r, 0.2f);
  int lit = 0;
  for (int x = 0; x < w; ++x) lit += target.GetPixel(x, h / 2).r > 0.5f ? 1 : 0;
  EXPECT_NEAR(lit, w / 2, 2);

  engine::Texture2D small(8, 4);
  EXPECT_THROW(DayNightMap::Paint(day, night, small, 0), std::invalid_argument);
}

TEST(SunPosition, ATimeThatIsNotANumberIsRefused) {
  engine::Texture2D day(8, 4), night(8, 4), target(8, 4);
  const std::vector<engine::Color32> before = target.GetPixels32();
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    double lon = 1, lat = 2;
    EXPECT_THROW(SunPosition::SubSolarPoint(bad, lon, lat), std::invalid_argument) << bad;
    EXPECT_THROW(SunPosition::SubSolarPoint(bad), std::invalid_argument) << bad;
    EXPECT_THROW(DayNightMap::Paint(day, night, target, bad), std::invalid_argument) << bad;
    EXPECT_EQ(target.GetPixels32(), before) << "the target is not painted";
  }
}

}  // namespace
