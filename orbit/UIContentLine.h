#pragma once
// UIContentLine: a connector line between two UI elements, 14 units thick. Its rectangle's pivot
// is expected at its left middle, so that it extends from `point1` toward `point2`. PlayAnim grows
// it from nothing to its length (a 250-unit line in one second).
#include <functional>
#include <memory>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"
#include "script/Callback.h"

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

namespace vantaro {

class UIContentLine : public engine::MonoBehaviour {
 public:
  static constexpr float kThickness = 14.0f;
  static constexpr float kSecondsPerUnit = 0.004f;

  static void DeclareFields(engine::FieldList<UIContentLine>& f);

  engine::Ref<engine::Transform> point1;
  engine::Ref<engine::Transform> point2;
  bool isMoving = false;  // the line tracks its ends
  engine::Ref<engine::RectTransform> rectTrans;
  bool isPlaying = false;  // the growth animation runs
  std::shared_ptr<engine::Tween> tweener;

  // Sets the ends; the line takes their distance as its length and starts tracking them.
  void SetPoint(engine::Transform* _point1, engine::Transform* _point2);
  // Shows the line and grows it from width 0 to its current width; `callBack` (if given) when it
  // has grown. A growth already playing completes first. A line of width 0 completes at once.
  void PlayAnim(script::Callback<void()> callBack);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace vantaro
