-- The demo cycles through every screen and restarts in place, again and again, with the clock
-- running fast; what it holds must not grow: the resident memory after the last cycle stays within
-- 10% of that after the first, and the count of engine objects does not grow (VANTARO_SOAK_CYCLES,
-- 50 by default).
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
  local objects, bytes = App.ObjectCount(), App.ResidentBytes()
  print(string.format('soak: cycle %d: %d objects, %.1f MB resident, %d log lines', n, objects, bytes / 1048576, #App.LogLines()))
  return objects, bytes
end

local firstObjects, firstBytes = cycle(1)
local objects, bytes = firstObjects, firstBytes
for n = 2, cycles do objects, bytes = cycle(n) end
os.remove(shot)
os.remove(shotBase)
-- A few cycles only warm the allocator up (and a sanitizer's quarantine grows for a long while):
-- memory is judged over a real soak.
if cycles >= 10 and bytes > firstBytes * 1.10 then
  error(string.format('resident memory grew from %.1f MB to %.1f MB', firstBytes / 1048576, bytes / 1048576))
end
if objects > firstObjects then
  error(string.format('engine objects grew from %d to %d', firstObjects, objects))
end
print(string.format('soak ok: %d cycles, %d objects, %.1f MB resident', cycles, objects, bytes / 1048576))
