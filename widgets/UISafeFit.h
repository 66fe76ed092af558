#pragma once
// UISafeFit: shrinks and shifts a rectangle stretched over the whole canvas so that it covers only
// the screen's safe area (at creation and on Recovery(false)); Recovery(true) gives it the whole
// screen again.
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {
class RectTransform;
}

namespace vantaro {

class UISafeFit : public engine::MonoBehaviour {
 public:
  std::string typeName() const override { return "UISafeFit"; }

  engine::Ref<engine::RectTransform> rect;
  int resolution_x = 1920;
  int resolution_y = 1080;

  void Recovery(bool isRecovery);
  void Fit();

  void Awake() override;
};

}  // namespace vantaro
