// The start screen against a scripted version server on loopback: splash, copy, the version
// answer's paths (maintenance, forced update, hot update, fix-up, audit, short path), the retry tip
// and the answer's key/type rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BundleLoader.h"
#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/ResourceFiles.h"
#include "core/UIStart.h"
#include "core/VersionConfig.h"
#include "core/register_lua.h"
#include "engine/io/Files.h"
#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"
#include "engine/platformsvc/Services.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/register_lua.h"
#include "net/NetManager.h"
#include "script/Bindings.h"
#include "script/State.h"
#include "tests/engine/web/WebTestServer.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"

namespace vantaro {
namespace {

using nlohmann::json;

// Version answers, resources under /res/Android/ and web bundles under /abs/Android/.
class VersionServer {
 public:
  // The handlers run on the server's threads while the test runs on its own, so both sides take
  // the mutex. They are registered before Start, so the first request already finds them.
  VersionServer() {
    server_.http().Post("/getversioninfo", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      // Recorded before the status is looked at, so requests answered with an error count as well.
      requests_.push_back(req.body);
      if (status_ != 200) {
        res.status = status_;
        return;
      }
      res.set_content(answer_, "application/json");
    });
    server_.http().Get(R"(/(res|abs)/Android/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const std::string folder = req.matches[1].str(), name = req.matches[2].str();
      // Kept as "res/a.ab" or "abs/Version.txt", the form Fetched expects, and recorded even when
      // the answer is a 404.
      fetched_.push_back(folder + "/" + name);
      const Folder& f = folder == "res" ? res_ : abs_;
      if (name == "Version.txt") {
        VersionConfig config;
        config.resVersion = f.version;
        // Files marked as missing are listed here too, so a client learns of them, asks for them
        // and then gets the 404 below.
        for (const auto& [file, body] : f.files) config.fileList.insert_or_assign(file, ResourceFiles::Md5Hex(body));
        res.set_content(config.ToFileText(), "text/plain");
        return;
      }
      for (const auto& [file, body] : f.files)
        if (file == name && !missing_.contains(file)) return res.set_content(body, "application/octet-stream");
      // Reached for a name that is not in the folder and for one that Missing has switched off.
      res.status = 404;
    });
    server_.Start();
  }

  // Until Resources is called, both folders are empty and their manifests carry version 0.
  struct Folder {
    int64_t version = 0;
    std::vector<std::pair<std::string, std::string>> files;
  };

  std::string Base() const { return server_.Url("/"); }
  // The answer stays in force for all later requests until it is replaced. With a status other
  // than 200 the body is not sent.
  void Answer(json answer, int status = 200) {
    std::lock_guard lock(mutex_);
    answer_ = answer.dump();
    status_ = status;
  }
  // Replaces both folders whole, so passing {} empties one of them.
  void Resources(Folder res, Folder abs) {
    std::lock_guard lock(mutex_);
    res_ = std::move(res);
    abs_ = std::move(abs);
  }
  // A listed file the server cannot give (404) until set back.
  void Missing(const std::string& file, bool missing) {
    std::lock_guard lock(mutex_);
    if (missing) missing_.insert(file);
    else missing_.erase(file);
  }
  // Returns a copy made under the lock, so the caller can read it while the server goes on
  // recording.
  std::vector<std::string> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  void ClearFetched() {
    std::lock_guard lock(mutex_);
    fetched_.clear();
  }
  // Tells whether the path was asked for since the last ClearFetched, not whether it was
  // delivered.
  bool Fetched(const std::string& what) {
    std::lock_guard lock(mutex_);
    return std::find(fetched_.begin(), fetched_.end(), what) != fetched_.end();
  }

 private:
  webtest::TestServer server_;
  std::mutex mutex_;
  std::string answer_ = "{}";
  int status_ = 200;
  Folder res_, abs_;
  std::set<std::string> missing_;
  std::vector<std::string> requests_, fetched_;
};

// A complete answer that enters at once; tests change the members they are about.
json Proper(const VersionServer& server) {
  // The two resource addresses have no platform part and no final slash; the start flow is
  // expected to turn them into ".../res/Android/" and ".../abs/Android/".
  return {{"serverMaintenance", false}, {"maintenanceMsg", ""}, {"forceUpdate", false},
          {"forceUpdateUrl", "https://example.invalid/app"}, {"audit", false},
          {"resUrl", server.Base() + "res"}, {"absUrl", server.Base() + "abs"},
          {"resProper", true}, {"absProper", true}};
}

class UIStartTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // GameLaunch and Loader are singletons, so the flags and tables the tests depend on are set
  // afresh here. This matters most for isAudit, which the start flow sets but does not clear. The
  // services are installed last and have to be there before MakeScreen activates the screen.
  void SetUp() override {
    InstallCore();
    GameLaunch::SetEnvironmentSetup([](script::State& s) { script::Bindings::RegisterAll(s); });
    GameLaunch::ClearCallbacks();
    launch = GameLaunch::Instance();
    // Scripts come from the table below rather than from a script bundle.
    launch->assetsFromResource = true;
    launch->assetsFromStreaming = false;
    launch->isAudit = false;
    // A fresh script table whose only script prints a line; finding that line in the log proves
    // that the flow got as far as running Main.
    Loader::Instance()->luas.emplace();
    (*Loader::Instance()->luas)["Main"] = "print('Main started')";
    engine::fs::WriteText(packaged() + "/ChannelConfig.txt", R"({"environment":"test","loginSDK":"none"})");
    // The packaged resources that a first launch copies into the still empty persistent folder.
    Package(1, {{"a.ab", "A"}});

    UIStart::Services services;
    // Requests go through the real NetManager and over a socket; just the address is replaced by
    // the test's server.
    services.post = [this](const std::string& api, const std::string& data, UIStart::TextCallback ok,
                           UIStart::TextCallback err) {
      NetManager::Instance()->PostWithIp(server.Base(), api, data, std::move(ok), std::move(err));
    };
    services.track = [this](const std::string& event, const UIStart::Properties& p, bool now) {
      // An event is stored under its plain name only if it was sent with `now` set and its first
      // property is device_Id. Otherwise it gets a "?" behind it, so a comparison of names fails.
      events.push_back(event + (now && !p.empty() && p[0].first == "device_Id" ? "" : "?"));
      // Runs in step with `events`: the same index belongs to the same event, which the retry test
      // uses to find when an update began.
      eventTimes.push_back(engine::Time::realtimeSinceStartup());
    };
    services.setSuperProperties = [this](const UIStart::Properties& p) { superProperties = p; };
    services.deviceId = [] { return std::string("device-1"); };
    // Quitting is counted instead of carried out, so the flow can be examined after it.
    services.quit = [this] { ++quits; };
    services.openUrl = [this](const std::string& url) { opened.push_back(url); };
    UIStart::SetServices(std::move(services));
  }
  // The installed services capture this fixture, so they are taken out before it is destroyed.
  void TearDown() override {
    UIStart::SetServices({});
    GameLaunch::ClearCallbacks();
    GameLaunch::SetEnvironmentSetup({});
  }

  // Writes the files and a Version.txt with their MD5s. A second call replaces the manifest; files
  // that only the earlier call wrote stay on disk but are no longer listed.
  void Package(int64_t version, const std::vector<std::pair<std::string, std::string>>& files) {
    VersionConfig config;
    config.resVersion = version;
    for (const auto& [name, body] : files) {
      engine::fs::CreateDirectories(engine::fs::Parent(packaged() + "/RES/Android/" + name));
      engine::fs::WriteText(packaged() + "/RES/Android/" + name, body);
      config.fileList.insert_or_assign(name, ResourceFiles::Md5Hex(body));
    }
    engine::fs::WriteText(packaged() + "/RES/Android/Version.txt", config.ToFileText());
  }

  // Each part gets a game object of its own that is not placed below the screen's, so it does not
  // go away together with the screen.
  template <class T>
  T* Part(const std::string& name) {
    auto* go = engine::GameObject::Create(name);
    return go->AddComponent<T>();
  }

  // The start screen with every reference configured.
  UIStart* MakeScreen() {
    auto* go = engine::GameObject::Create("UIStart");
    // The object stays inactive until all references and the state listener are set. Activating it
    // at the end is what lets the screen begin.
    go->SetActive(false);
    screen = go->AddComponent<UIStart>();
    screen->state = engine::Ref<engine::Text>(Part<engine::Text>("state"));
    screen->imgProgress = engine::Ref<engine::Slider>(Part<engine::Slider>("imgProgress"));
    screen->txtProgress = engine::Ref<engine::Text>(Part<engine::Text>("txtProgress"));
    screen->Black = engine::Ref<engine::Image>(Part<engine::Image>("Black"));
    screen->Black2 = engine::Ref<engine::Image>(Part<engine::Image>("Black2"));
    screen->black3 = engine::Ref<engine::CanvasGroup>(Part<engine::CanvasGroup>("black3"));
    screen->updateRes = engine::Ref<engine::GameObject>(engine::GameObject::Create("updateRes"));
    screen->flashBg = engine::Ref<engine::GameObject>(engine::GameObject::Create("flashBg"));
    screen->tipRoot = engine::Ref<engine::GameObject>(engine::GameObject::Create("tipRoot"));
    // Hidden from the start, so that a visible tip means the flow has shown one.
    screen->tipRoot->SetActive(false);
    screen->btn_confirm = engine::Ref<engine::Button>(Part<engine::Button>("btn_confirm"));
    screen->btn_cancle = engine::Ref<engine::Button>(Part<engine::Button>("btn_cancle"));
    screen->txt_content = engine::Ref<engine::Text>(Part<engine::Text>("txt_content"));
    // The screen destroys itself once it has entered; its parts stay for the checks.
    percent = screen->txtProgress;
    bar = screen->imgProgress;
    // Some tests make several screens in a loop; each one starts with an empty list.
    states.clear();
    UIStart::SetStateListener([this](const std::string& s, float) {
      // Progress is reported as the same state with a new fraction, so consecutive repeats are
      // folded and the list shows the stages.
      if (states.empty() || states.back() != s) states.push_back(s);
    });
    go->SetActive(true);
    return screen;
  }

  // Finds the text anywhere in a line and looks at all lines since the log was last cleared,
  // including those of earlier rounds of a loop.
  bool Logged(const std::string& text) {
    for (const auto& line : log().Lines())
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }
  bool TipShown() { return screen && screen->tipRoot->activeSelf(); }
  // A tip on the screen is not an end: the outcome stays Pending until the user has confirmed and
  // the flow has gone on.
  bool Ended() { return UIStart::lastOutcome() != UIStart::Outcome::Pending; }
  // Runs until the flow enters, fails or shows a tip.
  void RunFlow() {
    // The order in this condition is needed: after entering, the screen destroys itself, so
    // Ended() has to answer before TipShown reads through the plain `screen` pointer. A tip that
    // is still showing ends the wait at once, so it has to be confirmed before the flow is run
    // again.
    ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return Ended() || (screen && TipShown()); }))
        << "the start flow stalled at: " << (states.empty() ? "<nothing>" : states.back());
  }
  // Gives a null value when nothing was asked yet, instead of parsing an empty list's last
  // element.
  json LastRequest() {
    auto requests = server.Requests();
    return requests.empty() ? json() : json::parse(requests.back());
  }

  // Already listening when SetUp begins, so its address can be used in answers and services.
  VersionServer server;
  GameLaunch* launch = nullptr;
  UIStart* screen = nullptr;
  engine::Ref<engine::Text> percent;
  engine::Ref<engine::Slider> bar;
  std::vector<std::string> states, events, opened;
  std::vector<double> eventTimes;
  UIStart::Properties superProperties;
  int quits = 0;
};

