-- Masks, tiles, blur, pictures, the share sheet and the pointer relay as a script author meets
-- them in the running app (`vantaro exec` on the staged demo, whose development server serves a
-- picture).
local function check(ok, what) if not ok then error(what, 2) end end
local function expect_error(fragment, f, ...)
  local ok, err = pcall(f, ...)
  check(not ok, "expected an error containing '" .. fragment .. "'")
  check(string.find(tostring(err), fragment, 1, true), "'" .. tostring(err) .. "' lacks '" .. fragment .. "'")
end

Screen.SetResolution(960, 540)
App.Launch()

-- A mask whose polygon reaches a hundred times past its image costs no more than the image.
local maskGo = GameObject('mask')
local raw = maskGo:AddComponent('RawImage')
raw.rectTransform.sizeDelta = Vector2(100, 100)
local poly = maskGo:AddComponent('PolyImage')
poly.image = raw
poly:SetTex({Vector2(-100, -100), Vector2(100, -100), Vector2(100, 100), Vector2(-100, 100)})
check(raw.texture:GetPixel(0, 0).a == 1 and raw.texture:GetPixel(99, 99).a == 1, 'the whole image is inside')

-- Map tiles: beyond the latitude limit the row stays on the grid.
local north, south = PicDowner.wgs84_to_tile(0, 89, 6), PicDowner.wgs84_to_tile(0, -89, 6)
check(north.x == 32 and north.y == 0 and south.y == 63, 'rows on the grid: ' .. tostring(north) .. tostring(south))
expect_error('zoom level 25', PicDowner.wgs84_to_tile, 0, 0, 25)

-- Blur: the configuration is a reference that every blur reads.
local function spot()
  local t = Texture2D(32, 32)
  for y = 0, 31 do for x = 0, 31 do t:SetPixel(x, y, Color(0, 0, 0, 1)) end end
  t:SetPixel(16, 16, Color(1, 1, 1, 1))
  t:Apply()
  return t
end
local blurred = GameObject('blurred'):AddComponent('BlurImage')
local function centre() return Tools.DeCompress(blurred.texture):GetPixel(16, 16).r end
blurred.BlurConfig.radius = 9
check(blurred.BlurConfig.radius == 9, 'a change through BlurConfig stays')
blurred.BlurConfig.radius, blurred.BlurConfig.iteration = 0, 0
blurred:SetBlurTexture(spot())
local sharp = centre()
blurred.BlurConfig.radius = 2
blurred:SetBlurTexture(spot())
local soft = centre()
check(sharp > 0.9 and soft < 0.5, 'the changed radius reached the next blur: ' .. sharp .. ' ' .. soft)
blurred.BlurConfig.iteration = 2147483647
expect_error('BlurConfig.iteration 2147483647 is outside 0..32', function() blurred:SetBlurTexture(spot()) end)
blurred.BlurConfig.iteration, blurred.BlurConfig.maxDepth = 32, 40
blurred:SetBlurTexture(spot())
check(blurred.texture.width == 32, 'the deepest chain comes back to full size')

-- Pictures: bounds that name what they refuse.
local picture = Texture2D(8, 8)
expect_error('is not inside the texture', Tools.CutTexture, picture, 2147483646, 0, 4, 1, 4, 1)
expect_error("'/dev/zero' is not a regular file", Tools.LoadLocalPic, '/dev/zero')

-- A cached picture that is no picture is downloaded again.
local folder = Tools.GetAppRealPath() .. '/textures/'
Tools.SaveTxt('exec_ground.jpg', 'not a picture', folder)
Tools.SaveTxt('exec_ground.txt', '64|64', folder)
local url = Demo.serverBase .. 'mappic/pictures/ground_station.png'
local got, size = nil, nil
Tools.LoadTextureFromUrl(url, function(tex, s) got, size = tex or false, s end, 'exec_ground.jpg')
local deadline = os.time() + 60
while got == nil do
  check(os.time() <= deadline, 'the picture never came')
  App.RunFrames(1)
end
check(got and got.width > 1 and size.x > 1, 'downloaded anew: ' .. tostring(got))
check(Tools.LoadLocalPic(folder .. 'exec_ground.jpg').width == got.width, 'the cache holds the picture now')

-- The share sheet gets only the parts that are given.
Tools.Share('', '', 'just text', '')
check(App.Logged('AndroidActivity.Share("text", "just text")'), 'only the text is shared')

-- A relay hidden while pressed ends the press: no held callback without a finger.
local button = GameObject('hold')
button:AddComponent('RectTransform')
local relay = EventTriggerListener.Get(button)
local held, ups = 0, 0
relay:AddOnDowning(function() held = held + 1 end)
relay:AddOnUpEvent(function() ups = ups + 1 end)
relay:OnPointerDown(PointerEventData())
App.RunFrames(2)
check(held == 2 and relay.isOnDown, 'held while pressed')
button:SetActive(false)
button:SetActive(true)
App.RunFrames(3)
check(not relay.isOnDown and held == 2 and ups == 1, 'hiding ended the press: ' .. held .. ' ' .. ups)
print('exec pictures ok')
