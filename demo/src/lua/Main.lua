-- The demo's entry module: a menu with one entry per screen. A screen is a module of screens/
-- returning { title = ..., Open = function(root) ... end, Close = function() ... end }; Open builds
-- it under `root` (stretched over the canvas), Close removes what it made elsewhere.
local UiKit = require 'UiKit'
local Greeter = require 'Greeter'

Demo = {
  entries = { 'Satellites', 'Puzzle', 'MapPictures', 'Widgets', 'Messages' },
  fixedNow = nil,
}

local launch = GameLaunch.Instance
Demo.canvas = launch.uiCanvas
Demo.uiCamera = launch.uiCam
-- The UI camera keeps only depth from here on, so 3D cameras below it show through; the backdrop
-- camera under everything clears the screen.
Demo.uiCamera.clearFlags = CameraClearFlags.Depth
local backdrop = GameObject('Backdrop'):AddComponent('Camera')
backdrop.depth = -10
backdrop.cullingMask = 0
backdrop.clearFlags = CameraClearFlags.SolidColor
backdrop.backgroundColor = Color(0.02, 0.04, 0.09, 1)

-- "http://127.0.0.1:PORT/" from the resource address the version answer gave.
Demo.serverBase = (Loader.Instance.ServerResPath or ''):match('^(https?://[^/]+/)') or ''

-- Now, in UTC: the device clock corrected by the server's time (Tools.timeDiff, set from the
-- satellites answer as Tools.SetDateTime does), unless a test fixed it.
function Demo.now()
  return Demo.fixedNow or DateTime.UtcNow:AddSeconds(Tools.timeDiff)
end

-- Element sets for the satellite screens, asked of the server the way the app asks for its own
-- (the HTTP client: POST "satellites"); the last good answer is kept in the stored settings so that
-- an offline start still has them. Demo.elementSets is a list of { name, line1, line2 }, nil
-- until an answer or the kept one is there; Demo.elementSetsFrom says 'server' or 'kept'.
local KEPT_SETS = 'Demo.elementSets'

local UNIX_EPOCH = DateTime(1970, 1, 1, 0, 0, 0)
-- Unix seconds of a UTC date-time.
function Demo.UnixSeconds(dt) return math.floor((dt - UNIX_EPOCH).TotalSeconds) end

-- The epoch of an element set's first line (columns 19 to 32: two-digit year, day of the year).
function Demo.ElementSetEpoch(line1)
  local yy, day = tonumber(line1:sub(19, 20)), tonumber(line1:sub(21, 32))
  if line1:sub(1, 2) ~= '1 ' or not yy or not day then return nil end
  return DateTime(yy < 57 and 2000 + yy or 1900 + yy, 1, 1, 0, 0, 0):AddDays(day - 1)
end

