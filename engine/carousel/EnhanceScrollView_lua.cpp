// The carousel view EnhanceScrollView and its EnhanceItem as scripts see them.
#include "engine/carousel/EnhanceScrollView.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/ui/EventData.h"
#include "script/Lua.h"

namespace script::detail {

void RegisterCarousel(State& s) {
  using engine::EnhanceItem;
  using engine::EnhanceScrollView;

  // CurveOffSetIndex is writable, but layout and the left and right buttons both rely on it
  // matching the item's position in the list. view is read-only and stays null until a view's
  // Start has collected the item.
  Class<EnhanceItem>(s, "EnhanceItem")
      .Base<engine::MonoBehaviour>()
      .Field("CurveOffSetIndex", &EnhanceItem::CurveOffSetIndex)
      .Property("view", &EnhanceItem::view)
      .Method("OnClickEnhanceItem", &EnhanceItem::OnClickEnhanceItem)
      .Method("SetItemDepth", &EnhanceItem::SetItemDepth)
      .Method("SetSelectState", &EnhanceItem::SetSelectState);
  // Writing a plain field such as cellWidth moves nothing until the next layout, which
  // UpdateEnhanceScrollView forces. Setting curHorizontalValue lays out at once but neither stops
  // a running glide nor selects another item. Items put into listEnhanceItems after Start get no
  // index or view, so gliding to them is ignored.
  Class<EnhanceScrollView>(s, "EnhanceScrollView")
      .Base<engine::MonoBehaviour>()
      .Field("listEnhanceItems", &EnhanceScrollView::listEnhanceItems)
      .Field("startCenterIndex", &EnhanceScrollView::startCenterIndex)
      .Field("cellWidth", &EnhanceScrollView::cellWidth)
      .Field("yFixedPositionValue", &EnhanceScrollView::yFixedPositionValue)
      .Field("depthFactor", &EnhanceScrollView::depthFactor)
      .Field("duration", &EnhanceScrollView::duration)
      .Field("dragFactor", &EnhanceScrollView::dragFactor)
      .Property("curHorizontalValue", &EnhanceScrollView::curHorizontalValue, &EnhanceScrollView::SetCurHorizontalValue)
      .Property("isGliding", &EnhanceScrollView::isGliding)
      .Method("GetCurrentItem", &EnhanceScrollView::GetCurrentItem)
      .Method("SetHorizontalTargetItemIndex", &EnhanceScrollView::SetHorizontalTargetItemIndex)
      .Method("OnDragEnhanceViewMove", &EnhanceScrollView::OnDragEnhanceViewMove)
      .Method("OnDragEnhanceViewEnd", &EnhanceScrollView::OnDragEnhanceViewEnd)
      .Method("OnBtnLeftClick", &EnhanceScrollView::OnBtnLeftClick)
      .Method("OnBtnRightClick", &EnhanceScrollView::OnBtnRightClick)
      .Method("UpdateEnhanceScrollView", &EnhanceScrollView::UpdateEnhanceScrollView);
}

}  // namespace script::detail
