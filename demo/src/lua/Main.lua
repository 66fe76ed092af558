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

function Demo.now()
  return Demo.fixedNow or DateTime.UtcNow
end

local current, currentName, currentRoot
local menu = UiKit.Fill('Menu', launch.uiRoot)

local function closeCurrent()
  if not current then return end
  local screen, root = current, currentRoot
  current, currentName, currentRoot = nil, nil, nil
  local ok, err = pcall(screen.Close)
  if not ok then print('Demo: closing failed: ' .. tostring(err)) end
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
print('Demo: menu')