function Demo.ReadElementSets(text)
  local lines, sets, serverTime = {}, {}, nil
  for line in (text or ''):gmatch('[^\r\n]+') do
    local t = line:match('^#%s*server time:%s*(%-?%d+)')
    if t then
      serverTime = tonumber(t)
    elseif not line:match('^#') then
      lines[#lines + 1] = line
    end
  end
  for i = 1, #lines - 2, 3 do
    local name, line1, line2 = lines[i], lines[i + 1], lines[i + 2]
    -- Readable and propagating at its own epoch, or left out.
    local epoch = Demo.ElementSetEpoch(line1)
    local ok = epoch ~= nil and line2:sub(1, 2) == '2 ' and
      (pcall(PassPredictor.Predict, line1, line2, 0, 0, 0, Demo.UnixSeconds(epoch), 0, 0))
    if ok then sets[#sets + 1] = { name, line1, line2 } end
  end
  return sets, serverTime
end

local pendingClockDiff  -- a server time that came while a screen had the clock
local function UseServerTime(sp)
  local diff = sp - Tools.GetTimeSp()
  if Demo.current() then pendingClockDiff = diff else Tools.timeDiff = diff end
end

local function UseKeptSets(why)
  local sets = Demo.ReadElementSets(PlayerPrefs.GetString(KEPT_SETS, ''))
  if #sets > 0 then
    Demo.elementSets, Demo.elementSetsFrom = sets, 'kept'
    print(string.format('Demo: %d element sets kept from an earlier start (%s)', #sets, why))
  else
    print('Demo: no element sets (' .. why .. '), the bundled ones serve')
  end
end

-- `done` runs once the request has ended, answered or not.
function Demo.FetchElementSets(done)
  done = done or function() end
  NetManager.Instance:Post('satellites', '', function(text)
    local sets, serverTime = Demo.ReadElementSets(text)
    if #sets == 0 then
      UseKeptSets('the answer held none')
    else
      PlayerPrefs.SetString(KEPT_SETS, text)
      PlayerPrefs.Save()
      Demo.elementSets, Demo.elementSetsFrom = sets, 'server'
      if serverTime then UseServerTime(serverTime) end
      print(string.format('Demo: %d element sets from the server', #sets))
    end
    done()
  end, function(err)
    UseKeptSets(tostring(err))
    done()
  end)
end

local current, currentName, currentRoot
local menu = UiKit.Fill('Menu', launch.uiRoot)

local function closeCurrent()
  if not current then return end
  local screen, root = current, currentRoot
  current, currentName, currentRoot = nil, nil, nil
  local ok, err = pcall(screen.Close)
  if not ok then print('Demo: closing failed: ' .. tostring(err)) end
  if pendingClockDiff then
    Tools.timeDiff, pendingClockDiff = pendingClockDiff, nil
  end
  if not IsNull(root) then Object.Destroy(root.gameObject) end
end

function Demo.Open(name)
  local screen = require('screens.' .. name)
  closeCurrent()
  print('Demo: open ' .. name)
  menu.gameObject:SetActive(false)
  local root = UiKit.Fill('Screen ' .. name, launch.uiRoot)
  current, currentName, currentRoot = screen, name, root
  screen.Open(root)
  -- Added last, so it stays above what the screen drew.
  UiKit.Button('Back', root, '<', { 0, 1, 0, 1 }, Vector2(60, -60), Vector2(100, 100), Demo.Back,
               Color(0.25, 0.28, 0.36, 0.95))
end

function Demo.Back()
  closeCurrent()
  menu.gameObject:SetActive(true)
  print('Demo: menu')
end

function Demo.current()
  return currentName
end

function Demo.Restart()
  closeCurrent()
  print('Demo: restart')
  launch:ReStartGame()
end

-- The menu: a title, the welcome text of the ui/main bundle, a clock and a grid of entries.
local info = Loader.Instance:LoadAssetBundle('ui/main')
local welcome = info and info:GetAssetTxt('welcome') or '(no welcome text)'
print('Main: ' .. welcome)

-- Background music: the ui/main bundle's loop through the audio manager of the launch scene.
Demo.music = info and info:GetAudioClip('music')
function Demo.SetMusic(on)
  if Demo.music == nil then return end
  if on then
    AudioManager.Instance:PlayBGM(Demo.music)
  else
    local source = AudioManager.Instance:GetComponent('AudioSource')
    if source ~= nil then source:Stop() end
  end
end
Demo.SetMusic(true)
Greeter.Hello(Loader.Instance.channelConfig.environment)

UiKit.Label('Title', menu, '卫星探索 Satellite Explorer', 88, { 0.5, 1, 0.5, 1 }, Vector2(0, -130), Vector2(1600, 120))
UiKit.Label('Welcome', menu, welcome, 40, { 0.5, 1, 0.5, 1 }, Vector2(0, -230), Vector2(1600, 60),
            Color(0.72, 0.82, 1, 1))
local clock = UiKit.Label('Clock', menu, '', 34, { 0.5, 0, 0.5, 0 }, Vector2(0, 70), Vector2(1200, 50),
                          Color(0.6, 0.66, 0.78, 1))

Demo.menuButtons = {}
local entries = {}
for _, name in ipairs(Demo.entries) do
  local ok, screen = pcall(require, 'screens.' .. name)
  entries[#entries + 1] = { name = name, title = ok and screen.title or name, open = function() Demo.Open(name) end }
end
entries[#entries + 1] = { name = 'Restart', title = '重新启动 Restart', open = Demo.Restart }
local columns, width, height, gap = 3, 520, 150, 40
local rows = math.ceil(#entries / columns)
for i, entry in ipairs(entries) do
  local col, row = (i - 1) % columns, (i - 1) // columns
  local x = (col - (columns - 1) / 2) * (width + gap)
  local y = 40 - (row - (rows - 1) / 2) * (height + gap)
  local button = UiKit.Button('Entry ' .. entry.name, menu, entry.title, nil, Vector2(x, y), Vector2(width, height), entry.open)
  Demo.menuButtons[entry.name] = button
end

-- Where a menu entry ('Restart' too) or, with 'Back', the back button is on the screen (pixels from
-- the bottom left), for tests that click them.
function Demo.EntryPosition(name)
  local button = Demo.menuButtons[name]
  local target = name == 'Back' and currentRoot and currentRoot:Find('Back') or button and button.transform
  if not target then error('no menu entry ' .. tostring(name)) end
  local p = Demo.uiCamera:WorldToScreenPoint(target.position)
  return p.x, p.y
end

-- Live reload (`vantaro run --watch`) restarts the app for a change of this module: the screen
-- that was open comes back.
function OnReloadSave()
  return { screen = Demo.current() }
end
function OnReloadRestore(saved)
  if saved and saved.screen then Demo.Open(saved.screen) end
end

GameLaunch.RegTimer(function()
  clock.text = 'UTC ' .. Demo.now():ToString('yyyy-MM-dd HH:mm:ss')
end)
GameLaunch.RegApplicationPause(function(paused)
  print('Main: paused ' .. tostring(paused))
end)
-- The menu is announced once the element sets have been asked for, so that a start has settled
-- (no request in flight) when the line is logged.
Demo.FetchElementSets(function() print('Demo: menu') end)