TEST_F(UIStartTest, FirstLaunchSplashesCopiesAsksAndEnters) {
  server.Answer(Proper(server));
  MakeScreen();
  RunFlow();
  EXPECT_EQ(UIStart::lastOutcome(), UIStart::Outcome::Entered) << UIStart::lastError();
  // Proper() sets both Proper flags, so no line about a hot update or a fix-up stands between the
  // check and the entry.
  EXPECT_EQ(states, (std::vector<std::string>{"检查资源中...", "正在解压资源，此过程不消耗流量。", "检查更新中...",
                                              "正在进入游戏"}));
  EXPECT_TRUE(Logged("需要拷贝？True"));
  EXPECT_TRUE(Logged("Main started"));
  // Neither name carries the "?" of the track service, so both events went out with `now` set and
  // the device id in front.
  EXPECT_EQ(events, (std::vector<std::string>{"CheckVersion", "EnterGame"}));
  EXPECT_EQ(superProperties, (UIStart::Properties{{"server", "0"}, {"environment", "test"}}));
  // The request's members in their order, with the persistent manifest's version after the copy.
  EXPECT_EQ(server.Requests().back(), R"({"appVersion":"1.0.0","resVersion":1,"absVersion":0,"platform":"Android"})");
  RunFrames(1);
  EXPECT_FALSE(engine::GameObject::Find("UIStart")) << "the start screen destroys itself after entering";
}

