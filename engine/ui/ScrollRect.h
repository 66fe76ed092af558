#pragma once
// ScrollRect: a content rectangle moved by dragging inside a viewport (its own rectangle when none
// is set), horizontally and/or vertically. After a drag the content keeps moving with its release
// velocity, slowing by decelerationRate per second (inertia); content dragged past its bounds is
// pulled back with a spring that takes about `elasticity` seconds (Elastic), stopped at the bounds
// (Clamped) or left where it is (Unrestricted). The drag handlers may be called directly by
// scripts and other components to hand a drag to the scroll area.
//
// normalizedPosition: 0 shows the content's left/bottom end, 1 its right/top end.
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

class ScrollRect : public MonoBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  std::string typeName() const override { return "ScrollRect"; }
  static void DeclareFields(FieldList<ScrollRect>& f);

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1.0f;
  Vector2 velocity;
  UIEvent<Vector2> onValueChanged;

  RectTransform* viewRect() const;
  bool dragging() const { return dragging_; }

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(const Vector2& value);
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float value);
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);
  void StopMovement() { velocity = Vector2::zero(); }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;

  void Awake() override;
  void LateUpdate() override;

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
  };
  // The content's and the view's rectangles in the view's space.
  Bounds ViewBounds() const;
  Bounds ContentBounds() const;
  // How far the content must move (after moving it by `delta`) to be inside its bounds.
  Vector2 CalculateOffset(const Vector2& delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  float NormalizedOn(int axis) const;
  void SetNormalizedOn(int axis, float value);

  Vector2 pointerStartLocal_;
  Vector2 contentStartPosition_;
  Vector2 prevPosition_;
  bool dragging_ = false;
};

}  // namespace engine
