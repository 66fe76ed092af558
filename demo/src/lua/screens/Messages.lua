-- The Messages screen: the long connection (TcpNetManager) to the development server's message
-- server. It asks the HTTP server where the message server listens, connects, sends what is in
-- the input field with the Send button, and lists what comes back: echoes of what it sent and
-- the server's pushes. The state line follows the connection's callbacks, reconnection included.
local Messages = { title = 'Messages' }

local ROWS = 12  -- received lines kept on screen, the newest at the bottom

local COLORS = {
  panel = Color(0.09, 0.12, 0.2, 1),
  list = Color(0.05, 0.07, 0.12, 1),
  button = Color(0.2, 0.42, 0.75, 1),
  field = Color(0.92, 0.94, 0.97, 1),
  text = Color(0.93, 0.95, 1, 1),
  dark = Color(0.1, 0.1, 0.12, 1),
  dim = Color(0.6, 0.65, 0.75, 1),
  echo = Color(0.55, 0.9, 0.6, 1),
  push = Color(1, 0.75, 0.35, 1),
  connected = Color(0.45, 0.9, 0.5, 1),
  waiting = Color(1, 0.85, 0.4, 1),
  failed = Color(1, 0.45, 0.4, 1),
}

-- What the screen is showing; reset by Open, dropped by Close.
local ui, state

local function Rect(name, parent, anchorMin, anchorMax, position, size, pivot)
  local rt = GameObject(name):AddComponent('RectTransform')
  rt:SetParent(parent, false)
  rt.anchorMin = anchorMin
  rt.anchorMax = anchorMax
  rt.pivot = pivot or Vector2(0.5, 0.5)
  rt.anchoredPosition = position
  rt.sizeDelta = size
  return rt
end

-- Objects are named 'Messages.<part>' so that tests find them among the other screens'.

-- A rectangle anchored at the top-left corner of `parent`, `x` right and `y` down from it.
local function TopLeft(name, parent, x, y, w, h)
  return Rect(name, parent, Vector2(0, 1), Vector2(0, 1), Vector2(x, -y), Vector2(w, h), Vector2(0, 1))
end

local function Fill(name, parent)
  local rt = Rect(name, parent, Vector2(0, 0), Vector2(1, 1), Vector2(0, 0), Vector2(0, 0))
  return rt
end

local function Label(parent, text, size, color, alignment)
  local t = Fill('label', parent).gameObject:AddComponent('Text')
  t.text = text
  t.fontSize = size
  t.color = color
  t.alignment = alignment or TextAnchor.MiddleLeft
  t.raycastTarget = false
  return t
end

local function Button(name, parent, x, y, w, h, caption, onClick)
  local rt = TopLeft(name, parent, x, y, w, h)
  local image = rt.gameObject:AddComponent('Image')
  image.color = COLORS.button
  local button = rt.gameObject:AddComponent('Button')
  button.onClick:AddListener(onClick)
  local label = Label(rt, caption, 40, COLORS.text, TextAnchor.MiddleCenter)
  return button, label, image
end

local function SetState(text, color)
  state.line = text
  if ui then
    ui.state.text = text
    ui.state.color = color
  end
end

local function ShowCounts()
  ui.counts.text = string.format('sent %d   echoes %d   pushes %d', state.sent, state.echoes, state.pushes)
end

local function ShowRows()
  local first = math.max(1, #state.received - ROWS + 1)
  for i = 1, ROWS do
    local message = state.received[first + i - 1]
    local row = ui.rows[i]
    row.text = message or ''
    row.color = message and message:sub(1, 5) == 'push ' and COLORS.push or COLORS.echo
  end
end

-- What the server does, once its address answer told how it pushes.
local function About(pushSeconds)
  local pushes = 'pushes messages of its own'
  if pushSeconds == 0 then
    pushes = 'answers each one with a push'
  elseif pushSeconds then
    pushes = string.format('pushes a message every %g s', pushSeconds)
  end
  return 'The server echoes each message and ' .. pushes .. '. Heartbeats ("@") go both ways every '
         .. 'two seconds to keep the link alive; they are not listed.'
end

-- ---- the connection's callbacks (main thread, from the manager's per-frame pump) ----