TEST_F(UIStartTest, SplashFadesStepByStepOnTheFrameTime) {
  server.Answer(Proper(server));
  MakeScreen();
  // The channel configuration is read, the splash shows and step 0 starts black3's fade.
  ASSERT_TRUE(RunUntil([&] { return screen->step() == 0 && !screen->flashing() && screen->Black->color.r == 0.0f; }));
  EXPECT_TRUE(screen->flashBg->activeSelf());
  EXPECT_FALSE(screen->updateRes->activeSelf());
  EXPECT_EQ(screen->Black->color.a, 1.0f);
  RunFrames(30, 1.0 / 30);  // one second in: not done yet
  EXPECT_EQ(screen->step(), 0);
  // The fade gets at most 40 further frames, so together with the 30 above it has to finish within
  // about 2.3 seconds.
  ASSERT_TRUE(RunUntil([&] { return screen->step() == 1; }, 40, 1.0 / 30));
  EXPECT_EQ(screen->black3->alpha, 0.0f);
  // Step 1 takes Δt of what is left per frame: 1 → 0.75 → 0.5625 → 0.421875.
  RunFrames(3, 0.25);
  EXPECT_NEAR(screen->Black->color.a, 0.421875f, 1e-5);
  EXPECT_EQ(screen->step(), 1);
  // Taking a quarter of the rest per frame never gives exactly 0; after 23 frames about 0.0013
  // would be left. The exact 0 expected below therefore means that the step closes the fade itself
  // once little enough remains.
  ASSERT_TRUE(RunUntil([&] { return screen->step() == 2; }, 20, 0.25));
  EXPECT_EQ(screen->Black->color.a, 0.0f);
  // A frame longer than a second counts as one: everything left goes at once.
  engine::Time::SetMaximumDeltaTime(10.0f);
  // The maximum raised above keeps the engine from shortening this 5 second frame before the
  // screen sees it, so it is the screen's own limit that is tested.
  RunFrames(1, 5.0);
  // The maximum is static engine state, so the default returns as soon as the long frame is done.
  engine::Time::SetMaximumDeltaTime(engine::Time::kDefaultMaximumDeltaTime);
  EXPECT_FALSE(screen->flashBg->activeSelf());
  EXPECT_TRUE(screen->updateRes->activeSelf());
  EXPECT_EQ(screen->Black2->color.a, 0.0f);
  EXPECT_EQ(screen->step(), 3);
  // The last splash step and the resource check do not share a frame: no state is reported yet,
  // and the next frame brings the first one.
  EXPECT_TRUE(states.empty());
  RunFrames(1);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), "检查资源中...");
}

TEST_F(UIStartTest, MaintenanceWinsOverForcedUpdateAndConfirmQuits) {
  json answer = Proper(server);
  answer["serverMaintenance"] = true;
  answer["maintenanceMsg"] = "维护中";
  // Both conditions hold at once; the checks below expect the maintenance text and no opened
  // address.
  answer["forceUpdate"] = true;
  server.Answer(answer);
  MakeScreen();
  RunFlow();
  ASSERT_TRUE(TipShown());
  EXPECT_EQ(screen->txt_content->text, "维护中");
  // Without the cancel button, confirming is the only way on from this tip.
  EXPECT_FALSE(screen->btn_cancle->gameObject()->activeSelf());
  EXPECT_EQ(quits, 0);
  screen->btn_confirm->onClick.Invoke();
  // The quit comes from the button, not from showing the tip: the count was still 0 one line
  // earlier.
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(TipShown());
  // Quitting is not an outcome of the flow. The test's quit service only counts, so the flow
  // simply stays where it was.
  EXPECT_EQ(UIStart::lastOutcome(), UIStart::Outcome::Pending);
}

TEST_F(UIStartTest, ForcedUpdateOpensTheAddressThenQuits) {
  json answer = Proper(server);
  answer["forceUpdate"] = true;
  server.Answer(answer);
  MakeScreen();
  RunFlow();
  ASSERT_TRUE(TipShown());
  EXPECT_EQ(screen->txt_content->text, "应用版本过低，请下载最新版本！");
  screen->btn_confirm->onClick.Invoke();
  // The address is the answer's forceUpdateUrl, handed on unchanged and once.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/app"}));
  EXPECT_EQ(quits, 1);
}

TEST_F(UIStartTest, ForcedUpdateOpensThroughThePlatformAndQuitsWhenItRaises) {
  // Starts from a new desktop device, so openedUrls holds nothing from earlier tests.
  engine::platformsvc::Services::ResetToDesktop();
  engine::platformsvc::DesktopDevice* device = engine::platformsvc::Services::desktopDevice();
  ASSERT_NE(device, nullptr);
  UIStart::services().openUrl = nullptr;  // as the program installs it: the platform's service
  json answer = Proper(server);
  answer["forceUpdate"] = true;
  server.Answer(answer);
  // The order of the two rounds matters, because the log is not cleared between them: the failure
  // line must be absent after the first and present after the second.
  for (bool raises : {false, true}) {
    SCOPED_TRACE(raises ? "the platform raises" : "the platform opens it");
    quits = 0;
    device->SetOpenUrlFailure(raises ? "no browser" : "");
    MakeScreen();
    RunFlow();
    ASSERT_TRUE(TipShown());
    screen->btn_confirm->onClick.Invoke();
    EXPECT_EQ(quits, 1);
    // One entry in both rounds: the first round adds it, and the failed attempt of the second is
    // not recorded.
    EXPECT_EQ(device->openedUrls(), (std::vector<std::string>{"https://example.invalid/app"}));
    EXPECT_EQ(Logged("cannot open https://example.invalid/app: no browser"), raises);
    // This screen stopped at its tip and so did not remove itself; it has to go before the next
    // round makes another.
    engine::Object::DestroyImmediate(screen->gameObject());
  }
  EXPECT_TRUE(engine::platformsvc::Services::desktopActivity()->calls().empty()) << "no activity call";
  // Leaves later tests a device without the failure armed above.
  engine::platformsvc::Services::ResetToDesktop();
}

