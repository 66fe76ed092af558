-- The pager, the list scale effect, the circle layouts and the knob from scripts. Run by
-- tests/widgets/WidgetsScriptsTest.cpp; without the widgets bound there is nothing to test.

local canvas, rect = ui_canvas()

-- Pager: five pages of 1000.
local view = rect('pager', 1000, 600)  -- no graphic: only the script's own drag calls reach it
local strip = rect('strip', 0, 600, view)
strip.anchorMin = Vector2(0, 0.5); strip.anchorMax = Vector2(0, 0.5); strip.pivot = Vector2(0, 0.5)
local pages = {}
for i = 1, 5 do pages[i] = rect('page' .. i, 1000, 600, strip).gameObject end
local pager = view.gameObject:AddComponent('HorScrollController')
pager.m_items = pages
pager.s_rect = strip
pager.startIndex = 1
pager.minMaxIndex = Vector2Int(0, 0)
pager.selfCanDrag = true
local moves, arrivals = {}, {}
pager.OnMoveHandler = function(i) moves[#moves + 1] = i end
pager.OnMoveEndHandler = function(i) arrivals[#arrivals + 1] = i end
check(#pager.m_items == 5 and pager.s_rect == strip and pager.startIndex == 1 and pager.selfCanDrag, 'fields read back')
check(pager.minMaxIndex == Vector2Int(0, 0), 'range reads back')
TestHost.Step()
check(pager.curIndex == 1 and strip.anchoredPosition.x == -1000 and arrivals[1] == 1, 'start page')
check(strip.sizeDelta.x == 5000, 'strip sized')
pager.curIndex = 9
check(pager.curIndex == 4, 'curIndex clamps')
pager.curIndex = 1

-- A slow drag to -1500 from the script's own drag calls settles on page 2.
local e = PointerEventData()
TestHost.Press(1400, 540); TestHost.Step()
TestHost.MoveTo(1390, 540); TestHost.Step()
pager:OnBeginDrag(e)
for x = 1340, 890, -50 do TestHost.MoveTo(x, 540); TestHost.Step() end
TestHost.MoveTo(890, 540); TestHost.Step()
pager:OnDrag(e)
TestHost.Release(); TestHost.Step()
check(near(strip.anchoredPosition.x, -1500), 'dragged to -1500: ' .. strip.anchoredPosition.x)
pager:OnEndDrag(e)
check(pager.curIndex == 2 and moves[#moves] == 2, 'halfway goes to the even page')
TestHost.RunFrames(120)
check(strip.anchoredPosition.x == -2000 and arrivals[#arrivals] == 2, 'glided to page 2')
local n = #moves
pager:MoveToPage(2)
check(#moves == n, 'MoveToPage to the current page does nothing')
pager:MoveToPage(0)
TestHost.RunFrames(120)
check(strip.anchoredPosition.x == 0 and arrivals[#arrivals] == 0, 'MoveToPage glides')
pager:SetItems({pages[1], pages[2]})
check(strip.sizeDelta.x == 2000 and #pager.m_items == 2, 'SetItems resizes the strip')

-- The list scale effect is switched from scripts.
local listGo = GameObject('list')
local ctrl = listGo:AddComponent('HorizontalScrollScaleCtrl')
ctrl:SetIsScaler(true)
ctrl:SetIsScaler(false)

-- Circle layout: four children at 90 degrees, anticlockwise.
local circle = rect('circle', 300, 300)
local kids = {}
for i = 1, 4 do kids[i] = rect('kid' .. i, 20, 20, circle) end
local group = circle.gameObject:AddComponent('CircleLayoutGroup')
check(group ~= nil, 'CircleLayoutGroup by name')
TestHost.ConfigureCircle(group, 100, 90, false)
TestHost.Step()
local spread = {Vector3(0, 100, 0), Vector3(-100, 0, 0), Vector3(0, -100, 0), Vector3(100, 0, 0)}
for i = 1, 4 do check(vnear(kids[i].localPosition, spread[i]), 'even spread from 90 degrees: kid ' .. i) end
group:SetLayout(0, math.pi / 4)
for i = 1, 4 do
  local a = (i - 1) * math.pi / 4
  check(vnear(kids[i].localPosition, Vector3(100 * math.cos(a), 100 * math.sin(a), 0)), 'SetLayout: kid ' .. i)
end
group:Hypodispersion()
for i = 1, 4 do check(vnear(kids[i].localPosition, spread[i]), 'Hypodispersion spreads again: kid ' .. i) end
group:CalculateRadial()
check(vnear(kids[2].localPosition, spread[2]), 'CalculateRadial keeps the even spread')

-- The knob: a 500-wide area, the knob dragged 300 right stops at 200.
local area = rect('stick', 500, 500, nil, true)
local knob = rect('knob', 80, 80, area, true)
local arrow = rect('dir', 10, 40, area)
local stick = area.gameObject:AddComponent('ScrollCircle')
stick.content = knob
stick.movementType = MovementType.Unrestricted
stick.inertia = false
TestHost.Step()
TestHost.Press(960, 540); TestHost.Step()
for x = 1010, 1260, 50 do TestHost.MoveTo(x, 540); TestHost.Step() end
check(vnear(knob.anchoredPosition, Vector2(200, 0)), 'the knob stays on its circle')
check(near(arrow.localEulerAngles.z, 270, 0.01), 'arrow turned 90 clockwise: ' .. arrow.localEulerAngles.z)
TestHost.Release(); TestHost.Step()
check(knob.anchoredPosition == Vector2(0, 0), 'springs back')
local ev = PointerEventData()
ev.position = Vector2(960, 540)
stick:OnBeginDrag(ev)
stick:OnDrag(ev)
stick:OnEndDrag(ev)
check(knob.anchoredPosition == Vector2(0, 0), 'drag calls from scripts')
