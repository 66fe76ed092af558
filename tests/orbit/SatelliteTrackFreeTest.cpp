// Free flight and transfer on the manual clock, with the device clock standing still until a test
// moves it in whole seconds.
#include "orbit/SatelliteTrackFree.h"

#include <gtest/gtest.h>

#include "core/GameLaunch.h"
#include "engine/effects/UIMirror.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/orbit/ViewTesting.h"
#include "tests/support/Harness.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using vantaro::SatelliteTrackFree;

// One turn is reckoned as 40000 km, so this speed covers one degree each second and the expected
// angles below can be read as seconds of flight.
constexpr float kOneDegreePerSecond = 40000.0f / 360.0f;  // km/s
// Both positions have length 7 and stand at a right angle, so a transfer between them sweeps 90
// degrees without changing height.
const Vector3 kStart{0, 0, 7};    // above longitude 0, latitude 0
const Vector3 kTarget{-7, 0, 0};  // 90 degrees east of it

// The satellite is a child of the Earth object that carries the track, and the model a child of
// the satellite, so positions are checked locally. Two clocks are at work: the harness steps
// frames of 0.25 s, while the flight reads whole seconds from the device clock, which moves in
// `Advance` alone.
class SatelliteTrackFreeTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  SatelliteTrackFreeTest() {
    // The clock is fixed before the track is created, so the times given to `Init` and `MoveTo`
    // come from a known second.
    clock.Set(now);
    auto* sateGo = GameObject::Create("sate");
    sateGo->transform()->SetParent(earth->transform(), false);
    auto* modelGo = GameObject::Create("model");
    modelGo->transform()->SetParent(sateGo->transform(), false);
    camera = GameObject::Create("cam")->AddComponent<engine::Camera>();
    camera->transform()->SetPosition({0, 0, -30});
    track = earth->AddComponent<SatelliteTrackFree>();
    track->sate = sateGo->transform();
    track->sateModel = modelGo->transform();
    sate()->SetLocalPosition(kStart);
  }

  engine::Transform* sate() const { return track->sate.get(); }
  int64_t Now() const { return vantaro::Tools::GetTimeSpNow(); }
  // Moves the device clock on and runs one motion step.
  void Advance(double seconds) {
    // The clock is moved before the step, because the step reads it to learn how far to fly.
    // However many seconds pass, a single frame covers them.
    now = now.AddSeconds(seconds);
    clock.Set(now);
    Step(0.25);
  }
  // Counts by alpha with a threshold halfway up: lit segments are drawn at 0.8 and hidden ones at
  // 0, so rounding cannot change the count.
  int LitSegments() const {
    int lit = 0;
    for (const auto& c : track->line->colors()) lit += c.a > 0.5f ? 1 : 0;
    return lit;
  }

  vantaro::testing::StillClock clock;
  engine::DateTime now{2026, 6, 1, 12, 0, 0};
  GameObject* earth = GameObject::Create("Earth");
  engine::Camera* camera = nullptr;
  SatelliteTrackFree* track = nullptr;
};

TEST_F(SatelliteTrackFreeTest, FreeFlightAt7_9KmPerSecondClosesTheCircleInAbout5063Seconds) {
  // 7.9 km/s times 360 / 40000 is 0.0711 degrees a second, so 100 s fly 7.11 degrees and a full
  // circle takes 360 / 0.0711, about 5063 s.
  track->Init({}, kStart, 0, Now(), camera, 7.9f);
  EXPECT_NEAR(track->perAngle, 0.0711f, 1e-6f);
  EXPECT_EQ(track->type, 1);
  EXPECT_FALSE(track->isPause);
  // 361 points bound 360 segments, one for each degree of the circle.
  EXPECT_EQ(track->line->pointCount(), 361);
  EXPECT_EQ(LitSegments(), 360);  // the whole circle is lit in free flight

  Advance(100);
  EXPECT_NEAR(Vector3::Angle(kStart, sate()->localPosition()), 7.11f, 1e-2f);
  EXPECT_GT(sate()->localPosition().y, 0.0f) << "heading 0 flies north";
  EXPECT_NEAR(sate()->localPosition().magnitude(), 7.0f, 1e-4f);

  // Motion goes by whole seconds: a second step within the same second moves nothing.
  const Vector3 held = sate()->localPosition();
  Step(0.25);
  EXPECT_EQ(sate()->localPosition(), held);

  // Brings the total to 5063 s, or about 359.98 degrees, which is some 0.02 degrees short of the
  // start and inside the tolerance.
  Advance(5063 - 100);
  EXPECT_LT(Vector3::Angle(kStart, sate()->localPosition()), 0.05f);
  EXPECT_LT(Vector3::Angle(kStart, track->GetCurPos()), 0.05f);
}

