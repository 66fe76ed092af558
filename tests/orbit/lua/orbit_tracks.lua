-- Track3DTools and Track2DTools from scripts. tests/orbit/OrbitLuaTest.cpp runs this file in UTC
-- with the device clock set by OrbitTestHost; without the orbit module bound there is nothing to test.

local NAME = 'ISS-LIKE'
local L1 = '1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101'
local L2 = '2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061'
OrbitTestHost.SetUtcNow(DateTime(2006, 6, 26, 12, 0, 0))

-- 3D track.
local earth = GameObject('Earth')
earth.transform.localScale = Vector3(6.371, 6.371, 6.371)
local cam = GameObject('cam'):AddComponent('Camera')
local satGo = GameObject('satellite')
local track = satGo:AddComponent('Track3DTools')
check(track.satellite == nil, 'no satellite yet')
track.satellite = satGo.transform
check(track.satellite == satGo.transform, 'satellite field')
expect_error('column', function() track:Init(earth, 'BAD', '1 garbage', '2 garbage', 0, 1.0, cam, true) end)
track:Init(earth, NAME, L1, L2, 0, 1.0, cam, true)
local p1 = satGo.transform.position
check(p1.magnitude > 6.5 and p1.magnitude < 7.2, 'placed in orbit')
local v = track:GetSpeed()
check(v.magnitude > 7 and v.magnitude < 8.2, 'speed in km/s')
check(Polyline.camera3D == cam, 'camera of 3D lines')

track:SetIsPause(true)
track:SetTime(DateTime(2006, 6, 26, 12, 10, 0))
check(satGo.transform.position ~= p1, 'moved by SetTime')
local p2 = satGo.transform.position
OrbitTestHost.SetUtcNow(DateTime(2006, 6, 26, 12, 30, 0))
OrbitTestHost.Step(0.3)
check(satGo.transform.position == p2, 'paused')
track:SetUpdateTime(0.2)
track:SetIsPause(false)
check(satGo.transform.position ~= p2, 'unpausing refreshes at once')
track:SetDrawing(false)
track:SetDrawing(true)

local pole = Vector3(0, 1, 0)
check(track:GetEnterTime(pole) == -1, 'never over the pole')
check(track:CheckPointState(60, pole) == -2, 'never reached')
check(track:GetTimeOfPoint(DateTime(2006, 6, 26, 12, 30, 0), pole, 30, true) == -1, 'no entry')
-- The ground point under the satellite now.
local pos = satGo.transform.position
local under = Tools.GetLocalDirByLonLat(Tools.GetLonLat(pos, DateTime(2006, 6, 26, 12, 30, 0)))
check(track:GetEnterTime(under) == Tools.DTToSp(DateTime(2006, 6, 26, 12, 30, 0)), 'in range now')
local code = track:CheckPointState(60, under)
check(code > 2000000 and code < 2000000 + 600, 'leaving code ' .. code)
local s = track:GetTimeOfPoint(DateTime(2006, 6, 26, 12, 30, 0), under, 60, false)
check(s == code - 2000000, 'seconds until it leaves')
expect_error('Track3DTools has no member', function() return track.isInRangeCache end)

-- 2D track.
local canvas = GameObject('Canvas'):AddComponent('Canvas')
local mapGo = GameObject('map')
local mapRt = mapGo:AddComponent('RectTransform')
mapRt:SetParent(canvas.rectTransform, false)
mapRt.sizeDelta = Vector2(2000, 1000)
local splineGo = GameObject('spline')
splineGo:AddComponent('RectTransform'):SetParent(mapRt, false)
local templ = splineGo:AddComponent('UILine')
splineGo:SetActive(false)
local imgGo = GameObject('img')
imgGo:AddComponent('RectTransform'):SetParent(mapRt, false)
local img = imgGo:AddComponent('Image')
local map = mapGo:AddComponent('Track2DTools')
check(map.mapWidth == 2000 and map.mapHeight == 1000, 'map size from the rectangle')
map.mapWidth = 3600
map.mapHeight = 1800
check(map.mapWidth == 3600, 'mapWidth writable')
map.splineItem = templ
map.imgSatellite = img
check(map.splineItem == templ and map.imgSatellite == img, 'template and image fields')
expect_error('column', function() map:Init('BAD', '1 garbage', '2 garbage', 0) end)
map:Init(NAME, L1, L2, 0)
check(imgGo.activeSelf, 'image shown')
local lines = {}
for _, child in ipairs(mapGo:GetComponentsInChildren('UILine', true)) do
  if child ~= templ then lines[#lines + 1] = child end
end
check(#lines >= 2, 'one line per piece')
for _, l in ipairs(lines) do
  check(l.line.active and l.line.pointCount == 111 and not l.raycastTarget, 'line made from the template')
end
local at = imgGo.transform.localPosition
map:SetIsPause(true)
map:SetTime(DateTime(2006, 6, 26, 12, 45, 0))
check(imgGo.transform.localPosition ~= at, 'SetTime moves the image')
map:Clear()
check(not imgGo.activeSelf, 'Clear hides the image')
for _, l in ipairs(lines) do check(not l.line.active, 'Clear hides the lines') end
map:SetTime(DateTime(2006, 6, 26, 12, 50, 0))
check(lines[1].line.active and not imgGo.activeSelf, 'lines back, image still hidden')
map:SetIsPause(false)
expect_error('Track2DTools has no member', function() return map.points end)
