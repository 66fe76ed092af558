-- The Messages screen on `vantaro serve` (tests/app/messages.sh starts it): hosted on a canvas of
-- its own, it finds the message server through the address route, connects, sends with its
-- button, lists echoes and pushes, disconnects and connects again, and lets go of everything.
local function check(ok, what) if not ok then error(what, 2) end end

Screen.SetResolution(960, 540)
local canvasGo = GameObject('Canvas')
local canvas = canvasGo:AddComponent('Canvas')
canvasGo:AddComponent('CanvasScaler')
GameObject('EventSystem'):AddComponent('EventSystem')
local root = GameObject('root'):AddComponent('RectTransform')
root:SetParent(canvas.rectTransform, false)
root.anchorMin = Vector2(0, 0); root.anchorMax = Vector2(1, 1); root.sizeDelta = Vector2(0, 0)
Demo = { serverBase = os.getenv('MESSAGES_BASE') }
local Messages = dofile(os.getenv('MESSAGES_SCREEN'))
check(Messages.title == 'Messages', 'the menu label')

-- Frames until `done` holds; the server answers on its own threads, so this is bounded by real time.
local function waitFor(done, what)
  local deadline = os.time() + 60
  while not done(Messages.Snapshot()) do
    if os.time() > deadline then error('timed out waiting for ' .. what .. ': ' .. Messages.Snapshot().line) end
    App.RunFrames(1)
  end
end
local function click(name) GameObject.Find(name):GetComponent('Button').onClick:Invoke() end
local function label(name) return GameObject.Find(name):GetComponentInChildren('Text').text end

Messages.Open(root)
waitFor(function(s) return s.connected end, 'the connection')
check(Messages.Snapshot().line == 'connected' and label('Messages.connect') == 'Disconnect', 'connected state shown')
check(label('Messages.about'):find('pushes a message every 0.1 s', 1, true), 'the push period: ' .. label('Messages.about'))

local field = GameObject.Find('Messages.input'):GetComponent('InputField')
field.text = '卫星 hello'
click('Messages.send')
waitFor(function(s) return s.echoes == 1 and s.pushes >= 2 end, 'the echo and two pushes')
local s = Messages.Snapshot()
check(s.sent == 1, 'one sent')
-- Pushes run on the server's clock, so they may come before or after the echo; each comes once,
-- in order.
local echo, last = nil, nil
for _, m in ipairs(s.received) do
  local n = tonumber(m:match('^push (%d+)$'))
  if n then
    check(last == nil or n == last + 1, 'pushes in order: ' .. table.concat(s.received, '|'))
    last = n
  else
    check(echo == nil and m == 'echo: 卫星 hello', 'one echo: ' .. table.concat(s.received, '|'))
    echo = m
  end
end
check(label('Messages.row1') == s.received[1], 'the list shows them')

-- Only the last rows stay; an empty field sends nothing.
waitFor(function(s) return s.pushes >= 14 end, 'a full list')
check(#Messages.Snapshot().received == 12 and label('Messages.row12') ~= '', 'twelve rows')
field.text = ''
click('Messages.send')
check(Messages.Snapshot().sent == 1, 'an empty field sends nothing')

click('Messages.connect')
check(not Messages.Snapshot().connected and Messages.Snapshot().line == 'disconnected', 'disconnected')
check(label('Messages.connect') == 'Connect', 'the button offers to connect')
field.text = 'lost'
click('Messages.send')
check(Messages.Snapshot().sent == 1 and label('Messages.lastSent') == 'not sent: not connected', 'a send without a link fails')
click('Messages.connect')
waitFor(function(s) return s.connected end, 'the second connection')

Messages.Close()
check(Messages.Snapshot() == nil, 'closed')
GameObject.Destroy(root.gameObject)
App.RunFrames(3)
check(GameObject.Find('Messages') == nil, 'nothing of the screen is left')
-- Without a development server the screen says why it has no connection.
Demo.serverBase = os.getenv('MESSAGES_DEAD_BASE')
root = GameObject('root'):AddComponent('RectTransform')
root:SetParent(canvas.rectTransform, false)
Messages.Open(root)
waitFor(function(s) return s.line:find('^no message server: ') end, 'the failed address request')
check(not Messages.Snapshot().connected and label('Messages.connect') == 'Connect', 'nothing connected')
Messages.Close()
GameObject.Destroy(root.gameObject)
App.RunFrames(1)
print('messages screen ok')
