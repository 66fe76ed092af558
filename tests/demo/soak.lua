-- The demo cycles through every screen and restarts in place, again and again, with the clock
-- running fast; what it holds must not grow (VANTARO_SOAK_CYCLES, 50 by default). Growth is
-- judged by what can leak: engine objects, textures, GL objects, file descriptors, the Lua
-- memory and the callbacks held in the registry of both script states (the app's and this
-- script's). Resident memory is reported beside them but not judged: the sanitizers' quarantine
-- and shadow memory grow it for long stretches with nothing leaking, so it would mean something
-- else in each build.
local cycles = tonumber(os.getenv('VANTARO_SOAK_CYCLES') or '50')
Screen.SetResolution(480, 270)
App.Launch()
Demo.fixedNow = DateTime(2024, 3, 20, 12, 0, 0)

local entries = Demo.entries
if os.getenv('VANTARO_SOAK_SCREENS') then  -- a comma-separated subset, to look for a leak
  entries = {}
  for name in os.getenv('VANTARO_SOAK_SCREENS'):gmatch('[^,]+') do entries[#entries + 1] = name end
end
local shotBase = os.tmpname()  -- made by Lua; the picture's name needs its extension
local shot = shotBase .. '.png'

-- Memory in KB and the functions held through registry references (callbacks kept by native
-- code); freed references stay in the registry as numbers of its free list.
local census = [[
  local callbacks = 0
  for _, v in pairs(debug.getregistry()) do
    if type(v) == 'function' then callbacks = callbacks + 1 end
  end
  return collectgarbage('count'), callbacks
]]
local ownCensus = load(census)

local function measure()
  local held = App.Resources()
  local appKB, appCallbacks = App.Eval(census)
  local ownKB, ownCallbacks = ownCensus()
  held.luaKB = math.floor(appKB + ownKB)
  held.callbacks = appCallbacks + ownCallbacks
  return held
end

local function cycle(n)
  for _, name in ipairs(entries) do
    Demo.Open(name)
    App.RunFrames(20, 0.25)
    if os.getenv('VANTARO_SOAK_DRAW') ~= '0' then App.Screenshot(shot) end  -- draws the screen, so its textures and meshes reach the GPU
    Demo.Back()
    App.RunFrames(2, 0.25)
  end
  Demo.Restart()
  App.WaitFor('Demo: menu')
  Demo.fixedNow = DateTime(2024, 3, 20, 12, 0, 0)
  App.RunFrames(5, 0.25)
  App.Eval('collectgarbage() collectgarbage()')
  collectgarbage()
  collectgarbage()
  App.RunFrames(2)
  local held = measure()
  print(string.format('soak: cycle %d: %d objects, %d textures, %d GL objects, %d fds, %d KB Lua, %d callbacks; %.1f MB resident, %d log lines',
                      n, held.objects, held.textures, held.glObjects, held.fileDescriptors, held.luaKB, held.callbacks,
                      held.residentBytes / 1048576, #App.LogLines()))
  return held
end

local seen = {}
for n = 1, cycles do seen[n] = cycle(n) end
local first, last = seen[1], seen[cycles]
os.remove(shot)
os.remove(shotBase)

-- What the app holds between cycles must not grow at all. Open descriptors move with the
-- connections kept for reuse and the Lua heap with what the collector has not yet returned, so
-- those compare the least of the last three cycles with the most of the first three: a leak
-- grows every cycle and passes that after a real soak, a connection that comes and goes does not.
local function over(key, from, to, pick)
  local value = seen[from][key]
  for n = from + 1, to do value = pick(value, seen[n][key]) end
  return value
end
local grew = {}
for _, key in ipairs({ 'objects', 'textures', 'glObjects', 'callbacks' }) do
  if last[key] > first[key] then grew[#grew + 1] = string.format('%s %d -> %d', key, first[key], last[key]) end
end
local window = math.min(3, cycles)
for _, key in ipairs({ 'fileDescriptors', 'luaKB' }) do
  local early, late = over(key, 1, window, math.max), over(key, cycles - window + 1, cycles, math.min)
  local allowed = key == 'luaKB' and early * 1.10 + 64 or early
  if late > allowed then grew[#grew + 1] = string.format('%s %d -> %d', key, early, late) end
end
if #grew > 0 then error('the soak grew: ' .. table.concat(grew, ', ')) end
print(string.format('soak ok: %d cycles, %d objects, %d textures, %d GL objects, %d fds, %d KB Lua, %d callbacks; resident %.1f MB -> %.1f MB',
                    cycles, last.objects, last.textures, last.glObjects, last.fileDescriptors, last.luaKB, last.callbacks,
                    first.residentBytes / 1048576, last.residentBytes / 1048576))