TEST_F(UIStartTest, ResAndAbsProperChooseHotUpdateAndFixUp) {
  struct Case {
    bool resProper, absProper, hotUpdate, fixUp;
  };
  // The two flags are independent, so all four combinations run: resProper false asks for the hot
  // update, absProper false for the fix-up, and neither may set off the other.
  for (const Case& c : {Case{true, true, false, false}, Case{false, true, true, false}, Case{true, false, false, true},
                        Case{false, false, true, true}}) {
    SCOPED_TRACE(::testing::Message() << "resProper " << c.resProper << ", absProper " << c.absProper);
    server.ClearFetched();
    // Version 2 is above the packaged version 1 and the body differs, so a hot update has
    // something to fetch.
    server.Resources({2, {{"a.ab", "A2"}}}, {5, {{"w.ab", "W"}}});
    json answer = Proper(server);
    answer["resProper"] = c.resProper;
    answer["absProper"] = c.absProper;
    server.Answer(answer);
    // Logged searches everything since the last clear, so the "done" line of one case must not
    // reach the next.
    log().Clear();
    MakeScreen();
    RunFlow();
    EXPECT_EQ(UIStart::lastOutcome(), UIStart::Outcome::Entered) << UIStart::lastError();
    // The request for a folder's Version.txt serves as the mark that its update ran; the check
    // also proves that it did not run when the flag was true.
    EXPECT_EQ(server.Fetched("res/Version.txt"), c.hotUpdate);
    EXPECT_EQ(Logged("更新完毕"), c.hotUpdate);
    EXPECT_EQ(server.Fetched("abs/Version.txt"), c.fixUp);
    EXPECT_EQ(std::find(states.begin(), states.end(), "正在更新资源...") != states.end(), c.fixUp);
    if (c.hotUpdate) {
      EXPECT_EQ(percent->text, "100%");
      EXPECT_EQ(bar->value(), 1.0f);
      // The copy had put "A" there, so "A2" can only come from the server.
      EXPECT_EQ(engine::fs::ReadText(Loader::Instance()->PersistentDataPath + "/a.ab").value_or(""), "A2");
    }
    // Both addresses are set in all four cases, even when nothing is fetched during the start,
    // since they are also used for later loads.
    EXPECT_EQ(Loader::Instance()->ServerResPath, server.Base() + "res/Android/");
    EXPECT_EQ(BundleLoader::Instance()->serverResPath, server.Base() + "abs/Android/");
    RunFrames(2);
    // Next case starts from a fresh persistent folder.
    engine::fs::DeleteTree(persistent() + "/RES");
    engine::fs::DeleteTree(persistent() + "/ABS");
    *Loader::Instance()->versionConfig_P = VersionConfig();
    *BundleLoader::Instance()->absVersionConfig_P = VersionConfig();
  }
}

TEST_F(UIStartTest, AuditIsSetAndNeverCleared) {
  json answer = Proper(server);
  answer["audit"] = true;
  server.Answer(answer);
  MakeScreen();
  RunFlow();
  EXPECT_TRUE(launch->isAudit);
  // Gives the first screen the frames it needs to destroy itself before a second one is made.
  RunFrames(2);
  // The second answer denies the audit, yet the flag on the launch object has to stay set for the
  // rest of the run.
  answer["audit"] = false;
  server.Answer(answer);
  MakeScreen();
  RunFlow();
  EXPECT_EQ(UIStart::lastOutcome(), UIStart::Outcome::Entered);
  EXPECT_TRUE(launch->isAudit);
}

TEST_F(UIStartTest, PercentIsTheCeilingOfTheFraction) {
  EXPECT_EQ(UIStart::PercentText(0.0f), "0%");
  EXPECT_EQ(UIStart::PercentText(0.0001f), "1%");
  // Anything above zero shows at least 1%, however small it is.
  EXPECT_EQ(UIStart::PercentText(1e-30f), "1%");
  EXPECT_EQ(UIStart::PercentText(0.25f), "25%");
  EXPECT_EQ(UIStart::PercentText(0.251f), "26%");
  // As a float, 0.07 is slightly more than 0.07, so a ceiling taken of the exact product would
  // give 8%. Rounding noise must not add a percent.
  EXPECT_EQ(UIStart::PercentText(0.07f), "7%");
  EXPECT_EQ(UIStart::PercentText(1.0f), "100%");
  // Values outside 0 to 1 are held at the ends of the range.
  EXPECT_EQ(UIStart::PercentText(1.5f), "100%");
  EXPECT_EQ(UIStart::PercentText(-0.5f), "0%");
  // The fractions of a copy or an update, as they report them: index / count in float.
  struct Case {
    int index, count;
    const char* shown;
  };
  // One third is 33.3 and shows 34%, one seventh is 14.3 and shows 15%. 999 of 1000 is 99.9 and
  // already shows 100%, so the label can be full before the last file is done.
  for (const Case& c : {Case{1, 10, "10%"}, Case{3, 10, "30%"}, Case{7, 10, "70%"}, Case{9, 10, "90%"},
                        Case{1, 3, "34%"}, Case{2, 3, "67%"}, Case{57, 100, "57%"}, Case{29, 100, "29%"},
                        Case{1, 7, "15%"}, Case{1, 1000, "1%"}, Case{999, 1000, "100%"}}) {
    EXPECT_EQ(UIStart::PercentText(static_cast<float>(c.index) / static_cast<float>(c.count)), c.shown)
        << c.index << "/" << c.count;
  }
  // Every whole percent has to come out as itself, with no float error pushing it up by one.
  for (int i = 1; i <= 100; ++i)
    EXPECT_EQ(UIStart::PercentText(static_cast<float>(i) / 100.0f), std::to_string(i) + "%") << i;
}

