-- Tweens from scripts: values, component tweens, eases, callbacks, kill, sequences.

local x = 0
local done = 0
local t = Tweens.To(function() return x end, function(v) x = v end, 10, 0.5)
t:SetEase(Ease.Linear):OnComplete(function() done = done + 1 end)
for _ = 1, 4 do TestHost.Step(0.1) end
check(near(x, 8, 1e-3) and done == 0 and t:IsActive(), 'a linear tween is four fifths along')
TestHost.Step(0.1)
check(x == 10 and done == 1 and t:IsComplete(), 'ends exactly at its end value, completes once')
TestHost.Step(0.1)
check(done == 1 and not t:IsActive(), 'nothing after the end')

-- Vectors and colours.
local v = Vector3(0, 0, 0)
Tweens.To(function() return v end, function(n) v = n end, Vector3(2, 4, 6), 0.2):SetEase(Ease.Linear)
local c = Color(0, 0, 0, 1)
Tweens.To(function() return c end, function(n) c = n end, Color(1, 1, 1, 1), 0.2)
TestHost.Step(0.1)
check(near(v.y, 2, 1e-3), 'vector tween halfway')
TestHost.Step(0.1)
check(v == Vector3(2, 4, 6) and c.r == 1, 'vector and colour reach their ends')

-- Component tweens and kill by target.
local go = GameObject('mover')
local tr = go.transform
local killed = false
local move = tr:DOLocalMove(Vector3(100, 0, 0), 1):SetEase(Ease.InOutQuad):OnKill(function() killed = true end)
check(Tweens.IsTweening(tr), 'the transform is tweening')
TestHost.Step(0.25)
local partial = tr.localPosition.x
check(partial > 0 and partial < 50, 'in-out quad starts slowly')
check(tr:DOKill() == 1 and killed, 'DOKill ends it')
TestHost.Step(0.25)
check(tr.localPosition.x == partial and not move:IsComplete(), 'a killed tween does not complete')

local turn = tr:DOLocalRotate(Vector3(0, 0, 270), 0.1, RotateMode.Fast)
TestHost.Step(0.1)
check(near(tr.localEulerAngles.z, 270, 1e-2), 'rotated to 270 (the short way, through -90)')
tr:DOScaleX(0.5, 0.1)
tr:DOScale(2, 0.1):Kill(true)
check(tr.localScale.y == 2, 'Kill(true) jumps to the end')
TestHost.Step(0.1)
check(tr.localScale.x == 0.5, 'x scale')
tr:DOMove(Vector3(1, 1, 1), 0.1):Complete()
check(tr.position == Vector3(1, 1, 1), 'Complete')

-- A sequence with an interval and callbacks.
local events = {}
local s = Tweens.Sequence()
s:AppendInterval(0.5):Append(tr:DOScaleX(0, 0.2)):AppendCallback(function() events[#events + 1] = 'flip' end)
 :Append(tr:DOScaleX(1, 0.2)):AppendCallback(function() events[#events + 1] = 'end' end)
check(near(s:Duration(), 0.9, 1e-5), 'sequence duration')
for _ = 1, 6 do TestHost.Step(0.1) end
check(#events == 0, 'nothing before 0.7 s')
TestHost.Step(0.1)
check(events[1] == 'flip' and #events == 1, 'flip at 0.7 s')
TestHost.Step(0.1)
TestHost.Step(0.1)
check(events[2] == 'end' and not s:IsActive(), 'end at 0.9 s')

local s2 = Tweens.Sequence():InsertCallback(0.2, function() events[#events + 1] = 'never' end)
s2:SetDelay(0):OnStart(function() end):OnUpdate(function() end)
TestHost.Step(0.1)
s2:Kill()
TestHost.Step(0.3)
check(#events == 2, 'a killed sequence runs no more callbacks')

-- Join, Insert and PrependInterval place tweens on the time line; SetTarget ties a value tween to
-- an object.
local a, b2, c2 = 0, 0, 0
local holder = GameObject('holder')
local ta = Tweens.To(function() return a end, function(n) a = n end, 1, 0.2):SetEase(Ease.Linear):SetTarget(holder)
local tb = Tweens.To(function() return b2 end, function(n) b2 = n end, 1, 0.2):SetEase(Ease.Linear)
local tc = Tweens.To(function() return c2 end, function(n) c2 = n end, 1, 0.1):SetEase(Ease.Linear)
local line = Tweens.Sequence():Append(ta):Join(tb):Insert(0.3, tc):PrependInterval(0.1)
check(near(line:Duration(), 0.5, 1e-5) and ta.target == holder, 'time line of 0.5 s')
TestHost.Step(0.2)
check(near(a, 0.5, 1e-3) and near(b2, 0.5, 1e-3) and c2 == 0, 'joined tweens run together after the interval')
TestHost.Step(0.2)
check(a == 1 and b2 == 1 and c2 == 0, 'the inserted tween waits for 0.4 s')
TestHost.Step(0.1)
check(c2 == 1 and line:IsComplete(), 'and ends the line')
check(Tweens.IsTweening(holder) == false, 'nothing left on the holder')

-- A destroyed target stops its tween silently.
local calls = 0
local gone = GameObject('gone')
gone.transform:DOLocalMove(Vector3(5, 0, 0), 0.5):OnUpdate(function() calls = calls + 1 end)
  :OnComplete(function() calls = calls + 100 end)
TestHost.Step(0.1)
Object.DestroyImmediate(gone)
TestHost.Step(0.5)
check(calls == 1, 'no callback after the target is destroyed')

-- Pause, play and the remaining members.
local p = Tweens.To(function() return x end, function(n) x = n end, 0, 1):SetUpdate(true)
p:Pause()
check(not p:IsPlaying(), 'paused')
TestHost.Step(0.1)
check(x == 10 and p:Elapsed() == 0, 'a paused tween stays')
p:Play()
p:TogglePause()
p:TogglePause()
TestHost.Step(0.1)
check(p:ElapsedPercentage() > 0 and p.target == nil, 'playing again')
check(Tweens.TotalActiveTweens() >= 1 and Tweens.KillAll() >= 1, 'KillAll')
check(Tweens.Kill(nil) == 0, 'Kill(nil) is nothing')
expect_error('getter', function() Tweens.To(nil, nil, 1, 1) end)

-- Left running when the script ends: the engine drops it after the script state is gone.
local last = GameObject('last')
last.transform:DOLocalMove(Vector3(1, 1, 1), 5):OnComplete(function() error('never') end)
local b = GameObject('b'):AddComponent('Button')
b.onClick:AddListener(function() end)
