// Analytics and crash reports through the bridge: what reaches the SDKs, in which order, once.
#include "tests/platform/PlatformTesting.h"

namespace vantaro::testing {
namespace {

using engine::LogLevel;
using engine::json::Value;
using engine::platformsvc::DesktopAnalytics;
using engine::platformsvc::Properties;
using engine::platformsvc::Services;

// Starting from an empty object means the result is an object even when the list has no members.
Value Props(std::initializer_list<std::pair<const char*, Value>> members) {
  Value p = Value::EmptyObject();
  for (const auto& [key, value] : members) p.Set(key, value);
  return p;
}

// An analytics SDK that writes down every call.
class RecordingAnalytics : public engine::platformsvc::AnalyticsSdk {
 public:
  // One string per recorded call, in order of arrival, so comparing the whole vector checks
  // content, order and number of calls at once.
  std::vector<std::string> calls;
  // A null set is written as "null" and an empty one as "{}", so a test can tell whether the
  // bridge passed on the absence or replaced it with an empty object.
  void Track(std::string_view event, const Properties* p, std::string_view appId) override {
    calls.push_back("Track " + std::string(event) + " " + (p ? p->Dump() : "null") + Instance(appId));
  }
  void UserSet(const Properties& p, std::string_view appId) override { calls.push_back("UserSet " + p.Dump() + Instance(appId)); }
  void UserSetOnce(const Properties& p, std::string_view appId) override {
    calls.push_back("UserSetOnce " + p.Dump() + Instance(appId));
  }
  void SetSuperProperties(const Properties& p, std::string_view appId) override {
    calls.push_back("SetSuperProperties " + p.Dump() + Instance(appId));
  }
  void ClearSuperProperties(std::string_view appId) override { calls.push_back("ClearSuperProperties" + Instance(appId)); }
  void Login(std::string_view id, std::string_view appId) override { calls.push_back("Login " + std::string(id) + Instance(appId)); }
  void Logout(std::string_view appId) override { calls.push_back("Logout" + Instance(appId)); }
  // Leaves no entry in calls, so asking for the device id does not disturb an expected list.
  std::string GetDeviceId(std::string_view) override { return "dev-1"; }
  void Flush(std::string_view appId) override { calls.push_back("Flush" + Instance(appId)); }

 private:
  // An empty id adds nothing and any other adds a suffix: a flush for "x" reads "Flush @x". A call
  // that names an instance where the default one is expected therefore fails the comparison.
  static std::string Instance(std::string_view appId) { return appId.empty() ? "" : " @" + std::string(appId); }
};

// Keeps the set-up calls in order of arrival, with their arguments, so that both the sequence and
// a repeated set-up show in the list.
class RecordingCrashReporter : public engine::platformsvc::CrashReporter {
 public:
  std::vector<std::string> calls;
  void SetDebug(bool debug) override { calls.push_back(debug ? "SetDebug true" : "SetDebug false"); }
  void Init(std::string_view appId) override { calls.push_back("Init " + std::string(appId)); }
  void EnableUnhandledErrorCapture() override { calls.push_back("EnableUnhandledErrorCapture"); }
  void SetUserId(std::string_view id) override { calls.push_back("SetUserId " + std::string(id)); }
};

class Analytics : public BridgeFixture {
 protected:
  // Returns all events in the file so far, including those an earlier call in the same test
  // already returned; indexes carry on from there.
  std::vector<Value> Events() { return JsonLines(DesktopAnalytics::kEventsFile); }
};

TEST_F(Analytics, InitAnalyticsSendsGameInitOnceAndAtOnce) {
  EXPECT_FALSE(sdk->isInitAnalytics);
  sdk->InitAnalytics();
  sdk->InitAnalytics();
  EXPECT_TRUE(sdk->isInitAnalytics);
  // The test itself calls no flush before reading, so the event must already be in the file when
  // InitAnalytics returns.
  const auto events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event"].AsString(), "GameInit");
  // Compares the entire set, so an additional property would fail as well as a wrong id.
  EXPECT_EQ(events[0]["properties"], Props({{"device_Id", Value(sdk->GetAnalyticsDeviceId())}}));
}

TEST_F(Analytics, EachEventCarriesOnlyItsOwnPropertiesAndTheSuperProperties) {
  const Value super = Props({{"server", Value("Orvia2")}, {"environment", Value("test")}});
  sdk->SetSuperPropertiesNative(&super);
  const Value first = Props({{"step", Value(1)}, {"ok", Value(true)}});
  const Value second = Props({{"reason", Value("timeout")}});
  sdk->TrackAnalyticsNative("CheckVersion", &first, false);
  sdk->TrackAnalytics("StartHotFix", &second, true);
  // The second call replaces the first set instead of merging into it: step and ok are gone, only
  // reason remains.
  EXPECT_EQ(sdk->props, second) << "props holds the last event's set";

  const auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["properties"],
            Props({{"server", Value("Orvia2")}, {"environment", Value("test")}, {"step", Value(1)}, {"ok", Value(true)}}));
  EXPECT_EQ(events[1]["properties"],
            Props({{"server", Value("Orvia2")}, {"environment", Value("test")}, {"reason", Value("timeout")}}));