TEST_F(UIStartTest, TheBarShowsWhatTheLabelSaysAndEachStageStartsAtZero) {
  // Two files on each side make the fractions 0, 1/2 and 1, which gives the 50% and 100% lines
  // expected below.
  server.Resources({2, {{"a.ab", "A2"}, {"b.ab", "B2"}}}, {});
  json answer = Proper(server);
  answer["resProper"] = false;
  server.Answer(answer);
  // Replaces the single-file package from SetUp before the screen starts, so the copy has two
  // files to report as well.
  Package(1, {{"a.ab", "A"}, {"b.ab", "B"}});
  MakeScreen();
  // A bar as scenes lay it out: its fill drawn full, the slider at 0, inside the hidden panel.
  auto* barObject = engine::GameObject::Create("bar");
  barObject->SetActive(false);
  // Below updateRes the bar shares its visibility: hidden during the splash and shown together
  // with the panel.
  barObject->transform()->SetParent(screen->updateRes->transform(), false);
  auto* slider = barObject->AddComponent<engine::Slider>();
  auto* fillObject = engine::GameObject::Create("Fill");
  fillObject->transform()->SetParent(barObject->transform(), false);
  auto* fill = fillObject->AddComponent<engine::RectTransform>();
  fill->SetAnchorMin({0, 0});
  fill->SetAnchorMax({1, 1});
  slider->fillRect = engine::Ref<engine::RectTransform>(fill);
  barObject->SetActive(true);
  // Takes the place of the plain slider from MakeScreen before the first frame runs, so the flow
  // works with this bar throughout.
  screen->imgProgress = engine::Ref<engine::Slider>(slider);
  bar = screen->imgProgress;
  percent->text = "0%";

  std::vector<std::string> shown;  // each report as "state percent", repeats left out
  // This listener replaces the one from MakeScreen, so `states` stays empty in this test.
  UIStart::SetStateListener([&](const std::string& s, float p) {
    const std::string line = s + " " + UIStart::PercentText(p);
    if (shown.empty() || shown.back() != line) shown.push_back(line);
  });
  // The panel is made active, so the test first waits for the splash to hide it. Without this line
  // the next wait would be satisfied at once, before the flow had touched the bar.
  ASSERT_TRUE(RunUntil([&] { return !screen->updateRes->activeSelf(); }));
  ASSERT_TRUE(RunUntil([&] { return screen->updateRes->activeSelf(); }, 2000));
  // The fill was drawn full while the slider's value was already 0, so the width has to be brought
  // into line with the value even though the value itself does not change.
  EXPECT_EQ(fill->anchorMax().x, 0.0f) << "the panel shows an empty bar beside \"0%\"";
  EXPECT_EQ(percent->text, "0%");
  RunFlow();
  ASSERT_EQ(UIStart::lastOutcome(), UIStart::Outcome::Entered) << UIStart::lastError();
  EXPECT_EQ(fill->anchorMax().x, 1.0f);
  // The copy ends at 100%; the hot update starts at its own 0.
  const std::vector<std::string> copy = {"正在解压资源，此过程不消耗流量。 50%", "正在解压资源，此过程不消耗流量。 100%"};
  const std::vector<std::string> update = {"正在更新资源 0%", "正在更新资源 50%", "正在更新资源 100%"};
  for (const auto& expected : {copy, update}) {
    // Looks for the lines directly after one another, so a missing step or a foreign line in
    // between fails. For the update this includes its own 0%, after the copy had ended at 100%.
    auto at = std::search(shown.begin(), shown.end(), expected.begin(), expected.end());
    EXPECT_NE(at, shown.end()) << ::testing::PrintToString(shown);
  }
}

