// The 3D free and transfer track against the recording stand-in of the native orbit library
// (free samples (lon + i, lat - i), transfer path (0.25 i, -0.5 i) of a length the test sets), on
// the manual clock with the device clock standing still until a test moves it.
#include "orbit/Track3DProTools.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "orbit/SatOrbitLibrary.h"
#include "tests/orbit/ViewTesting.h"
#include "tests/support/Harness.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using vantaro::Track3DProTools;

// Fetches a function from the fake library to control or inspect it. Opening a library that is
// already loaded yields the same instance, so these calls share their state with the ones the
// track makes. The handle is not closed, which keeps the returned pointers valid. EXPECT is used
// because ASSERT cannot be used in a function that returns a value.
template <class F>
F FakeEntry(const char* name) {
  void* handle = dlopen(FAKE_SATORBIT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr);
  return reinterpret_cast<F>(dlsym(handle, name));
}

// The satellite hangs under the earth object that carries the track, so its local position can be
// compared directly with Place. The model is a child of the satellite in turn.
class Track3DProToolsTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  Track3DProToolsTest() {
    vantaro::SatOrbitLibrary::SetLibraryName(FAKE_SATORBIT_LIBRARY);
    clock.Set(engine::DateTime(2026, 6, 1, 12, 0, 0));
    // Read after the clock is set, so start and stop times given relative to it are exact.
    now = static_cast<int32_t>(vantaro::Tools::GetTimeSpNow());
    auto* sateGo = GameObject::Create("sate");
    sateGo->transform()->SetParent(earth->transform(), false);
    track = earth->AddComponent<Track3DProTools>();
    track->sate = sateGo->transform();
    track->sateModel = GameObject::Create("model")->transform();
    track->sateModel->SetParent(sateGo->transform(), false);
    camera = GameObject::Create("cam")->AddComponent<engine::Camera>();
  }
  ~Track3DProToolsTest() override {
    // The path length lives in the library and the library name is static. Both outlast the
    // fixture, so they are reset for the next test.
    setN(0);
    vantaro::SatOrbitLibrary::SetLibraryName(vantaro::SatOrbitLibrary::kDefaultName);
  }

  Vector3 SatePos() const { return track->sate->localPosition(); }
  // Applies the fake library's transfer formula and puts the result in space: sample 4 is (1, -2)
  // before Place.
  static Vector3 TransferSample(int i) { return Track3DProTools::Place({0.25f * i, -0.5f * i}); }
  // One motion step, then, with the flight held, long enough for its one-second move to finish.
  void StepAndSettle() {
    // The step starts a move that takes a second to play out. Pausing stops the flight time but
    // lets that move go on, and five frames of 0.25 s are enough to finish it. The flight itself
    // advances by 0.25 s per call.
    Step(0.25);
    track->SetPause(true);
    for (int i = 0; i < 5; ++i) Step(0.25);
    track->SetPause(false);
  }

  vantaro::testing::StillClock clock;
  int32_t now = 0;
  GameObject* earth = GameObject::Create("Earth");
  Track3DProTools* track = nullptr;
  engine::Camera* camera = nullptr;
  int calls = 0;
  std::function<void()> count = [this] { ++calls; };
  // Sets how many positions the fake transfer path has; zero stands for no path.
  void (*setN)(int32_t) = FakeEntry<void (*)(int32_t)>("Fake_SetN");
  // Gives the arguments of the latest library call as doubles, so a test can see what the track
  // asked for. Their meaning by index differs between the free and the transfer call.
  const double* (*args)() = FakeEntry<const double* (*)()>("Fake_Args");
};

