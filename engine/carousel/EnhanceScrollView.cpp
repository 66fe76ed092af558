/*
 * Turns one number, horizontal_, into the position, scale and depth of items on a ring. Start
 * collects the items, gives them their indices and puts the start item at 0.5. Drags and glides
 * then change horizontal_ through SetCurHorizontalValue, which lays out every live item again.
 * Clicks, buttons and the end of a drag meet in SetHorizontalTargetItemIndex, which selects the
 * item first and then lets a tween turn the ring to it.
 */
#include "engine/carousel/EnhanceScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventData.h"

namespace engine {


float EnhanceCurve::Evaluate(float time) const {
  if (keys.empty()) return 0.0f;
  if (time <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i) {
    const auto& [t1, v1] = keys[i];
    if (time <= t1) {
      const auto& [t0, v0] = keys[i - 1];
      // The default scale curve at 0.25 gives 0.3 + 0.7 * 0.25 / 0.5 = 0.65.
      return t1 > t0 ? v0 + (v1 - v0) * (time - t0) / (t1 - t0) : v1;
    }
  }
  return keys.back().second;
}

void EnhanceItem::DeclareFields(FieldList<EnhanceItem>& f) { f("CurveOffSetIndex", &EnhanceItem::CurveOffSetIndex); }

void EnhanceItem::OnClickEnhanceItem() {
  if (EnhanceScrollView* v = view_.get()) v->SetHorizontalTargetItemIndex(this);
}

void EnhanceItem::SetItemDepth(float, int, float) {}
void EnhanceItem::SetSelectState(bool) {}

void EnhanceScrollView::DeclareFields(FieldList<EnhanceScrollView>& f) {
  f("listEnhanceItems", &EnhanceScrollView::listEnhanceItems)("startCenterIndex", &EnhanceScrollView::startCenterIndex)(
      "cellWidth", &EnhanceScrollView::cellWidth)("yFixedPositionValue", &EnhanceScrollView::yFixedPositionValue)(
      "depthFactor", &EnhanceScrollView::depthFactor)("duration", &EnhanceScrollView::duration)(
      "dragFactor", &EnhanceScrollView::dragFactor);
}

// Drops dead references before numbering, so that indices run from 0 without gaps and match list
// positions. Children are searched only when no live item is left. Any index loaded from a scene
// is overwritten.
void EnhanceScrollView::Collect() {
  std::vector<Ref<EnhanceItem>> items;
  for (const Ref<EnhanceItem>& item : listEnhanceItems)
    if (item.get() != nullptr) items.push_back(item);
  if (items.empty())
    for (EnhanceItem* item : gameObject()->GetComponentsInChildren<EnhanceItem>()) items.emplace_back(item);
  listEnhanceItems = std::move(items);
  for (size_t i = 0; i < listEnhanceItems.size(); ++i) {
    EnhanceItem* item = listEnhanceItems[i].get();
    item->CurveOffSetIndex = static_cast<int>(i);
    item->view_ = Ref<EnhanceScrollView>(this);
  }
}

void EnhanceScrollView::Start() {
  Collect();
  started_ = true;
  if (listEnhanceItems.empty()) return;
  const int n = static_cast<int>(listEnhanceItems.size());
  const int start = std::clamp(startCenterIndex, 0, n - 1);
  // With 5 items and start 4, 0.5 - 0.8 = -0.3 wraps to 0.7, and item 4 then sits at Repeat(0.7 +
  // 0.8) = 0.5.
  horizontal_ = Mathf::Repeat(0.5f - static_cast<float>(start) / static_cast<float>(n), 1.0f);
  center_ = listEnhanceItems[static_cast<size_t>(start)];
  UpdateEnhanceScrollView();
  // Select reports only changes, so here each item is told its first state.
  for (const Ref<EnhanceItem>& item : listEnhanceItems)
    if (EnhanceItem* live = item.get()) live->SetSelectState(live == center_.get());
}

void EnhanceScrollView::OnDestroy() {
  if (glide_) glide_->Kill();
  glide_.reset();
}

bool EnhanceScrollView::isGliding() const { return glide_ && glide_->IsActive(); }

float EnhanceScrollView::PlaceOf(int index) const {
  const float n = static_cast<float>(std::max<size_t>(1, listEnhanceItems.size()));
  return Mathf::Repeat(horizontal_ + static_cast<float>(index) / n, 1.0f);
}

void EnhanceScrollView::SetCurHorizontalValue(float value) {
  // Stored without wrapping, since a glide may run past 0 or 1; PlaceOf wraps when it reads.
  horizontal_ = value;
  UpdateEnhanceScrollView();
}

void EnhanceScrollView::UpdateEnhanceScrollView() {
  const float n = static_cast<float>(listEnhanceItems.size());
  for (const Ref<EnhanceItem>& ref : listEnhanceItems) {
    EnhanceItem* item = ref.get();
    if (item == nullptr) continue;
    const float t = PlaceOf(item->CurveOffSetIndex);
    Transform* tr = item->transform();
    // With the default curve neighbours stand one cellWidth apart: of 5 items with width 10, the
    // one at t = 0.7 gets x = 0.2 * 10 * 5 = 10.
    const float x = (positionCurve.Evaluate(t) - 0.5f) * cellWidth * n;
    tr->SetLocalPosition(Vector3(x, yFixedPositionValue, tr->localPosition().z));
    const float s = scaleCurve.Evaluate(t);
    tr->SetLocalScale(Vector3(s, s, 1.0f));
    item->SetItemDepth(depthCurve.Evaluate(t), depthFactor, n);
  }
}

EnhanceItem* EnhanceScrollView::Nearest() const {
  EnhanceItem* best = nullptr;
  // Larger than any real distance, which is at most 0.5, so the first live item is taken. On a tie
  // the earlier item stays.
  float bestDistance = 2.0f;
  for (const Ref<EnhanceItem>& ref : listEnhanceItems) {
    EnhanceItem* item = ref.get();
    if (item == nullptr) continue;
    const float d = std::fabs(PlaceOf(item->CurveOffSetIndex) - 0.5f);
    if (d < bestDistance) bestDistance = d, best = item;
  }
  return best;
}

void EnhanceScrollView::Select(EnhanceItem* item) {
  EnhanceItem* old = center_.get();
  // Set before the callbacks, so GetCurrentItem already returns the new centre inside
  // SetSelectState.
  center_ = Ref<EnhanceItem>(item);
  if (old == item) return;
  if (old != nullptr) old->SetSelectState(false);
  if (item != nullptr) item->SetSelectState(true);
}

void EnhanceScrollView::SetHorizontalTargetItemIndex(EnhanceItem* item) {
  if (item == nullptr || item->view_.get() != this) return;
  // The value that puts the item at 0.5, reached the short way round.
  const float n = static_cast<float>(std::max<size_t>(1, listEnhanceItems.size()));
  float target = 0.5f - static_cast<float>(item->CurveOffSetIndex) / n;
  // With 5 items and item 0 centred (0.5), item 4 has the raw target -0.3, a turn of -0.8.
  // Repeat(-0.8 + 0.5) = 0.7 makes the target 0.5 + 0.7 - 0.5 = 0.7, a turn of only +0.2.
  target = horizontal_ + Mathf::Repeat(target - horizontal_ + 0.5f, 1.0f) - 0.5f;
  // The old glide must end first, or two tweens would write horizontal_ in turn.
  if (glide_) glide_->Kill();
  Select(item);
  if (duration <= 0.0f) {
    SetCurHorizontalValue(target);
    return;
  }
  // The tween's callbacks look the view up at each step, so they do nothing to one that is gone.
  Ref<EnhanceScrollView> self(this);
  glide_ = Tweens::To<float>([self] { return self.get() ? self->horizontal_ : 0.0f; },
                             [self](float v) {
                               if (EnhanceScrollView* view = self.get()) view->SetCurHorizontalValue(v);
                             },
                             target, duration);
  glide_->SetTarget(this);
}

void EnhanceScrollView::OnDragEnhanceViewMove(PointerEventData& eventData) {
  if (glide_) glide_->Kill();
  // A drag of 100 pixels at 0.001 turns the ring by 0.1. The selected item stays the same until
  // the drag ends.
  SetCurHorizontalValue(horizontal_ + eventData.delta.x * dragFactor);
}

void EnhanceScrollView::OnDragEnhanceViewEnd() { SetHorizontalTargetItemIndex(Nearest()); }

void EnhanceScrollView::OnBtnLeftClick() {
  const int n = static_cast<int>(listEnhanceItems.size());
  EnhanceItem* c = center_.get();
  if (n == 0 || c == nullptr) return;
  // Adding n keeps the remainder from going negative: from item 0 of 5, (0 + 4) % 5 = 4. As
  // center_ is already the glide's goal, quick presses step on from there.
  SetHorizontalTargetItemIndex(listEnhanceItems[static_cast<size_t>((c->CurveOffSetIndex + n - 1) % n)].get());
}

void EnhanceScrollView::OnBtnRightClick() {
  const int n = static_cast<int>(listEnhanceItems.size());
  EnhanceItem* c = center_.get();
  if (n == 0 || c == nullptr) return;
  SetHorizontalTargetItemIndex(listEnhanceItems[static_cast<size_t>((c->CurveOffSetIndex + 1) % n)].get());
}

void RegisterCarouselComponents() {
  ComponentRegistry::Register<EnhanceItem>();
  ComponentRegistry::Register<EnhanceScrollView>();
}

}  // namespace engine
