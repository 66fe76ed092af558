// Runs tests/lua/platform_*.lua inside the launch component's script environment, with the whole
// binding and the bridge, so results sent through EnvDoString reach the script's own functions.
// PlatformTest gives the scripts the platform side: frames, recorded calls, set answers.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/LuaChecks.h"
#include "engine/platformsvc/ResultMessages.h"
#include "tests/platform/PlatformTesting.h"

namespace vantaro::testing {
namespace {

namespace fs = std::filesystem;
using engine::platformsvc::Services;


// Each name becomes one test's GetParam(), which the test body appends to SharedLuaFolder(), so
// the names are relative to that folder.
std::vector<std::string> PlatformScripts() { return testsupport::SharedLuaScripts("platform_"); }

constexpr const char* kPrelude = testsupport::kLuaChecks;

// Writes each call down as text instead of acting on it, so a script can compare the whole
// sequence at once. Arguments go in without quotes: SetUserId with 7 is kept as SetUserId(7).
class ScriptCallsCrashReporter : public engine::platformsvc::CrashReporter {
 public:
  std::vector<std::string> calls;
  void SetDebug(bool debug) override { calls.push_back(debug ? "SetDebug(true)" : "SetDebug(false)"); }
  void Init(std::string_view appId) override { calls.push_back("Init(" + std::string(appId) + ")"); }
  void EnableUnhandledErrorCapture() override { calls.push_back("EnableUnhandledErrorCapture()"); }
  void SetUserId(std::string_view id) override { calls.push_back("SetUserId(" + std::string(id) + ")"); }
};

// Empty tag that gives the bound functions a table name. They are all static, so no instance is
// needed.
struct PlatformTest {};

class PlatformScript : public BridgeFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  std::vector<engine::json::Value> Events() { return JsonLines(engine::platformsvc::DesktopAnalytics::kEventsFile); }

  // Must run before the script that uses PlatformTest. Many of the lambdas capture this, so the
  // table may be used only while the fixture lives.
  void BindHelpers(script::State& s) {
    script::Class<PlatformTest>(s, "PlatformTest")
        .StaticMethod("Step", [this] { Step(); })
        .StaticMethod("Settle", [this] { SettlePlatform(); })
        .StaticMethod("ActivityCalls", [this] { return ActivityCalls(); })
        .StaticMethod("FailActivityMethod",
                      [](const std::string& method, const std::string& message) {
                        Services::desktopActivity()->SetFailure(method, message);
                      })
        .StaticMethod("PermissionRequests", [] { return Services::desktopPermissions()->requests(); })
        .StaticMethod("LogHas", [this](const std::string& text) { return log().Has(engine::LogLevel::Info, text); })
        .StaticMethod("LogContains", [this](const std::string& fragment) { return log().Contains(fragment); })
        .StaticMethod("QuitRequested", [this] { return engine().quitRequested(); })
        .StaticMethod("SetXiaomiLogin",
                      [](int32_t code, int64_t uid, const std::string& session, const std::string& name) {
                        // The answer is just stored here. A script still has to start the login
                        // and then call Settle, which waits for the SDK's threads and runs a
                        // frame.
                        auto account = engine::json::Value::EmptyObject();
                        account.Set("uid", engine::json::Value(uid));
                        account.Set("sessionId", engine::json::Value(session));
                        account.Set("nikename", engine::json::Value(name));
                        Services::desktopMiGameSdk()->SetLoginAnswer(engine::platformsvc::MiLoginAnswer{code, account});
                      })
        .StaticMethod("SetXiaomiExit", [](int32_t code) { Services::desktopMiGameSdk()->SetExitCode(code); })
        .StaticMethod("SendResult",
                      [](const std::string& method, std::optional<std::string> arg) {
                        // A missing arg is passed on as an empty optional, which stays distinct
                        // from an empty string.
                        engine::platformsvc::ResultMessages::Send("MySDK", method, std::move(arg));
                      })
        .StaticMethod("EventCount", [this] { return static_cast<int64_t>(Events().size()); })
        .StaticMethod("EventName", [this](int64_t i) { return Events().at(static_cast<size_t>(i - 1))["event"].AsString(); })
        // The properties of event i as sorted "key=value" texts.
        .StaticMethod("EventProperties",
                      [this](int64_t i) {
                        // Event numbers start at 1, as in Lua. An i of 0 wraps to a huge index,
                        // and at() throws rather than reading outside the list.
                        std::vector<std::string> out;
                        const auto events = Events();  // a range-for would not keep a temporary alive
                        for (const auto& m : events.at(static_cast<size_t>(i - 1))["properties"].members())
                          out.push_back(m.key + "=" + m.value.ToText());
                        // Sorted so that a script can compare with a fixed list whatever order the
                        // members were written in.
                        std::sort(out.begin(), out.end());
                        return out;
                      })
        .StaticMethod("EventAccount",
                      [this](int64_t i) -> std::optional<std::string> {
                        // The named local must outlive id, which is a reference into it.
                        const auto events = Events();
                        const auto& id = events.at(static_cast<size_t>(i - 1))["account_id"];
                        // An account_id that is not a string comes back as nullopt, so a script
                        // can tell it from an empty text.
                        if (id.isString()) return id.AsString();
                        return std::nullopt;
                      })
        // The user properties set so far as sorted "key=value" texts.
        .StaticMethod("UserProperties",
                      [] {
                        std::vector<std::string> out;
                        const auto properties = Services::desktopAnalytics()->userProperties();
                        for (const auto& m : properties.members()) out.push_back(m.key + "=" + m.value.ToText());
                        std::sort(out.begin(), out.end());
                        return out;
                      })
        .StaticMethod("CrashCalls", [this] { return crash->calls; });
  }

  // Constructed after the base fixture has already started the game, and handed to Services in the
  // test body. Calls made during that start are therefore not in the list.
  std::shared_ptr<ScriptCallsCrashReporter> crash = std::make_shared<ScriptCallsCrashReporter>();
};

TEST_P(PlatformScript, RunsWithoutErrors) {
  Services::SetCrashReporter(crash);  // no real signal handlers in the test process
  // Relies on the fixture's constructor having called StartGame. The script shares this
  // environment with the recording Main script, so it can reach GameStart, AdManager and Seen.
  script::State& env = *launch->environment();
  BindHelpers(env);
  // Run as a chunk of its own, so line numbers in the script's errors are not shifted by the
  // prelude. Lua shows a chunk name after "=" as it is, and takes one after "@" as a file name.
  env.DoString(kPrelude, "=prelude");
  const auto error = testsupport::RunLuaFile(env, testsupport::SharedLuaFolder() / GetParam(), "@" + GetParam());
  // The message is evaluated only when the check fails, so *error is not read while it is empty.
  EXPECT_FALSE(error.has_value()) << *error;
  // Catches failures that were logged without reaching the script as an error. A script that
  // provokes an error log on purpose would fail here too.
  EXPECT_EQ(log().Count(engine::LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, PlatformScript, ::testing::ValuesIn(PlatformScripts()),
                         testsupport::LuaScriptTestName);

}  // namespace
}  // namespace vantaro::testing
