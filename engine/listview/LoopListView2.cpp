/*
 * Shows a long list through a few item objects: those overlapping the view sit in shown_, sorted
 * by ItemIndex, and the rest wait in pools keyed by template name. lengths_ holds a measured or
 * estimated length per item, and starts_ their running sums, so starts_[i] is where item i ends.
 * Scrolling, count changes and LateUpdate lead to Refresh, which runs RefreshOnce until nothing
 * changes or its pass limit is reached, then Place writes the layout. InitListView must come
 * first, as Refresh does nothing before it. Code that changes a length must lower startsFrom_ to
 * that index.
 */
#include "engine/listview/LoopListView2.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/listview/LoopListViewItem2.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {


namespace {
// The estimate of last resort, for when no template has a rectangle to measure.
constexpr float kDefaultLength = 100.0f;

// Throws before the caller has changed any state. Negative counts pass; SetListItemCount turns
// them into 0.
void CheckListItemCount(const char* operation, int count) {
  if (count <= LoopListView2::kMaxItemCount) return;
  throw std::invalid_argument(std::string("LoopListView2.") + operation + ": " + std::to_string(count) +
                              " items is more than a list view holds (at most " +
                              std::to_string(LoopListView2::kMaxItemCount) + ")");
}
}  // namespace

void ItemPrefabConfData::DeclareFields(FieldList<ItemPrefabConfData>& f) {
  f("mItemPrefab", &ItemPrefabConfData::mItemPrefab)("mPadding", &ItemPrefabConfData::mPadding)(
      "mInitCreateCount", &ItemPrefabConfData::mInitCreateCount);
}

void LoopListView2::DeclareFields(FieldList<LoopListView2>& f) {
  f("ItemPrefabDataList", &LoopListView2::ItemPrefabDataList)("ArrangeType", &LoopListView2::ArrangeType);
}

LoopListView2* LoopListViewItem2::ParentListView() const { return parent_.get(); }
// Null when the object's transform is not a RectTransform; ItemLength and Place both allow for
// that.
RectTransform* LoopListViewItem2::CachedRectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

// ---- geometry ----

bool LoopListView2::IsVertList() const {
  return ArrangeType == ListItemArrangeType::TopToBottom || ArrangeType == ListItemArrangeType::BottomToTop;
}

// The engine:: prefix is needed because inside the class this method's name hides the type. Null
// when the object has no ScrollRect.
engine::ScrollRect* LoopListView2::ScrollRect() const { return GetComponent<engine::ScrollRect>(); }

RectTransform* LoopListView2::ContainerTrans() const {
  const engine::ScrollRect* scroll = ScrollRect();
  return scroll ? scroll->content.get() : nullptr;
}

// Without a ScrollRect the list's own rectangle serves as the view.
RectTransform* LoopListView2::ViewPortTrans() const {
  const engine::ScrollRect* scroll = ScrollRect();
  return scroll ? scroll->viewRect() : dynamic_cast<RectTransform*>(transform());
}

float LoopListView2::ViewLength() const {
  const RectTransform* view = ViewPortTrans();
  if (view == nullptr) return 0.0f;
  const Rect r = view->rect();
  return IsVertList() ? r.height : r.width;
}

// Turns the container's position into the distance scrolled from the start of the list, growing
// towards its end in all four arrangements: y = 250 in TopToBottom and x = -250 in LeftToRight
// both give 250. It is negative while the content is pulled back past its start.
float LoopListView2::ScrollPosition() const {
  const RectTransform* c = ContainerTrans();
  if (c == nullptr) return 0.0f;
  const Vector2 p = c->anchoredPosition();
  switch (ArrangeType) {
    case ListItemArrangeType::TopToBottom: return p.y;
    case ListItemArrangeType::BottomToTop: return -p.y;
    case ListItemArrangeType::LeftToRight: return -p.x;
    case ListItemArrangeType::RightToLeft: return p.x;
  }
  // Reached when ArrangeType holds a value outside the four cases.
  return 0.0f;
}

// The inverse of ScrollPosition, so the signs in the two switches must stay matched. It does not
// refresh the list; its callers do that afterwards.
void LoopListView2::SetScrollPosition(float position) {
  RectTransform* c = ContainerTrans();
  if (c == nullptr) return;
  Vector2 p = c->anchoredPosition();
  switch (ArrangeType) {
    case ListItemArrangeType::TopToBottom: p.y = position; break;
    case ListItemArrangeType::BottomToTop: p.y = -position; break;
    case ListItemArrangeType::LeftToRight: p.x = -position; break;
    case ListItemArrangeType::RightToLeft: p.x = position; break;
  }
  c->SetAnchoredPosition(p);
  // Movement still under way could carry the content off the position just set.
  if (engine::ScrollRect* scroll = ScrollRect()) scroll->StopMovement();
}