TEST_F(SatelliteTrackFreeTest, HeadingNinetyFliesEast) {
  track->Init({}, kStart, 90, Now(), camera, kOneDegreePerSecond);
  // Ten degrees at radius 7 gives x of about -1.22, clear of the -1 limit.
  Advance(10);
  EXPECT_LT(sate()->localPosition().x, -1.0f);  // east longitudes lie toward -x
  EXPECT_NEAR(sate()->localPosition().y, 0.0f, 1e-4f);
}

TEST_F(SatelliteTrackFreeTest, TransferArrivingInThePastLandsOnTheTargetAndPausesThere) {
  // An arrival time already gone by puts the satellite on the target within the call. `moveTime`
  // still holds the whole flight, 90 degrees at one a second, and the pause comes only with the
  // next step.
  track->MoveTo({}, kStart, kTarget, Now() - 10, camera, kOneDegreePerSecond);
  EXPECT_EQ(sate()->localPosition(), kTarget);
  EXPECT_FLOAT_EQ(track->moveTime, 90.0f);
  EXPECT_EQ(track->type, 2);
  Advance(1);
  EXPECT_TRUE(track->isPause);
  EXPECT_EQ(sate()->localPosition(), kTarget);
}

TEST_F(SatelliteTrackFreeTest, TransferFliesTheGreatCircleAndLightsWhatIsLeftToFly) {
  // Arrival is 30 s away on a 90 s flight, so the satellite is placed as if 60 degrees were
  // already flown, with 30 still to go.
  track->MoveTo({}, kStart, kTarget, Now() + 30, camera, kOneDegreePerSecond);
  EXPECT_NEAR(Vector3::Angle(sate()->localPosition(), kTarget), 30.0f, 1e-3f);
  EXPECT_EQ(LitSegments(), 30);
  // Segments are numbered from the target backwards, so the 30 degrees left to fly are segments 0
  // to 29 and the flown part starts at 30.
  const auto& colors = track->line->colors();
  EXPECT_FLOAT_EQ(colors[29].a, 0.8f);
  EXPECT_FLOAT_EQ(colors[30].a, 0.0f);
  // The path starts on the ground below the target and reaches its height after 25 degrees.
  const auto& points = track->line->points3D();
  EXPECT_NEAR(points[0].magnitude(), 6.371f, 1e-4f);
  EXPECT_NEAR(points[25].magnitude(), 7.0f, 1e-4f);
  // Point 90 lies 90 degrees back from the target, which is the start of the transfer.
  EXPECT_NEAR(Vector3::Angle(points[90], kStart), 0.0f, 0.05f);

  Advance(10);
  EXPECT_NEAR(Vector3::Angle(sate()->localPosition(), kTarget), 20.0f, 1e-2f);
  Advance(20);
  EXPECT_TRUE(track->isPause);
  EXPECT_EQ(sate()->localPosition(), kTarget);
  // Paused: the next drawing pass hides the path and switches drawing off.
  Step(0.25);
  EXPECT_EQ(LitSegments(), 0);
  EXPECT_FALSE(track->isDrawing);
}

