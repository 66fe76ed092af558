// The restart: one step per frame from the old run to a freshly loaded launch scene, keeping only
// what belongs to the class (destroy callbacks, the first screen size).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/AudioManager.h"
#include "core/CoreComponents.h"
#include "core/GameLaunch.h"
#include "core/KeepAcrossScenes.h"
#include "core/Loader.h"
#include "core/ReStart.h"
#include "core/register_lua.h"
#include "engine/object/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/web/WebRequest.h"
#include "engine/register_lua.h"
#include "net/NetManager.h"
#include "script/Bindings.h"
#include "script/State.h"
#include "tests/engine/web/WebTestServer.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

class ReStartTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    RegisterCoreComponents();
    InstallCore();
    GameLaunch::SetEnvironmentSetup([](script::State& s) { script::Bindings::RegisterAll(s); });
    GameLaunch::ClearCallbacks();
    ReStart::Install();
    engine::SceneManager::AddSceneSource("login", "Scenes/login.scene.json", R"({"objects": [
      {"name": "Launch", "components": [{"type": "KeepAcrossScenes"},
                                         {"type": "GameLaunch", "fields": {"isNeedMaskWord": true}}]},
      {"name": "Marker"}]})");
    engine::SceneManager::AddSceneSource("empty", "Scenes/empty.scene.json", R"({"objects": []})");
    engine::SceneManager::LoadScene("login");
    Step();
    launch = engine::Object::FindObjectOfType<GameLaunch>();
    ASSERT_NE(launch, nullptr);
    launch->assetsFromResource = true;
    Loader::Instance()->luas.emplace();
    (*Loader::Instance()->luas)["Main"] = "print('Main ran')";
    launch->StartGame();
  }
  void TearDown() override {
    GameLaunch::SetRestartHandler({});
    GameLaunch::ClearCallbacks();
    GameLaunch::SetEnvironmentSetup({});
  }
  bool Logged(const std::string& text) {
    for (const auto& line : log().Lines())
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }

  GameLaunch* launch = nullptr;
};

TEST_F(ReStartTest, RestartStartsAFreshLaunchSceneKeepingOnlyClassLevelState) {
  int ticks = 0, pauses = 0, destroys = 0;
  GameLaunch::RegTimer([&] { ++ticks; });
  GameLaunch::RegApplicationPause([&](bool) { ++pauses; });
  GameLaunch::RegApplicationDestroy([&] { ++destroys; });
  const int32_t width = GameLaunch::startScreenWidth;
  ASSERT_GT(width, 0);
  // Moves the real size 100 away from the recorded one, so the later width check would notice a
  // new launch component recording it again.
  engine::Screen::SetResolution(width + 100, GameLaunch::startScreenHeight + 100);
  // The Refs turn empty when their objects are destroyed, which raw pointers could not show.
  engine::Ref<GameLaunch> oldLaunch(launch);
  engine::Ref<Loader> oldLoader(Loader::Instance());
  ASSERT_TRUE(engine::GameObject::Find("Boot"));
  RunFrames(1);
  // Proves the timer really fires; otherwise the later "count did not move" checks would pass for
  // a timer that never ran.
  ASSERT_GT(ticks, 0);

  // Through the script interface, as a script would.
  launch->EnvDoString("GameLaunch.Instance:ReStartGame()");
  ASSERT_TRUE(engine::GameObject::Find("ReStart"));
  RunFrames(1);  // step 1 (after this frame's tick): environment dropped, lists emptied
  const int ticksBefore = ticks;
  ASSERT_TRUE(oldLaunch.get());
  EXPECT_EQ(oldLaunch->environment(), nullptr);
  // Leaves only what the next call logs for the two checks after it.
  log().Clear();
  oldLaunch->EnvDoString("print('should not run')");
  EXPECT_TRUE(Logged("env未初始化"));
  EXPECT_FALSE(Logged("should not run"));
  // A pause callback still registered would run here, so zero shows that this list was emptied.
  engine::Engine::Current()->Pause(true);
  engine::Engine::Current()->Pause(false);
  EXPECT_EQ(pauses, 0);

  RunFrames(1);  // step 2: every kept object but "ReStart" destroyed
  EXPECT_FALSE(oldLaunch.get());
  EXPECT_FALSE(oldLoader.get());
  EXPECT_FALSE(engine::GameObject::Find("Boot"));
  EXPECT_TRUE(engine::GameObject::Find("ReStart"));
  EXPECT_EQ(destroys, 1) << "the old launch component's destroy relay calls the kept callbacks";

  // The "ReStart" object disappears when the last step is done, and 10 bounds the wait.
  ASSERT_TRUE(RunUntil([] { return !engine::GameObject::Find("ReStart"); }, 10));
  EXPECT_TRUE(engine::GameObject::Find("Marker")) << "the launch scene is loaded again";
  GameLaunch* fresh = engine::Object::FindObjectOfType<GameLaunch>();
  ASSERT_NE(fresh, nullptr);
  // StartGame was called only on the old component, so the new one has no script environment yet.
  EXPECT_EQ(fresh->environment(), nullptr);
  EXPECT_EQ(ticks, ticksBefore);
  EXPECT_EQ(GameLaunch::startScreenWidth, width);
  RunFrames(3);
  EXPECT_EQ(ticks, ticksBefore) << "timers of the old run are gone";

  // The first use after the restart makes a new "Boot" with a new loader.
  EXPECT_FALSE(engine::GameObject::Find("Boot"));
  Loader* loader = Loader::Instance();
  EXPECT_NE(loader, nullptr);
  EXPECT_TRUE(engine::GameObject::Find("Boot"));

  // Destroy callbacks are still registered: they run again when this launch component goes.
  engine::Object::DestroyImmediate(fresh->gameObject());
  // One call came from the old component and one from this one, which makes 2.
  EXPECT_EQ(destroys, 2);
}

