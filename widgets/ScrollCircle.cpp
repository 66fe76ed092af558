/*
 * Keeps a joystick-like knob inside a circle and points an arrow at it. During a drag the base
 * ScrollRect moves the content first; KeepInside then reads the position back, limits it and turns
 * the arrow. contentPostion holds the limited offset from the centre and returns to zero on
 * release.
 */
#include "widgets/ScrollCircle.h"

#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace vantaro {

using engine::Vector2;


void ScrollCircle::DeclareFields(engine::FieldList<ScrollCircle>& f) {
  f.Inherit<engine::ScrollRect>();
  f("mRadius", &ScrollCircle::mRadius);
}

void ScrollCircle::Awake() {
  ScrollRect::Awake();
  if (engine::Transform* arrow = transform()->Find("dir")) dir = engine::Ref<engine::GameObject>(arrow->gameObject());
}

void ScrollCircle::Start() {
  // Replaces whatever mRadius was loaded with: a width of 200 gives a radius of 80.
  if (auto* own = dynamic_cast<engine::RectTransform*>(transform())) mRadius = kRadiusOfWidth * own->rect().width;
}

void ScrollCircle::KeepInside() {
  engine::RectTransform* knob = content.get();
  if (knob == nullptr) return;
  contentPostion = knob->anchoredPosition();
  if (contentPostion.magnitude() > mRadius) {
    // Keeps the direction and cuts the length: with radius 80, (120, 90) of length 150 becomes
    // (64, 48).
    contentPostion = contentPostion.normalized() * mRadius;
    knob->SetAnchoredPosition(contentPostion);
  }
  engine::GameObject* arrow = dir.get();
  // The exact centre has no direction, so there the arrow keeps its last rotation.
  if (contentPostion != Vector2::zero() && arrow != nullptr) {
    const float angle = Vector2::Angle(Vector2(0.0f, 1.0f), contentPostion);
    // Angle is unsigned (0 to 180) and positive z turns counter-clockwise, so the side decides the
    // sign: straight left gives 90, straight right -90.
    arrow->transform()->SetLocalRotation(engine::Quaternion::Euler(0.0f, 0.0f, contentPostion.x < 0.0f ? angle : -angle));
  }
}

void ScrollCircle::OnBeginDrag(engine::PointerEventData& eventData) {
  ScrollRect::OnBeginDrag(eventData);
  KeepInside();
}

void ScrollCircle::OnDrag(engine::PointerEventData& eventData) {
  ScrollRect::OnDrag(eventData);
  KeepInside();
}

void ScrollCircle::OnEndDrag(engine::PointerEventData&) {
  if (engine::RectTransform* knob = content.get()) knob->SetAnchoredPosition(Vector2::zero());
  contentPostion = Vector2::zero();
  // Drops the leftover scroll velocity, which could otherwise carry the knob off the centre again.
  StopMovement();
  if (engine::GameObject* arrow = dir.get()) arrow->transform()->SetLocalRotation(engine::Quaternion::identity());
}

}  // namespace vantaro
