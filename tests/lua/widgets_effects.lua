-- Flip, the carousel items and surface, scroll sync and the safe-area fitting from scripts. Run by
-- tests/widgets/WidgetsScriptsTest.cpp; without the widgets bound there is nothing to test.

local canvas, rect = ui_canvas()

-- Flip: callbacks at delay + duration and delay + 2 × duration.
local card = rect('card', 100, 100)
local flip = card.gameObject:AddComponent('FlipAnimation')
check(near(flip.duration, 0.3), 'default duration')
flip.duration = 0.2
local t0 = Time.time
local flipped, done
flip:Play(function() flipped = Time.time - t0 end, function() done = Time.time - t0 end, 0.5)
for i = 1, 60 do TestHost.Step(0.02) end
check(flipped and flipped >= 0.7 - 1e-6 and flipped < 0.7 + 0.021, 'flip callback at 0.7: ' .. tostring(flipped))
check(done and done >= 0.9 - 1e-6 and done < 0.9 + 0.021, 'final callback at 0.9: ' .. tostring(done))
check(card.localScale.x == 1, 'widened again')
flip:Play(nil, nil, 0)
TestHost.RunFrames(60)
check(card.localScale.x == 1, 'a flip without callbacks')

-- Carousel items.
local viewGo = GameObject('carousel')
viewGo:AddComponent('RectTransform'):SetParent(canvas.rectTransform, false)
local carousel = viewGo:AddComponent('EnhanceScrollView')
carousel.cellWidth = 200
local items, calls = {}, {}
for i = 0, 4 do
  local r = rect('item', 150, 150, viewGo.transform)
  r.gameObject:AddComponent('Image')
  local item = r.gameObject:AddComponent('UGUIEnhanceItem')
  item:SetAction(function(index) calls[#calls + 1] = index end, i)
  items[i] = item
end
TestHost.Step()
calls = {}
check(items[2].gameObject.name == '2', 'SetAction names the object')
items[3]:SetSelectState(true)
items[3]:SetSelectState(false)
check(#calls == 1 and calls[1] == 3, 'SetSelectState reports becoming the centre')
items[1]:SetItemDepth(0.5, 5, 4)
check(items[1].transform:GetSiblingIndex() == 2, 'SetItemDepth orders the siblings')
check(carousel:GetCurrentItem() == items[0], 'the first item is the centre')

local surfaceGo = GameObject('surface')
local surface = surfaceGo:AddComponent('DragEnhanceView')
surface:SetScrollView(carousel)
local e = PointerEventData()
e.delta = Vector2(-260, 0)
surface:OnDrag(e)
check(near(carousel.curHorizontalValue, 0.24), 'a drag step turns the carousel')
surface:OnEndDrag(e)
TestHost.RunFrames(60)
check(carousel:GetCurrentItem() == items[1], 'the drag end settles on the nearest item')

-- Scroll sync is configured on scene objects; scripts find it by name.
local syncGo = GameObject('sync')
local sync = syncGo:AddComponent('UIScrollEventSync')
check(sync ~= nil and syncGo:GetComponent('UIScrollEventSync') == sync, 'UIScrollEventSync by name')

-- Safe-area fitting on a 2400 × 1080 screen with a notch on the left.
Screen.SetResolution(2400, 1080)
TestHost.SetSafeArea(Rect(100, 0, 2300, 1080))
local safeGo = GameObject('safe')
local safeRect = safeGo:AddComponent('RectTransform')
safeRect:SetParent(canvas.rectTransform, false)
safeRect.anchorMin = Vector2(0, 0); safeRect.anchorMax = Vector2(1, 1); safeRect.sizeDelta = Vector2(0, 0)
local fit = safeGo:AddComponent('UISafeFit')
check(safeRect.sizeDelta == Vector2(-100, 0) and safeRect.anchoredPosition == Vector2(50, 0), 'fitted to the safe area')
fit:Recovery(true)
check(safeRect.sizeDelta == Vector2(2400, 1080) and safeRect.anchoredPosition == Vector2(0, 0), 'Recovery(true)')
fit:Recovery(false)
check(safeRect.sizeDelta == Vector2(-100, 0), 'Recovery(false) fits again')

local picGo = GameObject('picture')
picGo:AddComponent('RectTransform'):SetParent(canvas.rectTransform, false)
local raw = picGo:AddComponent('RawImage')
raw.texture = Texture2D(400, 100)
local full = picGo:AddComponent('AdaptiveFullScreen')
full:SetImageSize(Vector2(200, 40))   -- 2000 × 1000 available, a 4:1 picture fills the width
check(picGo.transform.sizeDelta == Vector2(2000, 500), 'SetImageSize: ' .. tostring(picGo.transform.sizeDelta))
