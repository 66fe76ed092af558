/*
 * Turns touches into a target pitch, yaw and field of view, then eases the camera toward them in
 * the same LateUpdate. Gestures write only `targetAngles` and `curFOV`; the easing writes
 * `currentAngles_` and the camera, so motion continues after the fingers lift. Clearing `canDrag`
 * stops the easing as well as the input.
 */
#include "orbit/VRCamCtrl.h"

#include "engine/input/Input.h"
#include "engine/loop/Time.h"
#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"

namespace vantaro {

namespace {

using engine::Input;
using engine::TouchPhase;
using engine::Vector2;

// Euler angles read back lie in 0..360; a pitch of -10 must stay -10 to be clamped sensibly.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

}  // namespace

void VRCamCtrl::DeclareFields(engine::FieldList<VRCamCtrl>& f) {
  f("canRotation_X", &VRCamCtrl::canRotation_X)("canRotation_Y", &VRCamCtrl::canRotation_Y)(
      "canScale", &VRCamCtrl::canScale)("mouseSettings", &VRCamCtrl::mouseSettings)(
      "angleRange", &VRCamCtrl::angleRange)("damper", &VRCamCtrl::damper)("canDrag", &VRCamCtrl::canDrag)(
      "maxFOV", &VRCamCtrl::maxFOV)("minFOV", &VRCamCtrl::minFOV)("curFOV", &VRCamCtrl::curFOV);
}

void VRCamCtrl::Start() {
  const engine::Vector3 euler = transform()->eulerAngles();
  currentAngles_ = Vector2(Signed(euler.x), Signed(euler.y));
  // Starting with target and shown angles equal keeps the camera still until the first touch.
  targetAngles = currentAngles_;
  camera_ = engine::Ref<engine::Camera>(GetComponent<engine::Camera>());
}

void VRCamCtrl::LateUpdate() {
  if (!canDrag) return;
  const float deltaTime = engine::Time::deltaTime();
  const int touches = Input::touchCount();

  if (touches == 1) {
    if (Input::GetTouch(0).phase == TouchPhase::Moved) {
      // Yaw is not wrapped, so a turn from 350 to 370 eases over 20 degrees instead of running
      // back through 340.
      targetAngles.y -= Input::GetAxis("Mouse X") * mouseSettings.pointerSensitivity;
      targetAngles.x += Input::GetAxis("Mouse Y") * mouseSettings.pointerSensitivity;
      targetAngles.x = engine::Mathf::Clamp(targetAngles.x, angleRange.min, angleRange.max);
    }
    m_IsSingleFinger = true;
  }

  const bool pinchFrame = canScale && touches >= 2;
  if (pinchFrame) {
    const engine::Touch first = Input::GetTouch(0);
    const engine::Touch second = Input::GetTouch(1);
    // A pinch measures from where the fingers were when it began, also when both came down at once.
    if (m_IsSingleFinger || !pinching_) {
      oldPosition1 = first.position;
      oldPosition2 = second.position;
    }
    // When only one finger moves during a measured pinch, the old positions stay, and that travel
    // counts in the next frame where both move.
    if (first.phase == TouchPhase::Moved && second.phase == TouchPhase::Moved) {
      const float d = Vector2::Distance(first.position, second.position);
      const float d0 = Vector2::Distance(oldPosition1, oldPosition2);
      // Spreading from 200 to 220 in a 0.02 s frame at sensitivity 10 takes 20 * 0.02 * 10 = 4
      // degrees off: 70 becomes 66.
      curFOV = engine::Mathf::Clamp(curFOV - (d - d0) * deltaTime * mouseSettings.wheelSensitivity, minFOV, maxFOV);
      oldPosition1 = first.position;
      oldPosition2 = second.position;
      m_IsSingleFinger = false;
    }
  }
  pinching_ = pinchFrame;

  // At damper 5 a 0.02 s frame covers a tenth of the remaining way; the clamp keeps frames longer
  // than 0.2 s from overshooting.
  const float t = engine::Mathf::Clamp01(damper * deltaTime);
  currentAngles_ = Vector2::Lerp(currentAngles_, targetAngles, t);
  if (engine::Camera* camera = camera_.get()) camera->fieldOfView = engine::Mathf::Lerp(camera->fieldOfView, curFOV, t);

  if (!canRotation_X) targetAngles.y = 0.0f;
  if (!canRotation_Y) targetAngles.x = 0.0f;

  transform()->SetRotation(engine::Quaternion::Euler(currentAngles_.x, currentAngles_.y, 0.0f));
}

}  // namespace vantaro
