-- The app's services calling scripts back (HTTP, downloads, scene loads, the long connection),
-- each callback destroying the service's object, switching it off, or stopping the development
-- server it came through. The app goes on: later rows use the same services again.
Screen.SetResolution(960, 540)
App.Launch()
local base = App.Get('Demo.serverBase')
local folder = os.tmpname()
os.remove(folder)

-- Frames until `done` holds; the servers run on real threads, so the bound is real time.
local function waitFor(done, what)
  local deadline = os.time() + 60
  while not done() do
    if os.time() > deadline then error('timed out waiting for ' .. what) end
    App.RunFrames(1)
  end
end

-- Where the development server's message server listens.
local function MessageServer()
  local request = WebRequest.Get(base .. 'messages/address')
  request:SendWebRequest()
  waitFor(function() return request.isDone end, 'the message server address')
  local body = request.text
  request:Dispose()
  return body:match('"host"%s*:%s*"([^"]+)"'), tonumber(body:match('"port"%s*:%s*(%d+)'))
end
local tcpHost, tcpPort = MessageServer()
assert(tcpHost and tcpPort, 'no message server address')

local serverStopped = false
local actions = {
  {'destroys its owner', function(owner) Object.DestroyImmediate(owner) end},
  {'disables its owner', function(owner) owner:SetActive(false) end},
  {'stops the server', function()
    App.StopServer()
    serverStopped = true
  end},
}

-- {name, start(hook) -> owner object}: start makes the call whose callback is `hook`.
local rows = {
  {'NetManager.PUT', function(hook)
    local net = NetManager.Instance
    net:PUT(base .. 'no/such/place', {1, 2, 3}, hook, hook)
    return net.gameObject
  end},
  {'HttpDownLoad.DownLoad', function(hook)
    local go = GameObject('download')
    go:AddComponent('HttpDownLoad'):DownLoad(base .. 'res/Android/Version.txt', folder .. '/Version.txt', hook, hook)
    return go
  end},
  {'HttpDownLoad.DownLoad fails', function(hook)
    local go = GameObject('download')
    go:AddComponent('HttpDownLoad'):DownLoad(base .. 'no/such/file', folder .. '/missing.txt', hook, hook)
    return go
  end},
  {'TcpNetManager connect', function(hook)
    local tcp = TcpNetManager.Instance
    tcp:InitActions(function() end, hook, hook)
    tcp.ip, tcp.port = tcpHost, tcpPort
    tcp:Connection()
    return tcp.gameObject
  end},
  {'TcpNetManager message', function(hook)
    local tcp = TcpNetManager.Instance
    -- The echo of what is sent once connected, or giving up when the server is gone, calls back.
    tcp:InitActions(hook, function(connected) if connected then tcp:SendMessage('hello') end end, hook)
    tcp.ip, tcp.port = tcpHost, tcpPort
    tcp:Connection()
    return tcp.gameObject
  end},
  {'Loader.LoadSceneLocal', function(hook)
    local loader = Loader.Instance
    loader:LoadSceneLocal('empty', hook, false)
    return loader.gameObject
  end},
}

local failures = {}
for _, row in ipairs(rows) do
  for _, action in ipairs(actions) do
    local owner
    local fired = 0
    local hook = function()
      fired = fired + 1
      if fired == 1 then action[2](owner) end
      collectgarbage()
    end
    owner = row[2](hook)
    waitFor(function() return fired > 0 end, row[1] .. ' ' .. action[1])
    App.RunFrames(2)
    if serverStopped then
      App.StartServer()
      serverStopped = false
    end
    if not IsNull(owner) and not owner.activeSelf then owner:SetActive(true) end
  end
end
for _, line in ipairs(App.LogLines()) do
  if line:find('services.lua', 1, true) then failures[#failures + 1] = line end
end
assert(#failures == 0, table.concat(failures, '\n'))
print('reentry services ok (' .. #rows .. ' callbacks, ' .. #actions .. ' ways each)')
