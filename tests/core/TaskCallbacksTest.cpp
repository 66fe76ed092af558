// Every loader and launch call that takes callbacks and completes in a task, called again and again
// with script callbacks (garbage collected between the calls) and with C++ callbacks too large for
// std::function's inline storage. In the sanitizer build this is where a callback destroyed twice
// inside a task shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/register_lua.h"
#include "engine/asset/Packer.h"
#include "engine/asset/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/register_lua.h"
#include "script/Bindings.h"
#include "script/Lua.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"
#include "tests/support/TempDir.h"

namespace vantaro {
namespace {

// Even on purpose: tests that switch between two cases by round % 2 expect each case exactly
// kRounds / 2 = 3 times. With 7 the odd rounds would run four times while kRounds / 2 stays 3.
constexpr int kRounds = 6;

// Creates the parent folders first, so a fixture can name a nested path in a folder that is still
// empty.
void WriteFixtureFile(const std::string& path, std::string_view text) {
  engine::fs::CreateDirectories(engine::fs::Parent(path));
  engine::fs::WriteText(path, text);
}

// Captured by the C++ callbacks: a text on the heap and more bytes than std::function keeps inline.
struct Payload {
  std::string text = std::string(64, 'p');
  // Points at a counter local to the test. Copies of the payload share the pointer, so whichever
  // copy runs counts into the same place, and the counter has to outlive the call.
  int* count = nullptr;
  double padding[3] = {1, 2, 3};
};

class TaskCallbacksTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The order matters: the bundles are packed into the loader's own asset folder before
  // LoadManifest reads from there, and the bindings are registered before any script names Loader,
  // GameLaunch or Object.
  void SetUp() override {
    GameLaunch::Instance()->assetsFromStreaming = true;
    loader = Loader::Instance();

    const std::string src = src_.path();
    WriteFixtureFile(src + "/bundles/level/bundle.json", R"({"name":"scenes/level"})");
    WriteFixtureFile(src + "/bundles/level/Level.scene.json", R"({"objects":[{"name":"level-root"}]})");
    WriteFixtureFile(src + "/lua/Main.lua", "return 'main'");
    engine::PackReport report = engine::PackBundles(src, loader->LocalAssetPath);
    ASSERT_TRUE(report.ok) << report.error;
    loader->LoadManifest();

    WriteFixtureFile(packaged() + "/Scenes/empty.scene.json", R"({"objects":[]})");
    WriteFixtureFile(packaged() + "/Scenes/home.scene.json", R"({"objects":[{"name":"home-root"}]})");
    WriteFixtureFile(packaged() + "/ChannelConfig.txt", R"({"environment":"Orvia2","loginSDK":"none"})");

    InstallCore();
    script::Bindings::RegisterAll(state);
    state.DoString("calls, errors = 0, 0");
  }

  // The name is pasted behind "return ", so any Lua expression works, such as "calls + errors".
  int ScriptCount(const char* name) { return script::Eval<int>(state, std::string("return ") + name); }

  // Runs `call` (a script) kRounds times with a full collection after each, waiting for each
  // call's callback before the next.
  void RepeatScript(const std::string& call) {
    // Starting from zero lets one test use this helper several times; the wait below compares the
    // counters with the round number.
    state.DoString("calls, errors = 0, 0");
    for (int round = 1; round <= kRounds; ++round) {
      // The collection runs in the same chunk, straight after the call. The function literals in
      // `call` sit in no script variable, so from here on only what the callee holds keeps them
      // alive.
      state.DoString(call + " collectgarbage()");
      // An ASSERT leaves just this helper, not the test that called it; the checks after the
      // helper still run.
      ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return ScriptCount("calls + errors") >= round; }))
          << call << " round " << round;
      // This second collection comes after the callback has run, so it also takes functions that
      // the finished task has let go.
      state.DoString("collectgarbage()");
    }
    // The wait above is content with "at least round" calls. Two further frames give a surplus
    // callback time to arrive before the exact count is checked.
    RunFrames(2);
    EXPECT_EQ(ScriptCount("calls + errors"), kRounds) << "one callback per call";
  }

  Loader* loader = nullptr;
  script::State state;
  // Holds the sources for packing; the packed bundles go to the loader's LocalAssetPath.
  testsupport::TempDir src_;
};

TEST_F(TaskCallbacksTest, ChannelConfigWithScriptAndLargeCallbacks) {
  RepeatScript(
      "Loader.Instance:LoadChannelConfig(function(config) calls = calls + 1 env = config.environment end, "
      "function(e) errors = errors + 1 end)");
  // RepeatScript has checked the sum of both counters, so six calls here also mean that no error
  // callback ran.
  EXPECT_EQ(ScriptCount("calls"), kRounds);
  EXPECT_EQ(script::Eval<std::string>(state, "return env"), "Orvia2");

  int loads = 0;
  for (int round = 1; round <= kRounds; ++round) {
    // A new payload each round, captured by copy in both callbacks: every call hands over two
    // large objects, of which one is run and both have to be destroyed exactly once.
    Payload payload{.count = &loads};
    // A wrong loginSDK adds 0, so the wait below runs out. The error callback takes away 100
    // instead, which ends the wait but spoils the total at the end.
    loader->LoadChannelConfig([payload](const Loader::ChannelConfig& config) { *payload.count += config.loginSDK == "none"; },
                              [payload](const std::string&) { *payload.count -= 100; });
    // Compares with "not equal" so that success (0 to 1 in the first round) and error (0 to -100)
    // both end the wait.
    ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return loads != round - 1; }));
  }
  EXPECT_EQ(loads, kRounds);
}

