// Flying a satellite along an arc, and the per-frame turners.
#include "orbit/SatelliteMove.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "orbit/AutoRotate.h"
#include "orbit/CameraLookAt.h"
#include "orbit/LookAtCamera.h"
#include "orbit/Rotate.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Flight is measured through the satellite's local position under `orbit`, so the rotation that
// `move` copies from `frame` onto `orbit` never disturbs the measured arc. Both start 10 units
// from the centre along +z, with `frame` already turned 30 degrees, so a copied rotation can be
// told apart from identity.
class SatelliteMoveTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  SatelliteMoveTest() {
    satellite->SetParent(orbit->transform(), false);
    satellite->SetLocalPosition({0, 0, 10});
    frame->SetRotation(Quaternion::Euler(0, 30, 0));
    // `sateTrans` must be set before `MoveTo`, which throws without it.
    move->sateTrans = engine::Ref<engine::Transform>(satellite);
  }
  // Degrees from +z toward +x, in the orbit's plane.
  float Swept() const { return Vector3::Angle(Vector3(0, 0, 10), satellite->localPosition()); }

  // Base classes and then members are built in declaration order, so the harness exists before the
  // first object is created, and `orbit` must stay above `move`, whose initialiser adds a
  // component to it.
  GameObject* orbit = GameObject::Create("orbit");
  SatelliteMove* move = orbit->AddComponent<SatelliteMove>();
  engine::Transform* satellite = GameObject::Create("sat")->transform();
  engine::Transform* frame = GameObject::Create("earth")->transform();
};

TEST_F(SatelliteMoveTest, FliesTheArcStepByStepAndIsNotSnappedAtTheEnd) {
  // The target is a right angle from the start at the same radius, so a move time of 1 s gives 90
  // degrees at 90 degrees a second.
  move->MoveTo({10, 0, 0}, 1.0f, frame);
  EXPECT_TRUE(move->isMove);
  EXPECT_NEAR(move->angle, 90.0f, 1e-3);
  EXPECT_NEAR(move->perAngle, 90.0f, 1e-3);
  EXPECT_TRUE(satellite->localPosition() == Vector3(0, 0, 10)) << "nothing moves before the next frame";

  // 0.25 s at 90 degrees a second is 22.5 degrees. The radius and y checks rule out a straight
  // chord or a tilted arc, which could sweep a similar angle.
  Step(0.25);
  EXPECT_NEAR(Swept(), 22.5f, 1e-2);
  EXPECT_NEAR(satellite->localPosition().magnitude(), 10.0f, 1e-4) << "on the great circle";
  EXPECT_NEAR(satellite->localPosition().y, 0.0f, 1e-4);
  // `Swept` is an unsigned angle, so only the sign of x shows which way the satellite went.
  EXPECT_GT(satellite->localPosition().x, 0.0f) << "toward the target";
  EXPECT_LT(Quaternion::Angle(orbit->transform()->rotation(), frame->rotation()), 1e-2f);
  RunFrames(3, 0.25);
  // The fourth frame reaches the move time and turns no more: three steps of 22.5 degrees.
  EXPECT_NEAR(Swept(), 67.5f, 1e-2);
  // Frames five to eight lie past the move time, and the angle must neither grow nor jump to 90.
  RunFrames(4, 0.25);
  EXPECT_NEAR(Swept(), 67.5f, 1e-2) << "stays where the steps brought it";

  frame->SetRotation(Quaternion::Euler(0, 60, 0));
  Step(0.25);
  EXPECT_LT(Quaternion::Angle(orbit->transform()->rotation(), frame->rotation()), 1e-2f)
      << "keeps copying the frame's rotation after the move time";
  // `Stop` puts the orbit back to identity at once. Turning the frame to 90 degrees and stepping
  // again shows that the copying has ended too, not just that the rotation was reset once.
  move->Stop();
  EXPECT_FALSE(move->isMove);
  EXPECT_TRUE(orbit->transform()->rotation() == Quaternion::identity());
  frame->SetRotation(Quaternion::Euler(0, 90, 0));
  Step(0.25);
  EXPECT_TRUE(orbit->transform()->rotation() == Quaternion::identity());
}

TEST_F(SatelliteMoveTest, TimeZeroJumpsAtOnceAndTheArcIsNotFlown) {
  // With a move time of 0 the satellite is placed inside the call, before any frame runs. `isMove`
  // is still set, because it also keeps the frame's rotation being copied, as the last check
  // shows.
  move->MoveTo({0, 10, 0}, 0.0f, frame);
  EXPECT_TRUE(satellite->localPosition() == Vector3(0, 10, 0));
  EXPECT_TRUE(move->isMove);
  RunFrames(5, 0.25);
  EXPECT_TRUE(satellite->localPosition() == Vector3(0, 10, 0));
  EXPECT_LT(Quaternion::Angle(orbit->transform()->rotation(), frame->rotation()), 1e-2f);
}

