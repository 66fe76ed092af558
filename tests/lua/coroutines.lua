-- Lua coroutines run as engine tasks on a behaviour.

local go = GameObject('runner')
local b = go:AddComponent('CanvasGroup')
local log = {}
local function mark(what) log[#log + 1] = what .. '@' .. Time.frameCount end

-- Runs at once up to its first yield; yielding nothing waits a frame.
local start = Time.frameCount
b:StartCoroutine(function()
  mark('a')
  coroutine.yield()
  mark('b')
  coroutine.yield(nil)
  mark('c')
end)
check(#log == 1, 'ran up to the first yield at once')
TestHost.Step() TestHost.Step()
check(log[2] == 'b@' .. (start + 1) and log[3] == 'c@' .. (start + 2), table.concat(log, ' '))

-- WaitForSeconds counts scaled time.
local done = false
b:StartCoroutine(function() coroutine.yield(WaitForSeconds(0.5)) done = true end)
TestHost.Step(0.25)
check(not done, 'not before half a second')
TestHost.Step(0.25)
TestHost.Step(0.01)
check(done, 'after half a second')

-- WaitUntil and WaitWhile check once per frame.
local ready, fired = false, 0
b:StartCoroutine(function() coroutine.yield(WaitUntil(function() return ready end)) fired = fired + 1 end)
b:StartCoroutine(function() coroutine.yield(WaitWhile(function() return not ready end)) fired = fired + 1 end)
TestHost.Step() TestHost.Step()
check(fired == 0, 'waiting')
ready = true
TestHost.Step()
check(fired == 2, 'both woke')

-- WaitForEndOfFrame resumes in the same frame.
local frameSeen
b:StartCoroutine(function()
  local f = Time.frameCount
  coroutine.yield(WaitForEndOfFrame())
  frameSeen = Time.frameCount - f
end)
TestHost.Step()
check(frameSeen ~= nil and frameSeen <= 1, 'end of frame')

-- Yielding an asynchronous operation waits for it.
local loaded
b:StartCoroutine(function()
  local op = AssetBundle.LoadFromFileAsync('/no/such/bundle.ab')
  coroutine.yield(op)
  loaded = op.isDone
end)
for _ = 1, 5 do TestHost.Step() end
check(loaded == true, 'operation awaited')

local sceneDone
b:StartCoroutine(function()
  local op = SceneManager.LoadSceneAsync('no-such-scene', LoadSceneMode.Additive)
  coroutine.yield(op)
  sceneDone = op.isDone
end)
for _ = 1, 5 do TestHost.Step() end
check(sceneDone == true, 'scene load awaited')

local answered
b:StartCoroutine(function()
  local request = WebRequest.Get('/no/such/file.txt')
  coroutine.yield(request:SendWebRequest())
  answered = {request.isDone, request.result, request.error}
  request:Dispose()
end)
for _ = 1, 5 do TestHost.Step() end
check(answered and answered[1] and answered[2] ~= WebRequestResult.Success and answered[3] ~= '',
      'web request awaited: ' .. tostring(answered and answered[3]))

-- Yielding another coroutine waits for its end.
local order = {}
local inner = b:StartCoroutine(function() coroutine.yield(WaitForSeconds(0.1)) order[#order + 1] = 'inner' end)
b:StartCoroutine(function() coroutine.yield(inner) order[#order + 1] = 'outer' end)
for _ = 1, 12 do TestHost.Step() end
check(table.concat(order, ',') == 'inner,outer', table.concat(order, ','))

-- An error ends only that coroutine, logged with its traceback.
local survivor = 0
b:StartCoroutine(function() coroutine.yield() error('boom in coroutine') end)
b:StartCoroutine(function() for _ = 1, 3 do coroutine.yield() survivor = survivor + 1 end end)
for _ = 1, 4 do TestHost.Step() end
check(TestHost.LogContains('boom in coroutine') and TestHost.LogContains('stack traceback'), 'logged with traceback')
check(survivor == 3, 'the other coroutine went on')
local bad = false
b:StartCoroutine(function() coroutine.yield({}) bad = true end)
TestHost.Step()
check(not bad and TestHost.LogContains('cannot wait for a table'), 'an unknown wait is an error')

-- Started from inside another coroutine: an error at once ends the inner one only.
local nestedOk = false
b:StartCoroutine(function()
  b:StartCoroutine(function() error('inner boom') end)
  coroutine.yield()
  nestedOk = true
end)
TestHost.Step()
check(nestedOk and TestHost.LogContains('inner boom'), 'nested start')

-- StopCoroutine, StopAllCoroutines and destruction end them.
local ticks = {0, 0, 0}
local function ticker(i) return function() while true do coroutine.yield() ticks[i] = ticks[i] + 1 end end end
local c1 = b:StartCoroutine(ticker(1))
b:StartCoroutine(ticker(2))
TestHost.Step()
b:StopCoroutine(c1)
TestHost.Step()
check(ticks[1] == 1 and ticks[2] == 2, 'StopCoroutine stops one')
b:StopAllCoroutines()
TestHost.Step()
check(ticks[2] == 2, 'StopAllCoroutines')
b:StartCoroutine(ticker(3))
TestHost.Step()
Object.Destroy(go)
TestHost.Step() TestHost.Step()
check(ticks[3] <= 2, 'destroying the behaviour ends it')

expect_error("no form of 'MonoBehaviour.StartCoroutine' takes (number)", function() GameObject('x'):AddComponent('CanvasGroup'):StartCoroutine(42) end)
