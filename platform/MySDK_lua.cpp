#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/SingletonLua.h"
#include "engine/asset/Texture.h"
#include "platform/MySDK.h"
#include "script/Lua.h"

namespace vantaro {

// A property set as scripts hand it over: a table (text keys, values as they are) or nil.
struct ScriptProps {
  std::optional<MySDK::Properties> value;
  const MySDK::Properties* get() const { return value ? &*value : nullptr; }
};

}  // namespace vantaro

namespace script {

template <>
struct Convert<vantaro::ScriptProps> {
  using Value = engine::json::Value;
  static constexpr int kMaxDepth = 32;

  static void Push(lua_State* L, const vantaro::ScriptProps& props) {
    if (!props.value) lua_pushnil(L);
    else PushValue(L, *props.value);
  }
  static vantaro::ScriptProps From(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return {};
    if (lua_type(L, index) != LUA_TTABLE) throw detail::ArgError{index, "table"};
    return vantaro::ScriptProps{Object(L, lua_absindex(L, index), index, 0)};
  }
  static int Is(lua_State* L, int index) {
    return lua_isnoneornil(L, index) ? kConvertible : lua_type(L, index) == LUA_TTABLE ? kExact : kNoMatch;
  }

 private:
  static void PushValue(lua_State* L, const Value& value) {
    switch (value.type()) {
      case engine::json::Type::Null: lua_pushnil(L); break;
      case engine::json::Type::Bool: lua_pushboolean(L, value.AsBool() ? 1 : 0); break;
      case engine::json::Type::Number:
        if (value.isInteger() && value.Dump().find_first_of(".eE") == std::string::npos) {
          try {
            lua_pushinteger(L, value.AsInt64());
            break;
          } catch (const engine::json::JsonError&) {
          }
        }
        lua_pushnumber(L, value.AsDouble());
        break;
      case engine::json::Type::String: lua_pushlstring(L, value.AsString().data(), value.AsString().size()); break;
      case engine::json::Type::Array: {
        lua_createtable(L, static_cast<int>(value.size()), 0);
        lua_Integer i = 0;
        for (const auto& item : value.items()) {
          PushValue(L, item);
          lua_rawseti(L, -2, ++i);
        }
        break;
      }
      case engine::json::Type::Object:
        lua_createtable(L, 0, static_cast<int>(value.size()));
        for (const auto& member : value.members()) {
          PushValue(L, member.value);
          lua_setfield(L, -2, member.key.c_str());
        }
        break;
    }
  }

  // The value at the absolute index `at`; `arg` is the argument it belongs to (for messages).
  static Value ToValue(lua_State* L, int at, int arg, int depth) {
    switch (lua_type(L, at)) {
      case LUA_TNIL: return Value();
      case LUA_TBOOLEAN: return Value(lua_toboolean(L, at) != 0);
      case LUA_TNUMBER:
        if (lua_isinteger(L, at)) return Value(static_cast<int64_t>(lua_tointeger(L, at)));
        return Value(static_cast<double>(lua_tonumber(L, at)));
      case LUA_TSTRING: {
        size_t size = 0;
        const char* text = lua_tolstring(L, at, &size);
        return Value(std::string(text, size));
      }
      case LUA_TTABLE: return Table(L, at, arg, depth + 1);
      default: return Value(detail::DisplayText(L, at));
    }
  }

  // A sequence 1..n becomes a list; any other table an object.
  static Value Table(lua_State* L, int at, int arg, int depth) {
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, at));
    if (n > 0 && Count(L, at) == n) {
      Value list = Value::EmptyArray();
      list.Reserve(static_cast<size_t>(n));
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, at, i);
        Value item;
        try {
          item = ToValue(L, lua_gettop(L), arg, depth);
        } catch (...) {
          lua_pop(L, 1);
          throw;
        }
        lua_pop(L, 1);
        list.Push(std::move(item));
      }
      return list;
    }
    return Object(L, at, arg, depth);
  }

  static lua_Integer Count(lua_State* L, int at) {
    lua_Integer count = 0;
    lua_pushnil(L);
    while (lua_next(L, at) != 0) {
      ++count;
      lua_pop(L, 1);
    }
    return count;
  }

  static Value Object(lua_State* L, int at, int arg, int depth) {
    if (depth > kMaxDepth) throw detail::ArgError{arg, "table", "properties nest too deeply (does a table hold itself?)"};
    if (!lua_checkstack(L, 4)) throw detail::ArgError{arg, "table", "properties nest too deeply"};
    std::vector<engine::json::Member> members;
    lua_pushnil(L);
    while (lua_next(L, at) != 0) {
      std::string key;
      const int keyType = lua_type(L, -2);
      if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER) {
        lua_pushvalue(L, -2);  // tostring on a copy keeps lua_next's key untouched
        size_t size = 0;
        const char* text = lua_tolstring(L, -1, &size);
        key.assign(text, size);
        lua_pop(L, 1);
      } else {
        lua_pop(L, 2);
        throw detail::ArgError{arg, "table", "property keys must be texts"};
      }
      Value value;
      try {
        value = ToValue(L, lua_gettop(L), arg, depth);
      } catch (...) {
        lua_pop(L, 2);
        throw;
      }
      lua_pop(L, 1);
      members.push_back({std::move(key), std::move(value)});
    }
    // Table order is arbitrary: sorted keys keep the records stable from run to run.
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    Value object = Value::EmptyObject();
    object.MutableMembers() = std::move(members);
    return object;
  }
};

}  // namespace script

namespace vantaro {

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