TEST_F(Track3DProToolsTest, FreeOrbitWithAPastStopTimeShowsTheStopSampleAndStaysPaused) {
  // Start and stop are 1000 and 400 s ago, so the flight is shown as it was at its stop, 600 s
  // after the start.
  track->InitFree({10, 20}, now - 1000, now - 400, camera, count, true);
  EXPECT_EQ(track->type, 1);
  EXPECT_TRUE(track->isPause);
  EXPECT_FLOAT_EQ(track->curTime, 600.0f);
  EXPECT_EQ(args()[0], 600.0);  // sampled from the flight time at the stop
  // 5040 / 14 = 360, the number of points expected below.
  EXPECT_EQ(args()[3], 5040.0);
  EXPECT_EQ(args()[4], 14.0);
  ASSERT_EQ(track->points.size(), 360u);
  // The fake's sample 0 is the start point itself whatever the flight time, so this shows that the
  // satellite sits on the first sample.
  EXPECT_EQ(SatePos(), Track3DProTools::Place({10, 20}));
  EXPECT_NEAR(SatePos().magnitude(), 6.9289f, 1e-4f);
  EXPECT_EQ(track->line->pointCount(), 360);
  for (const auto& c : track->line->colors()) EXPECT_EQ(c.a, 0.0f);
  for (int i = 0; i < 5; ++i) Step(0.25);
  EXPECT_FLOAT_EQ(track->curTime, 600.0f);
  EXPECT_EQ(calls, 0);
}

TEST_F(Track3DProToolsTest, FreeOrbitResamplesFromTheFlightTimeAndDoesNotCountPausedTime) {
  // A stop time of 0 means no stop: taken as a timestamp it would be long past and the flight
  // would begin paused, as in the test above.
  track->InitFree({10, 20}, now - 100, 0, camera, count, true);
  EXPECT_FALSE(track->isPause);
  Step(0.25);
  EXPECT_FLOAT_EQ(track->curTime, 100.25f);
  EXPECT_EQ(args()[0], 100.0);
  track->SetPause(true);
  for (int i = 0; i < 8; ++i) Step(0.25);
  clock.Set(engine::DateTime(2026, 6, 1, 13, 0, 0));
  track->SetPause(false);
  for (int i = 0; i < 4; ++i) Step(0.25);
  // Neither the two paused seconds of frames nor the hour the clock jumped are counted. Just the
  // four frames after resuming add to 100.25.
  EXPECT_FLOAT_EQ(track->curTime, 101.25f);
  EXPECT_EQ(args()[0], 101.0);
}

// With the real library: a free orbit started over Mohe or Moscow shows the satellite over the
// start point, and after 2038 the start and stop times are whole 64-bit timestamps.
TEST_F(Track3DProToolsTest, FreeOrbitFromHighLatitudesStartsOverThePoint) {
  vantaro::SatOrbitLibrary::SetLibraryName(SATORBIT_LIBRARY);
  for (const Vector2 start : {Vector2{122.5f, 52.97f}, Vector2{37.62f, 55.76f}}) {
    track->InitFree(start, now, 0, camera, count, true);
    EXPECT_LT(Vector3::Angle(SatePos(), Track3DProTools::Place(start)), 1e-3f) << start.ToString();
  }
  clock.Set(engine::DateTime(2040, 6, 1, 12, 0, 0));
  // Held in 64 bits, unlike the fixture's now, because timestamps after January 2038 no longer fit
  // in an int32_t.
  const int64_t later = vantaro::Tools::GetTimeSpNow();
  ASSERT_GT(later, int64_t{INT32_MAX});
  track->InitFree({122.5f, 52.97f}, later - 600, later - 100, camera, count, true);
  EXPECT_TRUE(track->isPause);
  EXPECT_FLOAT_EQ(track->curTime, 500.0f);
  EXPECT_EQ(track->stopTime, later - 100);
}

