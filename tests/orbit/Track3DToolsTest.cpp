#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/time/DateTime.h"
#include "orbit/EarthRotation.h"
#include "orbit/OrbitTools.h"
#include "orbit/Propagation.h"
#include "orbit/Track3DTools.h"
#include "sgp4/Tle.h"
#include "tests/engine/time/ScopedTimeZone.h"
#include "tests/orbit/TrackFixtures.h"
#include "tests/support/Harness.h"
#include "tools/Tools.h"

namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;
using engine::Vector3;
using vantaro::Track3DTools;
using namespace trackfixtures;

constexpr float kEarthRadius = 6.371f;

class Track3D : public ::testing::Test {
 protected:
  Track3D() {
    vantaro::Tools::timeDiff = 0;
    SetNow(DateTime(2006, 6, 26, 12, 0, 0, DateTimeKind::Utc));
    earth = engine::GameObject::Create("Earth");
    earth->transform()->SetLocalScale({kEarthRadius, kEarthRadius, kEarthRadius});
    camGo = engine::GameObject::Create("Camera");
    camera = camGo->AddComponent<engine::Camera>();
    satGo = engine::GameObject::Create("satellite");
    track = satGo->AddComponent<Track3DTools>();
    track->satellite = satGo->transform();
  }
  ~Track3D() override { DateTime::SetUtcNowSource({}); }

  static void SetNow(DateTime utc) {
    DateTime::SetUtcNowSource([utc] { return utc; });
  }
  void InitIss(float range, bool draw = true, int64_t timeDiff = 0) {
    track->Init(earth, kIssName, kIss1, kIss2, timeDiff, range, camera, draw);
  }
  // The ground direction (Earth frame) under the satellite at the instant shown plus `minutes`.
  Vector3 SubPoint(double minutes) {
    const DateTime at = track->dt.AddMinutes(minutes);
    const auto p = vantaro::PositionAt(*track->orbit, at).position;
    const Vector3 scene(static_cast<float>(p.x), static_cast<float>(p.z), static_cast<float>(p.y));
    return vantaro::OrbitTools::GetLocalDirByLonLat(vantaro::OrbitTools::GetLonLat(scene, at));
  }
  Vector3 SatPos() const { return satGo->transform()->position(); }

  ScopedTimeZone zone{"UTC"};
  testsupport::Harness h;
  engine::GameObject* earth = nullptr;
  engine::GameObject* camGo = nullptr;
  engine::Camera* camera = nullptr;
  engine::GameObject* satGo = nullptr;
  Track3DTools* track = nullptr;
};

TEST_F(Track3D, CircularOrbitIsAClosedCurveThroughTheSatellite) {
  track->Init(earth, "CIRCLE", kCircle1, kCircle2, 0, 1.0f, camera, true);
  EXPECT_FLOAT_EQ(track->f, 0.01f);  // a and b too close for a focal distance
  ASSERT_TRUE(track->line);
  const auto& pts = track->line->points3D();
  ASSERT_EQ(pts.size(), 201u);
  EXPECT_EQ(pts.front(), pts.back());
  const float R = track->r.magnitude();
  for (const Vector3& p : pts) EXPECT_NEAR(p.magnitude(), R, 0.03f);
  EXPECT_LT(DistanceToPolyline(pts, SatPos()), 0.005f);
  // The faint start of the ramp lies at the satellite, the strong end just behind it.
  EXPECT_LT(Vector3::Distance(pts.front(), SatPos()), 2 * 3.1416f * R / 200);
  const auto& colors = track->line->colors();
  ASSERT_EQ(colors.size(), 200u);
  EXPECT_EQ(colors[0].a, 0.0f);
  EXPECT_FLOAT_EQ(colors[199].a, 0.2f * 199 / 200);
  EXPECT_EQ(engine::Polyline::camera3D(), camera);
  EXPECT_TRUE(track->line->drawsAuto());
  EXPECT_EQ(track->line->lineWidth, 3.0f);
}

TEST_F(Track3D, EccentricOrbitsPassThroughTheSatelliteOnEitherSide) {
  for (const auto& tle : {std::pair{kIss1, kIss2}, std::pair{kMolniya1, kMolniya2}}) {
    track->Init(earth, "E", tle.first, tle.second, 0, 1.0f, camera, true);
    for (int minute = 0; minute < 720; minute += 37) {
      track->SetTime(DateTime(2006, 6, 26, 12, 0, 0, DateTimeKind::Utc).AddMinutes(minute));
      const float R = track->r.magnitude();
      EXPECT_GT(track->f, 0.01f);
      EXPECT_LT(DistanceToPolyline(track->line->points3D(), SatPos()), 0.005f * R) << tle.first << " +" << minute;
      // Velocity in km/s on scene axes, as GetSpeed reports it.
      const auto s = vantaro::PositionAt(*track->orbit, track->dt);
      EXPECT_EQ(track->GetSpeed(), Vector3(static_cast<float>(s.velocity.x), static_cast<float>(s.velocity.z),
                                           static_cast<float>(s.velocity.y)));
    }
  }
}

