#pragma once
// MyUIReSizeHelper: a handle on an edge or corner of a window-like rectangle (parentTrans).
// Dragging it resizes the rectangle while the opposite edge or corner stays put; widths stay
// within 0..1080 and heights within 0..1920. Switched off while dragging, it ends the resize as a
// release would (the pivot goes back), since the event system will not tell it of the release.
#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventInterfaces.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace vantaro {

enum class Dir { Left = 0, Right = 1, Top = 2, Bottom = 3, LeftTop = 4, LeftBottom = 5, RightTop = 6, RightBottom = 7 };

class MyUIReSizeHelper : public engine::MonoBehaviour,
                         public engine::IPointerEnterHandler,
                         public engine::IPointerExitHandler,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IBeginDragHandler,
                         public engine::IDragHandler,
                         public engine::IEndDragHandler {
 public:
  static constexpr float kMaxWidth = 1080.0f;
  static constexpr float kMaxHeight = 1920.0f;

  std::string typeName() const override { return "MyUIReSizeHelper"; }
  static void DeclareFields(engine::FieldList<MyUIReSizeHelper>& f);

  engine::Ref<engine::RectTransform> parentTrans;
  Dir dir = Dir::Left;
  engine::Ref<engine::RectTransform> rectTrans;
  engine::Ref<engine::Image> image;
  engine::Vector2 startPos;
  engine::Vector2 startSizeDelta;
  bool isDraging = false;

  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData&) override {}
  void OnDrag(engine::PointerEventData&) override {}
  void OnEndDrag(engine::PointerEventData&) override {}

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void EndResize();
  // Moves the resized rectangle's pivot without moving it on screen.
  void SetPivotInPlace(const engine::Vector2& pivot);
};

}  // namespace vantaro
