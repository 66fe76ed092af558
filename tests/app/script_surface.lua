-- vantaro exec: the members the app's scripts rely on, by their exact names (misspellings
-- included), are reachable from Lua. No method is called: a method is
-- looked up (it must be a function), a field or property is read. Every missing name is reported
-- at once, as Class.member.

-- Class members on the class table: static methods, static fields and properties, enum values.
local statics = {
  GameLaunch = {'Instance', 'RegTimer', 'RegApplicationPause', 'RegApplicationDestroy',
                'startScreenWidth', 'startScreenHeight'},
  Loader = {'Instance'},
  BundleLoader = {'Instance'},
  AudioManager = {'Instance'},
  MaskWordMgr = {'Instance', 'filter'},
  NetManager = {'Instance'},
  TcpNetManager = {'Instance', 'overWebSocket'},
  MySDK = {'Instance'},
  PuzzleManager = {'Instance', 'RotateVector2'},
  MaskImgHelper = {'Instance'},
  PicDowner = {'Init'},
  PolyTools = {'FillPolygon', 'PloygonEnvelope', 'IsInPolygon'},
  EventTriggerListener = {'Get'},
  PassPredictor = {'Predict'},
  SunPosition = {'SubSolarPoint'},
  DayNightMap = {'Paint'},
  Server = {'MITest', 'Local', 'Test', 'Boss', 'App', 'LocalQuillo', 'Orvia2', 'Orvia2Test', 'Qudao'},
  Tools = {
    -- orbit sampling and geography
    'GetLonLat', 'GetLonLatByPosition', 'GetLocalDirByLonLat', 'GetPosFromLatAndLong',
    'ConvertDigitalToDegrees', 'EarthRayCastHit', 'GetTrackPosList', 'GetChangeTrackPosList',
    -- dates and times
    'GetTimeSp', 'SetDateTime', 'GetDateTimeNow', 'GetTimeSpNow', 'GetSecondInDay',
    'GetDateTimeFromSpan', 'GetTimeString', 'DateTimeFormat', 'GetMonthAndDay', 'GetMonthDays',
    'GetWeek', 'GetDateTimeFromTicks', 'GetTimeSpFromYMDHMS', 'DTToSp',
    'GetDateTimeCorrectDayFromSpan', 'GetTimeToTomorrow', 'IsInSameWeek',
    -- textures and pictures
    'ScreenShot', 'DeCompress', 'SavePicture', 'GetAppRealPath', 'Share', 'ShareTex',
    'LoadTextureFromUrl', 'LoadLocalPic', 'LoadLocalPicSize', 'ScaleTexture', 'CutTexture',
    'get2powHigh', 'get2powLow', 'GetSpriteFromTexture', 'SelectPic', 'BrowseFile',
    -- device, text, random, network
    'GetDeviceInfos', 'CheckPermission', 'CopyString', 'IsSkipGuide', 'RegWx', 'SaveTxt', 'ReadTxt',
    'StringGetLen', 'SubString', 'StringIsNullOrEmpty', 'IsNumber', 'CalculateLengthOfText',
    'InterceptContent', 'GetStrHash', 'GetGuid', 'StringToBase64', 'TryParseHtmlString',
    'GetRandomNum', 'GetRandomNumInt', 'GetRandomString', 'GetIPType', 'GetIPAddress', 'IsIPAddress',
    'GetIpv6Ip',
    -- scene objects and UI placement
    'GetType', 'GetOrAddComponent', 'AddBoxCollider', 'RemoveBoxCollider', 'SetSceneObjectLayer',
    'SetRenderQueue', 'SetRenderFloat', 'SetMat', 'ParticleSetColor', 'GetDepthOfField', 'FuckPoint',
    'World2UIPos', 'ScreenPointToWorldPoint', 'GetUIBetween',
  },
}

local function component(class)
  return function() return GameObject('surface ' .. class):AddComponent(class) end
end
local function instance(class)
  return function() return _G[class].Instance end
end

