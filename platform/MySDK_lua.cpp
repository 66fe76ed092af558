/*
 * Binds the MySDK singleton to scripts and teaches the script layer to accept property sets. A Lua
 * table or nil becomes a ScriptProps through the Convert specialisation, and the bound lambdas
 * pass its get() on to MySDK as a pointer that is null for nil. The specialisation has to stand
 * before RegisterMySDKLua, whose bindings make use of it.
 */
#include <optional>
#include <string>

#include "core/SingletonLua.h"
#include "engine/asset/Texture.h"
#include "platform/MySDK.h"
#include "script/JsonConvert.h"
#include "script/Lua.h"

namespace vantaro {

// A property set as scripts hand it over: a table (text keys, values as they are) or nil.
struct ScriptProps {
  // Empty stands for nil or an omitted argument, which keeps "no property set" apart from a set
  // that was given.
  std::optional<MySDK::Properties> value;
  // The pointer refers to the set held in this object, so it must not be kept once the ScriptProps
  // is gone. In the bindings below it is used only as an argument of the MySDK call.
  const MySDK::Properties* get() const { return value ? &*value : nullptr; }
};

}  // namespace vantaro

namespace script {

template <>
struct Convert<vantaro::ScriptProps> {
  // Mirrors From: an empty ScriptProps goes back to scripts as nil, a filled one as the Lua form
  // of its JSON value.
  static void Push(lua_State* L, const vantaro::ScriptProps& props) {
    if (!props.value) lua_pushnil(L);
    else PushJson(L, *props.value);
  }
  static vantaro::ScriptProps From(lua_State* L, int index) {
    // This test comes before the table check because an omitted trailing argument has no Lua type
    // to compare; nil and omitted both give an empty ScriptProps.
    if (lua_isnoneornil(L, index)) return {};
    // No coercion is tried: a string or number here is reported as an error that carries the
    // argument's position and the expected type.
    if (lua_type(L, index) != LUA_TTABLE) throw detail::ArgError{index, "table"};
    // The reader gets the argument's position and the wording for its two refusals. The depth
    // message hints at self-reference because a table that contains itself would otherwise nest
    // without end.
    const JsonReading how{.argument = index,
                          .tooDeep = "properties nest too deeply (does a table hold itself?)",
                          .badKey = "property keys must be texts"};
    return vantaro::ScriptProps{ReadJsonObject(L, index, how)};
  }
  // Grades an argument without converting it: a table is exact, nil or nothing is merely
  // convertible, and a number, for example, is no match. Only the outer type is looked at, so a
  // table with unsuitable keys still grades as exact and is refused later, in From.
  static int Is(lua_State* L, int index) {
    return lua_isnoneornil(L, index) ? kConvertible : lua_type(L, index) == LUA_TTABLE ? kExact : kNoMatch;
  }
};

}  // namespace script

namespace vantaro {

// Methods whose C++ parameter is a string_view go through lambdas taking std::string, which owns
// the text for the length of the call; the others are bound directly.
void RegisterMySDKLua(script::State& state) {
  script::Class<MySDK> c(state, "MySDK");
  c.Base<engine::MonoBehaviour>();
  // Methods only: the flags and the property bag stay inside, so a script cannot make advertising,
  // analytics or crash reporting initialise a second time.
  BindSingleton(c)
      // permissions
      .Method("GetPermissions", &MySDK::GetPermissions)
      // WeChat
      .Method("WxLogin", &MySDK::WxLogin)
      .Method("WxShareImg", [](MySDK& self, int32_t scene, engine::Texture* tex) { self.WxShareImg(scene, tex); })
      .Method("WXLaunchMiniProgram", &MySDK::WXLaunchMiniProgram)
      // Xiaomi game SDK
      .Method("InitXMSdk", &MySDK::InitXMSdk)
      .Method("AgreePrivacyAgreement", &MySDK::AgreePrivacyAgreement)
      .Method("StartXMLogin", &MySDK::StartXMLogin)
      .Method("OnAppExit", &MySDK::OnAppExit)
      // advertising
      .Method("InitAD", &MySDK::InitAD)
      .Method("InitAd", &MySDK::InitAd)
      .Method("RequestAd", &MySDK::RequestAd)
      .Method("ShowRewardAd", &MySDK::ShowRewardAd)
      // results from the platform
      .Method("OnWxLoginCallBack", [](MySDK& self, const std::string& res) { self.OnWxLoginCallBack(res); })
      .Method("OnWXLaunchMiniProgramCallBack",
              [](MySDK& self, const std::string& res) { self.OnWXLaunchMiniProgramCallBack(res); })
      .Method("RewardVideoLoaded", [](MySDK& self, const std::string& value) { self.RewardVideoLoaded(value); })
      .Method("RewardVideoLoadError", [](MySDK& self, const std::string& value) { self.RewardVideoLoadError(value); })
      .Method("onAdShown", &MySDK::onAdShown)
      .Method("onAdClicked", &MySDK::onAdClicked)
      .Method("onAdError", [](MySDK& self, const std::string& err) { self.onAdError(err); })
      .Method("onAdVideoComplete", &MySDK::onAdVideoComplete)
      .Method("onAdClosed", &MySDK::onAdClosed)
      .Method("onAdReward", &MySDK::onAdReward)
      .Method("onAdVideoSkipped", &MySDK::onAdVideoSkipped)
      // analytics and crash reports
      .Method("InitCrashReport", &MySDK::InitCrashReport)
      .Method("InitAnalytics", &MySDK::InitAnalytics)
      .Method("GetAnalyticsDeviceId", &MySDK::GetAnalyticsDeviceId)
      .Method("TrackAnalytics",
              [](MySDK& self, const std::string& evt, const ScriptProps& info, std::optional<bool> immediately) {
                // `immediately` is optional for scripts: leaving it out counts as false.
                self.TrackAnalytics(evt, info.get(), immediately.value_or(false));
              })
      .Method("TrackAnalyticsNative",
              [](MySDK& self, const std::string& evt, const ScriptProps& dic, std::optional<bool> immediately) {
                self.TrackAnalyticsNative(evt, dic.get(), immediately.value_or(false));
              })
      .Method("UserSetOnce", [](MySDK& self, const ScriptProps& info) { self.UserSetOnce(info.get()); })
      .Method("UserSet", [](MySDK& self, const ScriptProps& info) { self.UserSet(info.get()); })
      .Method("SetSuperProperties", [](MySDK& self, const ScriptProps& info) { self.SetSuperProperties(info.get()); })
      .Method("SetSuperPropertiesNative",
              [](MySDK& self, const ScriptProps& dic) { self.SetSuperPropertiesNative(dic.get()); })
      .Method("ClearSuperProperties", &MySDK::ClearSuperProperties)
      .Method("AnalyticsLogin", [](MySDK& self, const std::string& id) { self.AnalyticsLogin(id); })
      .Method("AnalyticsLogOut", &MySDK::AnalyticsLogOut)
      .Method("Flush", &MySDK::Flush);
}

}  // namespace vantaro
