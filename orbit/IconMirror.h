#pragma once
// The screen icons that follow a flying satellite face its on-screen direction: each carries a
// mirror effect that is switched on while the satellite moves right.
#include <optional>
#include <vector>

#include "engine/object/Ref.h"

namespace engine {
class Camera;
class RectTransform;
class Transform;
class UIMirror;
}  // namespace engine

namespace vantaro {

class IconMirrors {
 public:
  // The satellite's x in the launch component's UI root as `worldCam` sees it; nothing without a
  // launch component, UI root or camera.
  static std::optional<float> ScreenX(const engine::Transform* satellite, engine::Camera* worldCam);

  // The mirror effect on the rectangle's object, held once; rectangles without one are ignored.
  void Add(engine::RectTransform* iconRect);
  void Remove(engine::RectTransform* iconRect);
  // Every mirror still alive mirrors exactly when `movesRight`.
  void Face(bool movesRight);

  std::vector<engine::Ref<engine::UIMirror>> mirrors;
};

}  // namespace vantaro