// Includes the padding after the item, so adding up lengths gives the next item's start: a height
// of 80 with padding 5 counts as 85.
float LoopListView2::ItemLength(const LoopListViewItem2& item) const {
  const RectTransform* rt = item.CachedRectTransform();
  if (rt == nullptr) return 0.0f;
  const Rect r = rt->rect();
  return (IsVertList() ? r.height : r.width) + item.padding_;
}

// Measures the first template that has a rectangle, even if the callback will pick another one;
// the real length replaces the estimate once an item is made.
float LoopListView2::EstimatedLength() const {
  for (const ItemPrefabConfData& t : ItemPrefabDataList) {
    const GameObject* go = t.mItemPrefab.get();
    if (go == nullptr) continue;
    if (const auto* rt = dynamic_cast<const RectTransform*>(go->transform())) {
      const Rect r = rt->rect();
      return (IsVertList() ? r.height : r.width) + t.mPadding;
    }
  }
  return kDefaultLength;
}

float LoopListView2::TotalLength() const {
  if (itemCount_ <= 0) return 0.0f;
  // The last item's padding is not part of the list.
  const LoopListViewItem2* last = GetShownItemByItemIndex(itemCount_ - 1);
  // The padding is known from the item object, so it is taken off while the last item is shown.
  // Three items of 50 with padding 10 end at 60, 120 and 180, which gives a total of 170.
  const float trailing = last ? last->padding_ : 0.0f;
  return starts_.back() - trailing;
}

// Pins the content to the edge where the list begins and puts its pivot there, so that it grows
// away from that edge and position zero is the start of the list. The signs in ScrollPosition and
// Place depend on this.
void LoopListView2::SetUpContainer() {
  RectTransform* c = ContainerTrans();
  if (c == nullptr) return;
  Vector2 aMin, aMax, pivot;
  switch (ArrangeType) {
    case ListItemArrangeType::TopToBottom: aMin = {0, 1}; aMax = {1, 1}; pivot = {0.5f, 1}; break;
    case ListItemArrangeType::BottomToTop: aMin = {0, 0}; aMax = {1, 0}; pivot = {0.5f, 0}; break;
    case ListItemArrangeType::LeftToRight: aMin = {0, 0}; aMax = {0, 1}; pivot = {0, 0.5f}; break;
    case ListItemArrangeType::RightToLeft: aMin = {1, 0}; aMax = {1, 1}; pivot = {1, 0.5f}; break;
  }
  c->SetAnchorMin(aMin);
  c->SetAnchorMax(aMax);
  c->SetPivot(pivot);
  Vector2 size = c->sizeDelta();
  // The anchors stretch the content across the list, and there a size delta of 0 means exactly the
  // parent's size. The size along the list is left to Place.
  if (IsVertList()) size.x = 0.0f;
  else size.y = 0.0f;
  c->SetSizeDelta(size);
  c->SetAnchoredPosition(Vector2::zero());
  if (engine::ScrollRect* scroll = ScrollRect()) {
    scroll->horizontal = !IsVertList();
    scroll->vertical = IsVertList();
  }
}

// ---- items ----

const ItemPrefabConfData* LoopListView2::Template(std::string_view name) const {
  // Matches the name of the prefab object; when two templates share a name, the first one wins.
  for (const ItemPrefabConfData& t : ItemPrefabDataList)
    if (const GameObject* go = t.mItemPrefab.get(); go != nullptr && go->name() == name) return &t;
  return nullptr;
}

