-- The Satellites screen at a fixed instant with the bundled sample element sets (the golden
-- picture), then driven as a user would: a tap on a pass moves the ruler to it, the ruler's play
-- button runs time forward and moves every satellite, a drag on the ruler turns time back without
-- turning the globe, a tap on the Earth sends the probe and makes that place the ground point, and
-- leaving the screen takes everything it made with it.
Screen.SetResolution(960, 540)
App.Launch()
local function check(ok, what) if not ok then error(what, 2) end end

-- The server's element sets arrive at start; the picture is made from the bundled ones (dated
-- 2024-03-20), so that it does not change with the day the test runs.
App.WaitFor('element sets from the server', 120)
check(App.Eval('return #Demo.elementSets, Demo.elementSetsFrom') == 5, 'five sets from the server')
App.Eval('Demo.elementSets = nil')
Demo.fixedNow = DateTime(2024, 3, 20, 12, 0, 0)
local clockDiff = App.Eval('return Tools.timeDiff')
Demo.Open('Satellites')
App.RunFrames(3)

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
check(state('S.clock.text') == '2024-03-20 12:00:00 UTC', 'starts at Demo.now(): ' .. state('S.clock.text'))
check(state('S.ruler:GetCenterTimeString()') == '12:00', 'the ruler shows the simulated day without day offsets')
check(state('S.setsFrom') == 'bundle' and state('#S.sats') == 5, 'the five bundled sample sets')
-- The geostationary sample stands over Beijing's sky all day; the station-like one comes at 13:41.
check(state('S.sats[4].inRange') == true and state('S.sats[4].status.text') == 'up for hours', state('S.sats[4].status.text'))
check(state('S.sats[1].inRange') == false and state('S.sats[1].status.text') == 'next pass in 1 h 41 min',
      state('S.sats[1].status.text'))
check(state('S.stationRenderer.sharedMaterial == S.inRangeMaterial'), 'the station is coloured in range')
check(state('S.transfer.type') == 2 and state('#S.transfer.points') > 1000, 'a transfer path')
-- The pass list: six passes of the station-like sample above 10 degrees in the day (the pass
-- prediction itself is checked against an independent tracker in tests/orbit).
check(state('#S.sats[1].passes') == 6, 'passes: ' .. state('#S.sats[1].passes'))
check(state('S.passHeader.text'):find('Passes over Beijing in the next 24 h', 1, true), state('S.passHeader.text'))
check(state('S.passRows[2].transform:GetChild(0):GetComponent("Text").text'):find('^rise 13:41:39 S 176°'),
      state('S.passRows[2].transform:GetChild(0):GetComponent("Text").text'))
-- The sub-solar point near the March equinox at noon: near the equator and the prime meridian.
check(math.abs(state('S.sunPoint.y')) < 1 and math.abs(state('S.sunPoint.x')) < 3, 'the Sun over 0, 0')
App.MatchGolden('satellites')

-- A tap on a pass moves the ruler to its rise, and the satellite is up there.
local passX, passY = rectMiddle('S.passRows[2]')
App.Click(passX, passY)
App.RunFrames(2)
check(state('S.clock.text') == '2024-03-20 13:41:39 UTC', 'to the pass: ' .. state('S.clock.text'))
check(state('S.ruler:GetCenterTimeString()') == '13:41', 'the ruler moved too')
check(state('S.sats[1].inRange') == true and state('S.sats[1].status.text'):find('^up, sets in'),
      state('S.sats[1].status.text'))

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

-- A tap on the Earth sends the probe there and makes the place the ground point of the passes.
local earthX, earthY = onScreen('S.earth.transform')
local probe = position('S.probe.transform')
App.Click(earthX, earthY)
check(App.Logged('Satellites: probe to'), 'the tap reached the Earth')
check(state('S.ground.name') ~= 'Beijing' and state('S.passHeader.text'):find(state('S.ground.name'), 1, true),
      'the passes are over the tapped place: ' .. state('S.passHeader.text'))
check(state('S.stationLabel.text') == 'Ground point', 'the station moved to the tapped place')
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
