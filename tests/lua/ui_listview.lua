-- The recycling list view from scripts.

Screen.SetResolution(1920, 1080)
local canvasGo = GameObject('Canvas')
local canvas = canvasGo:AddComponent('Canvas')
canvasGo:AddComponent('CanvasScaler')
local trayGo = GameObject('tray')
local tray = trayGo:AddComponent('RectTransform')
tray:SetParent(canvas.rectTransform, false)
tray.sizeDelta = Vector2(1000, 200)
local scroll = trayGo:AddComponent('ScrollRect')
local content = GameObject('content'):AddComponent('RectTransform')
content:SetParent(tray, false)
scroll.content = content
local list = trayGo:AddComponent('LoopListView2')
list.ArrangeType = ListItemArrangeType.LeftToRight

local template = GameObject('PuzzleUIItem')
template:AddComponent('RectTransform').sizeDelta = Vector2(180, 200)
template:SetActive(false)
local conf = ItemPrefabConfData(template, 20, 2)
check(conf.mItemPrefab == template and conf.mPadding == 20 and conf.mInitCreateCount == 2, 'template record')
list.ItemPrefabDataList = {conf}
check(#list.ItemPrefabDataList == 1, 'one template')

local marker = GameObject('marker')
local made = 0
list:InitListView(1000, function(listView, index)
  made = made + 1
  local item = listView:NewListViewItem('PuzzleUIItem')
  item.UserObjectData = marker
  item.UserIntData1 = index
  item.UserIntData2 = -index
  item.UserStringData1 = 'i' .. index
  item.UserStringData2 = 'x'
  listView:OnItemSizeChanged(index)
  return item
end)
check(list.ListViewInited and list.ItemTotalCount == 1000 and not list.IsVertList, 'initialised')
check(list.ShownItemCount == 5 and made == 5, 'five items of 200 fill the 1000 wide tray')
check(list.CreatedItemCount == 5, 'two made up front, three more')
check(list.ContainerTrans == content and list.ViewPortTrans == tray and list.ScrollRect == scroll, 'parts')
local third = list:GetShownItemByIndex(2)
check(third.ItemIndex == 2 and third.CachedRectTransform.anchoredPosition.x == 400, 'the third item sits at 400')
check(third.UserObjectData == marker and third.UserIntData1 == 2 and third.UserIntData2 == -2, 'user data')
check(third.UserStringData1 == 'i2' and third.UserStringData2 == 'x' and third.ItemPrefabName == 'PuzzleUIItem', 'strings')
check(third.Padding == 20 and third.ParentListView == list and third.ItemId >= 0, 'item links')
check(list:GetShownItemByItemIndex(999) == nil, 'far items are not shown')

-- Handing a drag to the list's scroll area.
local drag = PointerEventData()
drag.position = Vector2(960, 540)
list:OnInitializePotentialDrag(drag)
list:OnBeginDrag(drag)
drag.position = Vector2(560, 540)
list:OnDrag(drag)
list:OnEndDrag(drag)
check(content.anchoredPosition.x == -400 and list:GetShownItemByItemIndex(0) == nil, 'dragged two items on')
check(list:GetShownItemByItemIndex(6) ~= nil and list.CreatedItemCount == 5, 'recycled')

list:UpdateAllShownItemSnapData()
-- Item 4 spans 800..980 of the content (180 wide plus 20 padding), 400..580 of the view.
check(near(list:GetShownItemByItemIndex(4).DistanceWithViewPortSnapCenter, -10, 1e-3), 'item 4 is 10 short of the centre')
list:SetListItemCount(999, false)
check(content.anchoredPosition.x == -400 and list.ItemTotalCount == 999, 'count changed in place')
local before = made
list:RefreshAllShownItem()
check(made > before, 'refresh asks again')
list:RefreshItemByItemIndex(3)
list:MovePanelToItemIndex(100, 0)
check(list:GetShownItemByItemIndex(100) ~= nil, 'moved to item 100')
list:SetListItemCount(10)
check(list:GetShownItemByItemIndex(0) ~= nil, 'reset to the start')
check(list:NewListViewItem('Nothing') == nil, 'unknown template')
expect_error('callback', function() list:InitListView(3, nil) end)
