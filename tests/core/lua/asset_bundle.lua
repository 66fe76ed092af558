-- ABInfo.ab is an asset bundle scripts can use.

local src = TestHost.persistent .. '/src'
TestHost.WriteFile(src .. '/bundles/main/bundle.json', '{"name":"ui/main"}')
TestHost.WriteFile(src .. '/bundles/main/readme.txt', 'hello')
TestHost.WriteFile(src .. '/bundles/main/notes.txt', 'second')
TestHost.WriteFile(src .. '/bundles/main/Card.prefab.json', '{"name":"Card"}')
TestHost.WriteFile(src .. '/bundles/level/bundle.json', '{"name":"scenes/level"}')
TestHost.WriteFile(src .. '/bundles/level/Level.scene.json', '{"objects":[]}')
TestHost.WriteFile(src .. '/lua/Main.lua', 'return 1')
local loader = Loader.Instance
check(TestHost.Pack(src, loader.LocalAssetPath) == '', 'packed')
loader:LoadManifest()

local info = loader:LoadAssetBundle('ui/main')
local ab = info.ab
check(ab.name == 'ui/main.ab' or ab.name == 'ui/main', 'name: ' .. tostring(ab.name))
check(ab:Contains('readme') and not ab:Contains('nothing'), 'Contains')

local names = ab:GetAllAssetNames()
check(#names == 3, 'three assets, got ' .. #names)
check(#ab:GetAllScenePaths() == 0, 'no scenes in an asset bundle')

-- LoadAsset with and without a type (class table or name).
check(ab:LoadAsset('readme').text == 'hello', 'any type')
check(ab:LoadAsset('readme', TextAsset).text == 'hello', 'class table')
check(ab:LoadAsset('readme', 'TextAsset').text == 'hello', 'type name')
check(ab:LoadAsset('readme', Texture2D) == nil, 'a type the asset is not')
check(ab:LoadAsset('Card', GameObject) ~= nil, 'prefabs load as GameObject')
expect_error("'Nonsense' is not an asset type", function() ab:LoadAsset('readme', 'Nonsense') end)

local texts = ab:LoadAllAssets(TextAsset)
check(#texts == 2, 'all text assets')
check(#ab:LoadAllAssets() == 3, 'all assets')

-- A scene bundle lists its scene.
local level = AssetBundle.LoadFromFile(loader.LocalAssetPath .. '/scenes/level.ab')
local scenes = level:GetAllScenePaths()
check(#scenes == 1 and scenes[1]:find('Level', 1, true), 'scene path')
level:Unload(true)

ab:Unload(true)
TestHost.Step()
check(IsNull(ab), 'an unloaded bundle is gone')
