-- Map and pictures: the map-tile mosaic around a point with a polygon region over it, a picture
-- from a bundle next to its blurred copy, and a picture downloaded from the server and cached.
local Screen = { title = 'Map and pictures' }

local LON, LAT = 116.39, 39.91
local LEVEL = 6                        -- PicDowner's zoom level
local TILE = 256                       -- tile side on the canvas, in reference pixels
local BUNDLE = 'demo/mappictures'
local PICTURE_PATH = 'mappic/pictures/ground_station.png'
local PICTURE_CACHE = 'demo_ground_station.jpg'
-- The region, in the mosaic's normalised coordinates (-1 to 1, origin at its centre, y up).
local REGION = {
  {-0.30, -0.22}, {0.28, -0.40}, {0.62, 0.02}, {0.44, 0.52}, {-0.02, 0.66}, {-0.40, 0.26},
}

local BACKGROUND = Color(0.07, 0.09, 0.14, 1)
local PANEL = Color(0.12, 0.15, 0.22, 1)
local TEXT = Color(0.92, 0.94, 0.98, 1)
local DIM = Color(0.62, 0.68, 0.78, 1)
local ACCENT = Color(1, 0.55, 0.15, 1)

-- One open screen at a time; `view` is nil while the screen is closed.
local view = nil
-- The downloaded picture's texture, kept across the callbacks of one download (see Close).
local picture = nil

local function rect(name, parent, x, y, w, h)
  local rt = GameObject(name):AddComponent('RectTransform')
  rt:SetParent(parent, false)
  rt.anchorMin, rt.anchorMax, rt.pivot = Vector2(0, 0), Vector2(0, 0), Vector2(0, 0)
  rt.anchoredPosition, rt.sizeDelta = Vector2(x, y), Vector2(w, h)
  return rt
end

local function image(name, parent, x, y, w, h, colour)
  local img = rect(name, parent, x, y, w, h).gameObject:AddComponent('Image')
  img.color = colour
  img.raycastTarget = false
  return img
end

local function label(parent, text, x, y, w, h, size, colour, alignment)
  local t = rect('Text', parent, x, y, w, h).gameObject:AddComponent('Text')
  t.text, t.fontSize, t.color = text, size, colour or TEXT
  t.alignment = alignment or TextAnchor.MiddleLeft
  t.raycastTarget = false
  return t
end

local function button(parent, text, x, y, w, h, onClick)
  local img = rect('Button ' .. text, parent, x, y, w, h).gameObject:AddComponent('Image')
  img.color = Color(0.2, 0.42, 0.78, 1)
  local b = img.gameObject:AddComponent('Button')
  b.onClick:AddListener(onClick)
  local caption = label(img.rectTransform, text, 0, 0, w, h, 30, TEXT, TextAnchor.MiddleCenter)
  return b, caption
end

-- Fractional tile column and row of a point: the same Web-Mercator tiling as PicDowner's.
local function tileOf(lon, lat, level)
  local n = 2 ^ level
  local phi = math.rad(math.max(-85.05113, math.min(85.05113, lat)))
  return (lon + 180) / 360 * n, (1 - math.log(math.tan(math.pi / 4 + phi / 2)) / math.pi) / 2 * n
end

local function showTileStatus(v)
  local shown = 0
  for _, cell in ipairs(v.downer.images) do
    if cell.texture ~= nil then shown = shown + 1 end
  end
  v.tileStatus.text = string.format('%d of 9 tiles shown, centre tile %dX%d, zoom %d',
                                    shown, v.centre.x, v.centre.y, LEVEL)
end

local function loadTiles(v)
  v.tileStatus.text = 'Loading the tiles...'
  v.downer:SetLonLat(LON, LAT, function()
    if view ~= v then return end
    showTileStatus(v)
    Debug.Log('MapPictures: tiles done')
  end)
end

