-- The copy, the hot update, HttpDownLoad and BundleLoader as scripts drive them.
-- tests/core/HotUpdateScriptTest.cpp runs this file against its servers; without the core bound
-- (the engine-only script run) there is nothing to test.

local loader = Loader.Instance
loader.ServerResPath = HotHost.ResBase()
local res = loader.PersistentDataPath

-- First launch: a copy is needed, and it reports each file before copying it.
local need, err
loader:CheckNeedCopyVersion(function(b) need = b end, function(e) err = e end)
check(HotHost.RunUntil(function() return need ~= nil or err ~= nil end), 'CheckNeedCopyVersion answers')
check(need == true and err == nil, 'the first launch needs a copy')

local done, progress = false, {}
loader:CopyRes(function() done = true end, function(f) progress[#progress + 1] = f end, function(e) err = e end)
check(HotHost.RunUntil(function() return done or err ~= nil end), 'CopyRes ends')
check(done and err == nil, 'CopyRes completes: ' .. tostring(err))
check(#progress == 2 and near(progress[1], 0.5) and near(progress[2], 1), 'CopyRes progress')
check(HotHost.Read(res .. '/ui/b.ab') == 'B1', 'the packaged file is in place')
check(loader.versionConfig_P.resVersion == 1, 'the persistent manifest is the packaged one')

need = nil
loader:CheckNeedCopyVersion(function(b) need = b end, function(e) err = e end)
check(HotHost.RunUntil(function() return need ~= nil end) and need == false, 'no copy at the same version')

-- The hot update: a.ab changed, ui/b.ab gone, c.ab new.
done, progress = false, {}
loader:HotUpdate(function() done = true end, function(f) progress[#progress + 1] = f end, function(e) err = e end)
check(HotHost.RunUntil(function() return done or err ~= nil end), 'HotUpdate ends')
check(done and err == nil, 'HotUpdate completes: ' .. tostring(err))
check(#progress == 3 and near(progress[3], 1), 'one report per entry')
check(HotHost.Read(res .. '/a.ab') == 'A2' and HotHost.Read(res .. '/c.ab') == 'C2', 'new files in place')
check(not HotHost.Exists(res .. '/ui/b.ab'), 'the vanished file is deleted')
check(loader.versionConfig_P.resVersion == 2, 'the version moved')
check(loader.versionConfig_P.fileList['c.ab'] ~= nil and loader.versionConfig_P.fileList['ui/b.ab'] == nil,
      'the manifest records what is in place')

-- Missing callbacks are skipped.
loader:HotUpdate(nil, nil, nil)
HotHost.RunFrames(5)

-- DeleteDirectory
HotHost.Write(HotHost.Persistent() .. '/scratch/deep/x.txt', 'x')
loader:DeleteDirectory(HotHost.Persistent() .. '/scratch')
check(not HotHost.Exists(HotHost.Persistent() .. '/scratch'), 'DeleteDirectory removes the folder')

-- HttpDownLoad: one download, then the component is gone.
local target = HotHost.Persistent() .. '/single.bin'
local dl = GameObject('download'):AddComponent(HttpDownLoad)
check(dl.progress == 0 and dl.isDone == false, 'a new downloader has not started')
expect_error('read-only', function() dl.progress = 0.5 end)
expect_error('read-only', function() dl.isDone = true end)
local got = false
dl:DownLoad(HotHost.ResBase() .. 'c.ab', target, function() got = true end, function(e) err = e end)
check(HotHost.RunUntil(function() return got or err ~= nil end) and got, 'DownLoad calls back')
check(HotHost.Read(target) == 'C2', 'DownLoad wrote the body')
HotHost.RunFrames(1)
check(IsNull(dl), 'the downloader destroyed itself')

local failed
local bad = GameObject('download'):AddComponent(HttpDownLoad)
bad:DownLoad(HotHost.ResBase() .. 'none.ab', target, function() got = 'twice' end, function(e) failed = e end)
check(HotHost.RunUntil(function() return failed ~= nil end), 'a failed DownLoad calls errCallBack')
check(failed == 'HTTP/1.1 404 Not Found' and HotHost.Read(target) == 'C2', 'the target stays: ' .. tostring(failed))

local idle = GameObject('download'):AddComponent(HttpDownLoad)
idle:DestroyThis()
check(IsNull(idle), 'DestroyThis destroys at once')

-- BundleLoader: the fix-up, then one download for two simultaneous requests.
local bundles = BundleLoader.Instance
check(bundles.platform == '/Android', 'platform')
bundles.serverResPath = HotHost.WebBase()
check(bundles.serverResPath == HotHost.WebBase(), 'serverResPath is writable')
local fixed
bundles:FixBundles(function() fixed = true end, function(e) err = e end)
check(HotHost.RunUntil(function() return fixed or err ~= nil end) and fixed, 'FixBundles completes')
check(bundles.absVersionConfig_P.resVersion == 4, 'the server manifest is adopted')

local first, second
bundles:LoadBundle('hello', function(info) first = info end, false)
bundles:LoadBundle('hello', function(info) second = info end)
check(HotHost.RunUntil(function() return first ~= nil and second ~= nil end), 'both requests are answered')
check(first:GetAssetTxt('greeting') == 'hello from the web', 'the bundle loads')
first.referenceCount = first.referenceCount + 1
check(second.referenceCount == 2, 'both callbacks got the same ABInfo')
check(HotHost.Hits('hello.ab') == 1, 'one download for both')
first:UnLoad(true)

local forced
bundles:LoadBundle('hello', function(info) forced = info end, true)
check(HotHost.RunUntil(function() return forced ~= nil end) and HotHost.Hits('hello.ab') == 2, 'forceLoad downloads again')
forced:UnLoad(true)

local none = 'unset'
bundles:LoadBundle('../outside', function(info) none = info end, false)
check(none == nil, 'an unsafe name gives none')
