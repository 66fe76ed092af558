-- The Earth, the camera control and the satellite mover from a script, on the manual clock with a
-- device clock the script sets. tests/orbit/OrbitViewScriptsTest.cpp runs this file; without the
-- orbit module bound (the engine-only script run) there is nothing to test.

local function yOf(t) return Quaternion.Euler(0, -360 * t / 86164, 0) end
local function shows(tr, q) return Quaternion.Angle(tr.localRotation, q) < 0.01 end

-- Earth: follows the clock, offsets, pause and SetTime.
TestHost.SetLocalNow(DateTime(2024, 5, 1, 6, 0, 0))
local earth = GameObject('Earth'):AddComponent('Earth')
TestHost.Step()
check(shows(earth.transform, yOf(21600)), 'turned to 06:00 at once')
earth:SetTimeDiff(3600)
check(shows(earth.transform, yOf(25200)), 'SetTimeDiff applies at once')
earth:SetUpdateTime(0.5)
TestHost.SetLocalNow(DateTime(2024, 5, 1, 8, 0, 0))
TestHost.Step(0.25)
check(shows(earth.transform, yOf(25200)), 'a quarter second: not yet')
TestHost.Step(0.25)
check(shows(earth.transform, yOf(32400)), 'refreshed after the update time')
earth:SetIsPause(true)
TestHost.SetLocalNow(DateTime(2024, 5, 1, 10, 0, 0))
TestHost.Step(0.25)
TestHost.Step(0.25)
TestHost.Step(0.25)
check(shows(earth.transform, yOf(32400)), 'paused')
earth:SetTime(DateTime(1990, 1, 1, 0, 30, 0))
check(shows(earth.transform, yOf(1800 + 3600)), 'SetTime while paused, plus the offset')
earth:SetIsPause(false)
check(shows(earth.transform, yOf(39600)), 'resumed at the current time plus the offset')
expect_error('Earth has no member', function() return earth.SetTimediff end)

-- SatelliteMove.
local mover = GameObject('orbit'):AddComponent('SatelliteMove')
check(mover.sateTrans == nil, 'no satellite yet')
local sat = GameObject('sat').transform
sat.localPosition = Vector3(0, 0, 10)
mover.sateTrans = sat
check(mover.sateTrans == sat, 'sateTrans written')
local frame = GameObject('frame').transform
frame.rotation = Quaternion.Euler(0, 45, 0)
mover:MoveTo(Vector3(10, 0, 0), 1, frame)
TestHost.Step(0.25)
check(near(Vector3.Angle(Vector3(0, 0, 10), sat.localPosition), 22.5, 1e-2), 'a quarter of the arc')
check(Quaternion.Angle(mover.transform.rotation, frame.rotation) < 0.01, 'the frame rotation copied')
mover:SpeedUp(0.25)
check(near(Vector3.Angle(Vector3(0, 0, 10), sat.localPosition), 45, 1e-2), 'sped up')
mover:SpeedUp(-1)
check(sat.localPosition == Vector3(10, 0, 0), 'on the target')
mover:MoveTo(Vector3(0, 10, 0), 0, frame)
check(sat.localPosition == Vector3(0, 10, 0), 'time 0 jumps')
mover:Stop()
check(mover.transform.rotation == Quaternion.identity, 'stopped: identity')
mover.sateTrans = nil
expect_error('sateTrans is not set', function() mover:MoveTo(Vector3(1, 0, 0), 1, frame) end)

-- VRCamCtrl: one finger, +1 on the horizontal axis.
local camObject = GameObject('Main Camera')
camObject:AddComponent('Camera')
camObject.transform.eulerAngles = Vector3(0, 0, 0)
local ctrl = camObject:AddComponent('VRCamCtrl')
TestHost.Step()
check(ctrl.CurrentAngles == Vector2(0, 0), 'starts at the object angles')
TestHost.Press(500, 300)
TestHost.Step()
TestHost.MoveTo(510, 300)
TestHost.Step()
check(near(ctrl.CurrentAngles.y, -10 * 5 / 60, 1e-3), 'eases toward a yaw target 10 lower: ' .. ctrl.CurrentAngles.y)
TestHost.Release()
for _ = 1, 120 do TestHost.Step() end
check(near(ctrl.CurrentAngles.y, -10, 1e-2) and near(ctrl.CurrentAngles.x, 0, 1e-3), 'settled at -10')
expect_error('VRCamCtrl.CurrentAngles is read-only', function() ctrl.CurrentAngles = Vector2(1, 1) end)
