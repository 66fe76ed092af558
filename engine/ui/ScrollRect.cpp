/*
 * Moves a content rectangle within a view by changing its anchored position. Pointer drags, wheel
 * input and the per-frame glide or spring each propose a position, CalculateOffset tells how far
 * that leaves a gap at the view's edges, and SetContentAnchoredPosition applies it and notifies
 * listeners. Drags work from start points saved in OnBeginDrag, while LateUpdate compares the
 * content with its position one frame earlier to learn the release velocity. The normalized
 * setters write the position themselves and reset that history.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/json/Fields.h"
#include "engine/loop/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {


namespace {

// Turns the distance dragged past an edge into the distance shown, which grows ever more slowly
// and stays below viewSize. A drag 100 past the edge of a view of 100 shows 100 * (1 - 1 / 1.55),
// about 35.5. The sign of the input is kept.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0.0f) return 0.0f;
  return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
         (overStretching < 0.0f ? -1.0f : 1.0f);
}

// A critically damped spring toward `target` (the usual smooth damp), one axis.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // Keeps the division below finite when elasticity is zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // A step that passes the target ends on it with zero velocity, so the spring does not swing to
  // the other side. The division needs dt above zero, which LateUpdate checks before calling.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = (output - target) / dt;
  }
  return output;
}

}  // namespace

void ScrollRect::DeclareFields(FieldList<ScrollRect>& f) {
  f("content", &ScrollRect::content)("viewport", &ScrollRect::viewport)("horizontal", &ScrollRect::horizontal)(
      "vertical", &ScrollRect::vertical)("movementType", &ScrollRect::movementType)("elasticity", &ScrollRect::elasticity)(
      "inertia", &ScrollRect::inertia)("decelerationRate", &ScrollRect::decelerationRate)(
      "scrollSensitivity", &ScrollRect::scrollSensitivity);
}

void ScrollRect::Awake() {
  if (dynamic_cast<RectTransform*>(transform()) == nullptr) gameObject()->AddComponent<RectTransform>();
}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return dynamic_cast<RectTransform*>(transform());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  const RectTransform* view = viewRect();
  if (view == nullptr) return {};
  const Rect r = view->rect();
  return {r.min(), r.max()};
}

// Goes through world space, so a scaled or rotated content gives the upright box around its four
// corners as the view sees them.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
  const RectTransform* c = content.get();
  const RectTransform* view = viewRect();
  if (c == nullptr || view == nullptr) return {};
  Vector2 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
  Vector2 hi = -lo;
  const Matrix4x4 toView = view->worldToLocalMatrix();
  for (const Vector3& corner : c->GetWorldCorners()) {
    const Vector3 p = toView.MultiplyPoint3x4(corner);
    lo = Vector2::Min(lo, Vector2(p.x, p.y));
    hi = Vector2::Max(hi, Vector2(p.x, p.y));
  }
  Bounds b{lo, hi};
  // Content smaller than the view counts as the view's size, placed by the content's pivot.
  const Bounds v = ViewBounds();
  const Vector2 pivot = c->pivot();
  for (int axis = 0; axis < 2; ++axis) {
    const float missing = v.size()[axis] - b.size()[axis];
    if (missing > 0.0f) {
      // Content 100 high in a view of 300 misses 200. With pivot 1 all of it is added below, so
      // the content rests at the top; with pivot 0.5 each side gets 100 and it is centred.
      b.min[axis] -= missing * pivot[axis];
      b.max[axis] += missing * (1.0f - pivot[axis]);
    }
  }
  return b;
}

Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  const Bounds v = ViewBounds();
  const Bounds c = ContentBounds();
  const bool axes[2] = {horizontal, vertical};
  for (int axis = 0; axis < 2; ++axis) {
    if (!axes[axis]) continue;
    const float lo = c.min[axis] + delta[axis];
    const float hi = c.max[axis] + delta[axis];
    // A gap at the low edge is closed first, then one at the high edge. For a view of 0 to 100 and
    // content of 0 to 300, a delta of 20 opens a gap of 20 and gives -20. The 0.001 margin keeps
    // rounding noise from counting as a gap.
    if (lo > v.min[axis] + 0.001f) offset[axis] = v.min[axis] - lo;
    else if (hi < v.max[axis] - 0.001f) offset[axis] = v.max[axis] - hi;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content.get();
  if (c == nullptr) return;
  const Vector2 current = c->anchoredPosition();
  // A locked axis keeps its present coordinate, whatever the caller asked for. If nothing is left
  // to move, listeners are not called.
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position == current) return;
  c->SetAnchoredPosition(position);
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  // Pressing on gliding content stops it, even if no drag follows.
  velocity = Vector2::zero();
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || content.get() == nullptr) return;
  const auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                                              eventData.pressEventCamera());
  if (!local) return;
  // The pointer is taken in the view's space, which does not move with the content; measured in
  // the content's space, the drag would feed back on itself.
  pointerStartLocal_ = *local;
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!dragging_ || eventData.button != PointerEventData::InputButton::Left || !isActiveAndEnabled()) return;
  RectTransform* c = content.get();
  if (c == nullptr) return;
  const auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                                              eventData.pressEventCamera());
  if (!local) return;
  // Worked out from the start of the drag instead of adding up steps, so the resistance applied
  // below does not build up from event to event.
  Vector2 position = contentStartPosition_ + (*local - pointerStartLocal_);
  const Vector2 offset = CalculateOffset(position - c->anchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    const Vector2 viewSize = ViewBounds().size();
    // Adding the offset has put the content back at its bounds; taking off the damped part lets it
    // out again by less than the pointer moved. An offset of -100 in a view of 100 leaves it about
    // 35.5 past the edge.
    if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, viewSize.x);
    if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, viewSize.y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  // Done without the enabled check, so a drag still ends on a disabled component. The velocity
  // stays for LateUpdate to use.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
  RectTransform* c = content.get();
  if (c == nullptr || !isActiveAndEnabled()) return;
  Vector2 delta = eventData.scrollDelta;
  delta.y *= -1.0f;
  if (vertical && !horizontal) {
    // With one axis free, the stronger of the two wheel directions drives it, so a sideways wheel
    // can scroll a vertical list.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0.0f;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0.0f;
  }
  Vector2 position = c->anchoredPosition() + delta * scrollSensitivity;
  // Elastic content may be scrolled past its edge here; LateUpdate then springs it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (c == nullptr) return;
  // Unscaled time keeps the motion going while the game's time scale is zero.
  const float dt = Time::unscaledDeltaTime();
  const Vector2 offset = CalculateOffset(Vector2::zero());
  if (!dragging_ && dt > 0.0f && (offset != Vector2::zero() || velocity != Vector2::zero())) {
    Vector2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      // The spring takes over an axis as soon as it is out of bounds, with or without inertia, and
      // starts from the current velocity.
      if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
        float speed = velocity[axis];
        position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
        if (std::fabs(speed) < 1.0f) speed = 0.0f;
        velocity[axis] = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.135, a
        // speed of 1000 falls to 135 after one second. Speeds under 1 are cut to zero so the glide
        // ends.
        velocity[axis] *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity[axis]) < 1.0f) velocity[axis] = 0.0f;
        position[axis] += velocity[axis] * dt;
      } else {
        velocity[axis] = 0.0f;
      }
    }
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0.0f) {
    const Vector2 fresh = (c->anchoredPosition() - prevPosition_) / dt;
    // Blends in the latest frame's speed, 20% of it at a dt of 0.02, so one uneven frame before
    // release does not decide the glide.
    velocity = Vector2::Lerp(velocity, fresh, dt * 10.0f);
  }
  prevPosition_ = c->anchoredPosition();
}

float ScrollRect::NormalizedOn(int axis) const {
  const Bounds v = ViewBounds();
  const Bounds c = ContentBounds();
  const float hidden = c.size()[axis] - v.size()[axis];
  // ContentBounds has already grown small content to the view's size, so there is nothing to
  // scroll and the answer is one end or the other.
  if (hidden <= 0.0f) return v.min[axis] > c.min[axis] ? 1.0f : 0.0f;
  return (v.min[axis] - c.min[axis]) / hidden;
}

void ScrollRect::SetNormalizedOn(int axis, float value) {
  RectTransform* ct = content.get();
  if (ct == nullptr) return;
  const Bounds v = ViewBounds();
  const Bounds c = ContentBounds();
  const float hidden = c.size()[axis] - v.size()[axis];
  // With 200 hidden and the view starting at 0, a value of 0.25 puts the content's low edge at
  // -50. The value is not clamped.
  const float wantedMin = v.min[axis] - value * hidden;
  Vector2 position = ct->anchoredPosition();
  position[axis] += wantedMin - c.min[axis];
  velocity[axis] = 0.0f;
  if (std::fabs(position[axis] - ct->anchoredPosition()[axis]) > 0.01f) {
    ct->SetAnchoredPosition(position);
    onValueChanged.Invoke(normalizedPosition());
  }
  // Without this, the next LateUpdate during a drag would take the jump for pointer speed.
  prevPosition_ = ct->anchoredPosition();
}

Vector2 ScrollRect::normalizedPosition() const { return Vector2(NormalizedOn(0), NormalizedOn(1)); }
void ScrollRect::SetNormalizedPosition(const Vector2& value) {
  // The axes are set in turn, so listeners may be called twice, the first time with the old
  // vertical position.
  SetNormalizedOn(0, value.x);
  SetNormalizedOn(1, value.y);
}
float ScrollRect::horizontalNormalizedPosition() const { return NormalizedOn(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalizedOn(0, value); }
float ScrollRect::verticalNormalizedPosition() const { return NormalizedOn(1); }
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalizedOn(1, value); }

}  // namespace engine