// A speed-up can only bring the arrival closer: by more than what is left to fly, the satellite
// arrives and stays on the target.
TEST_F(SatelliteTrackFreeTest, SpeedUpPastWhatIsLeftArrivesAndStaysOnTheTarget) {
  for (float speedUp : {95.0f, 90.0f, 500.0f, -1.0f}) {
    now = engine::DateTime(2026, 6, 1, 12, 0, 0);
    clock.Set(now);
    sate()->SetLocalPosition(kStart);
    track->MoveTo({}, kStart, kTarget, Now() + 90, camera, kOneDegreePerSecond);
    track->SpeedUp(speedUp);
    EXPECT_EQ(sate()->localPosition(), kTarget) << speedUp;
    EXPECT_TRUE(track->isPause) << speedUp;
    Advance(10);
    Advance(100);
    EXPECT_EQ(sate()->localPosition(), kTarget) << speedUp;
    // Resumed after the arrival, it stays where it arrived.
    track->SetPause(false);
    Advance(30);
    EXPECT_EQ(sate()->localPosition(), kTarget) << speedUp;
    EXPECT_TRUE(track->isPause) << speedUp;
  }
}

TEST_F(SatelliteTrackFreeTest, SpeedUpOnTheWayBringsTheArrivalCloser) {
  track->MoveTo({}, kStart, kTarget, Now() + 90, camera, kOneDegreePerSecond);
  track->SpeedUp(60);
  EXPECT_FLOAT_EQ(track->moveTime, 30.0f);
  EXPECT_NEAR(Vector3::Angle(sate()->localPosition(), kTarget), 30.0f, 1e-2f);
  Advance(20);
  EXPECT_FALSE(track->isPause);
  EXPECT_NEAR(Vector3::Angle(sate()->localPosition(), kTarget), 10.0f, 1e-2f);
  // Later in the flight, a speed-up past what is left arrives at once.
  track->SpeedUp(25);
  EXPECT_EQ(sate()->localPosition(), kTarget);
  EXPECT_TRUE(track->isPause);
  Advance(5);
  EXPECT_EQ(sate()->localPosition(), kTarget);
}

TEST_F(SatelliteTrackFreeTest, SpeedUpOnTheWayArrivesOnTimeWithoutFlyingPast) {
  track->MoveTo({}, kStart, kTarget, Now() + 90, camera, kOneDegreePerSecond);
  track->SpeedUp(60);
  Advance(29);
  EXPECT_NEAR(Vector3::Angle(sate()->localPosition(), kTarget), 1.0f, 1e-2f);
  Advance(1);
  EXPECT_TRUE(track->isPause);
  EXPECT_EQ(sate()->localPosition(), kTarget);
}

// The lit stretch counts whole degrees from the satellite to the target with a little room for
// rounding: 30 degrees light 30 segments with the Earth turned too.
TEST_F(SatelliteTrackFreeTest, LitSegmentsAreWholeDegreesWithTheEarthTurned) {
  for (float turn : {0.0f, 40.0f, 123.0f, -75.0f}) {
    earth->transform()->SetRotation(engine::Quaternion::Euler(0, turn, 0));
    for (int degrees : {30, 29, 1, 89}) {
      sate()->SetLocalPosition(kStart);
      track->MoveTo({}, kStart, kTarget, Now() + degrees, camera, kOneDegreePerSecond);
      EXPECT_EQ(LitSegments(), degrees) << "turned " << turn << ", " << degrees << " degrees";
    }
  }
}

TEST_F(SatelliteTrackFreeTest, PausedTimeIsMadeUpOnResume) {
  track->Init({}, kStart, 0, Now(), camera, kOneDegreePerSecond);
  Advance(5);
  // The pause holds the satellite at 5 degrees but the clock runs on. The first step after
  // resuming covers the 20 paused seconds and one more: 5 + 20 + 1 = 26.
  track->SetPause(true);
  Advance(20);
  EXPECT_NEAR(Vector3::Angle(kStart, sate()->localPosition()), 5.0f, 1e-2f);
  track->SetPause(false);
  Advance(1);
  EXPECT_NEAR(Vector3::Angle(kStart, sate()->localPosition()), 26.0f, 1e-2f);
}

