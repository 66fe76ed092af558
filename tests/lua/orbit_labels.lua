-- Labels that follow objects and connector lines from a script. tests/orbit/OrbitViewScriptsTest.cpp
-- runs this file; without the orbit module bound (the engine-only script run) there is nothing to
-- test.

Screen.SetResolution(1920, 1080)
local canvasGo = GameObject('Canvas')
canvasGo:AddComponent('RectTransform')
local canvas = canvasGo:AddComponent('Canvas')
canvas.renderMode = RenderMode.ScreenSpaceOverlay
canvasGo:AddComponent('CanvasScaler')

local cam = GameObject('World Camera')
cam.transform.position = Vector3(0, 0, -10)
local worldCamera = cam:AddComponent('Camera')
local earth = GameObject('Earth')
local sat = GameObject('Satellite')
sat.transform.position = Vector3(0, 0, -2)

local labelGo = GameObject('Label')
local labelRect = labelGo:AddComponent('RectTransform')
labelRect:SetParent(canvas.rectTransform, false)
local follow = labelGo:AddComponent('UIFollow')
follow:Init(sat, worldCamera, nil, earth, 0, canvas.rectTransform)
local group = labelGo:GetComponent('CanvasGroup')
check(group ~= nil, 'the label got a canvas group')
check(labelRect.anchoredPosition == Vector2(0, 0), 'over its target')
for _ = 1, 3 do TestHost.Step(0.1) end
check(group.alpha == 1 and group.blocksRaycasts, 'shown and catching touches')

-- Behind the Earth: faded out in 0.2 s, touches pass.
sat.transform.position = Vector3(0, 0, 2)
for _ = 1, 4 do TestHost.Step(0.1) end
check(group.alpha == 0 and not group.blocksRaycasts, 'hidden behind the Earth')

-- Back in view.
sat.transform.position = Vector3(0, 0, -2)
TestHost.Step(0.1)
TestHost.Step(0.1)
check(group.alpha > 0 and group.alpha < 1 and not group.blocksRaycasts, 'fading in, not yet catching')
TestHost.Step(0.11)
check(group.alpha == 1 and group.blocksRaycasts, 'shown again')

-- Following off hides; SetIsShow fades by hand.
follow:SetIsActive(false)
for _ = 1, 3 do TestHost.Step(0.1) end
check(group.alpha == 0, 'hidden while off')
follow:SetIsShow(true)
for _ = 1, 3 do TestHost.Step(0.1) end
check(group.alpha == 1, 'shown by hand')
follow:SetIsActive(true)
for _ = 1, 3 do TestHost.Step(0.1) end
check(group.alpha == 1, 'on with its target visible')

-- A connector from (0, 0) to (100, -100).
local function End(name, x, y)
  local rt = GameObject(name):AddComponent('RectTransform')
  rt:SetParent(canvas.rectTransform, false)
  rt.localPosition = Vector3(x, y, 0)
  return rt
end
local a, b = End('a', 0, 0), End('b', 100, -100)
local lineGo = GameObject('Line')
local lineRect = lineGo:AddComponent('RectTransform')
lineRect:SetParent(canvas.rectTransform, false)
lineRect.pivot = Vector2(0, 0.5)
local line = lineGo:AddComponent('UIContentLine')
check(line.point1 == nil and line.point2 == nil, 'no ends yet')
line:SetPoint(a, b)
check(line.point1 == a and line.point2 == b, 'ends read back')
check(near(lineRect.sizeDelta.x, 141.4214, 1e-3) and lineRect.sizeDelta.y == 14, '141.4 long, 14 thick')
TestHost.Step()
check(Quaternion.Angle(lineRect.localRotation, Quaternion.Euler(0, 0, -45)) < 0.01, 'at -45 degrees')
local c = End('c', 0, 250)
line.point2 = c
TestHost.Step()
check(near(lineRect.sizeDelta.x, 250, 1e-3), 'a new end written as a field')

local grown = 0
line:PlayAnim(function() grown = grown + 1 end)
check(lineRect.sizeDelta.x == 0, 'grows from nothing')
for _ = 1, 3 do TestHost.Step(0.25) end
check(grown == 0 and lineRect.sizeDelta.x < 250, 'still growing')
TestHost.Step(0.25)
check(grown == 1 and lineRect.sizeDelta.x == 250, 'grown in a second, called back')

line:SetPoint(a, a)
local atOnce = false
line:PlayAnim(function() atOnce = true end)
check(atOnce, 'a line of width 0 completes at once')
line:PlayAnim(nil)
