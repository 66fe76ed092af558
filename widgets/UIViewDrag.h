#pragma once
// UIViewDrag: drags a UI view with the finger; when the drag ends, its local position is clamped
// to a box of the screen's size around the centre. Switched off during a drag, it ends the drag
// there (the clamp) and ignores the rest of that gesture.
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventInterfaces.h"

namespace engine {
class RectTransform;
}

namespace vantaro {

class UIViewDrag : public engine::MonoBehaviour,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler,
                   public engine::IEndDragHandler {
 public:
  UIViewDrag();
  std::string typeName() const override { return "UIViewDrag"; }

  engine::Ref<engine::RectTransform> UIView;
  engine::Vector3 offset;
  engine::Vector3 beginDragPos;
  engine::Vector3 onDragPos;
  int screenWidth = 0;
  int screenHeight = 0;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;

  void Start() override;
  void OnDisable() override;

 private:
  void Clamp();
  bool dragging_ = false;
  bool dragEnded_ = false;  // ended by a switch-off: the rest of that drag is not ours
};

}  // namespace vantaro
