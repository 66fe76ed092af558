#pragma once
// FlipAnimation: a card flip. After `delay` the object's x scale goes to 0 in `duration` seconds
// (quadratic ease-in), the flip callback runs (to swap the face), the scale goes back to 1
// (quadratic ease-out) and the final callback runs. The last sequence is killed, uncompleted, when
// the object is destroyed.
#include <memory>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "script/Callback.h"

namespace engine {
class Sequence;
}

namespace vantaro {

class FlipAnimation : public engine::MonoBehaviour {
 public:
  using Done = script::Callback<void()>;

  std::string typeName() const override { return "FlipAnimation"; }
  static void DeclareFields(engine::FieldList<FlipAnimation>& f);

  std::shared_ptr<engine::Sequence> sequence;
  float duration = 0.3f;

  void Play(Done FlipCompleteCallBack, Done AllCompleteCallBack, float delay);

  void OnDestroy() override;
};

}  // namespace vantaro
