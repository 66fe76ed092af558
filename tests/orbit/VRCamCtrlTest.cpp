// Looking around and zooming with the scripted fingers.
#include "orbit/VRCamCtrl.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

using engine::Quaternion;
using engine::Vector2;

class VRCamCtrlTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  VRCamCtrlTest() {
    // Angles and field of view are set before the component is added, so it finds them in place
    // whenever it first reads them.
    go->transform()->SetRotation(Quaternion::Euler(-10, 30, 0));
    camera->fieldOfView = 70.0f;
    ctrl = go->AddComponent<VRCamCtrl>();
  }
  // The share of the way the shown values move in one frame of 1/60 s.
  static constexpr float kShare = 5.0f / 60.0f;

  // Declared before camera, whose initialiser uses it; members are initialised in this order.
  engine::GameObject* go = engine::GameObject::Create("Main Camera");
  engine::Camera* camera = go->AddComponent<engine::Camera>();
  VRCamCtrl* ctrl = nullptr;
};

TEST_F(VRCamCtrlTest, StartsFromTheObjectsAnglesWithNegativePitchKept) {
  Step();
  // Euler angles are often read back as 0 to 360. A pitch of 350 instead of -10 would lie outside
  // the range and be held at 55.
  EXPECT_NEAR(ctrl->CurrentAngles().x, -10.0f, 1e-3);
  EXPECT_NEAR(ctrl->CurrentAngles().y, 30.0f, 1e-3);
  EXPECT_TRUE(ctrl->targetAngles == ctrl->CurrentAngles());
  EXPECT_EQ(ctrl->angleRange.min, -55.0f);
  EXPECT_EQ(ctrl->mouseSettings.pointerSensitivity, 10.0f);
  EXPECT_LT(Quaternion::Angle(go->transform()->rotation(), Quaternion::Euler(-10, 30, 0)), 1e-2f);
}

TEST_F(VRCamCtrlTest, OneFingerTurnsTheTargetsAndTheViewEasesAfterThem) {
  pointer().Press({400, 300});
  Step();
  EXPECT_TRUE(ctrl->m_IsSingleFinger);
  EXPECT_NEAR(ctrl->targetAngles.y, 30.0f, 1e-4) << "a finger that only went down turns nothing";

  // Ten pixels make one axis unit, and the sensitivity of 10 turns that into 10 degrees: 30 - 10 =
  // 20.
  pointer().MoveTo({410, 300});  // "Mouse X" +1
  Step();
  EXPECT_NEAR(engine::Input::GetAxis("Mouse X"), 1.0f, 1e-5);
  EXPECT_NEAR(ctrl->targetAngles.y, 20.0f, 1e-4) << "+1 on the horizontal axis lowers the yaw target by 10";
  // The drag moves the target before the easing of the same frame, so the view already covers 10 *
  // 5/60 = 0.83 degrees.
  EXPECT_NEAR(ctrl->CurrentAngles().y, 30.0f - 10.0f * kShare, 1e-3);
  EXPECT_LT(Quaternion::Angle(go->transform()->rotation(),
                              Quaternion::Euler(ctrl->CurrentAngles().x, ctrl->CurrentAngles().y, 0)),
            1e-2f);

  // 20 pixels are 2 units, so the pitch target rises by 20, from -10 to 10. Unlike yaw, pitch
  // follows the sign of its axis.
  pointer().MoveTo({410, 320});  // "Mouse Y" +2
  Step();
  EXPECT_NEAR(ctrl->targetAngles.x, 10.0f, 1e-4);
  // 1680 pixels would add 1680 degrees. The target itself is held at the limit, so the way back
  // starts from 55 and not from the excess.
  pointer().MoveTo({410, 2000});
  Step();
  EXPECT_EQ(ctrl->targetAngles.x, 55.0f) << "pitch held inside the range";
  pointer().MoveTo({410, -3000});
  Step();
  EXPECT_EQ(ctrl->targetAngles.x, -55.0f);

  pointer().Release();
  // Each frame leaves 11/12 of the gap. After 120 frames about 0.00003 of it remains, well within
  // the tolerance, and lifting the finger leaves the targets alone.
  RunFrames(120);
  EXPECT_NEAR(ctrl->CurrentAngles().x, -55.0f, 1e-2);
  EXPECT_NEAR(ctrl->CurrentAngles().y, 20.0f, 1e-2);
}