TEST_F(UIStartTest, RetriesPauseLongerAfterEachErrorAndStartOverAfterASuccess) {
  // The copy check fails until the packaged manifest is back; then the hot update's file keeps
  // failing until the server has it.
  const std::string manifest = packaged() + "/RES/Android/Version.txt";
  // Read before the file is deleted, so the same manifest can be put back later.
  const std::string manifestText = *engine::fs::ReadText(manifest);
  engine::fs::DeleteFile(manifest);
  server.Resources({2, {{"a.ab", "A2"}}}, {});
  // The file stays listed in the server's manifest while each request for it gives a 404, so the
  // hot update starts every time and then fails.
  server.Missing("a.ab", true);
  json answer = Proper(server);
  answer["resProper"] = false;
  server.Answer(answer);
  MakeScreen();
  struct Report {
    std::string state;
    double time;
  };
  std::vector<Report> reports;
  // Replaces the listener from MakeScreen and keeps repeats, because here the time of each report
  // matters.
  UIStart::SetStateListener(
      [&](const std::string& s, float) { reports.push_back({s, engine::Time::realtimeSinceStartup()}); });
  // An error is recognised by the prefix of its state line, and each such report counts as one
  // error.
  auto errors = [&] {
    std::vector<double> times;
    for (const Report& r : reports)
      if (r.state.rfind("错误！！！", 0) == 0) times.push_back(r.time);
    return times;
  };
  // Frames of a quarter second, waiting for the network between them.
  auto run = [&](const std::function<bool()>& done) {
    // The limit is in real time, since the requests need it, while the pauses are measured on the
    // clock that Step moves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Step(0.25);
      // Gives running requests a moment of real time, which the stepped clock does not provide by
      // itself.
      engine::WebRequests::Wait(0.01);
    }
    return true;
  };
  // When the try after an error began: the next copy check, or the next hot update.
  auto retriedAt = [&](double error, bool hotUpdate) -> std::optional<double> {
    if (hotUpdate) {
      // Takes the first start after the error, with `events` and `eventTimes` read at the same
      // index.
      for (size_t i = 0; i < events.size(); ++i)
        if (events[i] == "StartHotFix" && eventTimes[i] > error) return eventTimes[i];
      return std::nullopt;
    }
    for (const Report& r : reports)
      if (r.state == "检查资源中..." && r.time > error) return r.time;
    return std::nullopt;
  };

  // Two failed copy checks, so the pause has already grown to 2 seconds when the manifest returns
  // and the check succeeds.
  ASSERT_TRUE(run([&] { return errors().size() == 2; }));
  engine::fs::WriteText(manifest, manifestText);
  // The first two belong to the copy check. Its success resets the pause, so the hot update begins
  // at 1 again and doubles to 16; the next step would be 32 and is held at 30.
  const std::vector<double> pauses = {1, 2, 1, 2, 4, 8, 16, 30, 30};
  ASSERT_TRUE(run([&] { return errors().size() == pauses.size(); }));
  const std::vector<double> at = errors();
  for (size_t i = 0; i < pauses.size(); ++i) {
    SCOPED_TRACE("error " + std::to_string(i + 1));
    // Errors 0 and 1 come from the copy check, the others from the hot update, and the two kinds
    // of retry leave different traces.
    const bool hotUpdate = i >= 2;
    std::optional<double> retry = retriedAt(at[i], hotUpdate);
    // The run above stopped at the last error, before its pause was over, so this retry has to be
    // waited for.
    if (i + 1 == pauses.size() && !retry) {
      ASSERT_TRUE(run([&] { return (retry = retriedAt(at[i], hotUpdate)).has_value(); }));
    }
    ASSERT_TRUE(retry.has_value());
    // Not a moment before the pause is over; at most one frame after.
    EXPECT_GE(*retry - at[i], pauses[i] - 1e-6);
    EXPECT_LE(*retry - at[i], pauses[i] + 0.25 + 1e-6);
  }
  // The error stays on the state line while the pause runs.
  EXPECT_EQ(screen->state->text.rfind("错误！！！", 0), 0u) << screen->state->text;
  // The server's status is part of the message, so the line says why the update fails.
  EXPECT_NE(screen->state->text.find("404"), std::string::npos) << screen->state->text;

  server.Missing("a.ab", false);
  ASSERT_TRUE(run([&] { return Ended(); }));
  EXPECT_EQ(UIStart::lastOutcome(), UIStart::Outcome::Entered) << UIStart::lastError();
  // Of the nine errors two came from the copy check, which leaves seven failed updates; with the
  // one that succeeds there are eight starts.
  EXPECT_EQ(std::count(events.begin(), events.end(), "StartHotFix"), static_cast<long>(pauses.size()) - 2 + 1);
}

