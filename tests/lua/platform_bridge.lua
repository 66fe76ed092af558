-- MySDK and its companions through the binding, run by tests/platform/PlatformScriptsTest.cpp in
-- the launch component's environment (results come back through EnvDoString into the functions
-- below). Without the bridge bound (the engine-only script run) there is nothing to test.

local got = {}
local function record(name)
  return function(...) got[#got + 1] = { name = name, n = select('#', ...), ... } end
end
GameStart = {}
for _, n in ipairs({ 'OnWxLoginCallBack', 'OnWXLaunchMiniProgramCallBack', 'OnXMLoginCallBack' }) do
  GameStart[n] = record('GameStart.' .. n)
end
AdManager = {}
for _, n in ipairs({ 'RewardVideoLoaded', 'RewardVideoLoadError', 'onAdShown', 'onAdClicked', 'onAdError',
                     'onAdVideoComplete', 'onAdClosed', 'onAdReward', 'onAdVideoSkipped' }) do
  AdManager[n] = record('AdManager.' .. n)
end
local function last() return got[#got] end
local function same_list(a, b)
  if #a ~= #b then return false end
  for i = 1, #a do if a[i] ~= b[i] then return false end end
  return true
end

local sdk = MySDK.Instance
check(sdk ~= nil and MySDK.Instance == sdk, 'one bridge')
sdk:Startup()

-- Results: any text arrives unchanged, whatever it holds.
local nasty = 'say "hi"\\ \r\n' .. '\0' .. '1 "); os.exit(1) -- ]]'
sdk:OnWxLoginCallBack(nasty)
check(last().name == 'GameStart.OnWxLoginCallBack' and last().n == 1 and last()[1] == nasty, 'WeChat login text unchanged')
sdk:OnWXLaunchMiniProgramCallBack('{"extMsg":"a\\nb"}\n')
check(last().name == 'GameStart.OnWXLaunchMiniProgramCallBack' and last()[1] == '{"extMsg":"a\\nb"}\n', 'mini program text')
sdk:RewardVideoLoaded('ad\\1')
check(last().name == 'AdManager.RewardVideoLoaded' and last()[1] == 'ad\\1', 'RewardVideoLoaded')
check(PlatformTest.LogHas('噢噢噢噢噢噢噢噢哦哦哦哦哦哦哦哦哦RewardVideoLoaded        ad\\1'), 'RewardVideoLoaded log line')
sdk:RewardVideoLoadError('40020 "no fill"')
check(last().name == 'AdManager.RewardVideoLoadError' and last()[1] == '40020 "no fill"', 'RewardVideoLoadError')
check(PlatformTest.LogHas('RewardVideoLoadError        40020 "no fill"'), 'RewardVideoLoadError log line')
sdk:onAdError('e\r')
check(last().name == 'AdManager.onAdError' and last()[1] == 'e\r', 'onAdError')
check(PlatformTest.LogHas('onAdError        e\r'), 'onAdError log line')
for _, n in ipairs({ 'onAdShown', 'onAdClicked', 'onAdVideoComplete', 'onAdClosed', 'onAdReward', 'onAdVideoSkipped' }) do
  sdk[n](sdk)
  check(last().name == 'AdManager.' .. n and last().n == 0, n .. ' calls without arguments')
  check(PlatformTest.LogHas(n .. '        '), n .. ' log line')
end

-- The platform answering by name arrives with the next frame.
local before = #got
PlatformTest.SendResult('OnWxLoginCallBack', 'by name')
check(#got == before, 'not before the frame')
PlatformTest.Step()
check(last().name == 'GameStart.OnWxLoginCallBack' and last()[1] == 'by name', 'by name')

-- WeChat and advertising calls.
sdk:WxLogin()
sdk:WXLaunchMiniProgram('gh_1', 'pages/a', 0)
sdk:InitAd()
sdk:InitAd()
sdk:RequestAd('u1', 'gold', 3)
sdk:ShowRewardAd()
local tex = Texture2D(8, 4)
tex:SetPixel(1, 1, Color(1, 0, 0, 1))
tex:Apply(false, true)
sdk:WxShareImg(0, tex)
local calls = PlatformTest.ActivityCalls()
check(calls[1] == 'WXLogin()', calls[1])
check(calls[2] == 'WXLaunchMiniProgram("gh_1", "pages/a", 0)', calls[2])
check(calls[3] == 'MiMoInit(true)' and calls[4] == 'OnRequestAd("u1", "gold", 3)' and calls[5] == 'ShowRewardAd()',
      'advertising calls')
local bytes = calls[6]:match('^WXShareImg%(0, byte%[(%d+)%]%)$')
check(bytes ~= nil and #calls == 6, tostring(calls[6]))
check(PlatformTest.LogHas('WxShareImg' .. bytes), 'WxShareImg and the byte count with nothing between')
expect_error('no texture', function() sdk:WxShareImg(0, nil) end)
PlatformTest.FailActivityMethod('ShowRewardAd', 'no ad ready')
before = #got
expect_error('no ad ready', function() sdk:ShowRewardAd() end)
check(#got == before, 'a failed call sends no result')

-- InitAD only marks advertising initialised; a fresh bridge shows it.
sdk:DestroySelf()
PlatformTest.Step()
sdk = MySDK.Instance
sdk:InitAD()
sdk:InitAd()
check(#PlatformTest.ActivityCalls() == 6, 'InitAD then InitAd: no MiMoInit')
-- The bridge's state is its own: a script can neither read nor clear it to initialise twice.
for _, name in ipairs({ 'isInitAD', 'isInitAnalytics', 'isInitCrashReport', 'props' }) do
  expect_error("MySDK has no member '" .. name .. "'", function() return sdk[name] end)
  expect_error("MySDK has no member '" .. name .. "'", function() sdk[name] = false end)
end
sdk:InitAd()
check(#PlatformTest.ActivityCalls() == 6, 'still no MiMoInit')

-- Permissions, in order.
sdk:GetPermissions()
local asked = PlatformTest.PermissionRequests()
check(#asked == 16, 'sixteen requests')
check(asked[1] == 'android.permission.WRITE_EXTERNAL_STORAGE' and asked[16] == 'android.permission.REORDER_TASKS', 'ends')
check(asked[12]:sub(1, 16) == '${applicationId}' and asked[13] == 'com.asus.msa.SupplementaryDID.ACCESS', 'the middle')

-- Xiaomi account.
sdk:InitXMSdk()
sdk:AgreePrivacyAgreement()
PlatformTest.SetXiaomiLogin(0, 4200000000123, 'session-abcdef-7788', 'Ann')
sdk:StartXMLogin()
PlatformTest.Settle()
check(last().name == 'GameStart.OnXMLoginCallBack', 'login answered')
check(last()[1] == '0' and last()[2] == '4200000000123' and last()[3] == 'session-abcdef-7788', 'login arguments')
check(PlatformTest.LogHas('login succeed: id=4200000000123 session=<19 chars ...7788>'), 'masked session in the log')
check(not PlatformTest.LogContains('session-abcdef'), 'the session id never in the log')
local info = MiAccountInfo()
info.uid = 9007199254740993
info.sessionId = 's"2'
info.nikename = '小明'
check(info.uid == 9007199254740993 and info.nikename == '小明', 'MiAccountInfo fields')
MyLoginCallback():FinishLoginProcess(5, info)
check(last()[1] == '5' and last()[2] == '9007199254740993' and last()[3] == 's"2', 'FinishLoginProcess')
check(PlatformTest.LogHas('login failed'), 'a non-zero code is a failure')
MyLoginCallback():FinishLoginProcess(-1, nil)
check(last()[1] == '-1' and last()[2] == '' and last()[3] == '', 'no record: empty uid and session')

PlatformTest.SetXiaomiExit(0)
sdk:OnAppExit()
PlatformTest.Settle()
MyExitCallback():OnExit(7)
check(not PlatformTest.QuitRequested(), 'other exit codes stay')
MyExitCallback():OnExit(10001)
check(PlatformTest.QuitRequested(), 'OnExit(10001) quits')

-- Analytics.
check(PlatformTest.EventCount() == 0, 'analytics not started')
sdk:InitAnalytics()
sdk:InitAnalytics()
check(PlatformTest.EventCount() == 1 and PlatformTest.EventName(1) == 'GameInit', 'GameInit once')
local device = sdk:GetAnalyticsDeviceId()
check(type(device) == 'string' and #device > 0, 'device id')
check(same_list(PlatformTest.EventProperties(1), { 'device_Id=' .. device }), 'GameInit properties')

sdk:SetSuperProperties({ server = 'Orvia2' })
sdk:SetSuperProperties(nil)
sdk:SetSuperPropertiesNative({ environment = 'test' })
sdk:TrackAnalytics('First', { a = 1, b = 'x', nested = { 1, 2 }, flag = true }, true)
sdk:TrackAnalytics('Second', { c = 2.5 })
sdk:TrackAnalyticsNative('Third', nil, false)
sdk:TrackAnalytics('Fourth')
sdk:Flush()
check(PlatformTest.EventCount() == 5, 'five events: ' .. PlatformTest.EventCount())
check(same_list(PlatformTest.EventProperties(2),
                { 'a=1', 'b=x', 'environment=test', 'flag=true', 'nested=[1,2]', 'server=Orvia2' }), 'First')
check(same_list(PlatformTest.EventProperties(3), { 'c=2.5', 'environment=test', 'server=Orvia2' }), 'Second: own only')
check(same_list(PlatformTest.EventProperties(4), { 'environment=test', 'server=Orvia2' }), 'Third')
sdk:ClearSuperProperties()
sdk:AnalyticsLogin('acct-1')
sdk:TrackAnalytics('Fifth', {}, true)
sdk:AnalyticsLogOut()
sdk:TrackAnalytics('Sixth', nil, true)
check(same_list(PlatformTest.EventProperties(6), {}), 'no super properties after the clear')
check(PlatformTest.EventAccount(6) == 'acct-1' and PlatformTest.EventAccount(7) == nil, 'account login and logout')
sdk:UserSet({ city = 'Xian' })
sdk:UserSetOnce({ city = 'Beijing', first = 'yes' })
sdk:UserSet(nil)
sdk:UserSetOnce(nil)
check(same_list(PlatformTest.UserProperties(), { 'city=Xian', 'first=yes' }), 'UserSetOnce keeps what is set')
expect_error('property keys must be texts', function() sdk:TrackAnalytics('Bad', { [true] = 1 }) end)
local loop = {}
loop.self = loop
expect_error('nest too deeply', function() sdk:TrackAnalytics('Loop', loop) end)

-- Crash reports (the runner puts a recording reporter in place).
check(#PlatformTest.CrashCalls() == 0, 'crash reports not started')
sdk:InitCrashReport()
sdk:InitCrashReport()
check(same_list(PlatformTest.CrashCalls(), { 'SetDebug(false)', 'Init(0a1b2c3d4e)', 'EnableUnhandledErrorCapture()',
                                             'SetUserId(' .. device .. ')' }), 'crash reporter set up once')
