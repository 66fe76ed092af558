-- The 3D free and transfer track from a script, on the native orbit library: every member of
-- Track3DProTools. Runs in the orbit runner (OrbitTestHost).

OrbitTestHost.SetUtcNow(DateTime(2026, 6, 1, 4, 0, 0))
local now = Tools.GetTimeSpNow()
local earth = GameObject('Earth')
local sateGo = GameObject('sate')
sateGo.transform:SetParent(earth.transform, false)
local model = GameObject('model')
model.transform:SetParent(sateGo.transform, false)
local cam = GameObject('cam'):AddComponent(Camera)

local track = earth:AddComponent(Track3DProTools)
track.sate = sateGo.transform
track.sateModel = model.transform
check(track.sate == sateGo.transform and track.sateModel == model.transform, 'sate and sateModel')
local spinner = GameObject('spinner')
spinner.transform.rotation = Quaternion.Euler(0, 15, 0)
track:SetCenterIsRotating(spinner.transform)
track:SetUpdateTime(0.2)

track:InitFree(Vector2(120, 30), now - 60, 0, cam, function() end, true)
check(track.type == 1 and #track.points == 360, 'free orbit samples: ' .. #track.points)
check(near(track.curTime, 60), 'flight time')
check(near(sateGo.transform.localPosition.magnitude, 6.9289), 'on the orbit sphere')
OrbitTestHost.Step(0.25)
check(near(earth.transform.eulerAngles.y, 15, 1e-3), 'follows the Earth object')
check(near(track.curTime, 60.25), 'flight time grows')
track:SetPause(true)
OrbitTestHost.Step(0.25)
check(near(track.curTime, 60.25), 'paused')
track:SetPause(false)

local ended = 0
local ok = track:MoveTo(Vector2(120, 30), Vector2(-100, -20), now - 30000, now - 10, cam, function() ended = ended + 1 end, false)
check(ok and track.type == 2, 'transfer found')
local count = #track.points
check(count > 1 and count <= 21600, 'one position per second: ' .. count)
check(track.curTime == 29990, 'ended: flight time up to the stop')
OrbitTestHost.Step(0.25)
check(ended == 0, 'an ended transfer is paused: no steps, no calls')
local seconds = track:GetMoveTime(Vector3(0, 0, 7), Vector3(-7, 0, 0))
check(seconds >= 0, 'GetMoveTime')
track.curTime = 5
check(track.curTime == 5, 'curTime writable')
track.points = {Vector2(1, 2)}
check(#track.points == 1, 'points writable')
track.type = 2
track:SetDrawing(true)
track:Stay()
track:Init(Vector3(0, 0, 0), Vector3(0, 0, 7), 0, now, cam, 7.9)
local icon = GameObject('icon')
local rect = icon:AddComponent(RectTransform)
icon:AddComponent(UIMirror)
track:SetIconRect(rect)
track:RemoveIconRect(rect)

-- The map form over the same 3D component: every member of Track2DProTools.
local map = GameObject('map')
local mapRect = map:AddComponent(RectTransform)
mapRect.sizeDelta = Vector2(2000, 1000)
local splineGo = GameObject('spline')
splineGo:AddComponent(RectTransform):SetParent(mapRect, false)
local templ = splineGo:AddComponent(UILine)
splineGo:SetActive(false)
local imgGo = GameObject('img')
imgGo:AddComponent(RectTransform):SetParent(mapRect, false)
local img = imgGo:AddComponent(Image)
local map2d = map:AddComponent(Track2DProTools)
map2d.splineItem = templ
map2d.imgSatellite = img
check(map2d.splineItem == templ and map2d.imgSatellite == img, 'template and image')
track.type = 1
track.points = {Vector2(170, 0), Vector2(175, 0), Vector2(-178, 0), Vector2(-170, 0)}
map2d:Init(track, sateGo.transform)
check(map2d.mapWidth == 2000 and map2d.mapHeight == 1000, 'map size from the rectangle')
map2d.mapWidth = 1000
check(map2d.mapWidth == 1000, 'mapWidth writable')
map2d.mapHeight = 500
map2d:SetIsPause(true)
map2d:SetTime(DateTime(2026, 6, 1, 4, 0, 0))
map2d:SetIsPause(false)
OrbitTestHost.Step(0.25)
map2d:Clear()
check(not imgGo.activeSelf, 'Clear hides the image')