TEST_F(Track3D, SatelliteFacesNorthWithItsTopAwayFromTheEarth) {
  InitIss(1.0f);
  const Vector3 before = satGo->transform()->localPosition();
  track->SetTime(DateTime(2006, 6, 26, 12, 5, 0, DateTimeKind::Utc));
  const Vector3 up = satGo->transform()->up(), forward = satGo->transform()->forward();
  EXPECT_LT(Vector3::Distance(up, before.normalized()), 1e-4f);  // turned from where it was
  EXPECT_NEAR(Vector3::Dot(forward, up), 0.0f, 1e-4f);
  EXPECT_GT(forward.y, 0.0f);  // toward the north pole
  // Along the meridian: forward lies in the plane of the polar axis and the position.
  EXPECT_NEAR(Vector3::Dot(forward, Vector3::Cross(before, Vector3::up()).normalized()), 0.0f, 1e-4f);
  // The position is the inertial one, (X, Z, Y) / 1000.
  const auto s = vantaro::PositionAt(*track->orbit, track->dt).position;
  EXPECT_LT(Vector3::Distance(SatPos(), Vector3(static_cast<float>(s.x), static_cast<float>(s.z),
                                                static_cast<float>(s.y)) / 1000.0f),
            1e-5f);
}

TEST_F(Track3D, EnterTimeIsNowWhenInRangeAndMinusOneWhenNever) {
  InitIss(1.0f, true, 7200);
  EXPECT_EQ(track->dt, DateTime(2006, 6, 26, 14, 0, 0, DateTimeKind::Utc));
  const Vector3 pole(0, 1, 0);  // 51.6° orbit: never within 1000 km of the pole
  EXPECT_EQ(track->GetEnterTime(pole), -1);
  EXPECT_EQ(track->GetEnterTime(SubPoint(0)), vantaro::Tools::DTToSp(track->dt.AddSeconds(-7200)));
  // A point the satellite reaches later: the minute it first is in range.
  const int64_t later = track->GetEnterTime(SubPoint(30));
  EXPECT_GT(later, vantaro::Tools::DTToSp(DateTime(2006, 6, 26, 12, 20, 0, DateTimeKind::Utc)));
  EXPECT_LE(later, vantaro::Tools::DTToSp(DateTime(2006, 6, 26, 12, 30, 0, DateTimeKind::Utc)));
  EXPECT_EQ(later % 60, 0);
}

TEST_F(Track3D, RangeTestTurnsTheEarthAsTheConversionsDo) {
  InitIss(0.05f);
  for (bool sidereal : {false, true}) {
    vantaro::EarthRotation::SetUseSiderealTime(sidereal);
    // The point under the satellite by GetLonLat is in range by the range test, with either rotation.
    EXPECT_TRUE(track->IsInRange(track->dt.AddMinutes(7), SubPoint(7))) << sidereal;
  }
  // The two rotations disagree at this instant, so the point under one is far from the other.
  vantaro::EarthRotation::SetUseSiderealTime(false);
  const Vector3 byClock = SubPoint(11);
  vantaro::EarthRotation::SetUseSiderealTime(true);
  EXPECT_FALSE(track->IsInRange(track->dt.AddMinutes(11), byClock));
  vantaro::EarthRotation::SetUseSiderealTime(false);
}

TEST_F(Track3D, PointStateCodes) {
  InitIss(1.0f);
  const DateTime t0 = track->dt;
  EXPECT_EQ(track->CheckPointState(180, Vector3(0, 1, 0)), -2);  // never reached

  // Coming into range: in s seconds, and not one second earlier.
  const Vector3 ahead = SubPoint(20);
  const int32_t enter = track->CheckPointState(60, ahead);
  ASSERT_GT(enter, 1000000);
  ASSERT_LT(enter, 1000000 + 3600);
  const int32_t s = enter - 1000000;
  EXPECT_TRUE(track->IsInRange(t0.AddSeconds(s), ahead));
  EXPECT_FALSE(track->IsInRange(t0.AddSeconds(s - 1), ahead));
  EXPECT_EQ(track->GetTimeOfPoint(t0, ahead, 60, true), s);

  // In range now: leaves in s seconds.
  const Vector3 under = SubPoint(0);
  const int32_t leave = track->CheckPointState(60, under);
  ASSERT_GT(leave, 2000000);
  ASSERT_LT(leave, 2000000 + 600);
  const int32_t l = leave - 2000000;
  EXPECT_FALSE(track->IsInRange(t0.AddSeconds(l), under));
  EXPECT_TRUE(track->IsInRange(t0.AddSeconds(l - 1), under));

  // A range wider than the Earth: in range for longer than any limit.
  InitIss(100.0f);
  EXPECT_EQ(track->CheckPointState(30, Vector3(0, 1, 0)), -1);
  EXPECT_EQ(track->GetTimeOfPoint(track->dt, Vector3(0, 1, 0), 30, false), -1);
}

