-- Free flight and transfer from a script: every member of SatelliteTrackFree.

local now = DateTime(2026, 6, 1, 12, 0, 0)
TestHost.SetLocalNow(now)
local function advance(seconds)
  now = now:AddSeconds(seconds)
  TestHost.SetLocalNow(now)
  TestHost.Step(0.25)
end

local earth = GameObject('Earth')
local sateGo = GameObject('sate')
sateGo.transform:SetParent(earth.transform, false)
local model = GameObject('model')
model.transform:SetParent(sateGo.transform, false)
local cam = GameObject('cam'):AddComponent(Camera)
cam.transform.position = Vector3(0, 0, -30)

local track = earth:AddComponent(SatelliteTrackFree)
track.sate = sateGo.transform
track.sateModel = model.transform
check(track.sate == sateGo.transform and track.sateModel == model.transform, 'sate and sateModel')

local degPerSecond = 40000 / 360
local start, target = Vector3(0, 0, 7), Vector3(-7, 0, 0)
track:SetUpdateTime(0.1)
track:Init(Vector3(0, 0, 0), start, 0, Tools.GetTimeSpNow(), cam, degPerSecond)
advance(10)
check(near(Vector3.Angle(start, track:GetCurPos()), 10, 1e-2), 'GetCurPos after 10 s')
check(sateGo.transform.localPosition == track:GetCurPos(), 'the satellite sits on the free flight')

track:SetPause(true)
advance(5)
check(near(Vector3.Angle(start, sateGo.transform.localPosition), 10, 1e-2), 'paused')
track:SetPause(false)

sateGo.transform.localPosition = start
track:MoveTo(Vector3(0, 0, 0), start, target, Tools.GetTimeSpNow() + 90, cam, degPerSecond)
check(near(track:GetMoveTime(start, target, degPerSecond), 90, 1e-3), 'GetMoveTime')
check(near(Vector3.Angle(track:GetCurMoveToPos(), target), 90, 1e-2), 'GetCurMoveToPos')
track:SpeedUp(30)
check(near(Vector3.Angle(sateGo.transform.localPosition, target), 60, 1e-2), 'SpeedUp moves on')
track:SpeedUp(-1)
check(sateGo.transform.localPosition == target, 'SpeedUp(-1) jumps to the target')

local iconGo = GameObject('icon')
local icon = iconGo:AddComponent(RectTransform)
iconGo:AddComponent(UIMirror)
track:SetIconRect(icon)
track:RemoveIconRect(icon)
track:SetDrawing(false)
track:SetDrawing(true)

local spinner = GameObject('spinner')
spinner.transform.rotation = Quaternion.Euler(0, 40, 0)
track:SetCenterIsRotating(spinner.transform)
TestHost.Step(0.25)
check(near(earth.transform.eulerAngles.y, 40, 1e-3), 'follows the centre object')

track:Stay()
check(track.sateModel.up == earth.transform.rotation * sateGo.transform.localPosition.normalized, 'Stay: top away from the centre')
check(near(Vector3.Angle(model.transform.forward, Vector3(0, 1, 0)), 0, 1e-2), 'Stay faces north')