// Takes a pooled item of this name if there is one and otherwise copies the template. The item is
// not yet part of the list: RefreshOnce adds it to shown_ after the callback has returned it.
// Null, with a logged error, when the template or the container is missing.
LoopListViewItem2* LoopListView2::NewListViewItem(std::string_view itemPrefabName) {
  auto pooled = pool_.find(itemPrefabName);
  if (pooled != pool_.end()) {
    auto& free = pooled->second;
    while (!free.empty()) {
      LoopListViewItem2* item = free.back().get();
      free.pop_back();
      // A pooled item may have been destroyed in the meantime; its entry is dropped and the next
      // one tried.
      if (item == nullptr) continue;
      // Recycle reset just the index and the active flag, so the item comes back with its old
      // ItemId and contents, and the callback has to fill it anew.
      item->gameObject()->SetActive(true);
      return item;
    }
  }
  const ItemPrefabConfData* t = Template(itemPrefabName);
  if (t == nullptr) {
    Log::Error("LoopListView2.NewListViewItem: no item template named '" + std::string(itemPrefabName) + "'");
    return nullptr;
  }
  RectTransform* container = ContainerTrans();
  if (container == nullptr) {
    Log::Error("LoopListView2.NewListViewItem: the list view has no ScrollRect with a content rectangle");
    return nullptr;
  }
  GameObject* copy = Object::Instantiate(t->mItemPrefab.get(), container);
  if (copy == nullptr) return nullptr;
  copy->SetName(std::string(itemPrefabName));
  copy->SetActive(true);
  // Without a rectangle the item would measure 0 and Place would skip it.
  if (dynamic_cast<RectTransform*>(copy->transform()) == nullptr) copy->AddComponent<RectTransform>();
  auto* item = copy->GetComponent<LoopListViewItem2>();
  if (item == nullptr) item = copy->AddComponent<LoopListViewItem2>();
  // Recycle uses this as the pool key, so it must equal the name that later calls ask for.
  item->prefabName_ = std::string(itemPrefabName);
  item->padding_ = t->mPadding;
  item->parent_ = this;
  item->ItemId = nextId_++;
  ++created_;
  return item;
}

// Leaves shown_ alone: a caller recycling a shown item must also drop its entry there. Index -1
// marks the item as not shown, which RefreshOnce tests after a callback.
void LoopListView2::Recycle(LoopListViewItem2* item) {
  if (item == nullptr) return;
  item->ItemIndex = -1;
  item->gameObject()->SetActive(false);
  pool_[item->prefabName_].emplace_back(item);
}

// A binary search, which works because shown_ is kept in ascending ItemIndex. Null when the item
// is not shown at present.
LoopListViewItem2* LoopListView2::GetShownItemByItemIndex(int itemIndex) const {
  auto it = std::lower_bound(shown_.begin(), shown_.end(), itemIndex, [](const Ref<LoopListViewItem2>& r, int index) {
    const LoopListViewItem2* item = r.get();
    return item != nullptr && item->ItemIndex < index;
  });
  if (it == shown_.end()) return nullptr;
  LoopListViewItem2* item = it->get();
  return item != nullptr && item->ItemIndex == itemIndex ? item : nullptr;
}

// Counts within the shown items, not the whole list: with items 20 to 29 shown, index 0 gives item
// 20.
LoopListViewItem2* LoopListView2::GetShownItemByIndex(int index) const {
  if (index < 0 || index >= ShownItemCount()) return nullptr;
  return shown_[static_cast<size_t>(index)].get();
}

// ---- the list ----

void LoopListView2::InitListView(int itemTotalCount, ItemCallback onGetItemByIndex) {
  // Checked first, so a count that is too large leaves the old callback and list in place.
  CheckListItemCount("InitListView", itemTotalCount);
  onGetItemByIndex_ = std::move(onGetItemByIndex);
  if (!inited_) {
    // Must be set before SetListItemCount below, whose Refresh would otherwise return at once. The
    // block runs once; a later call replaces the callback and the count.
    inited_ = true;
    SetUpContainer();
    for (const ItemPrefabConfData& t : ItemPrefabDataList) {
      const GameObject* go = t.mItemPrefab.get();
      if (go == nullptr) continue;
      for (int i = 0; i < t.mInitCreateCount; ++i) Recycle(NewListViewItem(go->name()));
    }
    if (engine::ScrollRect* scroll = ScrollRect()) {
      // The listener holds a Ref instead of a bare pointer, so an event arriving after the list is
      // gone does nothing. The address of listenerKey_ is what OnDestroy removes it by.
      Ref<LoopListView2> self(this);
      scroll->onValueChanged.AddListener([self](Vector2) {
        if (LoopListView2* list = self.get()) list->Refresh();
      }, &listenerKey_);
    }
  }
  SetListItemCount(itemTotalCount, true);
}

