-- The Satellites screen: the sample orbits' element sets (fetched from the server at start, kept
-- for offline starts, bundled as a last resort) on a turning 3D Earth lit by the Sun and on the
-- world map, a ground station coloured by whether a satellite is in range, the next passes over
-- the chosen ground point (tap one to go there), a user satellite in free flight on a great
-- circle, one orbit transfer, a probe that flies over a tapped place (which becomes the ground
-- point), and the time ruler that drives every one of them (its play button runs time forward).
--
-- Time: the components would follow the device clock; here they are held and shown the ruler's
-- instant instead, so everything on screen is one simulated moment. The ruler starts at
-- Demo.now() when that lies within a month of the element sets' epochs (their predictions are good
-- for days, not years), else at the latest epoch.
local Satellites = { title = 'Satellites' }

local EARTH_RADIUS = 6.371            -- scene units (1000 km)
local RANGE = 2.2                     -- in-range chord between sub-satellite and ground point
local FLIGHT_SPEED = 7.5              -- km/s of the free flight
local FLIGHT_HEADING = 50             -- degrees from north toward east
local FLIGHT_RADIUS = 7.0             -- 629 km above the ground
local TRANSFER_FROM, TRANSFER_TO = Vector2(-60, -15), Vector2(90, 45)
local TRANSFER_EPOCH = -1500          -- the transfer began this many seconds before the start
local FLIGHT_EPOCH = -900             -- the free flight passed its start point then
local STATION = { name = 'Beijing', lonLat = Vector2(116.4, 39.9) }
local CAMERA_DISTANCE = 13.5
-- The globe's camera draws into the screen's left part, clear of the panels and the ruler, with
-- the Earth on its axis: seen off the axis, a perspective camera would draw the globe oval.
local GLOBE_VIEW = Rect(0, 0.19, 0.58, 0.81)
-- One colour per satellite, clear of the station's green and red and the flight's pink.
local PALETTE = { Color(0.35, 0.9, 1, 1), Color(1, 0.78, 0.2, 1), Color(0.72, 0.62, 1, 1), Color(0.85, 1, 0.35, 1),
  Color(1, 0.62, 0.35, 1) }
local PASS_HOURS = 24                 -- how far ahead the pass list looks
local PASS_MIN_ELEVATION = 10         -- degrees: lower passes are hard to see over buildings and trees
local PASS_REFRESH_SECONDS = 600      -- the list is made again once the shown time has moved this far
local PASS_ROW = 28
local COMPASS = { 'N', 'NE', 'E', 'SE', 'S', 'SW', 'W', 'NW' }
local IN_RANGE, OUT_OF_RANGE = Color(0.3, 1, 0.4, 1), Color(1, 0.35, 0.3, 1)
local UI_LAYER = 5
local WORLD_LAYER = 8                 -- the screen's 3D objects: seen by its camera only

local S  -- the open screen's state; nil while closed

-- ---- small builders ----

