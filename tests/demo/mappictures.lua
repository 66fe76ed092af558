-- The "Map and pictures" screen: the mosaic from the development server's tiles with its region,
-- the blurred bundle picture and the downloaded picture; a second open takes both from the cache.
Screen.SetResolution(960, 540)
App.Launch()

local function count(text)
  local n = 0
  for _, line in ipairs(App.LogLines()) do
    if line:find(text, 1, true) then n = n + 1 end
  end
  return n
end

local function expect(condition, message)
  if not condition then error(message, 2) end
end

local TILES = 'serve: GET /mappic/orvia/map/'
local PICTURE = 'serve: GET /mappic/pictures/ground_station.png'

Demo.Open('MapPictures')
expect(count('MapPictures: entered') == 1, 'the entry line')
-- The downloads run on real sockets; App.WaitFor runs frames until the line appears (bounded).
for _, line in ipairs({'MapPictures: tiles done', 'MapPictures: picture downloaded'}) do
  if count(line) == 0 then App.WaitFor(line, 60) end
end
expect(count('MapPictures: tiles done') == 1,
       'the tiles never all arrived (' .. count(TILES) .. ' tile requests reached the server)')
expect(count('MapPictures: picture downloaded') == 1, 'the picture never arrived')
expect(count(TILES .. '52X24.jpg 200') == 1 and count(TILES) == 9, 'nine tiles, each asked for once')
expect(count(PICTURE) == 1, 'one download of the picture')
expect(count('失败') == 0, 'no tile failed')
App.RunFrames(2)
App.MatchGolden('mappictures')

-- Taps on the map ask the polygon: the marked point is inside the region, a far corner is not.
-- The marker sits at (583, 558) of the 1920 x 1080 reference; the screen is half of it.
App.Click(292, 279)
App.RunFrames(1)
expect(count('MapPictures: tap inside') == 1, 'a tap on the point lands inside the region')
App.Click(90, 70)
App.RunFrames(1)
expect(count('MapPictures: tap outside') == 1, 'a tap in the corner lands outside')

-- "Reload tiles": every tile is cached now, so the mosaic completes without a request.
App.Click(570, 93)
App.RunFrames(1)
expect(count('MapPictures: tiles done') == 2 and count(TILES) == 9, 'reloaded from the cache')

-- The second open takes the tiles and the picture from the cache: no request reaches the server.
-- This time through the pointer: the back button, then the menu entry.
App.Click(Demo.EntryPosition('Back'))
App.RunFrames(1)
expect(Demo.current() == nil, 'back at the menu')
App.Click(Demo.EntryPosition('MapPictures'))
App.RunFrames(2)
expect(Demo.current() == 'MapPictures', 'opened from the menu')
expect(count('MapPictures: entered') == 2, 'opened again')
expect(count('MapPictures: picture from the cache') == 1, 'the picture came from the cache')
expect(count('MapPictures: tiles done') == 3, 'the cached mosaic completes at once')
expect(count(PICTURE) == 1 and count(TILES) == 9, 'no second download')
Demo.Back()
App.RunFrames(2)
-- A script error in the screen names its chunk and line ("screens.MapPictures:106: ...").
for _, line in ipairs(App.LogLines()) do
  expect(not line:find('MapPictures:%d'), 'a script error: ' .. line)
end