void LoopListView2::SetListItemCount(int itemCount, bool resetPos) {
  CheckListItemCount("SetListItemCount", itemCount);
  itemCount_ = std::max(0, itemCount);
  const float estimate = EstimatedLength();
  lengths_.assign(static_cast<size_t>(itemCount_), estimate);
  // All lengths may have changed while their number stayed the same, which the size test in
  // RefreshOnce would not notice, so the sums are redone from the start.
  startsFrom_ = 0;
  // Lengths already measured stay with their shown items; the others are estimates again.
  for (const Ref<LoopListViewItem2>& ref : shown_)
    if (LoopListViewItem2* item = ref.get(); item != nullptr && item->ItemIndex < itemCount_)
      lengths_[static_cast<size_t>(item->ItemIndex)] = ItemLength(*item);
  // Going from 100 items to 20 with 15 to 25 shown sends 20 to 25 to the pool. Entries are only
  // cleared here and erased after the loop, since erasing inside it would invalidate the
  // iteration.
  for (Ref<LoopListViewItem2>& ref : shown_) {
    LoopListViewItem2* item = ref.get();
    if (item != nullptr && item->ItemIndex >= itemCount_) {
      Recycle(item);
      ref = nullptr;
    }
  }
  std::erase_if(shown_, [](const Ref<LoopListViewItem2>& r) { return r.get() == nullptr; });
  // Comes before Refresh, which works out the visible range from the scroll position.
  if (resetPos) SetScrollPosition(0.0f);
  Refresh();
}

// Emptying shown_ makes Refresh ask the callback again for each visible index. Known lengths and
// the scroll position are kept.
void LoopListView2::RefreshAllShownItem() {
  for (const Ref<LoopListViewItem2>& ref : shown_) Recycle(ref.get());
  shown_.clear();
  Refresh();
}

void LoopListView2::RefreshItemByItemIndex(int itemIndex) {
  LoopListViewItem2* item = GetShownItemByItemIndex(itemIndex);
  // An item out of view needs nothing: the callback fills it when it scrolls in.
  if (item == nullptr) return;
  Recycle(item);
  std::erase_if(shown_, [item](const Ref<LoopListViewItem2>& r) { return r.get() == nullptr || r.get() == item; });
  Refresh();
}

void LoopListView2::OnItemSizeChanged(int itemIndex) {
  if (itemIndex < 0 || itemIndex >= itemCount_) return;
  if (LoopListViewItem2* item = GetShownItemByItemIndex(itemIndex)) {
    lengths_[static_cast<size_t>(itemIndex)] = ItemLength(*item);
    // The minimum keeps an earlier pending change: with 4 waiting and item 9 resized, the sums
    // must still restart at 4.
    startsFrom_ = std::min(startsFrom_, static_cast<size_t>(itemIndex));
    Refresh();
  }
  // An item being made right now is measured once its callback returns.
}

// Scrolls so that the item begins `offset` after the view's start. Indexes outside the list are
// clamped to its ends, and items not yet measured count with their estimated lengths.
void LoopListView2::MovePanelToItemIndex(int itemIndex, float offset) {
  if (itemCount_ <= 0) return;
  itemIndex = std::clamp(itemIndex, 0, itemCount_ - 1);
  // Brings starts_ in line with the current lengths before it is read.
  Refresh();
  const float start = itemIndex == 0 ? 0.0f : starts_[static_cast<size_t>(itemIndex - 1)];
  // The farthest useful scroll, 0 when the list fits the view. With a total of 1000 and a view of
  // 300 it is 700, so an item starting at 900 is reached by scrolling to 700.
  const float most = std::max(0.0f, TotalLength() - ViewLength());
  SetScrollPosition(std::clamp(start - offset, 0.0f, most));
  // Fills the range that is visible at the new position.
  Refresh();
}

void LoopListView2::UpdateAllShownItemSnapData() {
  const float scroll = ScrollPosition();
  const float viewCentre = ViewLength() * 0.5f;
  for (const Ref<LoopListViewItem2>& ref : shown_) {
    LoopListViewItem2* item = ref.get();
    if (item == nullptr) continue;
    const size_t i = static_cast<size_t>(item->ItemIndex);
    const float start = i == 0 ? 0.0f : starts_[i - 1];
    const float length = lengths_[i] - item->padding_;
    // Negative when the item's centre lies before the view's. An item from 200 to 300, scrolled by
    // 150 in a view of 300, gives 200 + 50 - 150 - 150 = -50. Padding was taken off so that the
    // centre is that of the item itself.
    item->DistanceWithViewPortSnapCenter = start + length * 0.5f - scroll - viewCentre;
  }
}

