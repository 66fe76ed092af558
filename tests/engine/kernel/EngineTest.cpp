// The frame loop: phase order, hooks, frame time, the one-engine rule.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/storage/PlayerPrefs.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Steps an engine frame by frame through the harness and checks what a frame does and in which
// order. The fixture inherits Harness, so tests call engine(), clock(), log() and Step() directly,
// and gtest builds a new fixture, engine included, for each TEST_F. Hooks and behaviours leave
// traces in vectors or flags, which are compared after Step() returns. The tests at the end are
// plain TESTs, because they decide for themselves when an engine is created and destroyed.
class EngineTest : public ::testing::Test, protected testsupport::Harness {};

// Written by the hooks and by Recorder alike, so one list shows how they interleave. It outlives a
// test, so a test that reads it clears it first.
std::vector<std::string> g_order;

struct Recorder : MonoBehaviour {
  void Start() override { g_order.push_back("Start"); }
  void Update() override { g_order.push_back("Update"); }
  void LateUpdate() override { g_order.push_back("LateUpdate"); }
};

TEST_F(EngineTest, PhasesRunInFrameOrderWithTheirHooks) {
  g_order.clear();
  // Indexed by the numeric value of the phase, so the names must stay in the order of FramePhase.
  const char* names[] = {"Input", "UIEvents", "Update", "Tasks", "LateUpdate", "Render", "EndOfFrame", "Destroy",
                         "SceneLoads"};
  // Added in reverse to show that the phase, not the order of adding, decides.
  for (int p = kFramePhaseCount - 1; p >= 0; --p)
    engine().AddFrameHook(static_cast<FramePhase>(p), [&, p] {
      // p is captured by value because the hook runs in Step(), long after the loop variable is
      // gone.
      g_order.push_back(std::string("hook:") + names[p]);
      EXPECT_EQ(engine().phase(), static_cast<FramePhase>(p));
      EXPECT_TRUE(engine().inFrame());
    });
  GameObject::Create("r")->AddComponent<Recorder>();
  Step();
  // A hook runs ahead of its phase's own work: hook:Update comes before Start and Update, and
  // hook:LateUpdate before LateUpdate.
  EXPECT_EQ(g_order, (std::vector<std::string>{"hook:Input", "hook:UIEvents", "hook:Update", "Start", "Update",
                                               "hook:Tasks", "hook:LateUpdate", "LateUpdate", "hook:Render",
                                               "hook:EndOfFrame", "hook:Destroy", "hook:SceneLoads"}));
  EXPECT_FALSE(engine().inFrame());
}

TEST_F(EngineTest, HooksRunInOrderAndCanBeRemovedWhileRunning) {
  std::vector<int> calls;
  // Declared before the hook so that the lambda can capture it by reference; the id is assigned
  // before Step() first runs the hook.
  int second = 0;
  engine().AddFrameHook(FramePhase::Update, [&] { calls.push_back(1); });
  second = engine().AddFrameHook(FramePhase::Update, [&] {
    calls.push_back(2);
    engine().RemoveFrameHook(second);  // removes itself
  });
  engine().AddFrameHook(FramePhase::Update, [&] {
    calls.push_back(3);
    engine().AddFrameHook(FramePhase::Update, [&] { calls.push_back(4); });  // runs from the next frame
  });
  Step();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  calls.clear();
  Step();
  // Hook 3 adds one more hook on each run. The one added in the first frame gives the single 4
  // here; the one added in this frame has not run yet.
  EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));
}

TEST_F(EngineTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
  bool later = false;
  // Throws in the first phase, so the Render hook below shows that the later phases are still
  // reached.
  engine().AddFrameHook(FramePhase::Input, [] { throw std::runtime_error("hook broke"); });
  engine().AddFrameHook(FramePhase::Render, [&] { later = true; });
  Step();
  EXPECT_TRUE(later);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "hook broke"));
}

