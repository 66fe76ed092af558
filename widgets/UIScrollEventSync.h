#pragma once
// UIScrollEventSync: on a scroll area nested inside another one, hands a drag to the outer area
// when the drag starts in the outer area's direction (horizontal: more than 5 units to the right;
// vertical: more than 5 units up; both: always), and stops the own area from scrolling meanwhile
// unless needBothScroll is set.
#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventInterfaces.h"

namespace engine {
class ScrollRect;
}

namespace vantaro {

class UIScrollEventSync : public engine::MonoBehaviour,
                          public engine::IBeginDragHandler,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler {
 public:
  static constexpr float kDirectionThreshold = 5.0f;
  static constexpr const char* kParentPath = "Canvas-category/Scroll View-content";

  std::string typeName() const override { return "UIScrollEventSync"; }
  static void DeclareFields(engine::FieldList<UIScrollEventSync>& f);

  engine::Ref<engine::ScrollRect> parentScrollRect;
  engine::Ref<engine::ScrollRect> selfScrollRect;
  bool needVertical = false;
  bool needHorizontal = false;
  bool needBothScroll = false;
  bool isStart = false;
  bool selfVer = false;
  bool selfHor = false;

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;

  void Start() override;

 private:
  void RestoreSelf();
};

}  // namespace vantaro