void LoopListView2::Refresh() {
  if (!inited_) return;
  // A callback that changes the list while it is being filled gets another pass afterwards.
  if (refreshing_) {
    again_ = true;
    return;
  }
  refreshing_ = true;
  // Callbacks run inside RefreshOnce may destroy this list; the Ref is how that is noticed.
  Ref<LoopListView2> self(this);
  // A new length moves the items after it and may alter what is visible, hence further passes. The
  // limit ends the loop when a callback changes something each time.
  for (int pass = 0; pass < 8; ++pass) {
    again_ = false;
    bool changed = false;
    RefreshOnce(changed);
    // No member may be touched from here on, not even refreshing_, since the object no longer
    // exists.
    if (self.get() == nullptr) return;
    if (!changed && !again_) break;
  }
  refreshing_ = false;
  Place();
}

void LoopListView2::RefreshOnce(bool& changed) {
  // Ends are summed again only from the first length that changed, so a refresh of a long list
  // that only scrolled costs what the shown items cost.
  if (starts_.size() != lengths_.size()) {
    starts_.resize(lengths_.size());
    startsFrom_ = 0;
  }
  // Continues from the end of the last item that did not change. For lengths 50, 50, 80, 50 with
  // startsFrom_ = 2 the sum begins at 100 and the new ends are 180 and 230.
  float sum = startsFrom_ == 0 || startsFrom_ > starts_.size() ? 0.0f : starts_[startsFrom_ - 1];
  for (size_t i = std::min(startsFrom_, starts_.size()); i < lengths_.size(); ++i) starts_[i] = sum += lengths_[i];  // end of item i
  // Marks the sums as current. This has to precede the callbacks, because length changes during
  // them lower it again.
  startsFrom_ = lengths_.size();
  // The loops below use the entries without a null test, so destroyed items have to go first.
  std::erase_if(shown_, [](const Ref<LoopListViewItem2>& r) { return r.get() == nullptr; });

  // An empty range: with no items or no container, the loop below recycles whatever is still
  // shown.
  int first = 0, last = -1;
  if (itemCount_ > 0 && ContainerTrans() != nullptr) {
    const float from = ScrollPosition();
    const float to = from + ViewLength();
    // The first item that ends after the view's start, the last that starts before its end.
    first = static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), from) - starts_.begin());
    // With ends 100, 200, 300, 400 and a view from 150 to 350, the first end past 150 is item 1's;
    // last then moves on to 3, because item 2 ends at 300, before 350. An item ending exactly at
    // the view's start is left out.
    last = first;
    // Content pulled back past its start has a negative `from`, and items still show as long as
    // the view reaches beyond 0.
    if (first >= itemCount_ || to <= std::max(0.0f, from)) {
      last = first - 1;  // scrolled past the end, or no view: nothing shows
    } else {
      while (last + 1 < itemCount_ && starts_[static_cast<size_t>(last)] < to) ++last;
    }
  }

  // Items that left the view are recycled before new ones are requested, so the callbacks below
  // can reuse them in the same pass.
  for (Ref<LoopListViewItem2>& ref : shown_) {
    LoopListViewItem2* item = ref.get();
    if (item->ItemIndex < first || item->ItemIndex > last) {
      Recycle(item);
      ref = nullptr;
    }
  }
  std::erase_if(shown_, [](const Ref<LoopListViewItem2>& r) { return r.get() == nullptr; });

  const Ref<LoopListView2> self(this);
  for (int index = first; index <= last; ++index) {
    // Shown items keep their contents; the callback runs just for indexes that have no item.
    if (GetShownItemByItemIndex(index) != nullptr) continue;
    if (!onGetItemByIndex_) break;
    // A copy, because the callback may replace onGetItemByIndex_ or destroy the list while it is
    // running.
    ItemCallback callback = onGetItemByIndex_;
    const Ref<LoopListViewItem2> made(callback(this, index));
    // The callback may have destroyed the list, or changed its count: neither this pass's range
    // nor the list itself may be read before both are checked again.
    if (self.get() == nullptr) return;
    if (index >= itemCount_) {
      // An index below 0 means the item is not in use elsewhere in the list, so it can go to the
      // pool.
      if (LoopListViewItem2* item = made.get(); item != nullptr && item->ItemIndex < 0) Recycle(item);
      again_ = true;
      break;
    }
    LoopListViewItem2* item = made.get();
    // The index stays a gap, and the next refresh asks for it again.
    if (item == nullptr) continue;
    if (item->ItemIndex >= 0 && GetShownItemByItemIndex(item->ItemIndex) == item) continue;  // already shown
    item->ItemIndex = index;
    item->parent_ = this;
    if (RectTransform* container = ContainerTrans(); container && item->transform()->parent() != container)
      item->transform()->SetParent(container, false);
    // Inserts in index order, which the binary search in GetShownItemByItemIndex relies on.
    auto at = std::lower_bound(shown_.begin(), shown_.end(), index,
                               [](const Ref<LoopListViewItem2>& r, int i) { return r->ItemIndex < i; });
    shown_.insert(at, Ref<LoopListViewItem2>(item));
    const float length = ItemLength(*item);
    // The tolerance stops rounding noise from counting as a change and causing more passes. If the
    // estimate was 100 and the item measures 40, the later items move up and the next pass may
    // find room for more.
    if (std::fabs(length - lengths_[static_cast<size_t>(index)]) > 1e-3f) {
      lengths_[static_cast<size_t>(index)] = length;
      startsFrom_ = std::min(startsFrom_, static_cast<size_t>(index));
      changed = true;
    }
  }
}