  // The order matters: the super properties go first, then one event is tracked while logged in
  // and one after logging out, so each effect shows in its own event.
  sdk->ClearSuperProperties();
  sdk->AnalyticsLogin("acct-5");
  sdk->TrackAnalytics("EnterGame", nullptr, true);
  sdk->AnalyticsLogOut();
  sdk->TrackAnalytics("Left", nullptr, true);
  const auto later = Events();
  // The two events read before plus the two new ones, which are at indexes 2 and 3.
  ASSERT_EQ(later.size(), 4u);
  // With the super properties cleared and no set given, the event still carries an object, an
  // empty one.
  EXPECT_EQ(later[2]["properties"], Value::EmptyObject());
  EXPECT_EQ(later[2]["account_id"].AsString(), "acct-5");
  EXPECT_TRUE(later[3]["account_id"].isNull());
}

TEST_F(Analytics, AbsentSetsAndTheDefaultInstanceReachTheSdkAsTheBridgeSays) {
  auto fake = std::make_shared<RecordingAnalytics>();
  Services::SetAnalytics(fake);
  const Value info = Props({{"k", Value("v")}});
  // The two entry points treat an absent set differently: TrackAnalytics hands the null on,
  // TrackAnalyticsNative sends an empty object. The last argument asks for a flush right after the
  // event, which is where the first "Flush" in the list comes from.
  sdk->TrackAnalytics("NoInfo", nullptr, false);
  sdk->TrackAnalyticsNative("NoDic", nullptr, true);
  // These four calls without a set leave a single entry, "SetSuperProperties {}"; the other three
  // must not reach the SDK.
  sdk->UserSet(nullptr);
  sdk->UserSetOnce(nullptr);
  sdk->SetSuperProperties(nullptr);
  sdk->SetSuperPropertiesNative(nullptr);
  sdk->UserSet(&info);
  sdk->UserSetOnce(&info);
  sdk->SetSuperProperties(&info);
  sdk->AnalyticsLogin("7");
  sdk->AnalyticsLogOut();
  sdk->ClearSuperProperties();
  sdk->Flush();
  // No entry ends in an "@" suffix, so every recorded call went to the default instance. The
  // thirteen calls give eleven entries: three are dropped and the flag on NoDic adds one flush.
  EXPECT_EQ(fake->calls, (std::vector<std::string>{
                             "Track NoInfo null",
                             "Track NoDic {}",
                             "Flush",
                             "SetSuperProperties {}",
                             R"(UserSet {"k":"v"})",
                             R"(UserSetOnce {"k":"v"})",
                             R"(SetSuperProperties {"k":"v"})",
                             "Login 7",
                             "Logout",
                             "ClearSuperProperties",
                             "Flush",
                         }));
  EXPECT_EQ(sdk->GetAnalyticsDeviceId(), "dev-1");
  // props is cleared before every fill, also by a call that brings nothing.
  sdk->TrackAnalyticsNative("Empty", nullptr, false);
  EXPECT_EQ(sdk->props, Value::EmptyObject());
}

TEST_F(Analytics, InitCrashReportSetsTheSdkUpOnceWithTheConfiguredId) {
  auto reporter = std::make_shared<RecordingCrashReporter>();
  Services::SetCrashReporter(reporter);
  sdk->InitCrashReport();
  sdk->InitCrashReport();
  EXPECT_TRUE(sdk->isInitCrashReport);
  // Four entries after two calls show that the second did nothing. The list also fixes the order:
  // debug mode and the application id come before error capture, and the user id, which is the
  // analytics device id, comes last.
  EXPECT_EQ(reporter->calls, (std::vector<std::string>{"SetDebug false", std::string("Init ") + kCrashAppId,
                                                       "EnableUnhandledErrorCapture",
                                                       "SetUserId " + sdk->GetAnalyticsDeviceId()}));
}

TEST_F(Analytics, TheCrashReportingIdComesFromTheBuildSettingsFile) {
  // Settings loaded earlier have to be dropped, or the id written below would not be the one
  // looked up.
  PlatformSettings::Reset();
  engine::fs::WriteText(engine::fs::Join(packaged(), "BuildSettings.json"),
                        R"({"serverHosts": {}, "platform": {"crashReportAppId": "ffee001122"}})");
  auto reporter = std::make_shared<RecordingCrashReporter>();
  Services::SetCrashReporter(reporter);
  sdk->InitCrashReport();
  ASSERT_GE(reporter->calls.size(), 2u);
  // Index 1 because SetDebug is recorded first; the size assertion above guards the access.
  EXPECT_EQ(reporter->calls[1], "Init ffee001122");

  // Without one the reporter still starts, and the log says what is missing.
  PlatformSettings::Reset();
  engine::fs::WriteText(engine::fs::Join(packaged(), "BuildSettings.json"), "{}");
  // The set-up runs once per bridge object, so a second run needs a new one. After the destruction
  // and one frame the test goes through Instance(), as the fixture's sdk pointer still refers to
  // the old object.
  sdk->DestroySelf();
  Step();
  // The same reporter stays registered, so without clearing it index 1 would still hold the "Init"
  // entry of the first run.
  reporter->calls.clear();
  MySDK::Instance()->InitCrashReport();
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "no crash-reporting application id configured"));
  ASSERT_GE(reporter->calls.size(), 2u);
  // The trailing space is the recorder's separator followed by an empty id.
  EXPECT_EQ(reporter->calls[1], "Init ");
}

// An identifier that is no text is an error of the file, named once, and no identifier at all.
TEST_F(Analytics, AnIdentifierOfTheWrongKindIsReportedNamingTheMember) {
  PlatformSettings::Reset();
  engine::fs::WriteText(engine::fs::Join(packaged(), "BuildSettings.json"),
                        R"({"platform": {"crashReportAppId": 5, "adPermissionSuffix": ".AD"}})");
  EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kCrashReportAppId), std::nullopt);
  // This member is well formed, yet it is absent too: one member of the wrong kind makes the other
  // identifier in the file unavailable.
  EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kAdPermissionSuffix), std::nullopt);
  // Two lookups, one error: asking again does not report the same file a second time.
  EXPECT_EQ(log().Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "BuildSettings: " + engine::fs::Join(packaged(), "BuildSettings.json") +
                                                  ": platform.crashReportAppId: expected a string"));
  // Drops the state left by the faulty file so that it does not carry over into later tests.
  PlatformSettings::Reset();
}

}  // namespace
}  // namespace vantaro::testing
