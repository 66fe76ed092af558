-- A list view whose item callback destroys the list (or its object) while it fills the view, and
-- one whose callback shrinks the list under the running pass.
Screen.SetResolution(1920, 1080)
local canvas = GameObject('Canvas'):AddComponent('Canvas')

local function makeList(name)
  local go = GameObject(name)
  local rt = go:AddComponent('RectTransform')
  rt:SetParent(canvas.rectTransform, false)
  rt.sizeDelta = Vector2(1000, 200)
  local scroll = go:AddComponent('ScrollRect')
  local content = GameObject('content'):AddComponent('RectTransform')
  content:SetParent(rt, false)
  scroll.content = content
  local list = go:AddComponent('LoopListView2')
  list.ArrangeType = ListItemArrangeType.LeftToRight
  local template = GameObject('item')
  template:AddComponent('RectTransform').sizeDelta = Vector2(100, 200)
  template:SetActive(false)
  list.ItemPrefabDataList = {ItemPrefabConfData(template, 0, 0)}
  return list, go
end

local cases = {
  {'destroys the list', function(list) Object.DestroyImmediate(list) end},
  {'destroys its object', function(list) Object.DestroyImmediate(list.gameObject) end},
}
for _, case in ipairs(cases) do
  local list, go = makeList(case[1])
  local calls = 0
  list:InitListView(100, function(view, index)
    calls = calls + 1
    local item = view:NewListViewItem('item')
    if index == 2 then case[2](view) end
    return item
  end)
  assert(calls == 3, case[1] .. ': the fill stopped with the list (' .. calls .. ')')
  App.RunFrames(2)
  assert(IsNull(list), case[1])
end

local list = makeList('shrinks')
list:InitListView(100, function(view, index)
  local item = view:NewListViewItem('item')
  if index == 3 and view.ItemTotalCount == 100 then view:SetListItemCount(2, false) end
  return item
end)
App.RunFrames(2)
assert(list.ItemTotalCount == 2 and list.ShownItemCount == 2, 'the pass ended at the new count: ' .. list.ShownItemCount)

-- The bound on the item count: a count past it is refused naming the value, the list unchanged.
local bounded = makeList('bounded')
local fill = function(view) return view:NewListViewItem('item') end
local ok, err = pcall(bounded.InitListView, bounded, 2147483647, fill)
assert(not ok and tostring(err):find('2147483647 items is more than a list view holds (at most 1000000)', 1, true),
       'InitListView names the count: ' .. tostring(err))
assert(not bounded.ListViewInited, 'nothing was set up')
bounded:InitListView(1000000, fill)
App.RunFrames(2)
assert(bounded.ItemTotalCount == 1000000 and bounded.ShownItemCount == 10, 'the largest list shows its first items')
ok, err = pcall(bounded.SetListItemCount, bounded, 1000001)
assert(not ok and tostring(err):find('SetListItemCount: 1000001 items', 1, true), tostring(err))
bounded:MovePanelToItemIndex(999990)
App.RunFrames(2)
assert(bounded.ItemTotalCount == 1000000 and bounded:GetShownItemByItemIndex(999999) ~= nil, 'and still scrolls to its end')
print('reentry listview ok')
