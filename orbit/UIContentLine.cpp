/*
 * Keeps a rectangle stretched between two UI elements. Each frame Update puts it at the first end
 * and takes width and rotation from the vector to the second. PlayAnim lends the width to a tween:
 * while `isPlaying` is set, Update leaves the width alone but still follows position and angle.
 */
#include "orbit/UIContentLine.h"

#include "engine/math/Vector2.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"

namespace vantaro {

namespace {

using engine::Vector2;

// The line's direction in the UI plane, from the first end to the second.
Vector2 Span(const engine::Transform& p1, const engine::Transform& p2) {
  // Local positions only compare when both ends share a parent; Update also writes the first one
  // to the line, so the line belongs in that space too.
  const engine::Vector3 d = p2.localPosition() - p1.localPosition();
  return {d.x, d.y};
}

}  // namespace

void UIContentLine::DeclareFields(engine::FieldList<UIContentLine>& f) {
  f("point1", &UIContentLine::point1)("point2", &UIContentLine::point2);
}

// Clears `isMoving`, so SetPoint has to come after Awake for its tracking to last.
void UIContentLine::Awake() {
  rectTrans = engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(transform()));
  isMoving = false;
  isPlaying = false;
}

void UIContentLine::SetPoint(engine::Transform* _point1, engine::Transform* _point2) {
  point1 = engine::Ref<engine::Transform>(_point1);
  point2 = engine::Ref<engine::Transform>(_point2);
  // With an end missing the width stays as it was, and Update does nothing until both ends exist.
  if (_point1 != nullptr && _point2 != nullptr) {
    if (engine::RectTransform* line = rectTrans.get())
      line->SetSizeDelta({Span(*_point1, *_point2).magnitude(), kThickness});
  }
  isMoving = true;
}

void UIContentLine::Update() {
  if (!isMoving) return;
  const engine::Transform* p1 = point1.get();
  const engine::Transform* p2 = point2.get();
  engine::RectTransform* line = rectTrans.get();
  if (p1 == nullptr || p2 == nullptr || line == nullptr) return;
  const Vector2 d = Span(*p1, *p2);
  if (!isPlaying) line->SetSizeDelta({d.magnitude(), kThickness});
  line->SetLocalPosition(p1->localPosition());
  // Angle is unsigned, 0 to 180, so the sign comes from d.y: a span of (3, -3) measures 45 and
  // becomes -45.
  float angle = Vector2::Angle(d, Vector2::right());
  if (d.y < 0.0f) angle = -angle;
  line->SetLocalEulerAngles({0.0f, 0.0f, angle});
}

void UIContentLine::PlayAnim(script::Callback<void()> callBack) {
  engine::RectTransform* line = rectTrans.get();
  if (line == nullptr) return;
  // A growth still playing ends first, so its full width is the one grown to again.
  // (Held here: a callback may start the next growth and replace `tweener`.)
  if (const auto playing = tweener; playing && playing->IsActive()) playing->Complete();
  // Set after the Complete above, because finishing the old growth clears this flag.
  isPlaying = true;
  // Read before the width is zeroed, as it is both the goal and the measure of the duration: 100
  // units take 0.4 s.
  const float w = line->sizeDelta().x;
  line->SetSizeDelta({0.0f, kThickness});
  gameObject()->SetActive(true);
  const engine::Ref<UIContentLine> self(this);
  const auto growth = engine::DOSizeDelta(line, {w, kThickness}, w * kSecondsPerUnit);
  growth->OnComplete([self, callBack = std::move(callBack)] {
    if (UIContentLine* l = self.get()) l->isPlaying = false;
    if (callBack) callBack();
  });
  tweener = growth;
  // Written as a negation so that a NaN width also finishes at once.
  if (!(w > 0.0f)) growth->Complete();
}

void UIContentLine::OnDestroy() {
  if (tweener) tweener->Kill();
  tweener.reset();
}

}  // namespace vantaro