TEST_F(TaskCallbacksTest, VersionManifestWithScriptAndLargeCallbacks) {
  // Version 7 is the value that both halves of the test look for in the success callback.
  WriteFixtureFile(loader->VersionPath_S, R"({"resVersion":7,"fileList":{"a.ab":"x"}})");
  // Script functions handed over as the loader's callback types (the heap-held kind).
  state.DoString("function onVersion(v) calls = calls + 1 version = v.resVersion end "
                 "function onVersionError(e) errors = errors + 1 end");
  for (int round = 1; round <= kRounds; ++round) {
    // Every other round reads a manifest that does not exist, so both callbacks are exercised.
    const std::string path = round % 2 ? loader->VersionPath_S : packaged() + "/missing/Version.txt";
    // Evaluated anew each round, so each load gets callback objects of its own around the same two
    // global functions.
    auto onComplete = script::Eval<Loader::VersionCallback>(state, "return onVersion");
    auto onError = script::Eval<Loader::TextCallback>(state, "return onVersionError");
    loader->StartCoroutine(loader->DoLoadVersion(path, std::move(onComplete), std::move(onError)));
    ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return ScriptCount("calls + errors") >= round; }));
    state.DoString("collectgarbage()");
  }
  // Rounds 1, 3 and 5 read the manifest written above, rounds 2, 4 and 6 the missing path: three
  // of each.
  EXPECT_EQ(ScriptCount("calls"), kRounds / 2);
  EXPECT_EQ(ScriptCount("errors"), kRounds / 2);
  // The error callback leaves `version` alone, so after round 6 it still holds what round 5 read.
  EXPECT_EQ(ScriptCount("version"), 7);

  int versions = 0, failures = 0;
  for (int round = 1; round <= kRounds; ++round) {
    const std::string path = round % 2 ? loader->VersionPath_S : packaged() + "/missing/Version.txt";
    // Two payloads with separate counters, so a callback of the wrong kind shows in the totals. A
    // manifest with another version adds 0 and lets the wait run out.
    Payload ok{.count = &versions};
    Payload bad{.count = &failures};
    loader->StartCoroutine(loader->DoLoadVersion(
        path, [ok](const VersionConfig& v) { *ok.count += v.resVersion == 7; },
        [bad](const std::string& e) { *bad.count += !e.empty(); }));
    ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return versions + failures >= round; }));
  }
  EXPECT_EQ(versions, kRounds / 2);
  EXPECT_EQ(failures, kRounds / 2);
}

TEST_F(TaskCallbacksTest, SceneLoadsWithScriptAndLargeCallbacks) {
  RepeatScript("Loader.Instance:LoadSceneLocal('home', function() calls = calls + 1 end, true)");
  RepeatScript("Loader.Instance:LoadScene('scenes/level', function() calls = calls + 1 end, true)");
  // This name stands in the packed bundle's scene file alone, so finding it shows that the scene
  // came out of the bundle.
  EXPECT_NE(engine::GameObject::Find("level-root"), nullptr);

  int loads = 0;
  for (int round = 1; round <= kRounds; ++round) {
    Payload payload{.count = &loads};
    auto evt = [payload] { ++*payload.count; };
    // Odd rounds load the packaged scene, even rounds the bundled one, so large callbacks pass
    // through both load functions.
    if (round % 2) loader->LoadSceneLocal("home", evt, true);
    else loader->LoadScene("scenes/level", evt, true);
    ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return loads >= round; }));
  }
  RunFrames(2);
  EXPECT_EQ(loads, kRounds);
  // Covers the script rounds too, as the log is not cleared in between.
  EXPECT_EQ(log().Count(engine::LogLevel::Error), 0u);
}

TEST_F(TaskCallbacksTest, ScreenShotsWithScriptAndLargeCallbacks) {
  // Width and height differ so that swapped dimensions would show: the script callback checks the
  // width, the C++ callback the height.
  engine::Screen::SetResolution(8, 4);
  // A texture of another width adds 0 to `calls`, which leaves the sum behind the round number and
  // fails the wait. The callback destroys the texture it is given, so the rounds do not pile them
  // up.
  RepeatScript("GameLaunch.Instance:ScreenShot(function(t) calls = calls + (t.width == 8 and 1 or 0) "
               "Object.DestroyImmediate(t) end)");
  EXPECT_EQ(ScriptCount("calls"), kRounds);

  int shots = 0;
  for (int round = 1; round <= kRounds; ++round) {
    Payload payload{.count = &shots};
    GameLaunch::Instance()->ScreenShot([payload](engine::Texture2D* texture) {
      *payload.count += texture->height() == 4;
      engine::Object::DestroyImmediate(texture);
    });
    ASSERT_TRUE(testsupport::RunFramesUntil(*this, [&] { return shots >= round; }));
  }
  EXPECT_EQ(shots, kRounds);
  // The resolution is set through a static call, not on an object of this test, so it is put back
  // by hand.
  engine::Screen::SetResolution(1920, 1080);
}

}  // namespace
}  // namespace vantaro
