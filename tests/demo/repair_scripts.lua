-- A damaged persistent script bundle: the start that meets it goes on with the packaged scripts,
-- and the start after it copies the package again and hot-updates as a first run does. Nothing
-- is written outside the persistent folder.
Screen.SetResolution(480, 270)
App.Launch()
-- The first start's menu comes after its element-set request: awaited here, or a slow answer
-- would log it after the restart below and be taken for the restarted app's menu.
App.WaitFor('Demo: menu', 120)

local function loggedSince(from, text)
  local lines = App.LogLines()
  for i = from, #lines do
    if lines[i]:find(text, 1, true) then return true end
  end
  return false
end
local function read(path)
  local f = io.open(path, 'rb')
  if not f then return nil end
  local text = f:read('a')
  f:close()
  return text
end

local persistent = Loader.Instance.PersistentDataPath
local packagedLua = read(Loader.Instance.StreamingAssetsPath .. '/lua.ab')
local f = assert(io.open(persistent .. '/lua.ab', 'wb'))
f:write('not a zip archive')
f:close()

local from = #App.LogLines() + 1
GameLaunch.Instance:ReStartGame()
App.WaitFor('Demo: menu', 120)
if not loggedSince(from, 'the persistent resources cannot be used') then error('no word of the damaged script bundle') end
if loggedSince(from, 'EnterGame:') then error('the start failed on the damaged script bundle') end
if read(persistent .. '/Version.txt') ~= nil then error('the persistent manifest is still there') end
print('repair: the damaged start ran on the packaged scripts')

from = #App.LogLines() + 1
GameLaunch.Instance:ReStartGame()
App.WaitFor('Demo: menu', 120)
if not loggedSince(from, '需要拷贝？True') then error('the next start did not copy the package again') end
if loggedSince(from, 'cannot be used') then error('the next start still met a damaged copy') end
if read(persistent .. '/lua.ab'):sub(1, 2) ~= 'PK' then error('the persistent script bundle is not repaired') end
if read(Loader.Instance.StreamingAssetsPath .. '/lua.ab') ~= packagedLua then error('the packaged script bundle changed') end
print('repair: the next start copied and updated again')
