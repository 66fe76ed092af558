#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "satorbit/SatOrbitTools.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Great-circle angle between two ground points, degrees.
double Separation(const SAT_POS& a, const SAT_POS& b) {
  const double c = std::sin(a.latitude * kDeg) * std::sin(b.latitude * kDeg) +
                   std::cos(a.latitude * kDeg) * std::cos(b.latitude * kDeg) * std::cos((a.longitude - b.longitude) * kDeg);
  return std::acos(std::fmin(1.0, std::fmax(-1.0, c))) / kDeg;
}

class SatOrbitTools : public ::testing::Test {
 protected:
  void SetUp() override { SatOrbitTools_Configure(550.0, 97.6, 30.0); }
  void TearDown() override { SatOrbitTools_Configure(550.0, 97.6, 30.0); }
  static SAT_POS Sentinel() { return SAT_POS{-999.0, -999.0, -999.0}; }
};

TEST_F(SatOrbitTools, FreeOrbitStartsOverThePointAndFliesAPlausibleTrack) {
  std::vector<SAT_POS> track(361, Sentinel());
  GetPosByTime(track.data(), 0.0, 120.0, 30.0, 5040.0, 14.0);
  EXPECT_NEAR(track[0].longitude, 120.0, 1e-9);
  EXPECT_NEAR(track[0].latitude, 30.0, 1e-9);
  EXPECT_DOUBLE_EQ(track[0].h, 550.0);
  EXPECT_GT(track[1].latitude, track[0].latitude);  // northbound at the start
  double maxLat = 0;
  for (int i = 1; i < 360; ++i) {
    // About 7.6 km/s at 550 km: 0.88 degrees of arc per 14 s, plus the turning Earth below.
    EXPECT_NEAR(Separation(track[i - 1], track[i]), 0.88, 0.1) << i;
    EXPECT_GT(track[i].longitude, -180.0);
    EXPECT_LE(track[i].longitude, 180.0);
    maxLat = std::fmax(maxLat, std::fabs(track[i].latitude));
  }
  EXPECT_NEAR(maxLat, 180.0 - 97.6, 0.5);
  EXPECT_EQ(track[360].longitude, -999.0) << "wrote past the 5040 / 14 records";
  // A later start time continues the same orbit.
  std::vector<SAT_POS> later(2, Sentinel());
  GetPosByTime(later.data(), 14.0 * 100, 120.0, 30.0, 28.0, 14.0);
  EXPECT_NEAR(later[0].longitude, track[100].longitude, 1e-9);
  EXPECT_NEAR(later[1].latitude, track[101].latitude, 1e-9);
}

// A start farther north or south than the configured orbit reaches is still flown over: the
// orbit's inclination is raised to the start's latitude, which it then touches at its tip.
TEST_F(SatOrbitTools, StartBeyondTheConfiguredReachIsFlownOverAtTheOrbitsTip) {
  struct Case {
    const char* place;
    double inclination, lon, lat;
  };
  for (const Case& c : {
           Case{"Mohe", 51.6, 122.5, 52.97},
           Case{"Moscow", 51.6, 37.62, 55.76},
           Case{"Murmansk", 51.6, 33.08, 68.97},
           Case{"south of Cape Horn", 51.6, -67.3, -58.0},
           Case{"near the pole, retrograde", 97.6, 45.0, 89.0},
           Case{"the pole", 51.6, 10.0, 90.0},
           Case{"equatorial setting", 0.0, 10.0, 40.0},
       }) {
    SatOrbitTools_Configure(550.0, c.inclination, 30.0);
    std::vector<SAT_POS> track(361, Sentinel());
    GetPosByTime(track.data(), 0.0, c.lon, c.lat, 5040.0, 14.0);
    EXPECT_LT(Separation(track[0], SAT_POS{c.lon, c.lat, 0}), 1e-6) << c.place;
    double maxLat = 0;
    for (int i = 1; i < 360; ++i) {
      EXPECT_NEAR(Separation(track[i - 1], track[i]), 0.88, 0.12) << c.place << " " << i;
      maxLat = std::fmax(maxLat, std::fabs(track[i].latitude));
    }
    // The tip: nowhere farther from the equator than the start.
    EXPECT_LE(maxLat, std::fabs(c.lat) + 1e-6) << c.place;
    EXPECT_GT(maxLat, std::fabs(c.lat) - 0.5) << c.place;
    EXPECT_EQ(track[360].longitude, -999.0) << c.place;
  }
  // Starts within reach keep the configured orbit.
  SatOrbitTools_Configure(550.0, 51.6, 30.0);
  std::vector<SAT_POS> track(360, Sentinel());
  GetPosByTime(track.data(), 0.0, 120.0, 30.0, 5040.0, 14.0);
  double maxLat = 0;
  for (const SAT_POS& p : track) maxLat = std::fmax(maxLat, std::fabs(p.latitude));
  EXPECT_NEAR(maxLat, 51.6, 0.5);
}