local function OnMessage(message)
  if not ui then return end
  state.received[#state.received + 1] = message
  if #state.received > ROWS then table.remove(state.received, 1) end
  if message:sub(1, 6) == 'echo: ' then
    state.echoes = state.echoes + 1
  elseif message:sub(1, 5) == 'push ' then
    state.pushes = state.pushes + 1
  end
  print('Messages: received ' .. message)
  ShowRows()
  ShowCounts()
end

local function OnConnect(connected, reconnecting)
  if not ui then return end
  state.connected = connected
  if connected then
    SetState(reconnecting and 'connected again' or 'connected', COLORS.connected)
    print('Messages: connected')
  elseif reconnecting then
    SetState('connection lost, reconnecting', COLORS.waiting)
  else
    -- The connection reports this last, after giving up.
    SetState('gave up reconnecting', COLORS.failed)
  end
  ui.connectLabel.text = connected and 'Disconnect' or 'Connect'
end

local function OnReconnectFail()
  if not ui then return end
  state.connected = false
  SetState('gave up reconnecting', COLORS.failed)
  print('Messages: gave up reconnecting')
  ui.connectLabel.text = 'Connect'
end

-- ---- actions ----

local function Connect()
  local tcp = TcpNetManager.Instance
  tcp:InitActions(OnMessage, OnConnect, OnReconnectFail)
  tcp.ip = state.host
  tcp.port = state.port
  SetState('connecting to ' .. state.host, COLORS.waiting)
  tcp:Connection()
end

-- Asks the development server where its message server listens, then connects.
local function AskAddressAndConnect()
  SetState('asking for the message server', COLORS.waiting)
  ui.runner:StartCoroutine(function()
    local request = WebRequest.Get(Demo.serverBase .. 'messages/address')
    request.timeout = 10
    coroutine.yield(request:SendWebRequest())
    if not ui then
      request:Dispose()
      return
    end
    local body = request.result == WebRequestResult.Success and request.text or nil
    local error = request.error
    request:Dispose()
    local host = body and body:match('"host"%s*:%s*"([^"]+)"')
    local port = body and tonumber(body:match('"port"%s*:%s*(%d+)'))
    if not host or not port or port <= 0 then
      SetState('no message server: ' .. (error ~= '' and error or tostring(body)), COLORS.failed)
      return
    end
    if TcpNetManager.overWebSocket then
      -- A page cannot open TCP: it reaches the message server through the server's WebSocket
      -- relay, on the host the page came from (the relay takes pages of its own origin only).
      local relay = tonumber(body:match('"websocket"%s*:%s*"wss?://[^"/]-:(%d+)'))
      local pageHost = Demo.serverBase:match('^https?://([^/:]+)') or Demo.serverBase:match('^https?://%[([^%]]+)%]')
      if not relay or not pageHost then
        SetState('no WebSocket relay: ' .. tostring(body), COLORS.failed)
        return
      end
      host, port = pageHost, relay
    end
    state.host, state.port = host, port
    local every = tonumber(body:match('"pushSeconds"%s*:%s*([%d.eE+-]+)'))
    if every then ui.about.text = About(every) end
    Connect()
  end)
end

local function ToggleConnection()
  if state.connected then
    TcpNetManager.Instance:Close()
    state.connected = false
    SetState('disconnected', COLORS.dim)
    ui.connectLabel.text = 'Connect'
  else
    -- Asked again each time: a restarted development server listens on a new port.
    AskAddressAndConnect()
  end
end

local function Send()
  local text = ui.field.text
  if text == '' then return end
  if TcpNetManager.Instance:SendMessage(text) then
    state.sent = state.sent + 1
    ui.lastSent.text = 'sent: ' .. text
    print('Messages: sent ' .. text)
  else
    ui.lastSent.text = 'not sent: not connected'
  end
  ShowCounts()
end

-- ---- the screen ----

function Messages.Open(root)
  print('Messages: entered')
  state = { sent = 0, echoes = 0, pushes = 0, received = {}, connected = false, line = '' }
  ui = {}

  local panel = Fill('Messages', root)
  panel.gameObject:AddComponent('Image').color = COLORS.panel
  -- Coroutines run on a behaviour under root, so they end with the screen.
  ui.runner = panel.gameObject:AddComponent('CanvasGroup')

  -- The top-left corner belongs to the menu's back button.
  Label(TopLeft('title', panel, 160, 30, 800, 80), 'Messages', 56, COLORS.text)
  ui.state = Label(TopLeft('Messages.state', panel, 160, 120, 800, 60), '', 36, COLORS.waiting)
  ui.counts = Label(TopLeft('Messages.counts', panel, 160, 180, 800, 50), '', 30, COLORS.dim)

  local _, connectLabel = Button('Messages.connect', panel, 160, 270, 320, 100, 'Connect', ToggleConnection)
  ui.connectLabel = connectLabel

  local fieldRect = TopLeft('Messages.input', panel, 160, 420, 560, 100)
  fieldRect.gameObject:AddComponent('Image').color = COLORS.field
  local field = fieldRect.gameObject:AddComponent('InputField')
  local shown = Rect('text', fieldRect, Vector2(0, 0), Vector2(1, 1), Vector2(0, 0), Vector2(-40, 0))
  local shownText = shown.gameObject:AddComponent('Text')
  shownText.fontSize = 40
  shownText.color = COLORS.dark
  shownText.alignment = TextAnchor.MiddleLeft
  shownText.raycastTarget = false
  field.textComponent = shownText
  field.characterLimit = 60
  field.text = 'hello, satellite'
  ui.field = field

  Button('Messages.send', panel, 160, 550, 320, 100, 'Send', Send)
  ui.lastSent = Label(TopLeft('Messages.lastSent', panel, 160, 680, 800, 50), '', 30, COLORS.dim)

  ui.about = Label(TopLeft('Messages.about', panel, 160, 800, 760, 200), About(nil), 28, COLORS.dim,
                   TextAnchor.UpperLeft)

  -- The received messages, oldest at the top.
  local list = TopLeft('Messages.received', panel, 1000, 120, 840, 880)
  list.gameObject:AddComponent('Image').color = COLORS.list
  Label(TopLeft('heading', list, 30, 10, 780, 60), 'Received', 36, COLORS.dim)
  ui.rows = {}
  for i = 1, ROWS do
    local row = Label(TopLeft('Messages.row' .. i, list, 30, 80 + (i - 1) * 64, 780, 60), '', 34, COLORS.echo)
    ui.rows[i] = row
  end

  ShowRows()
  ShowCounts()
  AskAddressAndConnect()
end

function Messages.Close()
  -- The manager is a singleton that outlives the screen: close the link and let go of the
  -- callbacks, which hold this screen's functions.
  local tcp = TcpNetManager.Instance
  tcp:Close()
  tcp:InitActions(nil, nil, nil)
  ui, state = nil, nil
end

-- What the screen shows now, for tests: the state line, the counts and the received lines.
function Messages.Snapshot()
  if not state then return nil end
  local received = {}
  for i, m in ipairs(state.received) do received[i] = m end
  return { line = state.line, connected = state.connected, sent = state.sent, echoes = state.echoes,
           pushes = state.pushes, received = received }
end

return Messages
