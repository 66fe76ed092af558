#pragma once
// LoopListView2: a recycling list view over a ScrollRect on the same object. Of a list of any
// length it keeps only the items that intersect the viewport: items scrolled out go back to a
// pool per template and are handed out again for the items scrolled in.
//
//   InitListView(count, onGetItemByIndex)   the callback makes the item for an index: it takes one
//                                            with NewListViewItem(templateName), fills it and
//                                            returns it (or none, to show nothing there)
//
// Items are laid out one after another in ArrangeType's direction, each as long as its rectangle
// plus its template's padding; an item's length is measured when it is shown (OnItemSizeChanged
// re-measures a shown one), and items never shown count as long as their first template. The
// content rectangle (the ScrollRect's content) is sized to the whole list. For a horizontal list
// the content's left edge is its origin and an item's anchored x is its left edge; a vertical
// list runs down from the content's top edge (item anchored y = -distance from the top).
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace engine {

class GameObject;
class LoopListViewItem2;
class PointerEventData;
class RectTransform;
class ScrollRect;

enum class ListItemArrangeType { TopToBottom = 0, BottomToTop = 1, LeftToRight = 2, RightToLeft = 3 };

// One item template: the object copied for its items, the space after each of its items, and how
// many copies to make up front.
struct ItemPrefabConfData {
  Ref<GameObject> mItemPrefab;
  float mPadding = 0.0f;
  int mInitCreateCount = 0;
  static void DeclareFields(FieldList<ItemPrefabConfData>& f);
};

class LoopListView2 : public MonoBehaviour {
 public:
  using ItemCallback = std::function<LoopListViewItem2*(LoopListView2*, int)>;

  std::string typeName() const override { return "LoopListView2"; }
  static void DeclareFields(FieldList<LoopListView2>& f);

  std::vector<ItemPrefabConfData> ItemPrefabDataList;
  ListItemArrangeType ArrangeType = ListItemArrangeType::TopToBottom;

  // The most items a list holds: it keeps two floats per item and refreshes in time linear in the
  // items after the first one whose length changed. InitListView and SetListItemCount throw
  // std::invalid_argument naming a larger count and leave the list as it was.
  static constexpr int kMaxItemCount = 1000000;

  void InitListView(int itemTotalCount, ItemCallback onGetItemByIndex);
  // An item from the template of that name (a pooled one, or a new copy); null, with an error
  // line, for an unknown name.
  LoopListViewItem2* NewListViewItem(std::string_view itemPrefabName);
  void OnItemSizeChanged(int itemIndex);
  // With resetPos the list scrolls back to its start; without it the scroll position stays.
  void SetListItemCount(int itemCount, bool resetPos = true);
  // Asks the callback again for every shown item.
  void RefreshAllShownItem();
  void RefreshItemByItemIndex(int itemIndex);
  // Scrolls so that the item starts `offset` units inside the viewport's start edge.
  void MovePanelToItemIndex(int itemIndex, float offset = 0.0f);
  void UpdateAllShownItemSnapData();

  LoopListViewItem2* GetShownItemByItemIndex(int itemIndex) const;
  // The shown items in index order.
  int ShownItemCount() const { return static_cast<int>(shown_.size()); }
  LoopListViewItem2* GetShownItemByIndex(int index) const;
  int ItemTotalCount() const { return itemCount_; }
  bool IsVertList() const;
  bool ListViewInited() const { return inited_; }
  RectTransform* ContainerTrans() const;
  RectTransform* ViewPortTrans() const;
  engine::ScrollRect* ScrollRect() const;
  // Copies made from the templates so far (a measure of the recycling).
  int CreatedItemCount() const { return created_; }

  // The scroll area's drag handlers, for items that hand a drag to the list.
  void OnInitializePotentialDrag(PointerEventData& eventData);
  void OnBeginDrag(PointerEventData& eventData);
  void OnDrag(PointerEventData& eventData);
  void OnEndDrag(PointerEventData& eventData);

  void LateUpdate() override;
  void OnDestroy() override;

 private:
  const ItemPrefabConfData* Template(std::string_view name) const;
  float EstimatedLength() const;
  float ViewLength() const;
  float ScrollPosition() const;
  void SetScrollPosition(float position);
  float TotalLength() const;
  float ItemLength(const LoopListViewItem2& item) const;
  void Recycle(LoopListViewItem2* item);
  void Refresh();
  void RefreshOnce(bool& changed);
  void Place();
  void SetUpContainer();

  ItemCallback onGetItemByIndex_;
  std::vector<float> lengths_;   // per index, item length plus padding
  std::vector<float> starts_;    // prefix sums of lengths_
  size_t startsFrom_ = 0;        // starts_ is stale from this index on
  std::vector<Ref<LoopListViewItem2>> shown_;  // in index order
  std::map<std::string, std::vector<Ref<LoopListViewItem2>>, std::less<>> pool_;
  int itemCount_ = 0;
  int created_ = 0;
  int nextId_ = 0;
  int listenerKey_ = 0;
  bool inited_ = false;
  bool refreshing_ = false;
  bool again_ = false;
};

}  // namespace engine

namespace engine {
// Registers LoopListView2 and LoopListViewItem2 by name (scene files, AddComponent).
void RegisterListViewComponents();
}  // namespace engine
