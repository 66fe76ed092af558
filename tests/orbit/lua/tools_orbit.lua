-- The orbit helpers of Tools from a script: every member, results as scripts see them.

-- Directions and their inverse.
check(Tools.GetLocalDirByLonLat(Vector2(0, 0)) == Vector3(0, 0, 1), 'lon 0 lies along +z')
check(Tools.GetLocalDirByLonLat(Vector2(90, 0)) == Vector3(-1, 0, 0), 'east toward -x')
check(Tools.GetLocalDirByLonLat(Vector2(0, 90)) == Vector3(0, 1, 0), 'north pole +y')
check(Tools.GetLocalDirByLonLat(Vector2(-90, 0)) == Vector3(1, 0, 0), 'west toward +x')
local ll = Tools.GetLonLatByPosition(Tools.GetLocalDirByLonLat(Vector2(-123.5, 41.25)))
check(near(ll.x, -123.5) and near(ll.y, 41.25), 'round trip ' .. tostring(ll))
check(near(Tools.GetLonLatByPosition(Vector3(2, 0, 0)).x, -90), '+x is longitude -90')
check(near(Tools.GetLonLatByPosition(Vector3(0, 0, -1)).x, 180), '-z is longitude 180')

-- The turning Earth: at midnight GetLonLat is GetLonLatByPosition; a prime meridian at 6 h.
local p = Vector3(1.5, -2, 0.7)
local a = Tools.GetLonLat(p, DateTime(2024, 5, 1, 0, 0, 0))
local b = Tools.GetLonLatByPosition(p)
check(near(a.x, b.x) and near(a.y, b.y), 'midnight')
local theta = math.rad(360 * 21600 / 86164)
local m = Vector3(-math.sin(theta), 0, math.cos(theta))
check(near(Tools.GetLonLat(m, DateTime(2024, 5, 1, 6, 0, 0)).x, 0), 'prime meridian at 06:00')
local e = Vector3(-math.cos(theta), 0, -math.sin(theta))
check(near(Tools.GetLonLat(e, DateTime(2024, 5, 1, 6, 0, 0)).x, 90), 'longitude 90 at 06:00')

-- Map and texts.
local corner = Tools.GetPosFromLatAndLong(Vector2(180, 90), 1000, 500)
check(corner.x == 500 and corner.y == 250, 'corner ' .. tostring(corner))
local q = Tools.GetPosFromLatAndLong(Vector2(-90, -45), 1000, 500)
check(q.x == -250 and q.y == -125, 'quarter')
check(Tools.ConvertDigitalToDegrees(120.5, true) == '东经120°30′0″', 'east')
check(Tools.ConvertDigitalToDegrees(-33.25, false) == '南纬33°15′0″', 'south')
check(Tools.ConvertDigitalToDegrees(0, true) == '西经0°0′0″', 'zero is west')
check(Tools.ConvertDigitalToDegrees(-0.5, false) == '南纬0°30′0″', 'half a degree south')
expect_error('not a number', Tools.ConvertDigitalToDegrees, 0 / 0, true)

-- Sampling through the native library.
local track = Tools.GetTrackPosList(Vector2(120, 30), 0, 5040, 14)
check(#track == 360, '360 points, got ' .. #track)
check(track[1].x == 120 and track[1].y == 30, 'starts at the start point')
check(#Tools.GetTrackPosList(Vector2(120, 30), 0, 5000, 14) == 357, '357 points')
check(#Tools.GetTrackPosList(Vector2(120, 30), 0, 100, 0) == 0, 'a step of 0 gives an empty list')

local path = Tools.GetChangeTrackPosList(Vector2(120, 30), Vector2(-100, -20), 20000, 30)
check(type(path) == 'table' and #path > 1, 'a reachable target gives a path')
check(path[1].x == 120 and path[1].y == 30, 'the path starts at the start point')
check(near(path[#path].x, -100, 1e-3) and near(path[#path].y, -20, 1e-3), 'and ends over the target')
check(Tools.GetChangeTrackPosList(Vector2(0, 0), Vector2(180, 0), 600, 10) == nil, 'unreachable gives nil')

-- A missing library reaches the script as an error.
OrbitTestHost.UseLibrary('libNoSuchSatOrbitTools.so')
expect_error("cannot load the native orbit library 'libNoSuchSatOrbitTools.so'", Tools.GetTrackPosList,
  Vector2(0, 0), 0, 100, 10)
OrbitTestHost.UseLibrary('')
check(#Tools.GetTrackPosList(Vector2(0, 0), 0, 100, 10) == 10, 'usable again')
expect_error("has no member 'GetPosByTime'", function() return Tools.GetPosByTime end)
