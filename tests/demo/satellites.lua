-- The Satellites screen at a fixed instant (the golden picture), then driven as a user would: the
-- ruler's play button runs time forward and moves every satellite, a drag on the ruler turns time
-- back without turning the globe, a tap on the Earth sends the probe, and leaving the screen takes
-- everything it made with it.
Screen.SetResolution(960, 540)
App.Launch()
Demo.fixedNow = DateTime(2006, 6, 26, 14, 33, 0)
local clockDiff = App.Eval('return Tools.timeDiff')
Demo.Open('Satellites')
App.RunFrames(3)

local function check(ok, what) if not ok then error(what, 2) end end

-- The screen's parts, read in the app.
local function state(expression)
  return App.Eval('local S = require("screens.Satellites").State() return ' .. expression)
end
local function position(object)
  return table.pack(state(object .. '.position.x, ' .. object .. '.position.y, ' .. object .. '.position.z'))
end
local function distance(a, b)
  return math.sqrt((a[1] - b[1]) ^ 2 + (a[2] - b[2]) ^ 2 + (a[3] - b[3]) ^ 2)
end
-- Screen pixels of the middle of a UI rectangle of the screen, and of a 3D object's centre.
local function rectMiddle(rect)
  return App.Eval('local S = require("screens.Satellites").State() local c = ' .. rect ..
    ':GetWorldCorners() local p = Demo.uiCamera:WorldToScreenPoint((c[1] + c[3]) * 0.5) return p.x, p.y')
end
local function onScreen(object)
  return App.Eval('local S = require("screens.Satellites").State() local p = S.camera:WorldToScreenPoint(' .. object ..
    '.position) return p.x, p.y')
end

check(App.Logged('Satellites: entered'), 'no entry line')
check(state('S.clock.text') == '2006-06-26 14:33:00 UTC', 'starts at Demo.now(): ' .. state('S.clock.text'))
check(state('S.ruler:GetCenterTimeString()') == '14:33', 'the ruler shows the simulated day without day offsets')
-- At this instant the polar satellite is over Beijing's horizon and the other is not.
check(state('S.sats[1].inRange') == true and state('S.sats[2].inRange') == false, 'in-range states')
check(state('S.sats[1].status.text'):find('in range, leaves in', 1, true), state('S.sats[1].status.text'))
check(state('S.stationRenderer.sharedMaterial == S.inRangeMaterial'), 'the station is coloured in range')
check(state('S.transfer.type') == 2 and state('#S.transfer.points') > 1000, 'a transfer path')
App.MatchGolden('satellites')

-- Play: time runs 30 s a frame, and the satellites, the free flight and the transfer move.
local sat = position('S.sats[1].go.transform')
local flight = position('S.flightSate.transform')
local transfer = position('S.transferSate.transform')
local playX, playY = rectMiddle('S.playButton.transform')
App.Click(playX, playY)
check(state('S.playing') == true and state('S.playText.text') == 'Pause', 'playing')
App.RunFrames(20)
local played = state('S.clock.text')
check(played > '2006-06-26 14:40:00 UTC', 'time ran forward: ' .. played)
check(distance(sat, position('S.sats[1].go.transform')) > 1, 'the satellite moved')
check(distance(flight, position('S.flightSate.transform')) > 0.5, 'the free flight moved')
check(distance(transfer, position('S.transferSate.transform')) > 0.2, 'the transfer moved')
App.Click(playX, playY)
local paused = position('S.sats[1].go.transform')
App.RunFrames(10)
check(state('S.playing') == false and distance(paused, position('S.sats[1].go.transform')) == 0, 'paused again')

-- A drag on the ruler is time, and the camera (turned by touches) stays put.
local angles = table.pack(state('S.control.CurrentAngles.x, S.control.CurrentAngles.y'))
local rulerX, rulerY = rectMiddle('S.ruler.transform')
local shown = state('S.clock.text')
App.Drag(rulerX, rulerY, rulerX + 200, rulerY, 10)
App.RunFrames(2)
check(state('S.clock.text') < shown, 'dragged into the past: ' .. state('S.clock.text'))
local now = table.pack(state('S.control.CurrentAngles.x, S.control.CurrentAngles.y'))
check(now[1] == angles[1] and now[2] == angles[2], 'the camera did not turn')

-- A tap on the Earth sends the probe there.
local earthX, earthY = onScreen('S.earth.transform')
local probe = position('S.probe.transform')
App.Click(earthX, earthY)
check(App.Logged('Satellites: probe to'), 'the tap reached the Earth')
App.RunFrames(200)
check(distance(probe, position('S.probe.transform')) > 1, 'the probe flew')

-- Leaving while playing: nothing of the screen stays or runs on, and the clock has its own
-- correction again.
App.Click(playX, playY)
App.RunFrames(2)
App.Call('Demo.Back')
App.RunFrames(3)
for _, line in ipairs(App.LogLines()) do
  check(not line:find('screens.Satellites', 1, true), 'an error after leaving: ' .. line)
end
check(App.Eval('return GameObject.Find("SatellitesWorld") == nil'), 'the 3D objects are gone')
check(App.Eval('return Tools.timeDiff') == clockDiff, 'the clock correction is back')
-- Drawing made caches (glyph atlases) the first time; a second visit leaves the count as it was.
local objects = App.ObjectCount()
App.Call('Demo.Open', 'Satellites')
App.RunFrames(10)
App.Call('Demo.Back')
App.RunFrames(3)
check(App.ObjectCount() == objects, 'objects ' .. objects .. ' before a visit, ' .. App.ObjectCount() .. ' after')
