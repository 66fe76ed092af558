#pragma once
// VRCamCtrl: looking around the Earth with the fingers. One finger turns the camera (yaw from the
// horizontal movement, pitch from the vertical, pitch held inside `angleRange`); two fingers zoom
// through the vertical field of view (spreading them zooms in). The shown angles and the field of
// view ease toward their targets at `damper` per second. It sits on the camera's own object and
// works after every behaviour's Update.
#include <cstdint>

#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {
class Camera;
}

namespace vantaro {

struct MouseSettings {
  int32_t mouseButtonID = 0;
  float pointerSensitivity = 10.0f;
  float wheelSensitivity = 10.0f;

  static void DeclareFields(engine::FieldList<MouseSettings>& f) {
    f("mouseButtonID", &MouseSettings::mouseButtonID)("pointerSensitivity", &MouseSettings::pointerSensitivity)(
        "wheelSensitivity", &MouseSettings::wheelSensitivity);
  }
};

struct Range {
  float min = 0.0f;
  float max = 0.0f;

  static void DeclareFields(engine::FieldList<Range>& f) { f("min", &Range::min)("max", &Range::max); }
};

class VRCamCtrl : public engine::MonoBehaviour {
 public:
  static void DeclareFields(engine::FieldList<VRCamCtrl>& f);

  bool canRotation_X = true;  // clear: the yaw target is held at 0
  bool canRotation_Y = true;  // clear: the pitch target is held at 0
  bool canScale = true;
  MouseSettings mouseSettings;
  Range angleRange{-55.0f, 55.0f};
  float damper = 5.0f;
  // (pitch, yaw) in degrees the camera moves toward.
  engine::Vector2 targetAngles;
  bool canDrag = true;
  float maxFOV = 90.0f;
  float minFOV = 40.0f;
  float curFOV = 70.0f;
  engine::Vector2 oldPosition1;
  engine::Vector2 oldPosition2;
  bool m_IsSingleFinger = false;

  // (pitch, yaw) in degrees the camera shows.
  const engine::Vector2& CurrentAngles() const { return currentAngles_; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  engine::Vector2 currentAngles_;
  engine::Ref<engine::Camera> camera_;
  bool pinching_ = false;  // the previous gesture frame zoomed with two fingers
};

}  // namespace vantaro