-- Instance members: how to get an instance, and the names read from it.
local instances = {
  GameLaunch = {
    make = instance('GameLaunch'),
    methods = {
      'Startup', 'DestroySelf', 'StartGame', 'ReStartGame', 'EnvDoString', 'OnPresseReturn',
      'ScreenShot', 'DoScreenShot',
    },
    fields = {
      'tempBaseCamera', 'uiCam', 'lb', 'uiRoot', 'uiNormal', 'uiTips', 'uiGuide', 'uiSuperTips',
      'uiLoading', 'uiCanvas', 'assetsFromResource', 'assetsFromStreaming', 'server', 'isAudit',
      'isNeedMaskWord', 'isIpv6',
    },
  },
  LuaBehaviour = {
    make = component('LuaBehaviour'),
    methods = {'Get', 'GetSceneObject', 'SetObjectsActive', 'Destroy'},
  },
  VersionConfig = {
    make = function() return VersionConfig() end,
    methods = {'AddFile', 'DelFile', 'UpdateFile', 'CompareVersion'},
    fields = {'resVersion', 'fileList'},
  },
  DownLoadFileInfo = {
    make = function() return DownLoadFileInfo('a', 'b') end,
    fields = {'fileName', 'fileMD5', 'fileOperation'},
  },
  ['Loader.ChannelConfig'] = {
    make = function() return Loader.ChannelConfig() end,
    fields = {'environment', 'loginSDK'},
  },
  Loader = {
    make = instance('Loader'),
    methods = {
      'Startup', 'DestroySelf', 'LoadChannelConfig', 'LoadManifest', 'LoadLua', 'GetLua',
      'HasAssetBundle', 'LoadAssetBundle', 'UnLoadBundle', 'GetAB', 'GetGO', 'GetAudioClip',
      'GetAllAudioClips', 'GetAtlas', 'GetTexture', 'GetTxt', 'GetMaterial', 'LoadSceneLocal',
      'LoadScene', 'ClearAll', 'ClearBut', 'CheckNeedCopyVersion', 'CopyRes', 'DeleteDirectory',
      'HotUpdate',
    },
    fields = {
      'platform', 'VersionPath_S', 'VersionPath_P', 'StreamingAssetsPath', 'PersistentDataPath',
      'platformPath', 'LocalAssetPath', 'ServerResPath', 'versionConfig_P', 'channelConfig',
    },
  },
  ABInfo = {
    make = function() return ABInfo() end,
    methods = {
      'UnLoad', 'GetAssetGO', 'GetAssetAtlas', 'GetAssetTexture', 'GetAssetTxt',
      'GetAssetMaterial', 'GetAllTextures', 'GetAllAudioClips', 'GetAudioClip',
    },
    fields = {'ab', 'referenceCount'},
  },
  HttpDownLoad = {
    make = component('HttpDownLoad'),
    methods = {'DownLoad', 'DownLoadPic', 'DestroyThis'},
    fields = {'progress', 'isDone'},
  },
  BundleLoader = {
    make = instance('BundleLoader'),
    methods = {'Startup', 'DestroySelf', 'FixBundles', 'LoadBundle'},
  },
  AudioManager = {
    make = instance('AudioManager'),
    methods = {'Startup', 'DestroySelf', 'PlayBGM', 'PlayEvent', 'StopEvent', 'SetRTPC'},
  },
  MaskWordMgr = {make = instance('MaskWordMgr'), methods = {'Startup', 'DestroySelf'}},
  Track3DTools = {
    make = component('Track3DTools'),
    methods = {
      'Init', 'SetIsPause', 'SetTime', 'SetDrawing', 'SetUpdateTime', 'GetEnterTime',
      'CheckPointState', 'GetTimeOfPoint', 'GetSpeed',
    },
    fields = {'satellite'},
  },
  Track2DTools = {
    make = component('Track2DTools'),
    methods = {'Init', 'SetIsPause', 'SetTime', 'Clear'},
    fields = {'mapWidth', 'mapHeight', 'splineItem', 'imgSatellite'},
  },
  SatelliteTrackFree = {
    make = component('SatelliteTrackFree'),
    methods = {
      'Stay', 'Init', 'MoveTo', 'SetCenterIsRotating', 'SetUpdateTime', 'GetCurPos',
      'GetCurMoveToPos', 'SpeedUp', 'GetMoveTime', 'SetPause', 'SetDrawing', 'SetIconRect',
      'RemoveIconRect',
    },
    fields = {'sate', 'sateModel'},
  },
  Track3DProTools = {
    make = component('Track3DProTools'),
    methods = {
      'Stay', 'InitFree', 'Init', 'MoveTo', 'SetCenterIsRotating', 'SetUpdateTime', 'GetMoveTime',
      'SetPause', 'SetDrawing', 'SetIconRect', 'RemoveIconRect',
    },
    fields = {'sateModel', 'type', 'sate', 'curTime', 'points'},
  },
  Track2DProTools = {
    make = component('Track2DProTools'),
    methods = {'Init', 'SetIsPause', 'SetTime', 'Clear'},
    fields = {'mapWidth', 'mapHeight', 'splineItem', 'imgSatellite'},
  },
  TimeLine = {
    make = component('TimeLine'),
    methods = {
      'Init', 'SetTimeScale', 'SetIsPause', 'SetTime', 'SetAuto', 'GetCenterTimeString',
      'GetCenterTimeSp', 'OnBeginDrag', 'OnDrag', 'OnEndDrag',
    },
    fields = {'curTimeScale'},
  },
  Earth = {make = component('Earth'), methods = {'SetTimeDiff', 'SetUpdateTime', 'SetIsPause', 'SetTime'}},
  SatelliteMove = {
    make = component('SatelliteMove'),
    methods = {'MoveTo', 'SpeedUp', 'Stop'},
    fields = {'sateTrans'},
  },
  VRCamCtrl = {make = component('VRCamCtrl'), fields = {'CurrentAngles'}},
  UIFollow = {make = component('UIFollow'), methods = {'Init', 'SetIsActive', 'SetIsShow'}},
  UIContentLine = {
    make = component('UIContentLine'),
    methods = {'SetPoint', 'PlayAnim'},
    fields = {'point1', 'point2'},
  },
  SatellitePart = {make = component('SatellitePart'), fields = {'partId', 'targetPos', 'targetRotation'}},
  SatelliteObject = {make = component('SatelliteObject'), fields = {'energyAnimator'}},
  PuzzleManager = {
    make = instance('PuzzleManager'),
    methods = {
      'Startup', 'DestroySelf', 'InitPuzzle', 'GetUVRect', 'OnPuzzleItemBeginDrag',
      'OnPuzzleItemEndDrag', 'OnPuzzleItemDrag', 'OnPuzzleItemInitializePotentialDrag',
      'OnPuzzleMoveOutPool', 'OnPuzzleMoveInPool', 'OnPuzzleMove', 'OnPuzzleRotate',
      'CheckComplete', 'SaveCurData',
    },
    fields = {
      'pm', 'mLoopListView', 'puzzleBgTrans', 'puzzleItem', 'scrollViewTrans', 'mainTex',
      'gridSize', 'curPuzzles', 'grids', 'cam', 'shadowItem', 'onDragPuzzleParent', 'isRotate',
    },
  },
  MaskImgHelper = {
    make = instance('MaskImgHelper'),
    methods = {'Startup', 'DestroySelf', 'SetImage'},
    fields = {'pm', 'mat'},
  },
  PicDowner = {make = component('PicDowner'), methods = {'SetLonLat'}, fields = {'images', 'defultColor'}},
  PolyImage = {
    make = component('PolyImage'),
    methods = {'SetTex', 'FillPolygon', 'PloygonEnvelope', 'IsInPolygon'},
    fields = {'image'},
  },
  BlurImage = {
    make = component('BlurImage'),
    methods = {'SetBlurTexture'},
    fields = {'BlurConfig', 'Downsample'},
  },
  NetManager = {
    make = instance('NetManager'),
    methods = {'Startup', 'DestroySelf', 'Init', 'Post', 'PostWithIp', 'PUT'},
  },
  TcpNetManager = {
    make = instance('TcpNetManager'),
    methods = {'Startup', 'DestroySelf', 'InitActions', 'Connection', 'ReConnect', 'Close', 'SendMessage'},
    fields = {'ip', 'port'},
  },
  MySDK = {
    make = instance('MySDK'),
    methods = {
      'Startup', 'DestroySelf', 'GetPermissions', 'WxLogin', 'WxShareImg', 'WXLaunchMiniProgram',
      'InitXMSdk', 'AgreePrivacyAgreement', 'StartXMLogin', 'OnAppExit', 'InitAD', 'InitAd',
      'RequestAd', 'ShowRewardAd', 'OnWxLoginCallBack', 'OnWXLaunchMiniProgramCallBack',
      'RewardVideoLoaded', 'RewardVideoLoadError', 'onAdShown', 'onAdClicked', 'onAdError',
      'onAdVideoComplete', 'onAdClosed', 'onAdReward', 'onAdVideoSkipped', 'InitCrashReport',
      'InitAnalytics', 'GetAnalyticsDeviceId', 'TrackAnalytics', 'TrackAnalyticsNative',
      'UserSetOnce', 'UserSet', 'SetSuperProperties', 'SetSuperPropertiesNative',
      'ClearSuperProperties', 'AnalyticsLogin', 'AnalyticsLogOut', 'Flush',
    },
  },
  MiAccountInfo = {make = function() return MiAccountInfo() end, fields = {'uid', 'sessionId', 'nikename'}},
  TypeWriterText = {
    make = component('TypeWriterText'),
    methods = {'SetText', 'TypeWriterString', 'SetTextDirectly'},
    fields = {'IsTyping', 'typerSpaceTime', 'onComplete'},
  },
  HorScrollController = {
    make = component('HorScrollController'),
    methods = {'SetItems', 'MoveToPage', 'OnBeginDrag', 'OnDrag', 'OnEndDrag'},
    fields = {
      'm_items', 'selfCanDrag', 'startIndex', 's_rect', 'minMaxIndex', 'OnMoveHandler',
      'OnMoveEndHandler', 'curIndex',
    },
  },
  HorizontalScrollScaleCtrl = {make = component('HorizontalScrollScaleCtrl'), methods = {'SetIsScaler'}},
  CircleLayoutGroup = {
    make = component('CircleLayoutGroup'),
    methods = {'CalculateRadial', 'Hypodispersion', 'Sector', 'SetLayout'},
  },
  ScrollCircle = {make = component('ScrollCircle'), methods = {'OnBeginDrag', 'OnDrag', 'OnEndDrag'}},
  FlipAnimation = {make = component('FlipAnimation'), methods = {'Play'}, fields = {'duration'}},
  DragEnhanceView = {make = component('DragEnhanceView'), methods = {'SetScrollView'}},
  UGUIEnhanceItem = {
    make = component('UGUIEnhanceItem'),
    methods = {'SetAction', 'SetItemDepth', 'SetSelectState'},
  },
  EventTriggerListener = {
    make = function() return EventTriggerListener.Get(GameObject('surface relay')) end,
    methods = {
      'AddOnClickEvent', 'RemoveOnClickEvent', 'AddOnDownEvent', 'RemoveOnDownEvent',
      'AddOnEnterEvent', 'RemoveOnEnterEvent', 'AddOnExitEvent', 'RemoveOnExitEvent',
      'AddOnUpEvent', 'RemoveOnUpEvent', 'AddOnDragEvent', 'RemoveOnDragEvent',
      'AddOnDragOutEvent', 'RemoveOnDragOutEvent', 'AddOnSelectEvent', 'RemoveOnSelectEvent',
      'AddOnUpdateSelectEvent', 'RemoveOnUpdateSelectEvent', 'AddOnDowning', 'OnPointerClick',
      'OnPointerDown', 'OnPointerEnter', 'OnPointerExit', 'OnPointerUp', 'OnBeginDrag', 'OnDrag',
      'OnEndDrag', 'OnSelect', 'OnUpdateSelected',
    },
    fields = {
      'onClick', 'onDown', 'onEnter', 'onExit', 'onUp', 'onBeginDrag', 'onDrag', 'onEndDrag',
      'onDowning', 'onSelect', 'onUpdateSelect', 'isOnDown',
    },
  },
  UISafeFit = {make = component('UISafeFit'), methods = {'Recovery'}},
  AdaptiveFullScreen = {make = component('AdaptiveFullScreen'), methods = {'SetImageSize'}},
  UITouch = {
    make = component('UITouch'),
    methods = {
      'SetBeginDragAction', 'SetDragAction', 'SetEndDragAction', 'SetOnPointerDownAction',
      'SetOnPointerUpAction',
    },
  },
  MouseEventTrigger = {make = component('MouseEventTrigger'), fields = {'onMouseDown', 'onMouseUp'}},
  VcCodeController = {
    make = component('VcCodeController'),
    methods = {'Init'},
    fields = {'inputField', 'numItemList'},
  },
  InputItemController = {make = component('InputItemController'), methods = {'SetSelect', 'SetNumber'}},
}

