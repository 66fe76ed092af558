#pragma once
// RectTransform: the Transform of UI objects. It places a rectangle relative to its parent's
// rectangle through anchors (fractions of the parent's rectangle), a pivot (fraction of its own
// rectangle) and the anchored position (the pivot's offset from the anchor reference point).
//
//   size           = parent size * (anchorMax - anchorMin) + sizeDelta
//   rect           = (-pivot * size, size), in its own space (origin at the pivot)
//   anchor point   = parent rect min + parent size * lerp(anchorMin, anchorMax, pivot)
//   localPosition  = anchor point + anchoredPosition (x, y; z is its own)
//   offsetMin      = anchoredPosition - sizeDelta * pivot        (lower-left edge from the anchors)
//   offsetMax      = anchoredPosition + sizeDelta * (1 - pivot)  (upper-right edge from the anchors)
//
// The anchored position is what every layout setter keeps: changing anchors, pivot or size keeps
// it for this rectangle and for every RectTransform below, whose local positions follow. Setting
// the pivot therefore moves the rectangle around its anchored point (callers that want it to stay
// put correct the position themselves). A parent that is not a RectTransform counts as a
// rectangle of size zero at its origin. SetParent(parent, false) keeps the anchored position (the
// rectangle lands where its anchors put it in the new parent), and with either flag everything
// below keeps its anchored position, so a stretched rectangle's children follow its new size.
#include <array>
#include <utility>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Transform.h"

namespace engine {

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  std::string typeName() const override { return "RectTransform"; }
  static void DeclareFields(FieldList<RectTransform>& f);

  const Vector2& anchorMin() const { return anchorMin_; }
  void SetAnchorMin(const Vector2& value);
  const Vector2& anchorMax() const { return anchorMax_; }
  void SetAnchorMax(const Vector2& value);
  const Vector2& pivot() const { return pivot_; }
  void SetPivot(const Vector2& value);
  const Vector2& sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(const Vector2& value);
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(const Vector2& value);
  Vector3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(const Vector3& value);
  Vector2 offsetMin() const;
  void SetOffsetMin(const Vector2& value);
  Vector2 offsetMax() const;
  void SetOffsetMax(const Vector2& value);

  // The rectangle in its own space.
  Rect rect() const;
  // The rectangle it would have in a parent rectangle of `parentSize` (rect() is this for the
  // parent's size), for walks that already know the parent's rectangle.
  Rect RectFor(const Vector2& parentSize) const;
  // The parent's rectangle (zero for a parent that is not a RectTransform, or none).
  Rect parentRect() const;
  // Corners in its own space and in the world: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;

  // Makes the size along `axis` equal to `size` with the current anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to one edge of the parent, `inset` from it, with size `size` along that axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

 private:
  void Relink(Transform* parent, bool worldPositionStays) override;

  // The anchor reference point in the parent's space.
  Vector2 AnchorPoint() const;
  // Gives each rectangle its anchored position back after its anchor point moved.
  static void Restore(const std::vector<std::pair<RectTransform*, Vector2>>& kept);
  // Runs `change` keeping the anchored position of this rectangle and of every one below it.
  template <class F>
  void Relayout(F&& change);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace engine