-- The polygon mask over the mosaic and what PolyTools says about the marker and the region.
local function buildRegion(v, mosaic, markerPixel)
  local overlay = rect('Region', mosaic, 0, 0, 3 * TILE, 3 * TILE).gameObject:AddComponent('RawImage')
  overlay.color = Color(ACCENT.r, ACCENT.g, ACCENT.b, 0.42)
  overlay.raycastTarget = false
  local poly = overlay.gameObject:AddComponent('PolyImage')
  poly.image = overlay
  local points = {}
  for i, p in ipairs(REGION) do points[i] = Vector2(p[1], p[2]) end
  poly:SetTex(points)  -- the list now holds the corners in the mask's pixels
  v.region = points
  local lo, hi = Vector2(0, 0), Vector2(0, 0)
  PolyTools.PloygonEnvelope(lo, hi, points)
  local inside = PolyTools.IsInPolygon(markerPixel, points)
  v.regionText.text = string.format(
    'Region: %d corners, %d pixels filled, box %.0f-%.0f x %.0f-%.0f px; the point is %s it.',
    #points, #poly:FillPolygon(points), lo.x, hi.x, lo.y, hi.y, inside and 'inside' or 'outside')
end

-- A tap on the mosaic asks the polygon whether the tapped pixel lies in the region.
local function onMosaicTap(v, mosaic)
  local pointer = Input.mousePosition
  local ok, local_ = RectTransformUtility.ScreenPointToLocalPointInRectangle(mosaic, Vector2(pointer.x, pointer.y),
                                                                            Demo.uiCamera)
  if not ok then return end
  local p = Vector2(math.floor(local_.x), math.floor(local_.y))
  local inside = PolyTools.IsInPolygon(p, v.region)
  v.tapText.text = string.format('Tap at %d, %d: %s the region', p.x, p.y, inside and 'inside' or 'outside')
  Debug.Log('MapPictures: tap ' .. (inside and 'inside' or 'outside'))
end

local function buildMap(v, root)
  local X, Y = 150, 110
  image('Frame', root, X - 4, Y - 4, 3 * TILE + 8, 3 * TILE + 8, PANEL)
  local mosaic = rect('Mosaic', root, X, Y, 3 * TILE, 3 * TILE)
  local cells = {}
  for r = 0, 2 do
    for c = 0, 2 do
      local cell = rect(string.format('Tile %d', 3 * r + c), mosaic, c * TILE, (2 - r) * TILE, TILE, TILE)
      cells[3 * r + c + 1] = cell.gameObject:AddComponent('RawImage')
      cells[3 * r + c + 1].color = Color(0.18, 0.2, 0.26, 1)
    end
  end
  v.downer = mosaic.gameObject:AddComponent('PicDowner')
  v.downer.images = cells
  v.downer.defultColor = Color(0.45, 0.2, 0.22, 1)
  v.centre = PicDowner.wgs84_to_tile(LON, LAT, LEVEL)

  -- The point itself, placed from its fractional tile position.
  local fx, fy = tileOf(LON, LAT, LEVEL)
  local mx, my = (fx - (v.centre.x - 1)) * TILE, (3 - (fy - (v.centre.y - 1))) * TILE
  local tap = image('Taps', mosaic, 0, 0, 3 * TILE, 3 * TILE, Color(0, 0, 0, 0))
  tap.raycastTarget = true
  tap.gameObject:AddComponent('Button').onClick:AddListener(function() onMosaicTap(v, mosaic) end)

  label(root, string.format('Tiles around %.2f°E %.2f°N', LON, LAT), X, Y + 3 * TILE + 56, 760, 40, 32, TEXT)
  v.tileStatus = label(root, '', X, Y + 3 * TILE + 14, 760, 36, 26, DIM)
  v.regionText = label(root, '', X, 26, 770, 70, 22, DIM, TextAnchor.UpperLeft)
  buildRegion(v, mosaic, Vector2(math.floor(mx), math.floor(my)))
  image('Marker ring', mosaic, mx - 11, my - 11, 22, 22, Color(1, 1, 1, 1))
  image('Marker', mosaic, mx - 7, my - 7, 14, 14, Color(0.86, 0.1, 0.12, 1))
  v.tapText = label(mosaic, 'Tap the map to test a point', 12, 12, 500, 32, 24, TEXT)
  loadTiles(v)
end

local function blur(v)
  local source = v.bundle and v.bundle:GetAssetTexture('orbit_view')
  if source == nil then return end
  -- The image's configuration is a reference: set in place, it holds for every later blur.
  local config = v.blurred.BlurConfig
  config.radius, config.iteration, config.maxDepth = 1.5, v.passes, 4
  -- SetBlurTexture takes the picture it is given: hand it a copy, not the bundle's asset.
  v.blurred:SetBlurTexture(Tools.DeCompress(source))
  v.blurCaption.text = string.format('BlurImage: %d passes, radius 1.5, half size', v.passes)
end

local function buildPictures(v, root)
  local X = 1010
  label(root, 'A picture and its blur', X, 940, 860, 44, 32, TEXT)
  v.bundle = Loader.Instance:LoadAssetBundle(BUNDLE)
  local source = v.bundle and v.bundle:GetAssetTexture('orbit_view')
  local original = rect('Original', root, X, 680, 416, 234).gameObject:AddComponent('RawImage')
  original.texture = source
  original.raycastTarget = false
  v.original = original
  label(root, 'from the bundle ' .. BUNDLE, X, 640, 416, 34, 22, DIM)
  v.blurred = rect('Blurred', root, X + 444, 680, 416, 234).gameObject:AddComponent('BlurImage')
  v.blurred.Downsample = 1
  v.blurred.raycastTarget = false
  v.blurCaption = label(root, '', X + 444, 640, 416, 34, 22, DIM)
  v.passes = 2
  if source == nil then
    v.blurCaption.text = 'the bundle ' .. BUNDLE .. ' is missing'
  else
    blur(v)
  end
  button(root, 'More blur', X + 444, 150, 260, 72, function()
    v.passes = v.passes % 5 + 1
    blur(v)
  end)
  button(root, 'Reload tiles', X, 150, 260, 72, function() loadTiles(v) end)
end

local function showPicture(v, tex, size, fromCache)
  v.pictureDone = true
  if tex == nil then
    v.pictureCaption.text = 'The download failed (see the log).'
    v.photo.color = Color(0.45, 0.2, 0.22, 1)
    return
  end
  picture = tex
  v.photo.texture = tex
  v.photo.color = Color(1, 1, 1, 1)
  -- The cache holds a square; the size file gives the picture's own proportions back.
  local w = 360
  v.photo.rectTransform.sizeDelta = Vector2(w, math.floor(w * size.y / size.x + 0.5))
  v.pictureCaption.text = string.format('%s\noriginal %d x %d\ncached as %d x %d JPEG',
                                        fromCache and 'From the cache' or 'Downloaded', size.x, size.y,
                                        tex.width, tex.height)
  Debug.Log('MapPictures: picture ' .. (fromCache and 'from the cache' or 'downloaded'))
end

local function buildDownload(v, root)
  local X = 1010
  label(root, 'A downloaded picture', X, 540, 860, 44, 32, TEXT)
  v.photo = rect('Downloaded', root, X, 300, 360, 225).gameObject:AddComponent('RawImage')
  v.photo.color = PANEL
  v.photo.raycastTarget = false
  v.pictureCaption = label(root, 'Downloading...', X + 390, 300, 470, 225, 26, DIM, TextAnchor.UpperLeft)
  local url = Demo.serverBase .. PICTURE_PATH
  label(root, 'GET ' .. PICTURE_PATH, X, 250, 860, 34, 22, DIM)
  v.pictureDone = false
  local returned = false
  Tools.LoadTextureFromUrl(url, function(tex, size)
    if view ~= v then
      -- Closed before the download ended: the picture is nobody's unless a newer view waits.
      if tex ~= nil and not (view and view.waiting) then Object.Destroy(tex) end
      return
    end
    v.waiting = false
    showPicture(v, tex, size, not returned)
  end, PICTURE_CACHE)
  returned = true
  v.waiting = not v.pictureDone
end

function Screen.Open(root)
  print('MapPictures: entered')
  local v = {}
  view = v
  local background = image('Background', root, 0, 0, 0, 0, BACKGROUND).rectTransform
  background.anchorMax = Vector2(1, 1)
  label(root, 'Map and pictures', 150, 990, 800, 70, 44, TEXT)
  buildMap(v, root)
  buildPictures(v, root)
  buildDownload(v, root)
end

function Screen.Close()
  local v = view
  view = nil
  if v == nil then return end
  -- Everything drawn lives under root; what is not: the bundle, and the downloaded texture.
  if v.original and not IsNull(v.original) then v.original.texture = nil end
  if v.bundle then Loader.Instance:UnLoadBundle(BUNDLE) end
  if picture ~= nil then
    if not IsNull(picture) then Object.Destroy(picture) end
    picture = nil
  end
end

return Screen