TEST_F(SatelliteTrackFreeTest, IconsMirrorWhenTheSatelliteMovesRightOnScreenAndDestroyedOnesAreSkipped) {
  engine::Screen::SetResolution(1920, 1080);
  auto* canvasGo = GameObject::Create("Canvas");
  auto* canvas = canvasGo->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
  GameObject::Create("launch")->AddComponent<vantaro::GameLaunch>();
  auto* launch = vantaro::GameLaunch::Instance();  // registers the scene's launch component
  launch->uiRoot = canvas->rectTransform();

  auto makeIcon = [](const char* name) {
    auto* rect = GameObject::Create(name)->AddComponent<engine::RectTransform>();
    rect->gameObject()->AddComponent<engine::UIMirror>();
    return rect;
  };
  engine::RectTransform* kept = makeIcon("kept");
  engine::RectTransform* gone = makeIcon("gone");
  engine::RectTransform* removed = makeIcon("removed");
  track->SetIconRect(kept);
  track->SetIconRect(gone);
  track->SetIconRect(kept);  // held once
  track->SetIconRect(removed);
  track->RemoveIconRect(removed);
  // `kept` was added twice but is held once, and `removed` has been taken out, so `kept` and
  // `gone` remain.
  EXPECT_EQ(track->iconFlip.mirrors.size(), 2u);
  // `gone` is destroyed while still registered, leaving a dead entry that the flights below have
  // to step over.
  engine::Object::DestroyImmediate(gone->gameObject());

  // Seen from -z, flying east from longitude 0 (toward -x) moves left on the screen...
  track->Init({}, kStart, 90, Now(), camera, kOneDegreePerSecond);
  Advance(5);
  EXPECT_FALSE(kept->GetComponent<engine::UIMirror>()->horizontal);
  // ...and west moves right.
  track->Init({}, kStart, -90, Now(), camera, kOneDegreePerSecond);
  Advance(5);
  EXPECT_TRUE(kept->GetComponent<engine::UIMirror>()->horizontal);
  // Taken out before either flight, this icon keeps its state although the same motion turned
  // `kept`.
  EXPECT_FALSE(removed->GetComponent<engine::UIMirror>()->horizontal);
}

TEST_F(SatelliteTrackFreeTest, StayFacesNorthAndFollowsTheEarthsRotation) {
  auto* spinner = GameObject::Create("spinner")->transform();
  spinner->SetRotation(engine::Quaternion::Euler(0, 30, 0));
  auto* holder = GameObject::Create("holder");
  auto* follower = holder->AddComponent<SatelliteTrackFree>();
  // The follower has no satellite and is never initialised, so copying the centre's rotation must
  // work without either. Its holder takes on the 30 degrees within one step.
  follower->SetCenterIsRotating(spinner);
  Step(0.25);
  EXPECT_NEAR(holder->transform()->eulerAngles().y, 30.0f, 1e-3f);

  track->Init({}, kStart, 90, Now(), camera, kOneDegreePerSecond);
  // `Init` aimed the flight east, and `Stay` drops that heading. At a position on +z, up points
  // away from the centre and forward points north along +y.
  track->Stay();
  EXPECT_TRUE(track->isPause);
  EXPECT_EQ(track->type, 0);
  EXPECT_EQ(track->sateModel->forward(), Vector3(0, 1, 0));
  EXPECT_EQ(track->sateModel->up(), Vector3(0, 0, 1));
  // The flight time is the angle between the positions over the angular speed, 90 / 1, and can be
  // asked for while the track is paused.
  EXPECT_FLOAT_EQ(track->GetMoveTime(kStart, kTarget, kOneDegreePerSecond), 90.0f);
}

}  // namespace