local function Own(object)
  S.owned[#S.owned + 1] = object
  return object
end

local function Box(parent, name, anchor, pivot, pos, size)
  local go = GameObject(name)
  go.layer = UI_LAYER
  local rt = go:AddComponent('RectTransform')
  rt:SetParent(parent, false)
  rt.anchorMin, rt.anchorMax, rt.pivot = anchor, anchor, pivot
  rt.anchoredPosition, rt.sizeDelta = pos, size
  return rt
end

local function Stretch(parent, name)
  local rt = Box(parent, name, Vector2(0, 0), Vector2(0.5, 0.5), Vector2(0, 0), Vector2(0, 0))
  rt.anchorMax = Vector2(1, 1)
  return rt
end

local function Panel(rt, color)
  local image = rt.gameObject:AddComponent('Image')
  image.color = color
  return image
end

local function Label(parent, name, text, size, color, alignment, anchor, pivot, pos, box)
  local rt = Box(parent, name, anchor, pivot, pos, box)
  local label = rt.gameObject:AddComponent('Text')
  label.text, label.fontSize, label.color = text, size, color
  label.alignment = alignment or TextAnchor.MiddleLeft
  label.raycastTarget = false
  return label
end

-- A texture of one colour, for unlit models.
local function Swatch(color)
  local texture = Own(Texture2D(2, 2))
  for x = 0, 1 do
    for y = 0, 1 do texture:SetPixel(x, y, color) end
  end
  texture:Apply()
  local material = Own(Material('Unlit/Texture'))
  material.mainTexture = texture
  return material
end

-- A UV sphere of radius 1 in the Earth's frame: u runs with longitude from -180, v with latitude.
local function SphereMesh(rings, segments)
  local vertices, uv, triangles = {}, {}, {}
  for j = 0, rings do
    local lat = 90 - 180 * j / rings
    for i = 0, segments do
      vertices[#vertices + 1] = Tools.GetLocalDirByLonLat(Vector2(-180 + 360 * i / segments, lat))
      uv[#uv + 1] = Vector2(i / segments, 1 - j / rings)
    end
  end
  for j = 0, rings - 1 do
    for i = 0, segments - 1 do
      local a = j * (segments + 1) + i
      local b = a + segments + 1
      for _, index in ipairs({ a, b, a + 1, a + 1, b, b + 1 }) do triangles[#triangles + 1] = index end
    end
  end
  local mesh = Own(Mesh())
  mesh.vertices = vertices
  mesh.uv = uv
  mesh.triangles = triangles
  return mesh
end

local function Model(name, parent, mesh, material, scale)
  local go = GameObject(name)
  go.layer = WORLD_LAYER
  go.transform:SetParent(parent, false)
  go:AddComponent('MeshFilter').sharedMesh = mesh
  go:AddComponent('MeshRenderer').sharedMaterial = material
  go.transform.localScale = Vector3(scale, scale, scale)
  return go
end



local function Seconds(dt) return Tools.DTToSp(dt) end

-- Unix seconds of an instant the screen shows (its date-times are UTC), and back.
local UNIX_EPOCH = DateTime(1970, 1, 1, 0, 0, 0)
local function UnixSeconds(dt) return Demo.UnixSeconds(dt) end
local function FromUnix(sp) return UNIX_EPOCH:AddSeconds(sp) end

-- Day and night on the Earth's picture (the globe and the map share it): painted again once the
-- Sun has moved a quarter of a degree (a minute of time), and the sub-solar point on the map.
local SUN_REPAINT_SECONDS = 60
local function Daylight(t)
  local sp = UnixSeconds(t)
  if S.litAt == nil or math.abs(sp - S.litAt) >= SUN_REPAINT_SECONDS then
    DayNightMap.Paint(S.day, S.night, S.lit, sp)
    S.litAt = sp
  end
  S.sunPoint = SunPosition.SubSolarPoint(sp)
  S.sunMarker.anchoredPosition = Tools.GetPosFromLatAndLong(S.sunPoint, 760, 380)
end

local function Duration(seconds)
  if seconds >= 3600 then return string.format('%d h %02d min', seconds // 3600, seconds % 3600 // 60) end
  if seconds >= 60 then return string.format('%d min %02d s', seconds // 60, seconds % 60) end
  return string.format('%d s', seconds)
end

-- ---- the time shown ----

-- What the real satellites' components are asked for: their offset turns it back into `t`.
local function ForTracks(t) return t:AddSeconds(-S.trackDiff) end

-- The free flight is timed by whole clock seconds: started so that, at the clock's second now, it
-- has flown as long as the simulated time says. A clock that ticked during Init is met by asking
-- again, so the place never depends on when the call happened.
local function PlaceFlight(t)
  local flown = Seconds(t) - S.flightEpoch
  for _ = 1, 3 do
    local wall = Tools.GetTimeSpNow()
    S.flight:Init(Vector3(0, 0, 0), S.flightStart, FLIGHT_HEADING, wall - flown, S.camera, FLIGHT_SPEED)
    if Tools.GetTimeSpNow() == wall then return end
  end
end

-- The transfer is shown as a flight that ended at `t`: it is held there, paused, whatever the clock.
local function PlaceTransfer(t)
  local base = 1000000000
  local flown = Seconds(t) - S.transferEpoch
  local ok = S.transfer:MoveTo(TRANSFER_FROM, TRANSFER_TO, base, base + flown, S.camera, S.onArrived, true)
  if not ok then return end
  -- Its own 3D line is invisible: draw the path still to fly, turned with the Earth.
  local points, turn = S.transfer.points, S.earth.transform.rotation
  local line = S.transferLine
  local count = line.pointCount
  local step = math.max(1, (#points - 1) / (count - 1))
  local out, colors = {}, {}
  for k = 0, count - 1 do
    local p = points[math.min(#points, math.floor(k * step) + 1)]
    out[#out + 1] = turn * (Tools.GetLocalDirByLonLat(p) * 6.9289)
    if k < count - 1 then
      local ahead = (k + 1) * step > flown
      colors[#colors + 1] = ahead and Color(1, 1, 1, 0.75) or Color(1, 1, 1, 0.12)
    end
  end
  line.points3D = out
  line:SetColors(colors)
  line:Draw()
  S.transferInfo.text = string.format('Transfer %s → %s: %s of %s', Tools.ConvertDigitalToDegrees(TRANSFER_FROM.x, true),
    Tools.ConvertDigitalToDegrees(TRANSFER_TO.x, true), Duration(math.max(0, math.min(flown, #points))), Duration(#points))
end

-- ---- passes over the ground point ----

local function Direction(azimuth)
  return string.format('%s %d°', COMPASS[math.floor((azimuth + 22.5) / 45) % 8 + 1], math.floor(azimuth + 0.5) % 360)
end

-- "14:05:12", with "(+1)" for the next day of the shown instant.
local function ClockText(sp)
  local days = sp // 86400 - S.passesAt // 86400
  return FromUnix(sp):ToString('HH:mm:ss') .. (days > 0 and '(+' .. days .. ')' or '')
end

local function PassText(p)
  local rise = p.rise <= S.passesAt and 'up now' or 'rise ' .. ClockText(p.rise)
  local set = p.set >= S.passesAt + PASS_HOURS * 3600 and 'still up' or 'set ' .. ClockText(p.set)
  return string.format('%s %s   top %s %d°   %s %s', rise, Direction(p.riseAzimuth), ClockText(p.culmination),
    math.floor(p.maxElevation + 0.5), set, Direction(p.setAzimuth))
end

local Show

-- The ruler to a pass: to its rise, or to its highest point for one already up.
local function GoToPass(entry, p)
  local sp = p.rise > S.passesAt and p.rise or p.culmination
  if S.playing then S.ruler:SetAuto(false) S.playing = false S.playText.text = 'Play' end
  local t = FromUnix(sp)
  S.ruler:SetTime(t)
  Show(t)
  print(string.format('Satellites: to the pass of %s at %s', entry.name, t:ToString('yyyy-MM-dd HH:mm:ss')))
end

local function PassRow(y, text, color, onTap)
  local rt = Box(S.passContent, 'Pass', Vector2(0, 1), Vector2(0, 1), Vector2(0, y), Vector2(744, PASS_ROW))
  local label = Label(rt, 'Text', text, 20, color, TextAnchor.MiddleLeft, Vector2(0, 0.5), Vector2(0, 0.5),
    Vector2(10, 0), Vector2(730, PASS_ROW))
  if onTap then
    Panel(rt, Color(1, 1, 1, 0.05))
    rt.gameObject:AddComponent('Button').onClick:AddListener(onTap)
  end
  S.passRows[#S.passRows + 1] = rt
  return label
end

-- The passes of every satellite over the ground point in the PASS_HOURS after `t`.
local function Passes(t)
  S.passesAt = UnixSeconds(t)
  for _, row in ipairs(S.passRows) do Object.Destroy(row.gameObject) end
  S.passRows = {}
  local y, g = 0, S.ground
  for _, entry in ipairs(S.sats) do
    local ok, passes = pcall(PassPredictor.Predict, entry.tle[2], entry.tle[3], g.lonLat.x, g.lonLat.y, 0,
      S.passesAt, PASS_HOURS * 3600, PASS_MIN_ELEVATION)
    entry.passes = ok and passes or {}
    local count = ok and (#passes == 0 and 'no pass' or #passes == 1 and '1 pass' or #passes .. ' passes')
      or 'cannot be computed'
    PassRow(y, entry.name .. ': ' .. count, entry.color)
    y = y - PASS_ROW
    for _, p in ipairs(entry.passes) do
      PassRow(y, PassText(p), Color(0.85, 0.9, 1, 1), function() GoToPass(entry, p) end)
      y = y - PASS_ROW
    end
  end
  S.passContent.sizeDelta = Vector2(0, -y)
  S.passContent.anchoredPosition = Vector2(0, 0)
  S.passHeader.text = string.format('Passes over %s in the next %d h, above %d° (tap one to go there)', g.name,
    PASS_HOURS, PASS_MIN_ELEVATION)
end

-- Whether the satellite is up over the ground point at `sp` (above the pass list's elevation), and
-- for how long, or when it comes next, from its passes.
local function StationState(entry, sp)
  for _, p in ipairs(entry.passes or {}) do
    if p.rise <= sp and sp <= p.set then
      if p.set >= S.passesAt + PASS_HOURS * 3600 then return true, 'up for hours' end
      return true, 'up, sets in ' .. Duration(p.set - sp)
    end
    if p.rise > sp then return false, 'next pass in ' .. Duration(p.rise - sp) end
  end
  return false, 'no pass within ' .. PASS_HOURS .. ' h'
end

Show = function(t)
  S.shown = t
  S.earth:SetTime(t)
  Daylight(t)
  if S.passesAt == nil or math.abs(UnixSeconds(t) - S.passesAt) >= PASS_REFRESH_SECONDS then Passes(t) end
  local anyInRange = false
  for _, entry in ipairs(S.sats) do
    local ok, err = pcall(function()
      entry.track:SetTime(ForTracks(t))
      entry.map:SetTime(ForTracks(t))
    end)
    if not ok then
      if not entry.failed then print('Satellites: ' .. entry.name .. ' cannot be shown: ' .. tostring(err)) end
      entry.failed = true
    else
      entry.failed = false
      local pos = entry.go.transform.position
      entry.info.text = string.format('%s  %d km', entry.name, math.floor(pos.magnitude * 1000 - 6371 + 0.5))
      local inRange, text = StationState(entry, UnixSeconds(t))
      entry.inRange = inRange
      entry.status.text = text
      entry.status.color = inRange and IN_RANGE or OUT_OF_RANGE
      anyInRange = anyInRange or inRange
    end
  end
  S.stationRenderer.sharedMaterial = anyInRange and S.inRangeMaterial or S.outOfRangeMaterial
  S.stationLabel.color = anyInRange and IN_RANGE or OUT_OF_RANGE
  PlaceFlight(t)
  PlaceTransfer(t)
  S.clock.text = Tools.DateTimeFormat(t, 'yyyy-MM-dd HH:mm:ss') .. ' UTC'
end

-- Lines from the ground station to the satellites in range, where they are this frame.
local function DrawLinks()
  local station = S.station.transform.position
  for _, entry in ipairs(S.sats) do
    entry.link.active = entry.inRange == true
    if entry.inRange then
      entry.link.points3D = { station, entry.go.transform.position }
      entry.link:Draw()
    end
  end
end

-- ---- input on the globe ----

local function OnGlobe(p)
  return p.x < Screen.width * 0.58 and p.y > Screen.height * 0.16
end

-- A tap on the Earth sends the probe over that place; presses elsewhere do not turn the camera.
local function Pointer()
  if Input.GetMouseButtonDown(0) then
    S.press = Input.mousePosition
    S.control.enabled = OnGlobe(S.press)
  elseif Input.GetMouseButtonUp(0) and S.press then
    local p = Input.mousePosition
    if OnGlobe(S.press) and (p - S.press).magnitude < 10 then
      local hit = Tools.EarthRayCastHit(S.camera, Vector2(p.x, p.y), 'Earth')
      if hit.collider ~= nil then
        local lonLat = Tools.GetLonLat(hit.point, S.shown)
        local target = Tools.GetLocalDirByLonLat(lonLat) * 7.4
        S.probeMove:MoveTo(target, 3, S.earth.transform)
        local place = Tools.ConvertDigitalToDegrees(lonLat.x, true) .. ' ' .. Tools.ConvertDigitalToDegrees(lonLat.y, false)
        S.probeInfo.text = 'Probe to ' .. place .. ', the passes are over it now'
        print(string.format('Satellites: probe to %.1f, %.1f', lonLat.x, lonLat.y))
        -- The tapped place is the ground point now: the station moves there, the passes are over it.
        S.ground = { name = place, lonLat = lonLat }
        S.stationDir = Tools.GetLocalDirByLonLat(lonLat)
        S.station.transform.localPosition = S.stationDir
        S.stationMark.anchoredPosition = Tools.GetPosFromLatAndLong(lonLat, 760, 380)
        S.stationLabel.text = 'Ground point'
        S.stationLabelBack.sizeDelta = Vector2(S.stationLabel.preferredWidth + 12, 34)
        Passes(S.shown)
        Show(S.shown)
      end
    end
    S.press = nil
    S.control.enabled = true
  end
end

-- VRCamCtrl turns the camera; keeping it at its distance makes the turn an orbit about the Earth.
local function KeepCameraInOrbit()
  local t = S.camera.transform
  t.position = t.rotation * Vector3(0, 0, -CAMERA_DISTANCE)
end

local function SetPlaying(on)
  S.playing = on
  S.ruler:SetAuto(on)
  S.playText.text = on and 'Pause' or 'Play'
  print('Satellites: ' .. (on and 'playing' or 'paused'))
end

-- ---- building ----

local function BuildWorld(textures)
  local world = GameObject('SatellitesWorld')
  S.world = world

  -- The camera: below the UI camera, clearing to space.
  local camGo = GameObject('SatellitesCamera')
  camGo.transform:SetParent(world.transform, false)
  local camera = camGo:AddComponent('Camera')
  camera.depth = 0
  camera.clearFlags = CameraClearFlags.SolidColor
  camera.backgroundColor = Color(0.02, 0.04, 0.09, 1)  -- the backdrop's, so its view has no edge
  camera.fieldOfView = 70
  camera.rect = GLOBE_VIEW
  camera.nearClipPlane = 0.3
  camera.farClipPlane = 100
  -- Its models, and the orbit components' lines on the "Track" layer (0 when no layer has that name).
  camera.cullingMask = (1 << WORLD_LAYER) | (1 << math.max(0, LayerMask.NameToLayer('Track')))
  S.camera = camera
  -- The UI camera above draws the canvas, not the Earth a second time.
  S.uiCullingMask = Demo.uiCamera.cullingMask
  Demo.uiCamera.cullingMask = S.uiCullingMask & ~(1 << WORLD_LAYER)

  -- The Earth: the textured sphere, turned by the Earth component, hit by taps.
  local earthMaterial = Own(Material('Unlit/Texture'))
  earthMaterial.mainTexture = textures.earth
  local earthGo = Model('Earth', world.transform, SphereMesh(36, 72), earthMaterial, EARTH_RADIUS)
  earthGo:AddComponent('SphereCollider').radius = 1
  local earth = earthGo:AddComponent('Earth')
  earth:SetIsPause(true)
  S.earth = earth

  local small = SphereMesh(6, 10)
  S.inRangeMaterial, S.outOfRangeMaterial = Swatch(IN_RANGE), Swatch(OUT_OF_RANGE)
  S.stationDir = Tools.GetLocalDirByLonLat(STATION.lonLat)
  local station = Model('Station', earthGo.transform, small, S.outOfRangeMaterial, 0.022)
  station.transform.localPosition = S.stationDir
  S.station, S.stationRenderer = station, station:GetComponent('MeshRenderer')

  -- Look at the station at the start instant, from a little above the equator.
  earth:SetTime(S.start)
  local facing = earthGo.transform.rotation * S.stationDir
  camGo.transform.eulerAngles = Vector3(22, math.deg(math.atan(-facing.x, -facing.z)), 0)
  S.control = camGo:AddComponent('VRCamCtrl')
  KeepCameraInOrbit()

  -- The two real satellites with their ellipses.
  for i, entry in ipairs(S.sats) do
    entry.go = Model(entry.name, world.transform, small, Swatch(entry.color), 0.16)
    local track = entry.go:AddComponent('Track3DTools')
    track.satellite = entry.go.transform
    track:Init(earthGo, entry.tle[1], entry.tle[2], entry.tle[3], S.trackDiff, RANGE, camera, true)
    track:SetIsPause(true)
    entry.track = track
    entry.link = Polyline.Make3D('SatellitesLink' .. i, 2, 2)
    entry.link.layer = WORLD_LAYER
    entry.link:SetColor(entry.color)
    entry.link.active = false
  end

  -- The user's satellite on a great circle, following the Earth's turn.
  local flightGo = GameObject('FreeFlight')
  flightGo.transform:SetParent(world.transform, false)
  local sate = GameObject('FreeSate')
  sate.transform:SetParent(flightGo.transform, false)
  local flightModel = Model('FreeModel', sate.transform, small, Swatch(Color(1, 0.45, 0.9, 1)), 0.14)
  local flight = flightGo:AddComponent('SatelliteTrackFree')
  flight.sate, flight.sateModel = sate.transform, flightModel.transform
  flight:SetCenterIsRotating(earthGo.transform)
  flight:SetUpdateTime(1e9)  -- it moves only when the ruler says so
  S.flight, S.flightSate = flight, sate
  S.flightStart = Tools.GetLocalDirByLonLat(Vector2(40, -10)) * FLIGHT_RADIUS
  S.flightEpoch = Seconds(S.start) + FLIGHT_EPOCH

  -- The orbit transfer on the native orbit library's path.
  local transferGo = GameObject('Transfer')
  transferGo.transform:SetParent(world.transform, false)
  local tsate = GameObject('TransferSate')
  tsate.transform:SetParent(transferGo.transform, false)
  local tmodel = Model('TransferModel', tsate.transform, small, Swatch(Color(1, 1, 1, 1)), 0.14)
  local transfer = transferGo:AddComponent('Track3DProTools')
  transfer.sate, transfer.sateModel = tsate.transform, tmodel.transform
  transfer:SetCenterIsRotating(earthGo.transform)
  S.transfer, S.transferSate = transfer, tsate
  S.transferEpoch = Seconds(S.start) + TRANSFER_EPOCH
  S.onArrived = function() print('Satellites: transfer arrived') end
  S.transferLine = Polyline.Make3D('SatellitesTransfer', 181, 2)
  S.transferLine.layer = WORLD_LAYER

  -- The probe, flown over tapped places along great circles.
  local probeFrame = GameObject('ProbeFrame')
  probeFrame.transform:SetParent(world.transform, false)
  local probe = Model('Probe', probeFrame.transform, small, Swatch(Color(0.7, 0.7, 0.75, 1)), 0.12)
  probe.transform.localPosition = S.stationDir * 7.4
  S.probe = probe
  S.probeMove = probeFrame:AddComponent('SatelliteMove')
  S.probeMove.sateTrans = probe.transform
  S.probeMove:MoveTo(S.stationDir * 7.4, 0, earthGo.transform)
end

local function BuildMap(panel, textures)
  local map = Box(panel, 'Map', Vector2(0.5, 0), Vector2(0.5, 0), Vector2(0, 10), Vector2(760, 380))
  map.gameObject:AddComponent('RawImage').texture = textures.earth
  map.gameObject:AddComponent('RectMask2D')
  local function Layer(name, color, width)
    local rt = Box(map, name, Vector2(0.5, 0.5), Vector2(0.5, 0.5), Vector2(0, 0), Vector2(760, 380))
    local template = Box(rt, 'Spline', Vector2(0.5, 0.5), Vector2(0.5, 0.5), Vector2(0, 0), Vector2(760, 380))
    local line = template.gameObject:AddComponent('UILine')
    line.color, line.lineWidth, line.raycastTarget = color, width, false
    template.gameObject:SetActive(false)
    local marker = Box(rt, 'Marker', Vector2(0.5, 0.5), Vector2(0.5, 0.5), Vector2(0, 0), Vector2(16, 16))
    local image = Panel(marker, color)
    image.raycastTarget = false
    return rt, line, image
  end
  for _, entry in ipairs(S.sats) do
    local rt, line, image = Layer(entry.name, entry.color, 3)
    local track = rt.gameObject:AddComponent('Track2DTools')
    track.splineItem, track.imgSatellite = line, image
    track:Init(entry.tle[1], entry.tle[2], entry.tle[3], S.trackDiff)
    track:SetIsPause(true)
    entry.map = track
  end
  local rt, line, image = Layer('Transfer', Color(1, 1, 1, 1), 3)
  local transferMap = rt.gameObject:AddComponent('Track2DProTools')
  transferMap.splineItem, transferMap.imgSatellite = line, image
  S.transferMap = transferMap
  local station = Box(map, 'Station', Vector2(0.5, 0.5), Vector2(0.5, 0.5),
    Tools.GetPosFromLatAndLong(STATION.lonLat, 760, 380), Vector2(12, 12))
  Panel(station, Color(1, 1, 1, 1)).raycastTarget = false
  S.stationMark = station
  -- Where the Sun stands overhead: a yellow mark in a dark rim, readable by day and by night.
  S.sunMarker = Box(map, 'Sun', Vector2(0.5, 0.5), Vector2(0.5, 0.5), Vector2(0, 0), Vector2(24, 24))
  Panel(S.sunMarker, Color(0.1, 0.08, 0.02, 0.9)).raycastTarget = false
  local disc = Box(S.sunMarker, 'Disc', Vector2(0.5, 0.5), Vector2(0.5, 0.5), Vector2(0, 0), Vector2(16, 16))
  Panel(disc, Color(1, 0.95, 0.55, 1)).raycastTarget = false
  Label(S.sunMarker, 'Name', 'Sun', 18, Color(1, 0.95, 0.55, 1), TextAnchor.MiddleLeft, Vector2(1, 0.5),
    Vector2(0, 0.5), Vector2(4, 0), Vector2(60, 24))
end

-- A label over a 3D object, on a dark backing so that it reads over the ocean, land and space.
local function Follow(labels, name, target, color)
  local rt = Box(labels, name .. 'Label', Vector2(0.5, 0.5), Vector2(0, 0), Vector2(0, 0), Vector2(420, 40))
  local back = Box(rt, 'Back', Vector2(0, 0), Vector2(0, 0), Vector2(8, 4), Vector2(20, 34))
  Panel(back, Color(0.01, 0.02, 0.06, 0.7)).raycastTarget = false
  local text = Label(rt, 'Text', name, 26, color, TextAnchor.LowerLeft, Vector2(0, 0), Vector2(0, 0),
    Vector2(14, 6), Vector2(420, 34))
  back.sizeDelta = Vector2(text.preferredWidth + 12, 34)
  local follow = rt.gameObject:AddComponent('UIFollow')
  follow:Init(target, S.camera, Demo.uiCamera, S.earth.gameObject, 0, labels)
  return text, back
end

local function BuildUi(root, textures, bundle)
  Label(root, 'Title', 'Satellites', 44, Color(1, 1, 1, 1), TextAnchor.MiddleLeft, Vector2(0, 1), Vector2(0, 1),
    Vector2(150, -30), Vector2(600, 64))

  local labels = Stretch(root, 'Labels')
  -- Short names over the globe ("SAMPLE STATION (LOW ORBIT)" is "STATION"); the panel has the full ones.
  for _, entry in ipairs(S.sats) do
    Follow(labels, (entry.name:gsub('^SAMPLE ', ''):gsub('%s*%b()', '')), entry.go, entry.color)
  end
  Follow(labels, 'Free flight', S.flightSate, Color(1, 0.6, 0.95, 1))
  Follow(labels, 'Transfer', S.transferSate, Color(1, 1, 1, 1))
  S.stationLabel, S.stationLabelBack = Follow(labels, STATION.name, S.station, OUT_OF_RANGE)

  local mapPanel = Box(root, 'MapPanel', Vector2(1, 1), Vector2(1, 1), Vector2(-24, -24), Vector2(780, 446))
  Panel(mapPanel, Color(0.05, 0.09, 0.18, 0.9))
  Label(mapPanel, 'Header', 'Ground tracks', 30, Color(0.85, 0.92, 1, 1), TextAnchor.MiddleLeft, Vector2(0, 1),
    Vector2(0, 1), Vector2(14, -4), Vector2(700, 46))
  BuildMap(mapPanel, textures)

  local info = Box(root, 'Info', Vector2(1, 1), Vector2(1, 1), Vector2(-24, -490), Vector2(780, 400))
  Panel(info, Color(0.05, 0.09, 0.18, 0.9))
  local y = -8
  local function Row(name, size, color, width, x, alignment)
    return Label(info, name, '', size, color, alignment or TextAnchor.MiddleLeft, Vector2(0, 1), Vector2(0, 1),
      Vector2(x or 16, y), Vector2(width or 750, size + 8))
  end
  -- One row a satellite: name, height and speed; at the right whether it is in the station's range.
  for _, entry in ipairs(S.sats) do
    entry.info = Row(entry.name, 20, entry.color, 470)
    entry.status = Row(entry.name .. 'Status', 20, OUT_OF_RANGE, 290, 476, TextAnchor.MiddleRight)
    y = y - 27
  end
  y = y - 4
  S.transferInfo = Row('TransferInfo', 20, Color(1, 1, 1, 1))
  y = y - 27
  S.probeInfo = Row('ProbeInfo', 20, Color(0.78, 0.8, 0.86, 1))
  S.probeInfo.text = 'Tap the Earth to send the probe and pass over that place'
  y = y - 31
  S.passHeader = Row('PassHeader', 22, Color(0.85, 0.92, 1, 1))
  y = y - 32
  -- The pass list scrolls in what is left of the panel.
  local view = Box(info, 'Passes', Vector2(0, 1), Vector2(0, 1), Vector2(16, y), Vector2(750, 392 + y))
  Panel(view, Color(0, 0, 0, 0.25))
  view.gameObject:AddComponent('RectMask2D')
  S.passContent = Box(view, 'Content', Vector2(0, 1), Vector2(0, 1), Vector2(0, 0), Vector2(750, 0))
  S.passContent.anchorMax = Vector2(1, 1)
  local scroll = view.gameObject:AddComponent('ScrollRect')
  scroll.content, scroll.viewport = S.passContent, view
  scroll.horizontal = false
  S.passRows = {}

  S.clock = Label(root, 'Clock', '', 32, Color(1, 1, 1, 1), TextAnchor.MiddleCenter, Vector2(0.5, 0),
    Vector2(0.5, 0), Vector2(90, 136), Vector2(800, 44))

  local rulerGo = bundle:GetAssetGO('ruler')
  rulerGo.transform:SetParent(root, false)
  rulerGo:GetComponent('RectTransform').anchoredPosition = Vector2(90, 16)
  S.ruler = rulerGo:GetComponent('TimeLine')

  local play = Box(root, 'Play', Vector2(0, 0), Vector2(0, 0), Vector2(30, 16), Vector2(160, 96))
  Panel(play, Color(0.16, 0.34, 0.62, 1))
  S.playButton = play.gameObject:AddComponent('Button')
  S.playText = Label(play, 'Text', 'Play', 34, Color(1, 1, 1, 1), TextAnchor.MiddleCenter, Vector2(0.5, 0.5),
    Vector2(0.5, 0.5), Vector2(0, 0), Vector2(160, 96))
  S.playButton.onClick:AddListener(function() SetPlaying(not S.playing) end)
end

function Satellites.Open(root)
  print('Satellites: entered')
  local loader = Loader.Instance
  local tleBundle, earthBundle, uiBundle = loader:LoadAssetBundle('sat/tle'), loader:LoadAssetBundle('sat/earth'),
    loader:LoadAssetBundle('sat/ui')
  S = { root = root, owned = {}, sats = {}, bundles = { 'sat/tle', 'sat/earth', 'sat/ui' } }
  if not (tleBundle and earthBundle and uiBundle) then
    print('Satellites: the screen\'s bundles are missing')
    return
  end
  -- The Earth by day and the city lights by night; the screen paints their blend for the Sun of
  -- the instant shown.
  S.day, S.night = earthBundle:GetAssetTexture('earth_day'), earthBundle:GetAssetTexture('earth_night')
  if not (S.day and S.night) then
    print('Satellites: the Earth\'s pictures are missing')
    return
  end
  S.lit = Own(Texture2D(S.day.width, S.day.height))
  local textures = { earth = S.lit }

  -- The element sets: the server's (or those kept from an earlier start), else the bundled ones.
  local sets, from = Demo.elementSets, Demo.elementSetsFrom
  if sets == nil or #sets == 0 then
    sets, from = Demo.ReadElementSets(tleBundle:GetAssetTxt('samples')), 'bundle'
  end
  S.setsFrom = from
  local latest
  for i, tle in ipairs(sets) do
    if i > #PALETTE then break end
    local epoch = Demo.ElementSetEpoch(tle[2])
    if latest == nil or epoch > latest then latest = epoch end
    S.sats[i] = { name = tle[1], tle = tle, color = PALETTE[i] }
  end
  print(string.format('Satellites: %d element sets (%s)', #S.sats, from))
  S.ground = STATION
  local now = Demo.now()
  S.start = math.abs(Seconds(now) - Seconds(latest)) <= 30 * 86400 and now or latest
  -- The app's clock reads the simulated day while the screen is open, so that the ruler's labels
  -- count days from it; Close gives the clock its own correction back.
  S.clockDiff = Tools.timeDiff
  Tools.timeDiff = Tools.timeDiff + Seconds(S.start) - Tools.GetTimeSpNow()
  -- The real satellites' components add this to the clock when they start on their own.
  S.trackDiff = Seconds(S.start) - Tools.GetTimeSpNow()

  BuildWorld(textures)
  BuildUi(root, textures, uiBundle)
  S.transfer:MoveTo(TRANSFER_FROM, TRANSFER_TO, 1, 2, S.camera, S.onArrived, true)
  S.transferMap:Init(S.transfer, S.transferSate.transform)

  -- The ruler's callbacks and the frame loop belong to this opening of the screen only.
  local state = S
  S.ruler:Init(function() if state.playing then SetPlaying(false) end end, function(dt) state.pending = dt end)
  S.ruler:SetIsPause(true)
  S.ruler:SetTime(S.start)
  Show(S.start)
  DrawLinks()

  S.ruler:StartCoroutine(function()
    while S == state do
      if S.pending then
        local t = S.pending
        S.pending = nil
        Show(t)
      end
      Pointer()
      KeepCameraInOrbit()
      DrawLinks()
      coroutine.yield()
    end
  end)
end

function Satellites.Close()
  if S == nil then return end
  local state = S
  S = nil
  Tools.timeDiff = state.clockDiff or Tools.timeDiff
  if state.uiCullingMask and not IsNull(Demo.uiCamera) then Demo.uiCamera.cullingMask = state.uiCullingMask end
  -- Out of sight and still at once; destroyed at the end of the frame.
  if state.ruler and not IsNull(state.ruler) then state.ruler:SetAuto(false) end
  if state.root and not IsNull(state.root) then state.root.gameObject:SetActive(false) end
  if state.world then
    state.world:SetActive(false)
    Object.Destroy(state.world)
  end
  for _, entry in ipairs(state.sats) do
    if entry.link then Polyline.Destroy(entry.link) end
  end
  if state.transferLine then Polyline.Destroy(state.transferLine) end
  for _, object in ipairs(state.owned) do Object.Destroy(object) end
  for _, name in ipairs(state.bundles) do Loader.Instance:UnLoadBundle(name) end
end

-- For scripts and tests: the open screen's parts.
function Satellites.State() return S end

return Satellites
