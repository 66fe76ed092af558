/*
 * Keeps the local position of rectangles in step with their anchors, pivots and sizes. Rectangles
 * and anchor points are computed on demand from the parent chain, while localPosition is stored,
 * so a layout change must record the anchored positions first and write them back afterwards.
 * Relayout does this for the setters and Relink for a change of parent, both through Collect and
 * Restore. The offset and inset setters work out a new anchored position beforehand and apply it
 * after the relayout.
 */
#include "engine/ui/RectTransform.h"

#include <utility>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {


void RectTransform::DeclareFields(FieldList<RectTransform>& f) {
  f("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
   ("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
   ("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
   ("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
   ("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
}

namespace {

// Lists `rt` first, which Relink relies on, then the rectangles below it. The walk stops at a
// child that is not a RectTransform: rectangles under that child see a parent of size zero, so
// their anchor points do not move.
void Collect(RectTransform* rt, std::vector<std::pair<RectTransform*, Vector2>>& out) {
  out.emplace_back(rt, rt->anchoredPosition());
  for (Transform* child : rt->children())
    if (auto* c = dynamic_cast<RectTransform*>(child)) Collect(c, out);
}

}  // namespace

void RectTransform::Restore(const std::vector<std::pair<RectTransform*, Vector2>>& kept) {
  // Rectangles depend on anchors and sizes only, so the order of the restore does not matter.
  for (auto& [rt, anchored] : kept) {
    const Vector2 point = rt->AnchorPoint();
    const Vector3 local = rt->localPosition();
    rt->SetLocalPosition(Vector3(point.x + anchored.x, point.y + anchored.y, local.z));
  }
}

template <class F>
void RectTransform::Relayout(F&& change) {
  // The positions must be read before `change` runs, because anchoredPosition() is derived from
  // the values it alters.
  std::vector<std::pair<RectTransform*, Vector2>> kept;
  Collect(this, kept);
  change();
  Restore(kept);
}

void RectTransform::Relink(Transform* parent, bool worldPositionStays) {
  std::vector<std::pair<RectTransform*, Vector2>> kept;
  Collect(this, kept);
  // Kept in the world, this rectangle takes a new anchored position; everything below it keeps
  // its own against a parent whose size may have changed with the move.
  if (worldPositionStays) kept.erase(kept.begin());
  Transform::Relink(parent, worldPositionStays);
  Restore(kept);
}

Rect RectTransform::parentRect() const {
  if (const auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
  return Rect();
}

Rect RectTransform::rect() const { return RectFor(parentRect().size()); }

// With a parent 200 wide, anchors 0.25 and 0.75, sizeDelta 10 and pivot 0.5, the width is 200 *
// 0.5 + 10 = 110 and x runs from -55 to 55.
Rect RectTransform::RectFor(const Vector2& parentSize) const {
  const Vector2 size = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
  return Rect(Vector2(-pivot_.x * size.x, -pivot_.y * size.y), size);
}

Vector2 RectTransform::AnchorPoint() const {
  const Rect p = parentRect();
  const Vector2 a(anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                  anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y);
  return p.min() + p.size() * a;
}

Vector2 RectTransform::anchoredPosition() const {
  const Vector3& local = localPosition();
  return Vector2(local.x, local.y) - AnchorPoint();
}

// Needs no relayout: the size stays the same, so the rectangles below keep their anchor points.
void RectTransform::SetAnchoredPosition(const Vector2& value) {
  const Vector2 point = AnchorPoint();
  SetLocalPosition(Vector3(point.x + value.x, point.y + value.y, localPosition().z));
}

Vector3 RectTransform::anchoredPosition3D() const {
  const Vector2 a = anchoredPosition();
  return Vector3(a.x, a.y, localPosition().z);
}

void RectTransform::SetAnchoredPosition3D(const Vector3& value) {
  const Vector2 point = AnchorPoint();
  SetLocalPosition(Vector3(point.x + value.x, point.y + value.y, value.z));
}

void RectTransform::SetAnchorMin(const Vector2& value) {
  Relayout([&] { anchorMin_ = value; });
}
void RectTransform::SetAnchorMax(const Vector2& value) {
  Relayout([&] { anchorMax_ = value; });
}
void RectTransform::SetPivot(const Vector2& value) {
  Relayout([&] { pivot_ = value; });
}
void RectTransform::SetSizeDelta(const Vector2& value) {
  Relayout([&] { sizeDelta_ = value; });
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vector2::one() - pivot_); }

void RectTransform::SetOffsetMin(const Vector2& value) {
  const Vector2 change = value - offsetMin();
  // Moving the lower-left edge by `change` takes as much off the size, and shifting the pivot by
  // (1 - pivot) of it holds the upper-right edge still. With pivot 0.5, a change of 10 moves the
  // anchored position by 5.
  const Vector2 anchored = anchoredPosition() + change * (Vector2::one() - pivot_);
  Relayout([&] { sizeDelta_ -= change; });
  SetAnchoredPosition(anchored);
}

void RectTransform::SetOffsetMax(const Vector2& value) {
  const Vector2 change = value - offsetMax();
  const Vector2 anchored = anchoredPosition() + change * pivot_;
  Relayout([&] { sizeDelta_ += change; });
  SetAnchoredPosition(anchored);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  const Rect r = rect();
  return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMax(), 0.0f),
          Vector3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vector3, 4> corners = GetLocalCorners();
  const Matrix4x4 m = localToWorldMatrix();
  for (Vector3& c : corners) c = m.MultiplyPoint3x4(c);
  return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const Vector2 parentSize = parentRect().size();
  Vector2 delta = sizeDelta_;
  // The size formula solved for sizeDelta: size 150 in a parent of 200 with anchors 0 and 1 gives
  // -50.
  delta[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  const float anchor = end ? 1.0f : 0.0f;
  Vector2 aMin = anchorMin_, aMax = anchorMax_, delta = sizeDelta_, anchored = anchoredPosition();
  aMin[axis] = anchor;
  aMax[axis] = anchor;
  delta[axis] = size;
  // Measured from the edge to the pivot. For the right edge with inset 10, size 40 and pivot 0.5
  // this is -10 - 20 = -30, so the rectangle spans -50 to -10 from that edge.
  anchored[axis] = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
  Relayout([&] {
    anchorMin_ = aMin;
    anchorMax_ = aMax;
    sizeDelta_ = delta;
  });
  SetAnchoredPosition(anchored);
}

}  // namespace engine
