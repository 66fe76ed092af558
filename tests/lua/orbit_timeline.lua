-- The time ruler from a script, in Shanghai time on a device clock the script sets.
-- tests/orbit/OrbitViewScriptsTest.cpp runs this file; without the orbit module bound (the
-- engine-only script run) there is nothing to test.

TestHost.SetLocalNow(DateTime(2024, 5, 1, 10, 25, 0))
local go = GameObject('Ruler')
go:AddComponent('RectTransform').sizeDelta = Vector2(800, 100)
local ruler = go:AddComponent('TimeLine')

local starts, reports = 0, {}
ruler:Init(function() starts = starts + 1 end, function(dt) reports[#reports + 1] = dt end)
check(ruler:GetCenterTimeString() == '10:25', 'starts at now: ' .. ruler:GetCenterTimeString())
check(ruler:GetCenterTimeSp() == 1714530300 and math.type(ruler:GetCenterTimeSp()) == 'integer', 'timestamp')
check(ruler.curTimeScale == 1, 'scale 1')

-- Following the clock reports nothing.
TestHost.SetLocalNow(DateTime(2024, 5, 1, 11, 0, 0))
TestHost.Step(0.25)
check(ruler:GetCenterTimeString() == '11:00' and #reports == 0, 'follows the clock')

-- Drags from the event system's handlers: one slot (100 units) to the left is ten minutes.
local e = PointerEventData()
ruler:OnBeginDrag(e)
check(starts == 1, 'told of the drag start')
e.delta = Vector2(-100, 0)
ruler:OnDrag(e)
check(#reports == 1 and reports[1] == DateTime(2024, 5, 1, 11, 10, 0), 'one slot into the future')
e.delta = Vector2(200, 0)
ruler:OnDrag(e)
check(ruler:GetCenterTimeString() == '10:50', 'two slots into the past')
ruler:OnEndDrag(e)
TestHost.SetLocalNow(DateTime(2024, 5, 1, 12, 0, 0))
TestHost.Step(0.25)
TestHost.Step(0.25)
TestHost.Step(0.25)
TestHost.Step(0.25)
check(ruler:GetCenterTimeString() == '10:50', 'held after the drag')

-- A scale of 6: an hour per slot.
ruler.curTimeScale = 6
ruler:SetTimeScale()
e.delta = Vector2(-50, 0)
ruler:OnDrag(e)
check(ruler:GetCenterTimeString() == '11:20', 'half a slot is half an hour')
ruler.curTimeScale = 0
expect_error('curTimeScale 0', function() ruler:SetTimeScale() end)
ruler.curTimeScale = 1
ruler:SetTimeScale()

-- SetTime reports nothing; fast motion reports ten 3-second steps per frame.
local n = #reports
ruler:SetTime(DateTime(2024, 5, 2, 8, 30, 0))
check(#reports == n and ruler:GetCenterTimeString() == '08:30(+1)', 'SetTime: ' .. ruler:GetCenterTimeString())
ruler:SetAuto(true)
TestHost.Step()
check(#reports == n + 10, 'ten reports in a frame')
check(reports[n + 10] == DateTime(2024, 5, 2, 8, 30, 30), 'thirty seconds on')
ruler:SetAuto(false)
TestHost.Step()
check(#reports == n + 10, 'fast motion off')

-- Resuming jumps to the clock at the next frame.
ruler:SetIsPause(false)
TestHost.Step()
check(ruler:GetCenterTimeString() == '12:00', 'resumed')
ruler:SetIsPause(true)
TestHost.SetLocalNow(DateTime(2024, 5, 1, 13, 0, 0))
TestHost.Step(0.25)
TestHost.Step(0.25)
TestHost.Step(0.25)
TestHost.Step(0.25)
check(ruler:GetCenterTimeString() == '12:00', 'paused')

-- An error in a script callback is logged and the ruler goes on.
ruler:Init(nil, function() error('boom') end)
e.delta = Vector2(-100, 0)
ruler:OnDrag(e)
check(TestHost.LogContains('boom'), 'the error is logged')
ruler:OnBeginDrag(e)
check(ruler:GetCenterTimeString() == '13:10', 'the move happened')
