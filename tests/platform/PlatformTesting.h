/*
 * Starts the launch component for each test and clears its process-wide hooks and settings
 * afterwards. A call from the bridge enters a Lua recorder, passes through the bound Seen.Add and
 * lands in one static list, which tests compare with ScriptCall values. Settings, environment
 * setup and the Main source must be in place before StartGame, and the constructor keeps that
 * order. Tests expecting an answer from another thread call SettlePlatform before they look at the
 * results.
 */
#pragma once
// The bridge in its setting: a harness with fresh desktop services, the launch component's script
// environment running a Main script whose GameStart and AdManager functions report every call
// (name and arguments) to Seen, and the bridge itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/register_lua.h"
#include "engine/platformsvc/MainThread.h"
#include "engine/platformsvc/Services.h"
#include "engine/register_lua.h"
#include "platform/MySDK.h"
#include "platform/PlatformSettings.h"
#include "platform/register_lua.h"
#include "script/Bindings.h"
#include "script/Lua.h"
#include "tests/engine/platformsvc/PlatformTesting.h"

namespace vantaro::testing {

struct ScriptCall {
  std::string function;
  std::vector<std::string> args;
  bool operator==(const ScriptCall&) const = default;
};

// Used by test failure messages. The brackets keep empty arguments visible: f with "a" and ""
// prints as f([a],[]).
inline std::ostream& operator<<(std::ostream& out, const ScriptCall& call) {
  out << call.function << "(";
  for (size_t i = 0; i < call.args.size(); ++i) out << (i ? "," : "") << '[' << call.args[i] << ']';
  return out << ")";
}

// What the scripts' GameStart and AdManager functions received.
struct Seen {
  // One list for the whole process, so the setup lambda needs no pointer to a fixture. It outlives
  // each test, which is why the constructor clears it.
  static std::vector<ScriptCall>& calls() {
    static std::vector<ScriptCall> c;
    return c;
  }
};

// table.pack records the count in n, so a nil argument, even a trailing one, trips the assert
// instead of vanishing. A function the bridge should call must be named in these lists, otherwise
// its field is nil.
inline constexpr const char* kRecordingMain = R"(
local function recorder(name)
  return function(...)
    local args = table.pack(...)
    for i = 1, args.n do assert(type(args[i]) == 'string', name .. ': argument ' .. i .. ' is no string') end
    Seen.Add(name, { ... })
  end
end
local function recorders(prefix, names)
  local t = {}
  for _, n in ipairs(names) do t[n] = recorder(prefix .. '.' .. n) end
  return t
end
GameStart = recorders('GameStart', { 'OnWxLoginCallBack', 'OnWXLaunchMiniProgramCallBack', 'OnXMLoginCallBack' })
AdManager = recorders('AdManager', { 'RewardVideoLoaded', 'RewardVideoLoadError', 'onAdShown', 'onAdClicked',
  'onAdError', 'onAdVideoComplete', 'onAdClosed', 'onAdReward', 'onAdVideoSkipped' })
)";

inline constexpr const char* kCrashAppId = "0a1b2c3d4e";
inline constexpr const char* kAdSuffix = ".permission.AD_SDK";

class BridgeFixture : public testsupport::PlatformFixture {
 protected:
  BridgeFixture() {
    Seen::calls().clear();
    PlatformSettings::Reset();
    PlatformSettings::Set(PlatformSettings::kCrashReportAppId, kCrashAppId);
    PlatformSettings::Set(PlatformSettings::kAdPermissionSuffix, kAdSuffix);
    InstallCore();
    InstallPlatform();
    GameLaunch::SetEnvironmentSetup([](script::State& s) {
      script::Bindings::RegisterAll(s);
      script::Class<Seen>(s, "Seen").StaticMethod("Add", [](const std::string& function, std::vector<std::string> args) {
        Seen::calls().push_back({function, std::move(args)});
      });
    });
    GameLaunch::ClearCallbacks();
    launch = GameLaunch::Instance();
    // Replaces any map left by an earlier test, so Main is the one entry when the game starts.
    Loader::Instance()->luas.emplace();
    (*Loader::Instance()->luas)["Main"] = kRecordingMain;
    launch->StartGame();
    sdk = MySDK::Instance();
  }
  ~BridgeFixture() override {
    GameLaunch::ClearCallbacks();
    // Without this, environments created by later tests would still get the Seen binding.
    GameLaunch::SetEnvironmentSetup({});
    PlatformSettings::Reset();
  }

  // Lets answers from the SDK's threads arrive, then runs a frame (the bridge delivers them).
  void SettlePlatform() {
    // Waiting comes before the frame: the other way round, the frame could pass before an answer
    // had arrived.
    if (auto* mi = engine::platformsvc::Services::desktopMiGameSdk()) mi->WaitForAnswers();
    Step();
  }

  std::vector<std::string> ActivityCalls() {
    std::vector<std::string> out;
    for (const auto& call : engine::platformsvc::Services::desktopActivity()->calls())
      out.push_back(engine::platformsvc::Describe(call));
    return out;
  }

  // Neither pointer is owned. Both refer to singletons and are set by the constructor.
  GameLaunch* launch = nullptr;
  MySDK* sdk = nullptr;
};

}  // namespace vantaro::testing
