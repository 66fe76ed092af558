#pragma once
// The carousel view: items spread along curves around one centre item. Each item sits at a point
// t in [0, 1) of the curves, t = Repeat(curHorizontalValue + index / count, 1); the item at t = 0.5
// is the centre. Its local x is (positionCurve(t) - 0.5) × cellWidth × count, its y
// yFixedPositionValue, its scale scaleCurve(t), and depthCurve(t) goes to its SetItemDepth (so
// items near the centre draw in front). Dragging turns the carousel (OnDragEnhanceViewMove: delta x
// × dragFactor); the end of a drag, a tap on an item (EnhanceItem::OnClickEnhanceItem) and the
// buttons glide the nearest (or tapped) item to the centre in `duration` seconds, the short way
// round. An item learns that it became or stopped being the centre through SetSelectState.
#include <memory>
#include <utility>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {

class EnhanceScrollView;
class PointerEventData;
class Tweener;

// A piecewise-linear curve through (time, value) keys sorted by time; flat outside the keys.
struct EnhanceCurve {
  std::vector<std::pair<float, float>> keys;
  float Evaluate(float time) const;
};

class EnhanceItem : public MonoBehaviour {
 public:
  std::string typeName() const override { return "EnhanceItem"; }
  static void DeclareFields(FieldList<EnhanceItem>& f);

  // The item's place on the curves (its index in the view).
  int CurveOffSetIndex = 0;

  EnhanceScrollView* view() const { return view_.get(); }
  // The click handling of an item: glide it to the centre.
  void OnClickEnhanceItem();
  // Called by the view: the depth curve's value at the item's place, the view's depth factor and
  // the number of items.
  virtual void SetItemDepth(float depthCurveValue, int depthFactor, float itemCount);
  virtual void SetSelectState(bool isCenter);

 private:
  friend class EnhanceScrollView;
  Ref<EnhanceScrollView> view_;
};

class EnhanceScrollView : public MonoBehaviour {
 public:
  std::string typeName() const override { return "EnhanceScrollView"; }
  static void DeclareFields(FieldList<EnhanceScrollView>& f);

  // The items in order (their children's EnhanceItems when left empty).
  std::vector<Ref<EnhanceItem>> listEnhanceItems;
  int startCenterIndex = 0;
  float cellWidth = 10.0f;
  float yFixedPositionValue = 0.0f;
  int depthFactor = 5;
  float duration = 0.2f;
  // Curve turn per pixel of drag.
  float dragFactor = 0.001f;
  EnhanceCurve positionCurve{{{0.0f, 0.0f}, {1.0f, 1.0f}}};
  EnhanceCurve scaleCurve{{{0.0f, 0.3f}, {0.5f, 1.0f}, {1.0f, 0.3f}}};
  EnhanceCurve depthCurve{{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}};

  float curHorizontalValue() const { return horizontal_; }
  void SetCurHorizontalValue(float value);
  EnhanceItem* GetCurrentItem() const { return center_.get(); }
  bool isGliding() const;

  // Makes `item` (one of the view's) the centre, gliding to it.
  void SetHorizontalTargetItemIndex(EnhanceItem* item);
  void OnDragEnhanceViewMove(PointerEventData& eventData);
  void OnDragEnhanceViewEnd();
  void OnBtnLeftClick();
  void OnBtnRightClick();
  // Places every item for the current value.
  void UpdateEnhanceScrollView();

  void Start() override;
  void OnDestroy() override;

 private:
  float PlaceOf(int index) const;
  EnhanceItem* Nearest() const;
  void Select(EnhanceItem* item);
  void Collect();

  Ref<EnhanceItem> center_;
  std::shared_ptr<Tweener> glide_;
  float horizontal_ = 0.0f;
  bool started_ = false;
};

// Registers EnhanceScrollView and EnhanceItem by name.
void RegisterCarouselComponents();

}  // namespace engine