// Restarts asked for close together, the second through GameLaunch.Instance as a script would: one
// restart runs, and the next start runs on the launch scene's configured component.
TEST_F(ReStartTest, RestartAskedForWhileOneRunsJoinsIt) {
  for (int gap : {1, 3}) {
    SCOPED_TRACE("frames apart: " + std::to_string(gap));
    GameLaunch* current = GameLaunch::Instance();
    ASSERT_TRUE(current && !current->standIn());
    current->ReStartGame();
    RunFrames(gap);
    log().Clear();
    GameLaunch::Instance()->ReStartGame();
    EXPECT_TRUE(Logged("joins it"));
    int restarts = 0;
    for (KeepAcrossScenes* kept : engine::Object::FindObjectsOfType<KeepAcrossScenes>(true))
      restarts += kept->gameObject()->name() == ReStart::kObjectName;
    EXPECT_EQ(restarts, 1);
    ASSERT_TRUE(RunUntil([] { return !engine::GameObject::Find("ReStart"); }, 10));
    RunFrames(4);

    const auto launches = engine::Object::FindObjectsOfType<GameLaunch>(true);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(GameLaunch::Instance(), launches[0]);
    EXPECT_TRUE(launches[0]->isNeedMaskWord) << "the launch scene's configured component";
    EXPECT_EQ(engine::Object::FindObjectsOfType<KeepAcrossScenes>(true).size(), 1u);
    EXPECT_TRUE(engine::GameObject::Find("Marker"));

    Loader::Instance()->luas.emplace();
    (*Loader::Instance()->luas)["Main"] =
        "assert(GameLaunch.Instance.isNeedMaskWord, 'unconfigured launch component') print('Main ran again')";
    log().Clear();
    GameLaunch::Instance()->StartGame();
    EXPECT_TRUE(Logged("Main ran again"));
  }
}

// After the old launch component is gone and before the launch scene is back, Instance hands out
// the restart's stand-in: it runs nothing and makes nothing.
TEST_F(ReStartTest, InstanceBetweenLaunchScenesCreatesNothing) {
  int destroys = 0;
  GameLaunch::RegApplicationDestroy([&] { ++destroys; });
  engine::Ref<GameLaunch> oldLaunch(launch);
  launch->ReStartGame();
  RunFrames(2);  // the kept objects, the old launch component among them, are gone
  ASSERT_FALSE(oldLaunch.get());
  ASSERT_EQ(destroys, 1);
  const size_t objects = engine::Object::liveCount();

  GameLaunch* between = GameLaunch::Instance();
  ASSERT_NE(between, nullptr);
  EXPECT_TRUE(between->standIn());
  EXPECT_TRUE(between->isNeedMaskWord) << "it carries the configured values of the launch component it follows";
  log().Clear();
  between->EnvDoString("leaked = 1");
  EXPECT_TRUE(Logged("env未初始化"));
  EXPECT_THROW(between->StartGame(), std::logic_error);
  EXPECT_EQ(between->environment(), nullptr);
  EXPECT_EQ(engine::Object::liveCount(), objects);
  EXPECT_FALSE(engine::GameObject::Find("Boot"));
  EXPECT_FALSE(engine::GameObject::Find("GameLaunch"));

  ASSERT_TRUE(RunUntil([] { return !engine::GameObject::Find("ReStart"); }, 10));
  GameLaunch* fresh = GameLaunch::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->standIn());
  EXPECT_TRUE(fresh->isNeedMaskWord);
  EXPECT_EQ(destroys, 1) << "the stand-in relays no destroy";
}

