-- Draws the pictures of the "Map and pictures" screen: the nine map tiles around the screen's
-- point (served under /mappic/orvia/map/), the picture it downloads (/mappic/pictures/) and the
-- picture it blurs (a bundle asset). Run from the repository root:
--   build/app/vantaro exec demo/server/make_pictures.lua
-- The output is deterministic; the generated files are committed.

local TILE = 256
local LEVEL = 6
local CENTRE = {52, 24}  -- the tile of 116.39 E, 39.91 N at zoom 6

local function write(path, bytes)
  local file = assert(io.open(path, 'wb'))
  file:write(bytes)
  file:close()
end

local function mix(a, b, t)
  return a + (b - a) * t
end

local function clamp01(v)
  return math.max(0, math.min(1, v))
end

-- A made-up relief, continuous over the whole world so that neighbouring tiles join.
local function relief(lon, lat)
  local x, y = math.rad(lon), math.rad(lat)
  return math.sin(x * 21 + 1.3) * math.cos(y * 17) * 0.55
       + math.sin(x * 47 - y * 33 + 0.4) * 0.3
       + math.cos(y * 61 + x * 13) * 0.18
       + math.sin(x * 97 + y * 89) * 0.07
       + 0.12
end

-- Tiny 3 x 5 digits (and "X") for the tile's name in its corner: rows top to bottom.
local GLYPHS = {
  ['0'] = {'111', '101', '101', '101', '111'}, ['1'] = {'010', '110', '010', '010', '111'},
  ['2'] = {'111', '001', '111', '100', '111'}, ['3'] = {'111', '001', '011', '001', '111'},
  ['4'] = {'101', '101', '111', '001', '001'}, ['5'] = {'111', '100', '111', '001', '111'},
  ['6'] = {'111', '100', '111', '101', '111'}, ['7'] = {'111', '001', '010', '010', '010'},
  ['8'] = {'111', '101', '111', '101', '111'}, ['9'] = {'111', '101', '111', '001', '111'},
  ['X'] = {'101', '101', '010', '101', '101'},
}

-- Writes `text` with its top-left corner at (x, top) in pixels from the top, `scale` pixels a dot.
local function label(tex, text, x, top, scale, colour)
  for i = 1, #text do
    local glyph = GLYPHS[text:sub(i, i)]
    for row = 1, 5 do
      for col = 1, 3 do
        if glyph[row]:sub(col, col) == '1' then
          for dy = 0, scale - 1 do
            for dx = 0, scale - 1 do
              local px = x + (i - 1) * 4 * scale + (col - 1) * scale + dx
              local py = top + (row - 1) * scale + dy
              tex:SetPixel(px, tex.height - 1 - py, colour)
            end
          end
        end
      end
    end
  end
end

local function tile(column, row)
  local tex = Texture2D(TILE, TILE)
  local world = TILE * 2 ^ LEVEL
  for py = 0, TILE - 1 do
    local gy = (row * TILE + py + 0.5) / world
    local lat = math.deg(math.atan(math.sinh(math.pi * (1 - 2 * gy))))
    for px = 0, TILE - 1 do
      local lon = (column * TILE + px + 0.5) / world * 360 - 180
      local h = relief(lon, lat)
      local r, g, b
      if h < 0 then
        local d = clamp01(-h * 1.6)
        r, g, b = mix(0.36, 0.10, d), mix(0.62, 0.27, d), mix(0.80, 0.52, d)
      elseif h < 0.04 then
        r, g, b = 0.86, 0.82, 0.62  -- beach
      else
        local e = clamp01((h - 0.04) * 1.4)
        r, g, b = mix(0.42, 0.62, e), mix(0.64, 0.52, e), mix(0.33, 0.34, e)
      end
      -- A graticule every 2.5 degrees.
      local function near(v)
        local m = v / 2.5
        return math.abs(m - math.floor(m + 0.5)) * 2.5
      end
      if near(lon) < 0.012 or near(lat) < 0.012 then
        r, g, b = mix(r, 1, 0.45), mix(g, 1, 0.45), mix(b, 1, 0.45)
      end
      tex:SetPixel(px, TILE - 1 - py, Color(r, g, b, 1))
    end
  end
  label(tex, column .. 'X' .. row, 6, 6, 2, Color(0.08, 0.1, 0.16, 1))
  tex:Apply()
  return tex