local missing, broken = {}, {}

local function classTable(name)
  local t = _G
  for part in name:gmatch('[^.]+') do
    local ok, v = pcall(function() return t[part] end)
    if not ok or v == nil then return nil end
    t = v
  end
  return t
end

-- Reads target[name]; a name that is not bound goes to `missing`, one that cannot be read or is
-- of the wrong kind to `broken`.
local checked = 0
local function check(class, target, name, wantMethod)
  checked = checked + 1
  local ok, value = pcall(function() return target[name] end)
  if not ok then
    if tostring(value):find('has no member', 1, true) then
      missing[#missing + 1] = class .. '.' .. name
    else
      broken[#broken + 1] = class .. '.' .. name .. ' (' .. tostring(value) .. ')'
    end
  elseif wantMethod and type(value) ~= 'function' then
    broken[#broken + 1] = class .. '.' .. name .. ' (a ' .. type(value) .. ', not a method)'
  end
end

local classes = {}
for class in pairs(statics) do classes[#classes + 1] = class end
for class in pairs(instances) do if statics[class] == nil then classes[#classes + 1] = class end end
table.sort(classes)

for _, class in ipairs(classes) do
  local cls = classTable(class)
  if cls == nil then
    missing[#missing + 1] = class .. ' (class)'
  else
    for _, name in ipairs(statics[class] or {}) do check(class, cls, name, false) end
    local entry = instances[class]
    if entry ~= nil then
      local ok, object = pcall(entry.make)
      if not ok or object == nil then
        broken[#broken + 1] = class .. ' (no instance: ' .. tostring(object) .. ')'
      else
        for _, name in ipairs(entry.methods or {}) do check(class, object, name, true) end
        for _, name in ipairs(entry.fields or {}) do check(class, object, name, false) end
      end
    end
  end
end

-- Both constructor forms of a difference entry.
local ok, entry = pcall(function() return DownLoadFileInfo('f', 'm', 2) end)
if not ok or entry.fileOperation ~= 2 then broken[#broken + 1] = 'DownLoadFileInfo(name, md5, operation)' end
ok, entry = pcall(function() return DownLoadFileInfo('f', 'm') end)
if not ok or entry.fileOperation ~= 0 then broken[#broken + 1] = 'DownLoadFileInfo(name, md5)' end

if #missing > 0 or #broken > 0 then
  error(('%d of %d members missing: %s%s'):format(#missing, checked, table.concat(missing, ', '),
        #broken > 0 and ('; not usable: ' .. table.concat(broken, '; ')) or ''), 0)
end
print(('surface ok: %d members'):format(checked))
