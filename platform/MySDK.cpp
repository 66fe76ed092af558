/*
 * Carries calls in both directions between the game and the phone's services. Outgoing methods
 * pass their arguments to an object from Services, such as the activity, the Xiaomi SDK, analytics
 * or the crash reporter. Answers sent by name arrive through the receiver that Awake registers;
 * CallResultMethod picks the matching method, which hands a line of Lua to RunScript. Awake must
 * have run before such answers can arrive, and Update has to keep running for queued main-thread
 * work. Analytics calls that carry a property set share the props field, which FillProps
 * overwrites each time.
 */
#include "platform/MySDK.h"

#include <memory>
#include <stdexcept>

#include "core/GameLaunch.h"
#include "engine/asset/Graphics.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Texture2D.h"
#include "engine/log/Log.h"
#include "engine/platformsvc/MainThread.h"
#include "engine/platformsvc/ResultMessages.h"
#include "engine/platformsvc/Services.h"
#include "platform/MyExitCallback.h"
#include "platform/MyLoginCallback.h"
#include "platform/PlatformSettings.h"
#include "platform/ScriptCall.h"

namespace vantaro {
namespace {

using engine::platformsvc::ActivityArg;
using engine::platformsvc::Services;

// Every analytics call goes to the SDK's default instance.
constexpr std::string_view kDefaultInstance = "";

// The arguments are matched by position on the platform side, so their order and types in each
// caller below are part of the contract with the activity's method.
void CallActivity(std::string_view method, std::vector<ActivityArg> args = {}) {
  Services::activity().Call(method, std::move(args));
}

// A readable, uncompressed copy of any texture: drawn into a temporary linear render target and
// read back (the picture utilities' DeCompress, until they exist).
engine::Texture2D* ReadableCopy(const engine::Texture& source) {
  // The copy keeps the source's size. It is a new object that the caller has to destroy;
  // WxShareImg does so through DestroyAtEnd.
  const int width = source.width();
  const int height = source.height();
  engine::RenderTexture* target = engine::RenderTexture::GetTemporary(
      width, height, 0, engine::RenderTextureFormat::Default, engine::RenderTextureReadWrite::Linear);
  engine::Graphics::Blit(&source, target);
  engine::RenderTexture* previous = engine::RenderTexture::active();
  engine::RenderTexture::SetActive(target);
  auto* copy = engine::New<engine::Texture2D>(width, height);
  copy->ReadPixels(engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
  copy->Apply();
  engine::RenderTexture::SetActive(previous);
  engine::RenderTexture::ReleaseTemporary(target);
  return copy;
}

// Ends an engine object when the scope ends.
struct DestroyAtEnd {
  // Owned by the guard; null is allowed and means there is nothing to destroy.
  engine::Object* object;
  ~DestroyAtEnd() {
    if (object != nullptr) engine::Object::DestroyImmediate(object);
  }
};

}  // namespace

MySDK::MySDK() = default;
MySDK::~MySDK() = default;

void MySDK::Awake() {
  MonoSingleton<MySDK>::Awake();
  // A second instance stops here. It registers no receiver and its token stays 0, so destroying it
  // later leaves the first instance's registration alone.
  if (Existing() != this) return;
  engine::platformsvc::MainThread::BindToCurrentThread();
  // The handler captures a Ref instead of a bare this, because a message may come in when the
  // component is gone; self.get() is then null and the handler answers false.
  engine::Ref<MySDK> self(this);
  receiverToken_ = engine::platformsvc::ResultMessages::Register(
      std::string(kReceiverName), [self](std::string_view method, const std::optional<std::string>& arg) {
        MySDK* sdk = self.get();
        return sdk != nullptr && sdk->CallResultMethod(method, arg);
      });
}

void MySDK::Update() { engine::platformsvc::MainThread::RunPending(); }

void MySDK::OnDestroy() {
  // Zero means that this instance never registered. Clearing the token afterwards keeps a repeated
  // call from unregistering twice.
  if (receiverToken_ != 0) engine::platformsvc::ResultMessages::Unregister(receiverToken_);
  receiverToken_ = 0;
}

void MySDK::RunScript(const std::string& line) { GameLaunch::Instance()->EnvDoString(line); }

// ---- permissions ----

std::vector<std::string> MySDK::PermissionList() {
  // The advertising SDK's permission: the package placeholder, left unexpanded, and the SDK's suffix.
  const std::string adPermission =
      "${applicationId}" + PlatformSettings::Get(PlatformSettings::kAdPermissionSuffix).value_or("");
  return {
      "android.permission.WRITE_EXTERNAL_STORAGE",
      "android.permission.READ_EXTERNAL_STORAGE",
      "android.permission.MOUNT_UNMOUNT_FILESYSTEMS",
      "android.permission.ACCESS_NETWORK_STATE",
      "android.permission.ACCESS_WIFI_STATE",
      "android.permission.VIBRATE",
      "android.permission.GET_TASKS",
      "android.permission.WAKE_LOCK",
      "android.permission.READ_PHONE_STATE",
      "android.permission.READ_LOGS",
      "android.permission.REQUEST_INSTALL_PACKAGES",
      adPermission,
      "com.asus.msa.SupplementaryDID.ACCESS",
      "com.miui.systemAdSolution.adSwitch.PROVIDER",
      "android.permission.QUERY_ALL_PACKAGES",
      "android.permission.REORDER_TASKS",
  };
}

void MySDK::GetPermissions() {
  // A missing suffix is only logged. The whole list is still requested, and PermissionList then
  // adds nothing after the placeholder.
  if (!PlatformSettings::Get(PlatformSettings::kAdPermissionSuffix))
    engine::Log::Warning("GetPermissions: no advertising permission suffix configured (" +
                         std::string(PlatformSettings::kAdPermissionSuffix) + ")");
  auto& permissions = Services::permissions();
  for (const auto& name : PermissionList()) permissions.RequestUserPermission(name);
}

// ---- WeChat ----

void MySDK::WxLogin() { CallActivity("WXLogin"); }

// Sends the texture as JPEG bytes: readable copy, encoding, conversion to signed bytes, then the
// activity call with the scene first. The caller's texture is only read.
void MySDK::WxShareImg(int32_t scene, const engine::Texture* tex) {
  if (tex == nullptr) throw std::invalid_argument("WxShareImg: no texture to share");
  std::vector<uint8_t> jpeg;
  {
    // The inner scope ends the temporary texture as soon as the JPEG bytes exist, and also when
    // encoding throws.
    DestroyAtEnd copy{ReadableCopy(*tex)};
    jpeg = static_cast<engine::Texture2D*>(copy.object)->EncodeToJPG(kJpegQuality);
  }
  engine::Log::Info("WxShareImg" + std::to_string(jpeg.size()));
  // The platform's bytes are signed: the same bits, reinterpreted.
  std::vector<int8_t> bytes(jpeg.size());
  // Values from 128 up turn negative: 200 becomes -56, while 100 stays 100. The platform sees the
  // same bit pattern.
  for (size_t i = 0; i < jpeg.size(); ++i) bytes[i] = static_cast<int8_t>(jpeg[i]);
  // The buffer is moved into the argument list, so bytes must not be used after this call.
  CallActivity("WXShareImg", {scene, std::move(bytes)});
}

void MySDK::WXLaunchMiniProgram(const std::string& miniProgramId, const std::string& path, int32_t miniProgramType) {
  CallActivity("WXLaunchMiniProgram", {miniProgramId, path, miniProgramType});
}

// ---- Xiaomi game SDK ----

void MySDK::InitXMSdk() { Services::miGameSdk().Init(); }

void MySDK::AgreePrivacyAgreement() { Services::miGameSdk().OnUserAgreed(); }

// Each login gets its own listener, and the result goes to that object rather than through
// CallResultMethod.
void MySDK::StartXMLogin() { Services::miGameSdk().Login(std::make_shared<MyLoginCallback>()); }

void MySDK::OnAppExit() { Services::miGameSdk().Exit(std::make_shared<MyExitCallback>()); }

// ---- advertising ----

void MySDK::InitAD() { isInitAD = true; }

// Sends MiMoInit once. The call does nothing when isInitAD is already true, whether an earlier
// call, InitAD or a script set it.
void MySDK::InitAd() {
  if (isInitAD) return;
  isInitAD = true;
  engine::Log::Info("小米广告Init");
  CallActivity("MiMoInit", {true});
}

void MySDK::RequestAd(const std::string& userId, const std::string& rewardName, int32_t rewardCount) {
  engine::Log::Info("请求广告");
  CallActivity("OnRequestAd", {userId, rewardName, rewardCount});
}

void MySDK::ShowRewardAd() {
  engine::Log::Info("调用安卓播放广告");
  CallActivity("ShowRewardAd");
}

// ---- results ----

void MySDK::OnWxLoginCallBack(std::string_view res) { RunScript(ScriptCallLine("GameStart.OnWxLoginCallBack", {res})); }

// The result is embedded as a quoted literal, so its own quotes cannot end the string early: the
// text a"b runs as GameStart.OnWXLaunchMiniProgramCallBack("a\"b").
void MySDK::OnWXLaunchMiniProgramCallBack(std::string_view res) {
  RunScript(ScriptCallLine("GameStart.OnWXLaunchMiniProgramCallBack", {res}));
}

void MySDK::RewardVideoLoaded(std::string_view value) {
  engine::Log::Info("噢噢噢噢噢噢噢噢哦哦哦哦哦哦哦哦哦RewardVideoLoaded        " + std::string(value));
  RunScript(ScriptCallLine("AdManager.RewardVideoLoaded", {value}));
}

void MySDK::RewardVideoLoadError(std::string_view value) {
  engine::Log::Info("RewardVideoLoadError        " + std::string(value));
  RunScript(ScriptCallLine("AdManager.RewardVideoLoadError", {value}));
}

// Results without a value run a fixed line, so nothing has to be quoted. The same holds for the
// other onAd methods that take no argument.
void MySDK::onAdShown() {
  engine::Log::Info("onAdShown        ");
  RunScript("AdManager.onAdShown()");
}

void MySDK::onAdClicked() {
  engine::Log::Info("onAdClicked        ");
  RunScript("AdManager.onAdClicked()");
}

void MySDK::onAdError(std::string_view err) {
  engine::Log::Info("onAdError        " + std::string(err));
  RunScript(ScriptCallLine("AdManager.onAdError", {err}));
}

void MySDK::onAdVideoComplete() {
  engine::Log::Info("onAdVideoComplete        ");
  RunScript("AdManager.onAdVideoComplete()");
}

void MySDK::onAdClosed() {
  engine::Log::Info("onAdClosed        ");
  RunScript("AdManager.onAdClosed()");
}

void MySDK::onAdReward() {
  engine::Log::Info("onAdReward        ");
  RunScript("AdManager.onAdReward()");
}

void MySDK::onAdVideoSkipped() {
  engine::Log::Info("onAdVideoSkipped        ");
  RunScript("AdManager.onAdVideoSkipped()");
}

// Finds the method by exact, case-sensitive name, first among those that take a text and then
// among those that take nothing. The answer goes back to ResultMessages through the handler set in
// Awake.
bool MySDK::CallResultMethod(std::string_view method, const std::optional<std::string>& arg) {
  using TextResult = void (MySDK::*)(std::string_view);
  using PlainResult = void (MySDK::*)();
  // The strings are the names the platform sends. Renaming a C++ method must leave its string as
  // it is, and a new result needs an entry in the table that fits its signature.
  static const std::pair<std::string_view, TextResult> kText[] = {
      {"OnWxLoginCallBack", &MySDK::OnWxLoginCallBack},
      {"OnWXLaunchMiniProgramCallBack", &MySDK::OnWXLaunchMiniProgramCallBack},
      {"RewardVideoLoaded", &MySDK::RewardVideoLoaded},
      {"RewardVideoLoadError", &MySDK::RewardVideoLoadError},
      {"onAdError", &MySDK::onAdError},
  };
  static const std::pair<std::string_view, PlainResult> kPlain[] = {
      {"onAdShown", &MySDK::onAdShown},         {"onAdClicked", &MySDK::onAdClicked},
      {"onAdVideoComplete", &MySDK::onAdVideoComplete}, {"onAdClosed", &MySDK::onAdClosed},
      {"onAdReward", &MySDK::onAdReward},       {"onAdVideoSkipped", &MySDK::onAdVideoSkipped},
  };
  for (const auto& [name, result] : kText) {
    if (name != method) continue;
    // The platform's string argument; a message without one carries the empty text.
    (this->*result)(arg.value_or(std::string()));
    return true;
  }
  // An argument sent along with one of these names is ignored.
  for (const auto& [name, result] : kPlain) {
    if (name != method) continue;
    (this->*result)();
    return true;
  }
  // An unknown name runs no script and is reported to the caller as not handled.
  return false;
}

// ---- analytics and crash reports ----

void MySDK::InitCrashReport() {
  if (isInitCrashReport) return;
  // Set before the work starts, so a later call returns at once even if a step below throws.
  isInitCrashReport = true;
  auto& reporter = Services::crashReporter();
  reporter.SetDebug(false);
  const std::optional<std::string> appId = PlatformSettings::Get(PlatformSettings::kCrashReportAppId);
  if (!appId)
    engine::Log::Warning("InitCrashReport: no crash-reporting application id configured (" +
                         std::string(PlatformSettings::kCrashReportAppId) + ")");
  // Initialisation goes ahead without a configured id, using an empty text; the warning above is
  // then the only sign of it in this method.
  reporter.Init(appId.value_or(""));
  reporter.EnableUnhandledErrorCapture();
  // Crash reports carry the analytics device id as user id, so both services' records can be
  // matched for one device.
  reporter.SetUserId(GetAnalyticsDeviceId());
}

void MySDK::InitAnalytics() {
  if (isInitAnalytics) return;
  isInitAnalytics = true;
  Properties dic = Properties::EmptyObject();
  // The id travels as a property of the GameInit event only; it is not set as a super property
  // here.
  dic.Set("device_Id", engine::json::Value(GetAnalyticsDeviceId()));
  // FillProps copies dic into props, so passing the address of a local is fine. The last argument
  // asks for a flush right after the event.
  TrackAnalyticsNative("GameInit", &dic, true);
}

std::string MySDK::GetAnalyticsDeviceId() { return Services::analytics().GetDeviceId(kDefaultInstance); }

// Replaces props completely and merges nothing: after a set with a and b, one with only c leaves
// just c. Null leaves an empty object.
void MySDK::FillProps(const Properties* from) {
  // Built aside first: `from` may be props itself.
  Properties filled = Properties::EmptyObject();
  if (from != nullptr)
    for (const auto& member : from->members()) filled.Set(member.key, member.value);
  props = std::move(filled);
}

// Null means an event without properties: the service receives a null pointer and props keeps what
// the previous call put there. TrackAnalyticsNative treats null differently.
void MySDK::TrackAnalytics(std::string_view evt, const Properties* info, bool immediately) {
  if (info == nullptr) {
    Services::analytics().Track(evt, nullptr, kDefaultInstance);
  } else {
    FillProps(info);
    Services::analytics().Track(evt, &props, kDefaultInstance);
  }
  if (immediately) Flush();
}

void MySDK::TrackAnalyticsNative(std::string_view evt, const Properties* dic, bool immediately) {
  // Null is turned into an empty set here, so the service still receives a pointer to props and
  // the earlier contents are gone.
  FillProps(dic);
  Services::analytics().Track(evt, &props, kDefaultInstance);
  if (immediately) Flush();
}

void MySDK::UserSetOnce(const Properties* info) {
  // Null ends the call before props is touched, so nothing is sent. UserSet and SetSuperProperties
  // follow the same rule.
  if (info == nullptr) return;
  FillProps(info);
  Services::analytics().UserSetOnce(props, kDefaultInstance);
}

void MySDK::UserSet(const Properties* info) {
  if (info == nullptr) return;
  FillProps(info);
  Services::analytics().UserSet(props, kDefaultInstance);
}

void MySDK::SetSuperProperties(const Properties* info) {
  if (info == nullptr) return;
  FillProps(info);
  Services::analytics().SetSuperProperties(props, kDefaultInstance);
}

// Unlike SetSuperProperties, null does not end the call: an empty set is sent and props is
// emptied.
void MySDK::SetSuperPropertiesNative(const Properties* dic) {
  FillProps(dic);
  Services::analytics().SetSuperProperties(props, kDefaultInstance);
}

void MySDK::ClearSuperProperties() { Services::analytics().ClearSuperProperties(kDefaultInstance); }

void MySDK::AnalyticsLogin(std::string_view id) { Services::analytics().Login(id, kDefaultInstance); }

void MySDK::AnalyticsLogOut() { Services::analytics().Logout(kDefaultInstance); }

void MySDK::Flush() { Services::analytics().Flush(kDefaultInstance); }

}  // namespace vantaro