TEST_F(Track3D, APassShorterThanAMinuteCountsAsOutOfRange) {
  InitIss(1.0f);
  const DateTime t0 = track->dt;
  // Ground points beside the track, ever farther out, until one is only grazed: in range at t0
  // for a pass of less than a minute in all.
  const Vector3 sub = SubPoint(0.25);
  const Vector3 along = (SubPoint(0.26) - SubPoint(0.24)).normalized();
  const Vector3 side = Vector3::Cross(sub, along).normalized();
  auto beside = [&](float chord) {
    const float theta = 2 * std::asin(chord / (2 * kEarthRadius));
    return (sub * std::cos(theta) + side * std::sin(theta)).normalized();
  };
  bool found = false;
  for (float chord = 0.95f; chord < 1.0f && !found; chord += 0.0005f) {
    const Vector3 g = beside(chord);
    if (!track->IsInRange(t0, g) || track->IsInRange(t0.AddSeconds(60), g)) continue;
    int seconds = 0;
    for (int j = -60; j <= 60; ++j) seconds += track->IsInRange(t0.AddSeconds(j), g) ? 1 : 0;
    if (seconds >= 50) continue;
    found = true;
    const int32_t code = track->CheckPointState(60, g);
    EXPECT_TRUE(code == -2 || (code > 1000000 && code < 2000000)) << code;
  }
  ASSERT_TRUE(found);
  // Well inside the range the same place is a pass that is leaving.
  const int32_t code = track->CheckPointState(60, beside(0.5f));
  EXPECT_GT(code, 2000000);
}

TEST_F(Track3D, MemoHoldsAtMost1001InstantsDroppingTheOldest) {
  InitIss(1.0f);
  const Vector3 g(0, 0, 1);
  const DateTime start = track->dt;
  for (int i = 0; i < 1001; ++i) track->IsInRange(start.AddSeconds(i), g);
  EXPECT_EQ(track->cachedInstants(), 1001u);
  EXPECT_TRUE(track->IsCached(start, g));
  const int64_t before = track->propagations();
  track->IsInRange(start.AddSeconds(500), g);
  EXPECT_EQ(track->propagations(), before);  // answered from the memo

  track->IsInRange(start.AddSeconds(1001), g);  // the 1002nd instant
  EXPECT_EQ(track->cachedInstants(), 1001u);
  EXPECT_FALSE(track->IsCached(start, g));
  EXPECT_TRUE(track->IsCached(start.AddSeconds(1), g));
  EXPECT_TRUE(track->IsCached(start.AddSeconds(1001), g));
  // Another direction at a held instant adds to it without evicting.
  track->IsInRange(start.AddSeconds(2), Vector3(1, 0, 0));
  EXPECT_EQ(track->cachedInstants(), 1001u);
  EXPECT_TRUE(track->IsCached(start.AddSeconds(1), g));
  // Init empties the memo.
  InitIss(1.0f);
  EXPECT_EQ(track->cachedInstants(), 0u);
}

TEST_F(Track3D, RefreshesFromTheClockUnlessPaused) {
  h.Step();
  EXPECT_EQ(track->propagations(), 0);  // nothing before Init
  InitIss(1.0f);
  const int64_t afterInit = track->propagations();
  SetNow(DateTime(2006, 6, 26, 12, 10, 0, DateTimeKind::Utc));
  h.Step(0.1);  // the timer starts full: the first frame refreshes
  EXPECT_EQ(track->propagations(), afterInit + 1);
  EXPECT_EQ(track->dt, DateTime(2006, 6, 26, 12, 10, 0, DateTimeKind::Utc));
  h.RunFrames(3, 0.3);  // 0.9 s: not yet
  EXPECT_EQ(track->propagations(), afterInit + 1);
  h.Step(0.2);
  EXPECT_EQ(track->propagations(), afterInit + 2);

  track->SetIsPause(true);
  h.RunFrames(5, 0.3);
  EXPECT_EQ(track->propagations(), afterInit + 2);
  SetNow(DateTime(2006, 6, 26, 12, 20, 0, DateTimeKind::Utc));
  track->SetIsPause(false);  // refreshes at once
  EXPECT_EQ(track->dt, DateTime(2006, 6, 26, 12, 20, 0, DateTimeKind::Utc));
  track->SetUpdateTime(0.25f);
  h.Step(0.3);
  EXPECT_EQ(track->propagations(), afterInit + 4);
}