// Relies on sums brought up to date by RefreshOnce. Sizes, anchors and pivots are written only if
// they differ.
void LoopListView2::Place() {
  RectTransform* container = ContainerTrans();
  if (container == nullptr) return;
  Vector2 size = container->sizeDelta();
  (IsVertList() ? size.y : size.x) = TotalLength();
  if (size != container->sizeDelta()) container->SetSizeDelta(size);
  for (const Ref<LoopListViewItem2>& ref : shown_) {
    LoopListViewItem2* item = ref.get();
    RectTransform* rt = item ? item->CachedRectTransform() : nullptr;
    if (rt == nullptr) continue;
    const size_t i = static_cast<size_t>(item->ItemIndex);
    const float start = i == 0 ? 0.0f : starts_[i - 1];
    // The pivot starts from its current value, so only the part along the list is replaced. With
    // it on the item's leading edge, the position is simply the item's start: one starting at 300
    // in TopToBottom gets y = -300.
    Vector2 anchor, pivot = rt->pivot(), position;
    switch (ArrangeType) {
      case ListItemArrangeType::TopToBottom: anchor = {0.5f, 1}; pivot.y = 1; position = {0, -start}; break;
      case ListItemArrangeType::BottomToTop: anchor = {0.5f, 0}; pivot.y = 0; position = {0, start}; break;
      case ListItemArrangeType::LeftToRight: anchor = {0, 0.5f}; pivot.x = 0; position = {start, 0}; break;
      case ListItemArrangeType::RightToLeft: anchor = {1, 0.5f}; pivot.x = 1; position = {-start, 0}; break;
    }
    if (rt->anchorMin() != anchor) rt->SetAnchorMin(anchor);
    if (rt->anchorMax() != anchor) rt->SetAnchorMax(anchor);
    if (rt->pivot() != pivot) rt->SetPivot(pivot);
    // Across the list the item keeps the position it already has.
    if (IsVertList()) position.x = rt->anchoredPosition().x;
    else position.y = rt->anchoredPosition().y;
    rt->SetAnchoredPosition(position);
  }
}

// Catches what no event reports to the list, such as a resized view or a destroyed item.
void LoopListView2::LateUpdate() { Refresh(); }

void LoopListView2::OnDestroy() {
  // Must use the same key address that InitListView registered.
  if (engine::ScrollRect* scroll = ScrollRect()) scroll->onValueChanged.RemoveListener(&listenerKey_);
}

// This and the three drag handlers below pass the event on to the ScrollRect; without one the
// event has no effect here.
void LoopListView2::OnInitializePotentialDrag(PointerEventData& eventData) {
  if (engine::ScrollRect* scroll = ScrollRect()) scroll->OnInitializePotentialDrag(eventData);
}
void LoopListView2::OnBeginDrag(PointerEventData& eventData) {
  if (engine::ScrollRect* scroll = ScrollRect()) scroll->OnBeginDrag(eventData);
}
void LoopListView2::OnDrag(PointerEventData& eventData) {
  if (engine::ScrollRect* scroll = ScrollRect()) scroll->OnDrag(eventData);
}
void LoopListView2::OnEndDrag(PointerEventData& eventData) {
  if (engine::ScrollRect* scroll = ScrollRect()) scroll->OnEndDrag(eventData);
}

}  // namespace engine

namespace engine {

// The item type is registered as well, since a template may carry it; NewListViewItem adds one
// when the copy has none.
void RegisterListViewComponents() {
  ComponentRegistry::Register<LoopListView2>();
  ComponentRegistry::Register<LoopListViewItem2>();
}

}  // namespace engine
