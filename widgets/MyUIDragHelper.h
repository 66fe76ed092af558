#pragma once
// MyUIDragHelper: while pressed, a UI element follows the pointer inside its parent rectangle
// (measured in parentTrans's space through the launch component's UI camera). Switched off while
// pressed, it stops following: the release it will not be told of has happened for it.
#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventInterfaces.h"

namespace engine {
class RectTransform;
}

namespace vantaro {

// The current pointer (the mouse, or the first touch) in `rect`'s own space, seen through the
// launch component's UI camera (none: an overlay canvas).
bool PointerLocalPoint(const engine::RectTransform* rect, engine::Vector2& out);

class MyUIDragHelper : public engine::MonoBehaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  std::string typeName() const override { return "MyUIDragHelper"; }
  static void DeclareFields(engine::FieldList<MyUIDragHelper>& f);

  engine::Ref<engine::RectTransform> rtTrans;
  engine::Ref<engine::RectTransform> parentTrans;
  engine::Vector2 offset;
  bool isDraging = false;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

  void Start() override;
  void Update() override;
  void OnDisable() override;
};

}  // namespace vantaro
