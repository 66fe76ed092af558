-- Draws the pictures of the "Map and pictures" screen: the picture it downloads (/mappic/pictures/)
-- and the picture it blurs (a bundle asset). Its map tiles are cut from the Earth's day picture by
-- the demo build (make_earth.lua). Run from the repository root:
--   build/app/vantaro exec demo/server/make_pictures.lua
-- The output is deterministic; the generated files are committed.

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
os.execute('mkdir -p demo/server/mappic/pictures demo/src/bundles/mappictures_art')
write('demo/server/mappic/pictures/ground_station.png', station():EncodeToPNG())
write('demo/src/bundles/mappictures_art/orbit_view.png', orbit():EncodeToPNG())
print('make_pictures: written')
