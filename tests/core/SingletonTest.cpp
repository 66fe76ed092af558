// The singleton accessor, the "Boot" object and the launch component's native steps.
#include <gtest/gtest.h>

#include "core/GameLaunch.h"
#include "core/KeepAcrossScenes.h"
#include "core/Loader.h"
#include "core/MonoSingleton.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Screen.h"
#include "engine/settings/Analytics.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

// A singleton that counts its Init calls.
class Counter : public MonoSingleton<Counter> {
 public:
  static constexpr std::string_view kClassName = "Counter";
  int inits = 0;

 protected:
  void Init() override { ++inits; }
};

class SingletonTest : public ::testing::Test, protected testsupport::Harness {};

TEST_F(SingletonTest, FirstInstanceCreatesItsObjectUnderBootAndReusesIt) {
  // The test means something only if no earlier call has already made "Boot".
  ASSERT_EQ(engine::GameObject::Find("Boot"), nullptr);
  Loader* loader = Loader::Instance();
  ASSERT_NE(loader, nullptr);
  engine::GameObject* boot = engine::GameObject::Find("Boot");
  ASSERT_NE(boot, nullptr);
  // This component is what lets "Boot", and the singletons under it, outlive a scene change.
  EXPECT_NE(boot->GetComponent<KeepAcrossScenes>(), nullptr);
  EXPECT_EQ(loader->gameObject()->name(), "Loader");
  EXPECT_EQ(loader->transform()->parent(), boot->transform());
  EXPECT_EQ(Loader::Instance(), loader);

  // A second singleton goes under the same Boot.
  Counter* counter = Counter::Instance();
  EXPECT_EQ(counter->transform()->parent(), boot->transform());
  EXPECT_EQ(boot->transform()->childCount(), 3);  // GameLaunch (created by Loader.Init), Loader, Counter
}

TEST_F(SingletonTest, AccessorCreatedInstanceRunsInitTwiceAndAFoundOneOnce) {
  // The creation step of the new component calls Init once and the accessor calls it again, giving
  // 2. A component added by hand gets only the first call, as the next test shows.
  EXPECT_EQ(Counter::Instance()->inits, 2);
  EXPECT_EQ(Counter::Instance()->inits, 2);  // later calls return the registered instance
}

TEST_F(SingletonTest, ComponentPlacedInASceneIsRegisteredByItsCreationStep) {
  auto* go = engine::GameObject::Create("placed");
  // AddComponent on an active object runs the creation step at once, so the component is
  // registered before any accessor call.
  Counter* placed = go->AddComponent<Counter>();
  EXPECT_EQ(placed->inits, 1);
  EXPECT_EQ(Counter::Instance(), placed);
  EXPECT_EQ(placed->inits, 1 + 0) << "a registered live instance is returned without Init";
  // A second component of the class is not registered and not destroyed.
  auto* other = engine::GameObject::Create("other")->AddComponent<Counter>();
  // Init is skipped because the class already has a registered live instance.
  EXPECT_EQ(other->inits, 0);
  EXPECT_EQ(Counter::Instance(), placed);
  // Even the unregistered component's object is moved to the scene that survives loads.
  EXPECT_EQ(other->gameObject()->scene().name(), "DontDestroyOnLoad");
}

TEST_F(SingletonTest, DestroyedBootGivesAFreshInstanceNextTime) {
  engine::Ref<Counter> first(Counter::Instance());
  engine::Object::DestroyImmediate(engine::GameObject::Find("Boot"));
  // Destroying "Boot" takes its children along, including the singleton's object.
  EXPECT_FALSE(first);
  // Existing only looks and, unlike Instance, creates nothing, so it can show that the slot is
  // empty.
  EXPECT_EQ(Counter::Existing(), nullptr);
  Counter* second = Counter::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->inits, 2);
  EXPECT_NE(engine::GameObject::Find("Boot"), nullptr);
}

TEST_F(SingletonTest, DestroySelfUnregistersAndDestroysTheObject) {
  Counter* counter = Counter::Instance();
  engine::Ref<engine::GameObject> holder(counter->gameObject());
  counter->DestroySelf();
  EXPECT_EQ(Counter::Existing(), nullptr);
  // Unregistering is visible at once, but the object's destruction is checked only after a frame
  // has passed.
  Step();
  EXPECT_FALSE(holder);
}

TEST_F(SingletonTest, LaunchComponentAppliesDeviceSettings) {
  // The start size is static and kept once recorded, so a value from an earlier test would block
  // the recording checked here.
  GameLaunch::startScreenWidth = 0;
  GameLaunch::startScreenHeight = 0;
  engine::Screen::SetResolution(800, 600);
  auto* go = engine::GameObject::Create("launch");
  // On an active object the creation step would run inside AddComponent, before assetsFromResource
  // could be set.
  go->SetActive(false);
  GameLaunch* launch = go->AddComponent<GameLaunch>();
  launch->assetsFromResource = true;
  go->SetActive(true);  // the creation step runs with the configured values
  // Nobody set this flag; the creation step derived it from assetsFromResource.
  EXPECT_TRUE(launch->assetsFromStreaming);
  EXPECT_FALSE(engine::engineAnalytics().enabled);
  EXPECT_FALSE(engine::engineAnalytics().performanceReportingEnabled);
  Step();
  EXPECT_EQ(GameLaunch::startScreenWidth, 800);
  EXPECT_EQ(GameLaunch::startScreenHeight, 600);
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
  EXPECT_FALSE(engine::Physics::autoSimulation());
  EXPECT_FALSE(engine::Physics::autoSyncTransforms());
  // Kept across restarts: a second launch component does not overwrite them.
  engine::Screen::SetResolution(1024, 768);
  engine::GameObject::Create("launch2")->AddComponent<GameLaunch>();
  Step();
  // The second component saw 1024 by 768, yet the first recorded width stays.
  EXPECT_EQ(GameLaunch::startScreenWidth, 800);
  // Puts the size back so that it does not carry over into other tests.
  engine::Screen::SetResolution(1920, 1080);
}

}  // namespace
}  // namespace vantaro