// A kept object below another kept object: destroying the upper one ends the lower one too, and
// the restart must not touch it afterwards (a freed object under the sanitizer).
TEST_F(ReStartTest, KeptObjectBelowAKeptObjectGoesWithIt) {
  engine::GameObject* top = engine::GameObject::Create("KeptTop");
  top->AddComponent<KeepAcrossScenes>();
  engine::GameObject* middle = engine::GameObject::Create("KeptMiddle");
  middle->AddComponent<KeepAcrossScenes>();
  engine::GameObject* bottom = engine::GameObject::Create("KeptBottom");
  bottom->AddComponent<KeepAcrossScenes>();
  middle->transform()->SetParent(top->transform());
  bottom->transform()->SetParent(middle->transform());
  engine::Ref<engine::GameObject> refs[] = {engine::Ref<engine::GameObject>(top), engine::Ref<engine::GameObject>(middle),
                                            engine::Ref<engine::GameObject>(bottom)};
  launch->ReStartGame();
  ASSERT_TRUE(RunUntil([] { return !engine::GameObject::Find("ReStart"); }, 10));
  for (const auto& ref : refs) EXPECT_FALSE(ref.get());
  EXPECT_TRUE(engine::GameObject::Find("Marker"));
}

// A singleton placed in the launch scene (without KeepAcrossScenes) keeps its object across loads:
// each restart must end it with the rest of the old run, so there is only ever the fresh one.
TEST_F(ReStartTest, SingletonPlacedInTheLaunchSceneDoesNotPileUp) {
  engine::SceneManager::AddSceneSource("login", "Scenes/login.scene.json", R"({"objects": [
    {"name": "Launch", "components": [{"type": "KeepAcrossScenes"},
                                       {"type": "GameLaunch", "fields": {"isNeedMaskWord": true}}]},
    {"name": "Audio", "components": [{"type": "AudioSource"}, {"type": "AudioManager"}]},
    {"name": "Marker"}]})");
  engine::Ref<AudioManager> before;
  for (int restart = 1; restart <= 3; ++restart) {
    SCOPED_TRACE("restart " + std::to_string(restart));
    GameLaunch::Instance()->ReStartGame();
    ASSERT_TRUE(RunUntil([] { return !engine::GameObject::Find("ReStart"); }, 10));
    RunFrames(2);
    const auto managers = engine::Object::FindObjectsOfType<AudioManager>(true);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(AudioManager::Instance(), managers[0]) << "the launch scene's one is the registered instance";
    EXPECT_EQ(managers[0]->gameObject()->name(), "Audio");
    EXPECT_FALSE(before.get()) << "the one of the run before is gone";
    before = engine::Ref<AudioManager>(managers[0]);
  }
}

TEST_F(ReStartTest, RequestStillRunningEndsSilently) {
  webtest::TestServer server;
  auto gate = server.MakeGate();
  std::atomic<bool> arrived{false};
  server.http().Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
    arrived = true;
    gate->Wait();
    res.set_content("late", "text/plain");
  });
  server.Start();
  int answers = 0, errors = 0;
  NetManager::Instance()->PostWithIp(server.Url("/"), "slow", "{}", [&](const std::string&) { ++answers; },
                                     [&](const std::string&) { ++errors; });
  // The server thread reaches the handler in real time; frames meanwhile leave the manual clock
  // where it is, or on a busy machine the wait alone would add up to the stall limit and end the
  // request (with its error) before the restart.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!arrived && std::chrono::steady_clock::now() < deadline) {
    Step(0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(arrived);
  ASSERT_EQ(errors, 0);
  launch->ReStartGame();
  ASSERT_TRUE(RunUntil([] { return !engine::GameObject::Find("ReStart"); }, 10));
  EXPECT_EQ(engine::WebRequests::runningCount(), 0u) << "the old run's request ends with its NetManager";
  gate->Open();
  RunFrames(20);
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(errors, 0);
}

}  // namespace
}  // namespace vantaro
