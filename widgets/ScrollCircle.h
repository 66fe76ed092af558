#pragma once
// ScrollCircle: a drag knob on a scroll area. The knob (the content) follows the finger but stays
// within mRadius (0.4 × the component's width) of the centre, the child arrow "dir" turns to point
// at it, and the knob springs back to the centre when the finger lifts.
#include "engine/math/Vector2.h"
#include "engine/object/Ref.h"
#include "engine/ui/ScrollRect.h"

namespace vantaro {

class ScrollCircle : public engine::ScrollRect {
 public:
  static constexpr float kRadiusOfWidth = 0.4f;

  std::string typeName() const override { return "ScrollCircle"; }
  static void DeclareFields(engine::FieldList<ScrollCircle>& f);

  float mRadius = 0.0f;
  engine::Vector2 contentPostion;
  engine::Ref<engine::GameObject> dir;

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;

  void Awake() override;
  void Start() override;

 private:
  void KeepInside();
};

}  // namespace vantaro