// A transfer from a start beyond the configured reach begins on the orbit flown from there.
TEST_F(SatOrbitTools, TransferFromBeyondTheConfiguredReachStartsThere) {
  SatOrbitTools_Configure(550.0, 51.6, 30.0);
  TraceInfo info{};
  TestChangeTrack(&info, 122.5, 52.97, 130.0, 40.0, 10.0, 20000.0);
  ASSERT_GT(info.n, 1);
  std::vector<SAT_POS> path(static_cast<size_t>(info.n), Sentinel());
  ChangeTrack(path.data(), info.n);
  EXPECT_LT(Separation(path[0], SAT_POS{122.5, 52.97, 0}), 1e-9);
  EXPECT_LT(Separation(path[0], path[1]), 1.0);
  EXPECT_LT(Separation(path.back(), SAT_POS{130.0, 40.0, 0}), 1e-4);
}

TEST_F(SatOrbitTools, GuardsWriteNothing) {
  struct Case {
    double count, step;
  } cases[] = {{100, 0}, {100, -10}, {5, 10}, {-100, 10}, {NAN, 10}, {100, NAN}};
  for (const Case& c : cases) {
    SAT_POS one = Sentinel();
    GetPosByTime(&one, 0.0, 10.0, 10.0, c.count, c.step);
    EXPECT_EQ(one.longitude, -999.0) << c.count << " / " << c.step;
  }
  TraceInfo info{7, 0, 0, 0};
  TestChangeTrack(&info, 0, 0, 10, 10, 0.0, 1000.0);
  EXPECT_EQ(info.n, 0);
  info.n = 7;
  TestChangeTrack(&info, 0, 0, 10, 10, 60.0, 30.0);
  EXPECT_EQ(info.n, 0);
}

TEST_F(SatOrbitTools, SettingsChangeTheOrbit) {
  EXPECT_EQ(SatOrbitTools_Configure(800.0, 0.0, 30.0), 1);
  std::vector<SAT_POS> track(10, Sentinel());
  GetPosByTime(track.data(), 0.0, 10.0, 0.0, 100.0, 10.0);
  for (const SAT_POS& p : track) {
    EXPECT_DOUBLE_EQ(p.latitude, 0.0);  // an equatorial orbit cannot leave the equator
    EXPECT_DOUBLE_EQ(p.h, 800.0);
  }
  EXPECT_EQ(SatOrbitTools_Configure(50.0, 200.0, -1.0), 0);
  GetPosByTime(track.data(), 0.0, 10.0, 0.0, 10.0, 10.0);
  EXPECT_DOUBLE_EQ(track[0].h, 800.0);  // nonsense left the settings as they were
}

TEST_F(SatOrbitTools, TransferRunsFromTheStartToTheTarget) {
  TraceInfo info{};
  TestChangeTrack(&info, 120.0, 30.0, -70.0, -20.0, 30.0, 20000.0);
  ASSERT_GT(info.n, 1);
  EXPECT_LE(info.time, 20000.0);
  EXPECT_EQ(info.idx_new, info.n - 1);
  std::vector<SAT_POS> path(static_cast<size_t>(info.n) + 1, Sentinel());
  ChangeTrack(path.data(), info.n + 1);  // asks for more than there is
  EXPECT_EQ(path[static_cast<size_t>(info.n)].longitude, -999.0);
  EXPECT_DOUBLE_EQ(path[0].longitude, 120.0);
  EXPECT_DOUBLE_EQ(path[0].latitude, 30.0);
  const SAT_POS target{-70.0, -20.0, 0};
  EXPECT_LT(Separation(path[static_cast<size_t>(info.n) - 1], target), 1e-4);
  for (int i = 1; i + 1 < info.n; ++i) EXPECT_NEAR(Separation(path[i - 1], path[i]), 1.88, 0.2) << i;
  // The path stays in the library for ChangeTrack; a short copy takes the first records.
  SAT_POS first[2] = {Sentinel(), Sentinel()};
  ChangeTrack(first, 1);
  EXPECT_DOUBLE_EQ(first[0].longitude, 120.0);
  EXPECT_EQ(first[1].longitude, -999.0);
  ChangeTrack(first, 0);
  ChangeTrack(first, -5);
}

TEST_F(SatOrbitTools, UnreachableTargetsGiveNoPath) {
  TraceInfo info{};
  // Half the Earth away cannot be flown in ten minutes.
  TestChangeTrack(&info, 0.0, 0.0, 180.0, 0.0, 10.0, 600.0);
  EXPECT_EQ(info.n, 0);
  // Without any plane change only the targets under the current orbit's own track are reachable.
  SatOrbitTools_Configure(550.0, 97.6, 0.0);
  TestChangeTrack(&info, 0.0, 0.0, 90.0, 45.0, 10.0, 6000.0);
  EXPECT_EQ(info.n, 0);
  SAT_POS after = Sentinel();
  ChangeTrack(&after, 5);
  EXPECT_EQ(after.longitude, -999.0) << "an unreachable test leaves no old path behind";
  // The point already under the satellite is reached at once.
  TestChangeTrack(&info, 15.0, 5.0, 15.0, 5.0, 10.0, 600.0);
  EXPECT_EQ(info.n, 1);
}

}  // namespace
