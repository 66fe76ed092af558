#pragma once
// MySDK: where the app meets the phone's services. Scripts start operations here (permissions,
// WeChat, the Xiaomi account, rewarded video ads, analytics, crash reports); the platform answers
// by calling the result methods by name, and each result goes on to the scripts as one line of
// script source run by GameLaunch::EnvDoString.
//
// The platform addresses this bridge as the result receiver "MySDK" (platformsvc
// ResultMessages); its messages and the Xiaomi listeners' results run on the main thread, in
// this component's Update.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/json/Value.h"

namespace engine {
class Texture;
}

namespace vantaro {

class MySDK : public MonoSingleton<MySDK> {
 public:
  static constexpr std::string_view kClassName = "MySDK";
  // The name the platform addresses its result calls to.
  static constexpr std::string_view kReceiverName = "MySDK";
  static constexpr int kJpegQuality = 75;

  // A property set: a JSON object of text keys.
  using Properties = engine::json::Value;

  MySDK();
  ~MySDK() override;

  // ---- state ----
  bool isInitAD = false;
  bool isInitAnalytics = false;
  bool isInitCrashReport = false;
  Properties props = Properties::EmptyObject();

  // ---- permissions ----
  void GetPermissions();
  // The run-time permissions GetPermissions asks for, in order.
  static std::vector<std::string> PermissionList();

  // ---- WeChat ----
  void WxLogin();
  // Throws std::invalid_argument for a null texture.
  void WxShareImg(int32_t scene, const engine::Texture* tex);
  void WXLaunchMiniProgram(const std::string& miniProgramId, const std::string& path, int32_t miniProgramType);

  // ---- Xiaomi game SDK ----
  void InitXMSdk();
  void AgreePrivacyAgreement();
  void StartXMLogin();
  void OnAppExit();

  // ---- advertising ----
  void InitAD();
  void InitAd();
  void RequestAd(const std::string& userId, const std::string& rewardName, int32_t rewardCount);
  void ShowRewardAd();

  // ---- results from the platform ----
  void OnWxLoginCallBack(std::string_view res);
  void OnWXLaunchMiniProgramCallBack(std::string_view res);
  void RewardVideoLoaded(std::string_view value);
  void RewardVideoLoadError(std::string_view value);
  void onAdShown();
  void onAdClicked();
  void onAdError(std::string_view err);
  void onAdVideoComplete();
  void onAdClosed();
  void onAdReward();
  void onAdVideoSkipped();
  // Calls the result method of that name; false when there is none (or its argument is missing).
  bool CallResultMethod(std::string_view method, const std::optional<std::string>& arg);

  // ---- analytics and crash reports ----
  void InitCrashReport();
  void InitAnalytics();
  std::string GetAnalyticsDeviceId();
  // `info`, `dic`: a property set, or null for none.
  void TrackAnalytics(std::string_view evt, const Properties* info, bool immediately);
  void TrackAnalyticsNative(std::string_view evt, const Properties* dic, bool immediately);
  void UserSetOnce(const Properties* info);
  void UserSet(const Properties* info);
  void SetSuperProperties(const Properties* info);
  void SetSuperPropertiesNative(const Properties* dic);
  void ClearSuperProperties();
  void AnalyticsLogin(std::string_view id);
  void AnalyticsLogOut();
  void Flush();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Runs one line of script source in the scripts' environment.
  static void RunScript(const std::string& line);
  void FillProps(const Properties* from);

  int receiverToken_ = 0;
};

}  // namespace vantaro