end

-- The picture the screen downloads: a ground station's dish under an evening sky, 640 x 400.
local function station()
  local w, h = 640, 400
  local tex = Texture2D(w, h)
  for y = 0, h - 1 do
    for x = 0, w - 1 do
      local t = y / (h - 1)
      local c = Color(mix(0.98, 0.16, t), mix(0.62, 0.22, t), mix(0.36, 0.48, t), 1)
      if y < 110 + 14 * math.sin(x / 70) then
        c = Color(0.17, 0.23, 0.18, 1)
      end
      -- A mast on a base, and the dish: the lower part of a disc tipped toward the sky.
      if math.abs(x - 330) < 10 and y > 100 and y < 250 then
        c = Color(0.55, 0.56, 0.6, 1)
      end
      if math.abs(x - 330) < 60 - (y - 92) and y > 92 and y < 116 then
        c = Color(0.42, 0.43, 0.47, 1)
      end
      local dx, dy = (x - 330) / 150, (y - 250) / 110
      local u, v = dx * 0.8 + dy * 0.6, -dx * 0.6 + dy * 0.8
      if u * u + v * v < 1 and v < 0.25 then
        local shade = 0.72 + 0.25 * u
        c = Color(shade, shade, shade * 1.04, 1)
      end
      tex:SetPixel(x, y, c)
    end
  end
  tex:Apply()
  return tex
end

-- The picture the screen blurs: a satellite over the Earth's limb among stars, 480 x 270.
local function orbit()
  local w, h = 480, 270
  local tex = Texture2D(w, h)
  local seed = 12345
  local function random()
    seed = (seed * 1103515245 + 12345) % 2147483648
    return seed / 2147483648
  end
  for y = 0, h - 1 do
    for x = 0, w - 1 do
      tex:SetPixel(x, y, Color(0.02, 0.03, 0.09 + 0.08 * y / h, 1))
    end
  end
  for _ = 1, 160 do
    local x, y, v = math.floor(random() * w), math.floor(random() * h), 0.5 + 0.5 * random()
    tex:SetPixel(x, y, Color(v, v, v, 1))
  end
  for y = 0, h - 1 do
    for x = 0, w - 1 do
      local d = math.sqrt((x - 240) ^ 2 + (y + 900) ^ 2) - 1000
      if d < 0 then
        local t = clamp01(-d / 120)
        tex:SetPixel(x, y, Color(mix(0.35, 0.07, t), mix(0.6, 0.25, t), mix(0.95, 0.55, t), 1))
      elseif d < 14 then
        local a = 1 - d / 14
        local old = tex:GetPixel(x, y)
        tex:SetPixel(x, y, Color(mix(old.r, 0.5, a), mix(old.g, 0.75, a), mix(old.b, 1, a), 1))
      end
      -- The satellite: a body with two solar panels.
      local sx, sy = x - 300, y - 190
      if math.abs(sx) < 14 and math.abs(sy) < 10 then
        tex:SetPixel(x, y, Color(0.85, 0.78, 0.45, 1))
      elseif math.abs(sy) < 7 and math.abs(sx) >= 18 and math.abs(sx) < 70 then
        local line = (math.abs(sx) % 9 < 1) and 0.1 or 0
        tex:SetPixel(x, y, Color(0.16 + line, 0.3 + line, 0.7 + line, 1))
      elseif math.abs(sy) < 2 and math.abs(sx) < 18 then
        tex:SetPixel(x, y, Color(0.7, 0.7, 0.72, 1))
      end
    end
  end
  tex:Apply()
  return tex
end

local here = io.open('demo/server/make_pictures.lua')
if here == nil then error('make_pictures: run it from the repository root', 0) end
here:close()
local tiles = 'demo/server/mappic/orvia/map/'
os.execute('mkdir -p ' .. tiles .. ' demo/server/mappic/pictures demo/src/bundles/mappictures_art')
for r = -1, 1 do
  for c = -1, 1 do
    local column, row = CENTRE[1] + c, CENTRE[2] + r
    write(tiles .. column .. 'X' .. row .. '.jpg', tile(column, row):EncodeToJPG(90))
  end
end
write('demo/server/mappic/pictures/ground_station.png', station():EncodeToPNG())
write('demo/src/bundles/mappictures_art/orbit_view.png', orbit():EncodeToPNG())
print('make_pictures: written')