TEST_F(SatelliteMoveTest, SpeedingUpFliesPartOfTheArcAtOnceOrLandsOnTheTarget) {
  // 90 degrees in 2 s is 45 degrees a second. Speeding up by 0.5 s flies 22.5 degrees at once and
  // leaves 1.5 s, and the next 0.25 s step adds 11.25 for 33.75.
  move->MoveTo({10, 0, 0}, 2.0f, nullptr);
  move->SpeedUp(0.5f);
  EXPECT_NEAR(Swept(), 22.5f, 1e-2);
  EXPECT_NEAR(move->moveTime, 1.5f, 1e-6);
  Step(0.25);
  EXPECT_NEAR(Swept(), 33.75f, 1e-2);
  EXPECT_TRUE(orbit->transform()->rotation() == Quaternion::identity()) << "no frame to copy";
  // A negative amount means the rest of the arc: the satellite lands exactly on the target and the
  // remaining time becomes 0, so the next step adds nothing.
  move->SpeedUp(-1.0f);
  EXPECT_TRUE(satellite->localPosition() == Vector3(10, 0, 0));
  EXPECT_EQ(move->moveTime, 0.0f);
  Step(0.25);
  EXPECT_TRUE(satellite->localPosition() == Vector3(10, 0, 0));
}

TEST_F(SatelliteMoveTest, OppositePointsStillHaveAnArc) {
  // Opposite vectors have a zero cross product, which gives no axis to turn about. The test fixes
  // the angle, the pace and the radius but leaves open which half circle is flown.
  move->MoveTo({0, 0, -10}, 1.0f, frame);
  EXPECT_NEAR(move->angle, 180.0f, 1e-3);
  Step(0.25);
  EXPECT_NEAR(Swept(), 45.0f, 1e-2);
  EXPECT_NEAR(satellite->localPosition().magnitude(), 10.0f, 1e-4);
}

TEST_F(SatelliteMoveTest, MovingWithoutASatelliteIsAnError) {
  // The throw has to come before `isMove` is set. The closing step runs a frame with no satellite
  // to show that the component stays idle after the refused call.
  move->sateTrans = nullptr;
  EXPECT_THROW(move->MoveTo({1, 0, 0}, 1.0f, frame), std::runtime_error);
  EXPECT_FALSE(move->isMove);
  Step();
}

TEST(Turners, EachTurnsItsObjectEveryFrame) {
  // A plain test has no fixture, so the harness is a local declared ahead of the objects it steps.
  testsupport::Harness h;
  GameObject* cameraObject = GameObject::Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->AddComponent<engine::Camera>();
  cameraObject->transform()->SetPosition({0, 0, -10});

  auto* looker = GameObject::Create("looker")->AddComponent<CameraLookAt>();
  GameObject* target = GameObject::Create("target");
  target->transform()->SetPosition({10, 0, 0});
  auto* billboard = GameObject::Create("label")->AddComponent<LookAtCamera>();
  billboard->transform()->SetPosition({0, 5, 0});
  auto* spinner = GameObject::Create("spinner")->AddComponent<Rotate>();
  spinner->transform()->SetEulerAngles({0, 10, 0});
  auto* drifter = GameObject::Create("drifter")->AddComponent<AutoRotate>();
  drifter->transform()->SetRotation(Quaternion::Euler(90, 0, 0));

  h.Step(0.25);
  EXPECT_TRUE(looker->transform()->forward() == Vector3::forward()) << "no target: stays";
  looker->lookobj = engine::Ref<engine::Transform>(target->transform());
  h.Step(0.25);
  EXPECT_TRUE(looker->transform()->forward() == Vector3::right());
  // The camera at (0, 0, -10) minus the label at (0, 5, 0) is (0, -5, -10), so the label's forward
  // points at the camera.
  EXPECT_TRUE(billboard->transform()->forward() == Vector3(0, -5, -10).normalized());
  // Two steps make 0.5 s, and 50 degrees in that time is 100 degrees a second.
  EXPECT_NEAR(spinner->transform()->eulerAngles().y, 10.0f + 50.0f, 1e-3);

  const Quaternion start = Quaternion::Euler(90, 0, 0);
  h.RunFrames(38, 0.25);  // 10 s in all
  EXPECT_NEAR(spinner->transform()->eulerAngles().y, std::fmod(10.0f + 1000.0f, 360.0f), 1e-2);
  // Multiplying on the right applies the turn in the drifter's own axes. After the 90 degree tilt
  // its up is no longer the world's, so the reversed product would describe a different turn.
  const Quaternion expected = start * Quaternion::AngleAxis(1.0f, Vector3::up());
  EXPECT_LT(Quaternion::Angle(drifter->transform()->rotation(), expected), 1e-3f) << "1 degree about its own up";
  EXPECT_GT(Quaternion::Angle(drifter->transform()->rotation(), start), 0.9f);
}

}  // namespace
}  // namespace vantaro