TEST_F(EngineTest, FrameTime) {
  EXPECT_EQ(Time::frameCount(), 0);
  Step(0.1);
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
  EXPECT_NEAR(Time::time(), 0.1, 1e-12);

  // A long frame is capped for scaled time only.
  Step(2.0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), Time::kDefaultMaximumDeltaTime);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
  // The 2.0 s frame adds only the cap of a third of a second to scaled time: 0.1 + 0.333 = 0.433.
  // Unscaled time takes the full length and reaches 2.1.
  EXPECT_NEAR(Time::time(), 0.1 + 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), 2.1, 1e-12);

  Time::SetTimeScale(2.0f);
  Step(0.1);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.2f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  Time::SetTimeScale(0.0f);
  Step(0.1);
  // At scale 0 frames still run and unscaled time still grows, but scaled time stands still.
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
  Time::SetTimeScale(-1.0f);
  // A negative scale is clamped to 0, so scaled time can't run backwards.
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);

  // realtimeSinceStartup reads the clock, also between frames.
  clock().Advance(0.5);
  // The four frames add up to 0.1 + 2.0 + 0.1 + 0.1 = 2.3. The clock's extra 0.5 shows here at
  // once, while unscaledTime keeps the value of the last frame.
  EXPECT_NEAR(Time::realtimeSinceStartup(), 2.8, 1e-12);
  EXPECT_NEAR(Time::unscaledTime(), 2.3, 1e-12);
}

TEST_F(EngineTest, OneEngineAtATimeAndNoNestedFrames) {
  EXPECT_EQ(Engine::Current(), &engine());
  ManualClock other;
  EXPECT_THROW(Engine second(other), std::logic_error);
  // The failed constructor must leave the running engine registered.
  EXPECT_EQ(Engine::Current(), &engine());

  bool threw = false;
  engine().AddFrameHook(FramePhase::Update, [&] {
    // Caught inside the hook, since the engine would otherwise catch and log it as a hook error
    // and the test couldn't tell its type.
    try {
      engine().RunFrame();
    } catch (const std::logic_error&) {
      threw = true;
    }
  });
  Step();
  EXPECT_TRUE(threw);
}

TEST(EngineLifetime, DestroyingTheEngineDestroysItsObjects) {
  // Declared outside the block so that it outlives the engine and can be asked about the object
  // afterwards.
  Ref<GameObject> ref;
  {
    Engine engine(std::make_unique<ManualClock>());
    ref = GameObject::Create("temp");
    EXPECT_TRUE(ref);
  }
  EXPECT_FALSE(ref);
  EXPECT_EQ(Engine::Current(), nullptr);
}

}  // namespace

// Stored settings reach the database when the app pauses or quits, without an explicit Save.
TEST(EngineStorage, PauseAndQuitSaveTheStoredSettings) {
  testsupport::Harness h;
  engine::PlayerPrefs::SetString("progress", "3");
  h.engine().Pause(true);
  EXPECT_FALSE(engine::PlayerPrefs::HasUnsavedChanges());
  engine::PlayerPrefs::Abandon();  // a crash now loses nothing that was set before the pause
  EXPECT_EQ(engine::PlayerPrefs::GetString("progress"), "3");

  h.engine().Pause(false);
  // Written after resuming, so it is Quit that has to save it and not the earlier pause.
  engine::PlayerPrefs::SetString("progress", "4");
  h.engine().Quit();
  engine::PlayerPrefs::Abandon();
  EXPECT_EQ(engine::PlayerPrefs::GetString("progress"), "4");
  engine::PlayerPrefs::Close();
}

// The settings listen to whichever engine runs: a later engine (perhaps at the same address) too.
TEST(EngineStorage, EachNewEngineSavesThemToo) {
  for (int round = 0; round < 3; ++round) {
    testsupport::Harness h;
    engine::PlayerPrefs::SetInt("round", round);
    h.engine().Pause(true);
    // Round 0 would pass even if the settings had attached to the first engine alone; rounds 1 and
    // 2 need them to attach again.
    EXPECT_FALSE(engine::PlayerPrefs::HasUnsavedChanges()) << "round " << round;
    engine::PlayerPrefs::Close();
  }
}