TEST_F(Track3D, DrawingSwitchesTheRampAndInitWithoutDrawingHasNoLine) {
  InitIss(1.0f);
  track->SetDrawing(false);
  for (const auto& c : track->line->colors()) EXPECT_EQ(c.a, 0.0f);
  track->SetDrawing(true);
  EXPECT_FLOAT_EQ(track->line->colors()[100].a, 0.1f);

  auto old = track->line;
  InitIss(1.0f, false);
  EXPECT_TRUE(old->destroyed());  // the old line is gone
  EXPECT_EQ(track->line, nullptr);
  track->SetDrawing(true);  // nothing to colour
  track->SetTime(DateTime(2006, 6, 26, 13, 0, 0, DateTimeKind::Utc));
  EXPECT_GT(track->w, 6.0f);  // still analysed
}

TEST_F(Track3D, FailuresReachTheCallerAndKeepThePreviousState) {
  InitIss(1.0f);
  auto line = track->line;
  const DateTime shown = track->dt;
  const Vector3 where = SatPos();
  EXPECT_THROW(track->Init(earth, "BAD", "1 garbage", "2 garbage", 0, 1.0f, camera, true), sgp4::TleError);
  EXPECT_EQ(track->line, line);
  EXPECT_FALSE(line->destroyed());
  EXPECT_EQ(track->dt, shown);
  EXPECT_EQ(track->orbit->elements().name, kIssName);

  // A set that decays within the hour: fine near its epoch, an error 55 minutes on.
  SetNow(DateTime(2005, 11, 29, 0, 40, 0, DateTimeKind::Utc));
  track->Init(earth, "DECAY", kDecay1, kDecay2, 0, 1.0f, camera, true);
  const DateTime ok = track->dt;
  const Vector3 okPos = SatPos();
  EXPECT_THROW(track->SetTime(DateTime(2005, 11, 29, 1, 24, 0, DateTimeKind::Utc)), sgp4::PropagationError);
  EXPECT_EQ(track->dt, ok);
  EXPECT_EQ(SatPos(), okPos);
  EXPECT_NE(okPos, where);
}

// The searches propagate the instants they will look at in batches; what they report is what a
// one-by-one scan reports: a decayed satellite's error at the first minute that fails, after
// exactly the propagations before it, and the answers memoised only for the minutes looked at.
TEST_F(Track3D, SearchesThatReachADecayStopAtItsFirstFailingMinute) {
  SetNow(DateTime(2005, 11, 29, 0, 40, 0, DateTimeKind::Utc));
  // A range too small for any ground point to be in it: every search runs on.
  track->Init(earth, "DECAY", kDecay1, kDecay2, 0, 1e-6f, camera, true);
  const Vector3 pole(0, 1, 0);
  int fine = 0;
  while (true) {
    try {
      (void)vantaro::PositionAt(*track->orbit, track->dt.AddTicks(fine * TimeSpan::TicksPerMinute));
      ++fine;
    } catch (const sgp4::PropagationError&) {
      break;
    }
  }
  ASSERT_GT(fine, 10);
  ASSERT_LT(fine, 1440);
  std::string expected;
  try {
    (void)vantaro::PositionAt(*track->orbit, track->dt.AddTicks(fine * TimeSpan::TicksPerMinute));
  } catch (const sgp4::PropagationError& e) {
    expected = e.what();
  }
  const int64_t before = track->propagations();
  try {
    track->GetEnterTime(pole);
    ADD_FAILURE() << "the search should fail where the satellite has decayed";
  } catch (const sgp4::PropagationError& e) {
    EXPECT_EQ(e.what(), expected);
  }
  EXPECT_EQ(track->propagations(), before + fine + 1);
  EXPECT_EQ(track->cachedInstants(), size_t(fine));
  EXPECT_FALSE(track->IsCached(track->dt.AddTicks(fine * TimeSpan::TicksPerMinute), pole));
  // Asked again, the memo answers the minutes before and the failing one fails again.
  EXPECT_THROW(track->GetEnterTime(pole), sgp4::PropagationError);
  EXPECT_EQ(track->propagations(), before + fine + 2);
  // The minute search of a point state reaches it as well.
  EXPECT_THROW(track->GetTimeOfPoint(track->dt, pole, 1440, true), sgp4::PropagationError);
}

}  // namespace
