-- Free flight and orbit sampling through `vantaro exec`, with the native orbit library next to the
-- program and the device clock fixed (Shanghai time, set by CTest).
local function check(condition, message)
  if not condition then error(message, 2) end
end
local function near(a, b, eps) return math.abs(a - b) <= (eps or 1e-4) end

local now = DateTime(2026, 6, 1, 12, 0, 0)
App.SetNow(now)
local function advance(seconds)
  now = now:AddSeconds(seconds)
  App.SetNow(now)
  App.RunFrames(1, 0.25)
end

-- The library's free orbit starts over the start point in northern China and Russia too.
for _, start in ipairs({Vector2(122.5, 52.97), Vector2(37.62, 55.76), Vector2(120, 30)}) do
  local track = Tools.GetTrackPosList(start, 0, 5040, 14)
  check(#track == 360, 'GetTrackPosList count ' .. #track)
  check(near(track[1].x, start.x) and near(track[1].y, start.y), 'first sample ' .. tostring(track[1]) .. ' for ' .. tostring(start))
end

-- A count past the limit is an error naming it, not 48 GB.
local ok, err = pcall(Tools.GetTrackPosList, Vector2(120, 30), 0, 2000000000, 1)
check(not ok and tostring(err):find('2000000000 points', 1, true), 'huge count: ' .. tostring(err))
check(#Tools.GetTrackPosList(Vector2(120, 30), 0, 2000000000, 2000) == 1000000, 'a million points are allowed')

-- Track3DProTools from Mohe shows the satellite over Mohe; its times are 64-bit timestamps.
local earth = GameObject('Earth')
local cam = GameObject('cam'):AddComponent(Camera)
cam.transform.position = Vector3(0, 0, -30)
local proGo = GameObject('pro')
proGo.transform:SetParent(earth.transform, false)
local pro = earth:AddComponent(Track3DProTools)
pro.sate = proGo.transform
pro.sateModel = GameObject('proModel').transform
local mohe = Vector2(122.5, 52.97)
pro:InitFree(mohe, Tools.GetTimeSpNow(), 0, cam, function() end, true)
local over = Tools.GetLocalDirByLonLat(mohe)
check(Vector3.Angle(proGo.transform.localPosition, over) < 1e-3, 'InitFree from Mohe: ' ..
      Vector3.Angle(proGo.transform.localPosition, over) .. ' degrees off')
App.SetNow(DateTime(2040, 6, 1, 12, 0, 0))
local later = Tools.GetTimeSpNow()
check(later > 2147483647, 'after 2038')
pro:InitFree(mohe, later - 600, later - 100, cam, function() end, true)
check(pro.curTime == 500, 'flight time from 64-bit timestamps ' .. pro.curTime)
App.SetNow(now)

-- SatelliteTrackFree, with the Earth turned 40 degrees.
earth.transform.rotation = Quaternion.Euler(0, 40, 0)
local sateGo = GameObject('sate')
sateGo.transform:SetParent(earth.transform, false)
local track = earth:AddComponent(SatelliteTrackFree)
track.sate = sateGo.transform
track.sateModel = GameObject('model').transform
local degPerSecond = 40000 / 360
local start, target = Vector3(0, 0, 7), Vector3(-7, 0, 0)
local function lit()
  local n = 0
  for _, c in ipairs(App.LineColors('SatelliteTrackFree')) do
    if c.a > 0.5 then n = n + 1 end
  end
  return n
end

-- 30 degrees from the target light 30 segments.
sateGo.transform.localPosition = start
track:MoveTo(Vector3(0, 0, 0), start, target, Tools.GetTimeSpNow() + 30, cam, degPerSecond)
check(lit() == 30, 'lit segments ' .. lit())

-- A speed-up by more than is left arrives and stays on the target.
sateGo.transform.localPosition = start
track:MoveTo(Vector3(0, 0, 0), start, target, Tools.GetTimeSpNow() + 90, cam, degPerSecond)
track:SpeedUp(95)
check(sateGo.transform.localPosition == target, 'SpeedUp past the target arrives')
advance(100)
check(sateGo.transform.localPosition == target, 'still on the target after 100 s: ' ..
      Vector3.Angle(sateGo.transform.localPosition, target) .. ' degrees off')
track:SetPause(false)
advance(20)
check(sateGo.transform.localPosition == target, 'resumed, still on the target')

-- A speed-up on the way brings the arrival closer.
sateGo.transform.localPosition = start
track:MoveTo(Vector3(0, 0, 0), start, target, Tools.GetTimeSpNow() + 90, cam, degPerSecond)
track:SpeedUp(60)
advance(29)
check(near(Vector3.Angle(sateGo.transform.localPosition, target), 1, 1e-2), 'one degree left')
advance(1)
check(sateGo.transform.localPosition == target, 'arrived 30 s after a 60 s speed-up')
advance(30)
check(sateGo.transform.localPosition == target, 'and stayed')

App.SetNow()
print('orbits ok')