TEST_F(UIStartTest, ShortPathSkipsSplashCopyAndHotUpdate) {
  // This flag selects the short path, which the rest of the test observes.
  launch->assetsFromStreaming = true;
  json answer = Proper(server);
  answer["resProper"] = false;  // ignored here
  answer["forceUpdate"] = true;  // ignored here
  // The short path must enter without this key, so it may not insist on keys it does not use.
  answer.erase("forceUpdateUrl");
  server.Answer(answer);
  MakeScreen();
  RunFlow();
  EXPECT_EQ(UIStart::lastOutcome(), UIStart::Outcome::Entered) << UIStart::lastError();
  // The largest 32-bit signed number is sent in place of a manifest's version.
  EXPECT_EQ(LastRequest()["resVersion"], 2147483647);
  // Neither the resource check nor the copy reports a state; the flow begins with the version
  // request.
  EXPECT_EQ(states, (std::vector<std::string>{"检查更新中...", "正在进入游戏"}));
  EXPECT_FALSE(server.Fetched("res/Version.txt"));
  EXPECT_EQ(quits, 0);
  EXPECT_FALSE(Logged("需要拷贝"));
}

TEST_F(UIStartTest, RequestErrorShowsRetryTipAndConfirmAsksAgain) {
  for (bool shortPath : {false, true}) {
    SCOPED_TRACE(shortPath ? "short path" : "full path");
    launch->assetsFromStreaming = shortPath;
    server.Answer(Proper(server), 500);
    MakeScreen();
    RunFlow();
    ASSERT_TRUE(TipShown());
    EXPECT_EQ(UIStart::lastOutcome(), UIStart::Outcome::Pending);
    EXPECT_EQ(screen->state->text.rfind("错误！！！", 0), 0u) << screen->state->text;
    const std::string tip = screen->txt_content->text;
    EXPECT_EQ(tip.rfind("获取版本信息失败,点击确认重试", 0), 0u);
    // On the full path the error's text follows the fixed sentence; on the short path the sentence
    // stands alone.
    EXPECT_EQ(tip.size() > std::string("获取版本信息失败,点击确认重试").size(), !shortPath) << tip;
    // Taken before the confirmation, so the comparison at the end shows that confirming sent
    // exactly one more request.
    const size_t asked = server.Requests().size();
    // The good answer has to be in place before the button is pressed, since pressing it asks
    // again.
    server.Answer(Proper(server));
    screen->btn_confirm->onClick.Invoke();
    // RunFlow stops at a visible tip, so the tip has to be gone already for the next run to wait
    // for the new answer.
    EXPECT_FALSE(TipShown());
    RunFlow();
    EXPECT_EQ(UIStart::lastOutcome(), UIStart::Outcome::Entered);
    EXPECT_EQ(server.Requests().size(), asked + 1);
    RunFrames(2);
  }
}

TEST_F(UIStartTest, AnswerBreakingTheKeyRulesShowsTheKeyAndRetries) {
  struct Case {
    const char* key;
    json value;  // null: the key is left out
  };
  // Two cases leave a required key out; the other two give the string "true" and the number 1
  // where a boolean belongs. Neither is converted, each counts as an error.
  for (const Case& c : {Case{"resProper", nullptr}, Case{"absProper", "true"}, Case{"serverMaintenance", 1},
                        Case{"audit", nullptr}}) {
    SCOPED_TRACE(c.key);
    json answer = Proper(server);
    if (c.value.is_null()) answer.erase(c.key);
    else answer[c.key] = c.value;
    server.Answer(answer);
    MakeScreen();
    RunFlow();
    ASSERT_TRUE(TipShown());
    // The message names the offending key, so a wrong server answer can be traced from the screen.
    EXPECT_NE(screen->state->text.find(c.key), std::string::npos) << screen->state->text;
    EXPECT_EQ(screen->state->text.rfind("错误！！！", 0), 0u);
    // Confirming asks the server again instead of reusing the rejected answer, so a correct one
    // now lets the same screen enter.
    server.Answer(Proper(server));
    screen->btn_confirm->onClick.Invoke();
    RunFlow();
    EXPECT_EQ(UIStart::lastOutcome(), UIStart::Outcome::Entered);
    RunFrames(2);
  }
}

TEST_F(UIStartTest, UnreadableChannelConfigShowsTheErrorAndRetriesOnConfirm) {
  // Removes the file that SetUp wrote, so the flow fails before it gets to the version request.
  engine::fs::DeleteFile(packaged() + "/ChannelConfig.txt");
  server.Answer(Proper(server));
  MakeScreen();
  RunFlow();
  ASSERT_TRUE(TipShown());
  // Here the tip itself begins with the error prefix, unlike the tip of a failed version request,
  // which starts with its own sentence.
  EXPECT_EQ(screen->txt_content->text.rfind("错误！！！", 0), 0u);
  // Put back before the confirmation, which reads the configuration again; the flow then runs
  // through to the end on the same screen.
  engine::fs::WriteText(packaged() + "/ChannelConfig.txt", R"({"environment":"test","loginSDK":"none"})");
  screen->btn_confirm->onClick.Invoke();
  RunFlow();
  EXPECT_EQ(UIStart::lastOutcome(), UIStart::Outcome::Entered) << UIStart::lastError();
}

}  // namespace
}  // namespace vantaro