TEST_F(VRCamCtrlTest, LockedAxesAndSwitchedOffGestures) {
  // X is the finger's horizontal axis, so this locks yaw; canRotation_Y below locks pitch. The
  // lock sets the target to 0 after the frame's easing, which is why the shown yaw is still 30
  // after one step.
  ctrl->canRotation_X = false;
  Step();
  EXPECT_EQ(ctrl->targetAngles.y, 0.0f);
  EXPECT_NEAR(ctrl->CurrentAngles().y, 30.0f, 1e-3) << "the first frame eases toward the target it had";
  RunFrames(120);
  EXPECT_NEAR(ctrl->CurrentAngles().y, 0.0f, 1e-2) << "yaw held at 0";
  EXPECT_NEAR(ctrl->CurrentAngles().x, -10.0f, 1e-2);

  ctrl->canRotation_Y = false;
  RunFrames(120);
  EXPECT_NEAR(ctrl->CurrentAngles().x, 0.0f, 1e-2);

  ctrl->canDrag = false;
  const Vector2 before = ctrl->CurrentAngles();
  // Both shown angles are near 0 by now, so a component that still wrote its rotation would undo
  // this 90 degree turn.
  go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  pointer().Press({400, 300});
  Step();
  pointer().MoveTo({500, 300});
  Step();
  EXPECT_TRUE(ctrl->CurrentAngles() == before) << "gestures off: nothing moves";
  EXPECT_LT(Quaternion::Angle(go->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 1e-2f);
}

TEST_F(VRCamCtrlTest, SpreadingTwoFingersZoomsIn) {
  // The second finger after a one-finger frame.
  pointer().Press({400, 300});
  Step();
  // The change from one finger to two uses up the first movement: spreading from 200 to 300 apart
  // leaves the zoom alone, and only the next spread counts.
  pointer().Press({600, 300}, 1);
  Step();
  pointer().MoveTo({350, 300});
  pointer().MoveTo({650, 300}, 1);
  Step();
  EXPECT_EQ(ctrl->curFOV, 70.0f) << "the first step after one finger only takes the fingers' places";
  pointer().MoveTo({300, 300});
  pointer().MoveTo({700, 300}, 1);
  Step();
  // From 300 apart to 400 apart: 100 * 1/60 * 10.
  EXPECT_NEAR(ctrl->curFOV, 70.0f - 100.0f / 6.0f, 1e-3);
  EXPECT_FALSE(ctrl->m_IsSingleFinger);
  // The camera eases toward curFOV by the same share as the angles: 70 - 16.67 / 12 = 68.61.
  EXPECT_NEAR(camera->fieldOfView, 70.0f + (ctrl->curFOV - 70.0f) * kShare, 1e-3);
  EXPECT_NEAR(ctrl->targetAngles.y, 30.0f, 1e-4) << "two fingers do not turn";

  // From 400 to 800 apart would take off another 66.7, far below the limit of 40.
  pointer().MoveTo({100, 300});
  pointer().MoveTo({900, 300}, 1);
  Step();
  EXPECT_EQ(ctrl->curFOV, 40.0f) << "held at the narrowest";
  pointer().MoveTo({599, 300});
  pointer().MoveTo({601, 300}, 1);
  Step();
  pointer().MoveTo({600, 300});
  pointer().MoveTo({600.5f, 300}, 1);
  Step();
  EXPECT_GT(ctrl->curFOV, 40.0f) << "pinching zooms out";
  RunFrames(2);
  pointer().Release();
  pointer().Release(1);
  RunFrames(300);
  EXPECT_NEAR(camera->fieldOfView, ctrl->curFOV, 1e-2);
}

TEST_F(VRCamCtrlTest, FingersDownTogetherMeasureFromWhereTheyCameDown) {
  // No one-finger frame comes first, so the first spread already counts: 200 to 220 apart gives 20
  // / 60 * 10 = 3.33 less.
  pointer().Press({400, 300});
  pointer().Press({600, 300}, 1);
  Step();
  pointer().MoveTo({390, 300});
  pointer().MoveTo({610, 300}, 1);
  Step();
  EXPECT_NEAR(ctrl->curFOV, 70.0f - 20.0f / 6.0f, 1e-3);

  // With zoom on, going from 220 to 400 apart would take off 30 and end at the limit of 40.
  ctrl->canScale = false;
  pointer().MoveTo({300, 300});
  pointer().MoveTo({700, 300}, 1);
  Step();
  EXPECT_NEAR(ctrl->curFOV, 70.0f - 20.0f / 6.0f, 1e-3) << "zoom switched off";
}

}  // namespace
}  // namespace vantaro
