-- Makes the demo's Earth pictures from the day and night pictures of Debian's xplanet-images
-- (NASA Visible Earth imagery, 2048 x 1024, equirectangular): both scaled to 1024 x 512 JPEG
-- for the globe and the world map, and the map tiles of the "Map and pictures" screen cut from
-- the day picture on the Web Mercator tile grid. The demo build runs it (app/StageDemo.cmake):
--   EARTH_IMAGES=/usr/share/xplanet/images EARTH_OUT=<folder> TILES_OUT=<folder> \
--     vantaro exec demo/server/make_earth.lua
-- Nothing is downloaded: a missing picture is an error naming the package to install.
local images = os.getenv('EARTH_IMAGES') or '/usr/share/xplanet/images'
local out, tilesOut = os.getenv('EARTH_OUT'), os.getenv('TILES_OUT')
if not out or not tilesOut then error('make_earth: EARTH_OUT and TILES_OUT must name folders', 0) end

local WIDTH, HEIGHT = 1024, 512
local QUALITY = 85
-- The tiles the screen shows: the 3 x 3 around 116.39 E, 39.91 N at zoom 6 (column 52, row 24).
local ZOOM, CENTRE, TILE = 6, {52, 24}, 256

local function read(path)
  local file = io.open(path, 'rb')
  if file == nil then
    error('make_earth: ' .. path .. ' is missing: install the Debian package xplanet-images (scripts/setup.sh)', 0)
  end
  local bytes = file:read('a')
  file:close()
  return bytes
end

local function write(path, bytes)
  local file = assert(io.open(path, 'wb'))
  file:write(bytes)
  file:close()
end

local function load(name)
  local tex = Texture2D(2, 2)
  if not tex:LoadImage(read(images .. '/' .. name)) then error('make_earth: ' .. name .. ' is not a picture', 0) end
  return tex
end

local day, night = load('earth.jpg'), load('night.jpg')
write(out .. '/earth_day.jpg', Tools.ScaleTexture(day, WIDTH, HEIGHT):EncodeToJPG(QUALITY))
write(out .. '/earth_night.jpg', Tools.ScaleTexture(night, WIDTH, HEIGHT):EncodeToJPG(QUALITY))

-- A Web Mercator tile: pixel rows are latitudes by the inverse Mercator projection, columns
-- longitudes, both sampled from the equirectangular day picture (v = 0 at latitude -90).
local n = 2 ^ ZOOM
local function tile(column, row)
  local tex = Texture2D(TILE, TILE)
  local us = {}
  for x = 0, TILE - 1 do us[x] = (column + (x + 0.5) / TILE) / n end
  for y = 0, TILE - 1 do
    local lat = math.atan(math.sinh(math.pi * (1 - 2 * (row + (y + 0.5) / TILE) / n)))
    local v = (lat + math.pi / 2) / math.pi
    for x = 0, TILE - 1 do tex:SetPixel(x, TILE - 1 - y, day:GetPixelBilinear(us[x], v)) end
  end
  tex:Apply()
  return tex
end

for r = -1, 1 do
  for c = -1, 1 do
    local column, row = CENTRE[1] + c, CENTRE[2] + r
    write(tilesOut .. '/' .. column .. 'X' .. row .. '.jpg', tile(column, row):EncodeToJPG(QUALITY))
  end
end
print('make_earth: written')
