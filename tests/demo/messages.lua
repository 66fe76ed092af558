-- The Messages screen in the demo: it finds the development server's message server, connects,
-- sends the input field's text when its Send button is clicked, and lists the echo and the push
-- that answer it.
local function check(ok, what) if not ok then error(what, 2) end end

Screen.SetResolution(960, 540)
App.Launch()
Demo.Open('Messages')
local function snapshot() return App.Eval("return require('screens.Messages').Snapshot()") end

-- Frames until `done` holds. The servers and the connection's workers run on real threads, so
-- the wait is bounded by real time, generous for a loaded machine.
local function waitFor(done, what)
  local deadline = os.time() + 60
  while not done(snapshot()) do
    if os.time() > deadline then error('timed out waiting for ' .. what .. ': ' .. snapshot().line) end
    App.RunFrames(1)
  end
end

-- The centre of a UI object in screen pixels.
local camera = GameObject.Find('UI Camera'):GetComponent('Camera')
local function centre(name)
  local rt = GameObject.Find(name):GetComponent('RectTransform')
  local c = rt.rect.center
  local p = camera:WorldToScreenPoint(rt:TransformPoint(Vector3(c.x, c.y, 0)))
  return p.x, p.y
end

waitFor(function(s) return s.connected end, 'the connection')
App.Click(centre('Messages.send'))
-- On exec's manual clock the development server answers each message with its echo and one push.
waitFor(function(s) return s.echoes == 1 and s.pushes == 1 end, 'the echo and the push')
local s = snapshot()
check(s.sent == 1 and s.line == 'connected', 'one message sent on a live link')
check(#s.received == 2 and s.received[1] == 'echo: hello, satellite' and s.received[2] == 'push 1',
      'the echo, then the push: ' .. table.concat(s.received, '|'))

local about = GameObject.Find('Messages.about'):GetComponentInChildren('Text').text
check(about:find('answers each one with a push', 1, true), 'the server on a manual clock pushes in answer: ' .. about)

App.MatchGolden('messages')

local log = table.concat(App.LogLines(), '\n')
for _, line in ipairs({ 'Demo: open Messages', 'Messages: entered', 'says hello, satellite' }) do
  check(log:find(line, 1, true), 'no log line "' .. line .. '"')
end
Demo.Back()
App.RunFrames(2)
check(GameObject.Find('Messages') == nil, 'the screen is gone')
print('messages golden ok')
