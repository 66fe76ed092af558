#pragma once
// MouseEventTrigger: a press of the primary pointer that starts on the object's collider runs
// onMouseDown, its end runs onMouseUp; absent callbacks are skipped.
#include "engine/object/MonoBehaviour.h"
#include "engine/ui/MouseEvents.h"
#include "script/Callback.h"

namespace vantaro {

class MouseEventTrigger : public engine::MonoBehaviour, public engine::IMouseHandler {
 public:
  std::string typeName() const override { return "MouseEventTrigger"; }

  script::Callback<void()> onMouseDown;
  script::Callback<void()> onMouseUp;

  void OnMouseDown() override {
    const script::Callback<void()> callback = onMouseDown;
    if (callback) callback();
  }
  void OnMouseUp() override {
    const script::Callback<void()> callback = onMouseUp;
    if (callback) callback();
  }
};

}  // namespace vantaro
