// The recycling list view as scripts see it: LoopListView2, LoopListViewItem2, ItemPrefabConfData
// and the enum ListItemArrangeType.
//
//   list:InitListView(1000, function(listView, index)
//     local item = listView:NewListViewItem('Row')
//     ... fill it ...
//     return item
//   end)
#include <optional>
#include <string>

#include "engine/listview/LoopListView2.h"
#include "engine/listview/LoopListViewItem2.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "script/Lua.h"

namespace script::detail {

// Declares to the script state the enum first, then the template record, the item and the list.
// Members whose C++ types already suit scripts are bound by pointer. Lambdas stand in where an
// argument may be omitted, where a Ref has to be unwrapped to a plain pointer, or where a script
// function has to become a std::function.
void RegisterListView(State& s) {
  using engine::ItemPrefabConfData;
  using engine::ListItemArrangeType;
  using engine::LoopListView2;
  using engine::LoopListViewItem2;

  // Pairs each script name with its enumerator. A new arrange type needs a pair here as well
  // before scripts can name it for ArrangeType.
  Enum<ListItemArrangeType>(s, "ListItemArrangeType", {{"TopToBottom", ListItemArrangeType::TopToBottom},
                                                       {"BottomToTop", ListItemArrangeType::BottomToTop},
                                                       {"LeftToRight", ListItemArrangeType::LeftToRight},
                                                       {"RightToLeft", ListItemArrangeType::RightToLeft}});
  // Every constructor argument may be left out, and the fallbacks equal the struct's own initial
  // values. Called with a prefab and 8, it gives mPadding 8 and mInitCreateCount 0; called with
  // nothing, it gives a null prefab. mItemPrefab is a Ref, so a getter and setter pair converts it
  // to and from a plain object pointer.
  Class<ItemPrefabConfData>(s, "ItemPrefabConfData")
      .Constructor([](std::optional<engine::GameObject*> prefab, std::optional<float> padding, std::optional<int> initCount) {
        ItemPrefabConfData data;
        data.mItemPrefab = prefab.value_or(nullptr);
        data.mPadding = padding.value_or(0.0f);
        data.mInitCreateCount = initCount.value_or(0);
        return data;
      })
      .Property("mItemPrefab", [](const ItemPrefabConfData& d) { return d.mItemPrefab.get(); },
                [](ItemPrefabConfData& d, engine::GameObject* go) { d.mItemPrefab = go; })
      .Field("mPadding", &ItemPrefabConfData::mPadding)
      .Field("mInitCreateCount", &ItemPrefabConfData::mInitCreateCount);

  // The index, the id, the user data and the snap distance can be both read and written. The
  // prefab name, padding, parent list and rectangle have a getter and no setter, because the list
  // view keeps them in private members of the item.
  Class<LoopListViewItem2>(s, "LoopListViewItem2")
      .Base<engine::MonoBehaviour>()
      .Field("ItemIndex", &LoopListViewItem2::ItemIndex)
      .Field("ItemId", &LoopListViewItem2::ItemId)
      .Property("UserObjectData", [](const LoopListViewItem2& i) { return i.UserObjectData.get(); },
                [](LoopListViewItem2& i, engine::Object* o) { i.UserObjectData = o; })
      .Field("UserIntData1", &LoopListViewItem2::UserIntData1)
      .Field("UserIntData2", &LoopListViewItem2::UserIntData2)
      .Field("UserStringData1", &LoopListViewItem2::UserStringData1)
      .Field("UserStringData2", &LoopListViewItem2::UserStringData2)
      .Field("DistanceWithViewPortSnapCenter", &LoopListViewItem2::DistanceWithViewPortSnapCenter)
      .Property("ItemPrefabName", &LoopListViewItem2::ItemPrefabName)
      .Property("Padding", &LoopListViewItem2::Padding)
      .Property("ParentListView", &LoopListViewItem2::ParentListView)
      .Property("CachedRectTransform", &LoopListViewItem2::CachedRectTransform);

  // Pointers to member functions carry no default arguments, so SetListItemCount and
  // MovePanelToItemIndex repeat the header's defaults in lambdas; change both places together.
  // SetListItemCount(50) therefore returns to the start, SetListItemCount(50, false) keeps the
  // scroll position, and MovePanelToItemIndex(12) uses offset 0. The counts and state are
  // properties, read without a call.
  Class<LoopListView2>(s, "LoopListView2")
      .Base<engine::MonoBehaviour>()
      .Field("ItemPrefabDataList", &LoopListView2::ItemPrefabDataList)
      .Field("ArrangeType", &LoopListView2::ArrangeType)
      .Method("InitListView",
              [](LoopListView2& l, int count, Callback<LoopListViewItem2*(LoopListView2*, int)> onGetItemByIndex) {
                // Thrown before the list is touched, so a call without a callback leaves an
                // earlier setup as it was.
                if (onGetItemByIndex.empty()) throw Error("LoopListView2.InitListView needs an item callback");
                // The script callback is captured by value because the list asks for items long
                // after this call has returned; a reference to the parameter would dangle by then.
                // The item the script returns is passed straight back to the list, and no item
                // means nothing is shown at that index.
                l.InitListView(count, [onGetItemByIndex](LoopListView2* view, int index) {
                  return onGetItemByIndex(view, index);
                });
              })
      .Method("NewListViewItem", [](LoopListView2& l, const std::string& name) { return l.NewListViewItem(name); })
      .Method("OnItemSizeChanged", &LoopListView2::OnItemSizeChanged)
      .Method("SetListItemCount",
              [](LoopListView2& l, int count, std::optional<bool> resetPos) { l.SetListItemCount(count, resetPos.value_or(true)); })
      .Method("RefreshAllShownItem", &LoopListView2::RefreshAllShownItem)
      .Method("RefreshItemByItemIndex", &LoopListView2::RefreshItemByItemIndex)
      .Method("MovePanelToItemIndex",
              [](LoopListView2& l, int index, std::optional<float> offset) { l.MovePanelToItemIndex(index, offset.value_or(0.0f)); })
      .Method("UpdateAllShownItemSnapData", &LoopListView2::UpdateAllShownItemSnapData)
      .Method("GetShownItemByItemIndex", &LoopListView2::GetShownItemByItemIndex)
      .Method("GetShownItemByIndex", &LoopListView2::GetShownItemByIndex)
      .Property("ShownItemCount", &LoopListView2::ShownItemCount)
      .Property("ItemTotalCount", &LoopListView2::ItemTotalCount)
      .Property("IsVertList", &LoopListView2::IsVertList)
      .Property("ListViewInited", &LoopListView2::ListViewInited)
      .Property("ContainerTrans", &LoopListView2::ContainerTrans)
      .Property("ViewPortTrans", &LoopListView2::ViewPortTrans)
      .Property("ScrollRect", [](const LoopListView2& l) { return l.ScrollRect(); })
      .Property("CreatedItemCount", &LoopListView2::CreatedItemCount)
      .Method("OnInitializePotentialDrag", &LoopListView2::OnInitializePotentialDrag)
      .Method("OnBeginDrag", &LoopListView2::OnBeginDrag)
      .Method("OnDrag", &LoopListView2::OnDrag)
      .Method("OnEndDrag", &LoopListView2::OnEndDrag);
}

}  // namespace script::detail
