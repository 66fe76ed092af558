-- Texture and picture members of Tools and HttpDownLoad.DownLoadPic (run by
-- tests/tools/ToolsPictureTest.cpp against a picture server on 127.0.0.1).
local function check(c, m) if not c then error(m or 'check failed', 2) end end

check(Tools.get2powHigh(3) == 4 and Tools.get2powHigh(0) == 0 and Tools.get2powLow(1024) == 512, 'powers of two')
local src = Texture2D(4, 4)
src:SetPixel(1, 2, Color(1, 0, 0, 1))
local copy = Tools.DeCompress(src)
check(copy.width == 4 and copy:GetPixel(1, 2).r > 0.99, 'DeCompress')
local big = Tools.ScaleTexture(src, 8, 8)
check(big.width == 8 and big.height == 8, 'ScaleTexture')
local cut = Tools.CutTexture(src, 1, 2, 1, 1, 1, 1)
check(cut.width == 1 and cut:GetPixel(0, 0).r > 0.99, 'CutTexture')
check(Tools.CutTexture(src, 0, 0, 2, 2, 4, 4).width == 4, 'CutTexture scales to the target')
local sprite = Tools.GetSpriteFromTexture(src)
check(sprite ~= nil and sprite.rect.width == 4, 'GetSpriteFromTexture')
local ok = pcall(Tools.LoadLocalPic, '/no/such/file.png')
check(not ok, 'LoadLocalPic of a missing file raises')

local url = PictureHost.Url('/pic/40x20.png')
local got = {}
Tools.LoadTextureFromUrl(url, function(tex, size) got[#got + 1] = {tex, size} end, 'lua.jpg')
Tools.LoadTextureFromUrl(url, function(tex, size) got[#got + 1] = {tex, size} end, 'lua.jpg')
check(Tools.downLoadingDic[url] == 2, 'two callbacks wait')
check(PictureHost.WaitFor(function() return #got == 2 end), 'both called back')
check(got[1][1] == got[2][1] and got[1][1].width == 32 and got[1][2].x == 40 and got[1][2].y == 20,
      'one texture, the original size')
check(Tools.downLoadingDic[url] == nil, 'entry gone')
local path = PictureHost.Persistent() .. '/textures/'
check(Tools.LoadLocalPicSize(path .. 'lua.txt').x == 40, 'LoadLocalPicSize')
check(Tools.LoadLocalPic(path .. 'lua.jpg').width == 32, 'LoadLocalPic')

local done, err = false, nil
local dl = GameObject('dl'):AddComponent('HttpDownLoad')
dl:DownLoadPic(PictureHost.Url('/pic/1000x600.png'), path .. 'big.jpg', function() done = true end,
               function(e) err = e end)
check(PictureHost.WaitFor(function() return done or err end), 'DownLoadPic ends')
check(done and Tools.LoadLocalPic(path .. 'big.jpg').width == 512, 'a 512 square')
check(Tools.ReadTxt(path .. 'big.txt') == '1000|600', 'the size file')

check(Tools.GetAppRealPath() == PictureHost.Persistent(), 'GetAppRealPath on the desktop')
check(Tools.SavePicture(src, 'x') == true, 'SavePicture off Android writes nothing and succeeds')
Tools.Share('', '', 'just text', '')
Tools.ShareTex(src, 'subject', 'text', 'https://example.org')
check(Tools.LoadLocalPic(PictureHost.Persistent() .. '/Image.png').width == 4, 'ShareTex writes Image.png')
check(not pcall(Tools.BrowseFile), 'BrowseFile raises here')
