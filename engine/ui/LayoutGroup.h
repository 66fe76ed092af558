#pragma once
// The layout system's calls. A layout element reports minimum, preferred and flexible sizes per
// axis once its input sizes have been calculated (horizontal first, then vertical); a layout
// controller then sets the layout of its children per axis. A LayoutGroup is both: it collects its
// laid-out children (active, with a RectTransform, not ignoring layout), reports its own sizes
// through SetLayoutInputForAxis and claims the child properties it drives through its tracker.
//
// LayoutRebuilder::ForceRebuildLayoutImmediate runs the four calls over a tree at once; otherwise a
// group marked dirty (enabled, children changed, SetDirty) is rebuilt in its LateUpdate.
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {

class RectTransform;

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() = 0;
  virtual void CalculateLayoutInputVertical() = 0;
  virtual float minWidth() const = 0;
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const = 0;
  virtual float minHeight() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const = 0;
  virtual int layoutPriority() const = 0;
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

// Which RectTransform properties a layout drives (flags).
enum class DrivenTransformProperties : int {
  None = 0,
  AnchoredPositionX = 1 << 1,
  AnchoredPositionY = 1 << 2,
  AnchoredPositionZ = 1 << 3,
  AnchorMinX = 1 << 8,
  AnchorMinY = 1 << 9,
  AnchorMaxX = 1 << 10,
  AnchorMaxY = 1 << 11,
  SizeDeltaX = 1 << 12,
  SizeDeltaY = 1 << 13,
  PivotX = 1 << 14,
  PivotY = 1 << 15,
  AnchoredPosition = AnchoredPositionX | AnchoredPositionY,
  AnchorMin = AnchorMinX | AnchorMinY,
  AnchorMax = AnchorMaxX | AnchorMaxY,
  Anchors = AnchorMin | AnchorMax,
  SizeDelta = SizeDeltaX | SizeDeltaY,
  Pivot = PivotX | PivotY,
};
constexpr DrivenTransformProperties operator|(DrivenTransformProperties a, DrivenTransformProperties b) {
  return static_cast<DrivenTransformProperties>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasAny(DrivenTransformProperties a, DrivenTransformProperties b) {
  return (static_cast<int>(a) & static_cast<int>(b)) != 0;
}

// The claims of one driver on rectangles' properties. Claims are records: the engine never refuses
// a write, but a layout that releases its claims (Clear) hands the properties back.
class DrivenRectTransformTracker {
 public:
  void Add(const Object* driver, RectTransform* rect, DrivenTransformProperties properties);
  void Clear();
  // What this tracker drives on `rect` (None when it drives nothing there).
  DrivenTransformProperties DrivenOn(const RectTransform* rect) const;
  int count() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    Ref<RectTransform> rect;
    DrivenTransformProperties properties;
  };
  std::vector<Entry> entries_;
};

class LayoutGroup : public MonoBehaviour, public ILayoutElement, public ILayoutController {
 public:
  static void DeclareFields(FieldList<LayoutGroup>& f);

  // Collects the laid-out children (rectChildren); groups that override call this first.
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }
  int layoutPriority() const override { return 0; }

  RectTransform* rectTransform() const;
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }
  const DrivenRectTransformTracker& tracker() const { return m_Tracker; }
  // Asks for a rebuild at the next LateUpdate.
  void SetDirty() { dirty_ = true; }
  bool dirty() const { return dirty_; }

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 protected:
  LayoutGroup() = default;
  // Axis 0 horizontal, 1 vertical.
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  void CollectChildren();

  DrivenRectTransformTracker m_Tracker;

 private:
  friend class LayoutRebuilder;
  std::vector<RectTransform*> rectChildren_;
  std::vector<Ref<RectTransform>> lastChildren_;
  float totalMin_[2] = {0, 0};
  float totalPreferred_[2] = {0, 0};
  float totalFlexible_[2] = {0, 0};
  bool dirty_ = true;
};

class LayoutRebuilder {
 public:
  // Every layout element below `root` (deepest first) calculates its input, then every controller
  // (top down) sets its layout: horizontal, then vertical.
  static void ForceRebuildLayoutImmediate(RectTransform* root);
};

}  // namespace engine