TEST_F(Track3DProToolsTest, A7200PositionTransferTakes7200SecondsOnA361PointLineThenCallsBackEveryStep) {
  // Must come before MoveTo, which asks the library for the path during the call. The target
  // (1800, -3600) is where the fake formula leads at i = 7200.
  setN(7200);
  ASSERT_TRUE(track->MoveTo({0, 0}, {1800, -3600}, now, now + 7200, camera, count, true));
  EXPECT_EQ(track->type, 2);
  EXPECT_EQ(args()[4], 1.0);      // one position per second
  EXPECT_EQ(args()[5], 21600.0);  // at most six hours
  ASSERT_EQ(track->points.size(), 7200u);
  ASSERT_EQ(track->line->pointCount(), 361);
  EXPECT_EQ(track->line->colors().size(), 360u);
  // 7200 positions are thinned to every 20th, which gives 360 segments and 361 points. Colours are
  // counted per segment, so there is one fewer of them than points.
  EXPECT_EQ(track->line->points3D()[1], TransferSample(20));
  EXPECT_EQ(SatePos(), TransferSample(0));

  // Fifteen frames make 3.75 s, and the step inside StepAndSettle brings the flight to 4 s, at one
  // position per second.
  for (int i = 0; i < 15; ++i) Step(0.25);
  StepAndSettle();  // four seconds of flight
  EXPECT_FLOAT_EQ(track->curTime, 4.0f);
  EXPECT_EQ(SatePos(), TransferSample(4));

  // Moves the flight time ahead directly instead of running thousands of frames. 7199 is the last
  // valid index, and at 7200 the satellite must stay on that position.
  track->curTime = 7199.0f;
  StepAndSettle();
  EXPECT_EQ(SatePos(), TransferSample(7199));
  track->curTime = 7200.0f;
  StepAndSettle();
  EXPECT_EQ(calls, 0) << "the stop time has not come";
  // One second past the stop time. The callback depends on the device clock, not on the flight
  // time, which had already reached the end without a call.
  clock.Set(engine::DateTime(2026, 6, 1, 14, 0, 1));
  Step(0.25);
  Step(0.25);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(SatePos(), TransferSample(7199));
}

TEST_F(Track3DProToolsTest, TransferEndedBeforeItIsShownSitsOnTheLastPosition) {
  setN(300);
  ASSERT_TRUE(track->MoveTo({0, 0}, {75, -150}, now - 1000, now - 10, camera, count, false));
  EXPECT_TRUE(track->isPause);
  // The flight time of 990 s is far beyond the 300 positions, so the index is held at the last
  // one, 299.
  EXPECT_FLOAT_EQ(track->curTime, 990.0f);
  EXPECT_EQ(SatePos(), TransferSample(299));
  // The same thinning as for the long path: 300 / 20 = 15 segments, so 16 points.
  EXPECT_EQ(track->line->pointCount(), 16);
}

TEST_F(Track3DProToolsTest, TransferStartingLaterWaitsOnTheFirstPosition) {
  setN(300);
  ASSERT_TRUE(track->MoveTo({0, 0}, {75, -150}, now + 3, 0, camera, count, true));
  // A start three seconds ahead gives a negative flight time, which shows the first position until
  // it reaches zero. Twelve frames bring it to 0, and seven more plus the settling step to 2 s.
  EXPECT_FLOAT_EQ(track->curTime, -3.0f);
  for (int i = 0; i < 12; ++i) Step(0.25);
  EXPECT_EQ(SatePos(), TransferSample(0));
  for (int i = 0; i < 7; ++i) Step(0.25);
  StepAndSettle();
  EXPECT_FLOAT_EQ(track->curTime, 2.0f);
  EXPECT_EQ(SatePos(), TransferSample(2));
}

TEST_F(Track3DProToolsTest, NoPathLogsAndKeepsThePreviousFlight) {
  track->InitFree({10, 20}, now, 0, camera, count, true);
  // The library finds no path from here on, so MoveTo has to fail before it replaces the type and
  // points of the free flight.
  setN(0);
  EXPECT_FALSE(track->MoveTo({1, 2}, {3, 4}, now, 0, camera, count, true));
  EXPECT_TRUE(log().Contains("没有可以到达的轨道路径"));
  EXPECT_EQ(track->type, 1);
  EXPECT_EQ(track->points.size(), 360u);
  EXPECT_EQ(track->GetMoveTime({0, 0, 7}, {-7, 0, 0}), 0.0f);
  setN(4321);
  // With one position per second, the number of positions is also the travel time in seconds; no
  // path gives 0.
  EXPECT_EQ(track->GetMoveTime({0, 0, 7}, {-7, 0, 0}), 4321.0f);
}

}  // namespace
