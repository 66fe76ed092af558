#pragma once
// ClickEffect: wherever the primary pointer goes down, plays the "Btn" cue and shows a copy of
// `effect` under `parent` at the touch point for `desTime` seconds.
#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {
class Canvas;
}

namespace vantaro {

class ClickEffect : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "ClickEffect"; }
  static void DeclareFields(engine::FieldList<ClickEffect>& f);

  engine::Vector2 point;
  engine::Ref<engine::Transform> parent;
  engine::Ref<engine::GameObject> effect;
  engine::Ref<engine::Canvas> UICanvas;
  float desTime = 1.0f;

  void Update() override;
};

}  // namespace vantaro
