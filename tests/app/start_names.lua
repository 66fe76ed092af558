-- tests/app/start_resources.sh names: a first launch copies and hot-updates "skin..v2.ab", then
-- loads web bundles that no fix-up listed, one of them named "look..v2".
local function check(ok, what) if not ok then error(what, 2) end end
-- Frames until `done`; the development server answers on its own threads, so bounded by real time.
local function waitFor(done, what)
  local deadline = os.time() + 60
  while not done() do
    if os.time() > deadline then error('timed out waiting for ' .. what) end
    App.RunFrames(1)
  end
end
local function count(text)
  local n = 0
  for _, line in ipairs(App.LogLines()) do
    if line:find(text, 1, true) then n = n + 1 end
  end
  return n
end

App.Launch()
check(App.Logged('需要拷贝？True'), 'a first launch copies')
check(App.Logged('serve: GET /res/Android/skin..v2.ab'), 'the hot update fetched skin..v2.ab')
check(not App.Logged('错误！！！'), 'no error on the way')
local skin = Loader.Instance:LoadAssetBundle('skin..v2')
check(skin ~= nil and skin:GetAssetTxt('note') == 'skin two, updated\n', 'the updated skin bundle is in place')
Loader.Instance:UnLoadBundle('skin..v2')

-- The web bundles: version 0 on the server, so the local manifest lists none of them.
check(not App.Logged('serve: GET /abs/Android/Version.txt'), 'no fix-up ran')
check(BundleLoader.Instance.absVersionConfig_P.fileList['web.ab'] == nil, 'nothing listed locally')
local bundles = BundleLoader.Instance
local got = {}
local function keep(ab) got[#got + 1] = ab or false end
bundles:LoadBundle('web', keep)
waitFor(function() return #got == 1 end, 'the web bundle')
check(got[1] and got[1]:GetAssetTxt('greeting') == 'hello from the web\n', 'an unlisted web bundle is downloaded')
check(count('serve: GET /abs/Android/web.ab') == 1, 'one download')

-- Asked again while it is loaded: the loaded bundle, not a deleted copy and nil.
bundles:LoadBundle('web', keep)
waitFor(function() return #got == 2 end, 'the second answer')
check(got[2] and got[2]:GetAssetTxt('greeting') == 'hello from the web\n', 'the loaded bundle again')
check(count('serve: GET /abs/Android/web.ab') == 1, 'no second download')
local cached = Loader.Instance.PersistentDataPath:gsub('/RES/Android$', '') .. '/ABS/Android/web.ab'
check(io.open(cached, 'rb') ~= nil, 'the good copy stays: ' .. cached)
got[1]:UnLoad(true)

bundles:LoadBundle('look..v2', keep)
waitFor(function() return #got == 3 end, 'look..v2')
check(got[3] and got[3]:GetAssetTxt('note') == 'a second look\n', 'a web bundle named look..v2 loads')
got[3]:UnLoad(true)
print('start names ok')
