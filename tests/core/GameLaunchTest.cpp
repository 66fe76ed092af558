// The launch component as script host: environment, entry module, relays, EnvDoString.
#include <gtest/gtest.h>

#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "core/register_lua.h"
#include "engine/asset/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/render/Screen.h"
#include "engine/register_lua.h"
#include "tests/support/Harness.h"
#include "script/Bindings.h"
#include "script/State.h"

namespace vantaro {
namespace {

// Has to match the prefix that EnvDoString logs, character for character.
constexpr const char* kDoStringFail = "DoStringFail------------------->>>";

// A test puts its script into the loader's table as Main, calls StartGame, which runs it, and
// reads the outcome from globals. The environment setup and the callback lists are static, so they
// are cleared before and after each test.
class GameLaunchTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  void SetUp() override {
    InstallCore();
    // StartGame makes the environment, so this has to be set before it; without the setup the
    // scripts would lack the engine and core types.
    GameLaunch::SetEnvironmentSetup([](script::State& s) { script::Bindings::RegisterAll(s); });
    GameLaunch::ClearCallbacks();
    launch = GameLaunch::Instance();
    // The script table the module loader reads, as LoadLua would fill it.
    Loader::Instance()->luas.emplace();
    // A default entry module; a test that needs another replaces it under the same name before
    // StartGame.
    Script("Main", "main_loaded = true");
  }
  void TearDown() override {
    GameLaunch::ClearCallbacks();
    GameLaunch::SetEnvironmentSetup({});
  }
  void Script(const std::string& name, const std::string& source) { (*Loader::Instance()->luas)[name] = source; }
  // Returns the global as tostring shows it, so numbers and booleans compare as text and a missing
  // one is "nil". It needs a started environment, and it empties the log: check logged messages
  // before calling it.
  std::string ReadGlobal(const std::string& name) {
    // The environment reports a global through the log: print goes to the engine log.
    log().Clear();
    launch->environment()->DoString("print('G=' .. tostring(" + name + "))");
    for (const auto& line : log().Lines())
      if (line.text.rfind("G=", 0) == 0) return line.text.substr(2);
    // Differs from "nil", so a print that never reached the log is not taken for an unset global.
    return "<no output>";
  }

  GameLaunch* launch = nullptr;
};

TEST_F(GameLaunchTest, EnvDoStringBeforeStartGameLogsAndRunsNothing) {
  // This text is dropped, not kept for later: answer is still nil after StartGame.
  launch->EnvDoString("answer = 42");
  EXPECT_TRUE(log().Contains("env未初始化"));
  launch->StartGame();
  EXPECT_EQ(ReadGlobal("answer"), "nil");
  EXPECT_EQ(ReadGlobal("main_loaded"), "true");
  launch->EnvDoString("answer = 42");
  EXPECT_EQ(ReadGlobal("answer"), "42");
}

TEST_F(GameLaunchTest, ScriptErrorInEnvDoStringIsLoggedWithItsPrefix) {
  launch->StartGame();
  EXPECT_NO_THROW(launch->EnvDoString("error('boom')"));
  bool found = false;
  // rfind with position 0 matches only at the start, so the prefix has to open the line while
  // "boom" may stand anywhere after it.
  for (const auto& line : log().Lines())
    if (line.level == engine::LogLevel::Error && line.text.rfind(kDoStringFail, 0) == 0 &&
        line.text.find("boom") != std::string::npos)
      found = true;
  EXPECT_TRUE(found);
  // This one fails when it is compiled, not when it runs, and must not throw either.
  EXPECT_NO_THROW(launch->EnvDoString("this is not lua"));
}

TEST_F(GameLaunchTest, OnPresseReturnCallsTheGlobalFunction) {
  Script("Main", "presses = 0 function OnPresseReturn() presses = presses + 1 end");
  launch->StartGame();
  launch->OnPresseReturn();
  launch->OnPresseReturn();
  EXPECT_EQ(ReadGlobal("presses"), "2");
}

TEST_F(GameLaunchTest, ModuleNamesMapToTheirLastSegment) {
  // Both 'a.b.c' and 'x/c' lead to the script c. Lua's require remembers modules by their full
  // name, so the second name does not find the first result and loads goes from 1 to 2.
  Script("c", "loads = (loads or 0) + 1 return { name = 'c' }");
  Script("Main", "local a = require 'a.b.c' local b = require 'x/c' same = (a.name == b.name)");
  launch->StartGame();
  EXPECT_EQ(ReadGlobal("same"), "true");
  // Two module names: the script runs once for each.
  EXPECT_EQ(ReadGlobal("loads"), "2");
}

TEST_F(GameLaunchTest, MissingModuleFailsTheRequire) {
  // An error in Main is not just logged, as in EnvDoString: it leaves StartGame as a ScriptError.
  Script("Main", "require 'ui.nowhere.Missing'");
  EXPECT_THROW(launch->StartGame(), script::ScriptError);
}

TEST_F(GameLaunchTest, ModulesNeverComeFromFilesOnDisk) {
  // The file exists and package.path points to it, so Lua's usual file search would find it. The
  // require fails only because that search is not in use.
  engine::fs::WriteText(persistent() + "/OnDisk.lua", "return 1");
  Script("Main", "package.path = '" + persistent() + "/?.lua' require 'OnDisk'");
  EXPECT_THROW(launch->StartGame(), script::ScriptError);
}

TEST_F(GameLaunchTest, TimerRegisteredTwiceRunsTwicePerFrameOnlyWhileTheEnvironmentExists) {
  // The list does not drop duplicates: the same function registered twice adds 2 per frame, giving
  // 2 and then 4.
  Script("Main", "ticks = 0 local function t() ticks = ticks + 1 end GameLaunch.RegTimer(t) GameLaunch.RegTimer(t)");
  Step();  // before StartGame nothing is relayed
  launch->StartGame();
  Step();
  EXPECT_EQ(ReadGlobal("ticks"), "2");
  Step();
  EXPECT_EQ(ReadGlobal("ticks"), "4");
}

TEST_F(GameLaunchTest, ErrorInAFrameCallbackIsLoggedAndTheFrameGoesOn) {
  // The failing callback is registered first, so the count of 2 after two frames shows that the
  // ones behind it still run.
  Script("Main",
         "after = 0 GameLaunch.RegTimer(function() error('tick failed') end) "
         "GameLaunch.RegTimer(function() after = after + 1 end)");
  launch->StartGame();
  Step();
  Step();
  // Has to come before ReadGlobal, which clears the log.
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "tick failed"));
  EXPECT_EQ(ReadGlobal("after"), "2");
}

TEST_F(GameLaunchTest, PauseIsRelayedWithTheEnvironmentAndDestroyAlways) {
  Script("Main",
         "pauses = '' GameLaunch.RegApplicationPause(function(p) pauses = pauses .. tostring(p) .. ';' end) "
         "GameLaunch.RegApplicationDestroy(function() print('destroyed') end)");
  launch->StartGame();
  engine().Pause(true);
  engine().Pause(false);
  EXPECT_EQ(ReadGlobal("pauses"), "true;false;");
  log().Clear();
  // DestroyImmediate runs the destroy relay within the call, so the log can be checked without
  // another frame.
  engine::Object::DestroyImmediate(launch->gameObject());
  EXPECT_TRUE(log().Contains("destroyed"));
}

TEST_F(GameLaunchTest, CallbacksDoNotOutliveTheirEnvironment) {
  Script("Main", "GameLaunch.RegApplicationDestroy(function() print('stale') end) GameLaunch.RegTimer(function() end)");
  launch->StartGame();
  // Closes the environment but leaves the component alive; from here EnvDoString answers as it did
  // before the first StartGame.
  launch->DropEnvironment();
  EXPECT_EQ(launch->environment(), nullptr);
  Step();  // no tick without an environment
  launch->EnvDoString("x = 1");
  EXPECT_TRUE(log().Contains("env未初始化"));
  log().Clear();
  // The destroy relay still calls the list; the callback of the closed environment does nothing.
  engine::Object::DestroyImmediate(launch->gameObject());
  EXPECT_FALSE(log().Contains("stale"));
}

// StartGame runs Main before it returns, so a Main that calls it again would start game after game
// without end. The nested call has to fail while the outer one is still running.
TEST_F(GameLaunchTest, StartGameWhileOneIsStartingIsAnErrorToItsCaller) {
  // Caught by the script: the first start goes on with its environment.
  Script("Main", R"(
    starts = (starts or 0) + 1
    nested_ok, nested_err = pcall(function() GameLaunch.Instance:StartGame() end)
  )");
  launch->StartGame();
  // A count of 1 shows that the nested call did not run Main a second time.
  EXPECT_EQ(ReadGlobal("starts"), "1");
  EXPECT_EQ(ReadGlobal("nested_ok"), "false");
  EXPECT_NE(ReadGlobal("nested_err").find("StartGame: a game is already starting"), std::string::npos);

  // Not caught: the error reaches the outer caller instead of recursing, and a later start works.
  Script("Main", "GameLaunch.Instance:StartGame()");
  // Caught by hand, not with EXPECT_THROW, because the message matters too.
  try {
    launch->StartGame();
    ADD_FAILURE() << "the nested StartGame went through";
  } catch (const script::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("a game is already starting"), std::string::npos) << e.what();
  }
  // The failed start must not leave the launch marked as starting, or this one would be refused as
  // well.
  Script("Main", "restarted = true");
  launch->StartGame();
  EXPECT_EQ(ReadGlobal("restarted"), "true");
}

TEST_F(GameLaunchTest, ScreenShotHandsOverATextureOfTheScreenAfterTheFrame) {
  // An unusual size, so the checks on the texture cannot pass by way of the default resolution.
  engine::Screen::SetResolution(64, 32);
  engine::Texture2D* shot = nullptr;
  // The callback writes to a local by reference. It runs during the Step below, while that local
  // is still in scope.
  launch->ScreenShot([&](engine::Texture2D* texture) { shot = texture; });
  EXPECT_EQ(shot, nullptr);
  Step();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->width(), 64);
  EXPECT_EQ(shot->height(), 32);
  // The test destroys the texture it was handed and restores the resolution, which is static and
  // would carry over to later tests.
  engine::Object::DestroyImmediate(shot);
  engine::Screen::SetResolution(1920, 1080);
}

}  // namespace
}  // namespace vantaro

namespace vantaro {
namespace {

// Main runs the whole interface once and leaves its results in globals. GetLua('ui.main.Main')
// goes by the last segment and returns this very script, which is why its text contains "GetLua".
// Reading a misspelt member raises an error that names it, where a plain Lua table would quietly
// give nil.
TEST_F(GameLaunchTest, ScriptsSeeTheCoreInterfaceAndNothingElse) {
  Script("Main", R"(
    assert(Server.Orvia2 == 7 and Server.MITest == 1)
    local launch = GameLaunch.Instance
    launch.isAudit = true
    audit = launch.isAudit
    path = Loader.Instance.LocalAssetPath
    source = Loader.Instance:GetLua('ui.main.Main')
    local ok, err = pcall(function() return launch.isAudti end)
    misspelt = err
    local info = ABInfo()
    count = info.referenceCount
    local manifest = Loader.Instance.versionConfig_P
    manifest.resVersion = 9
    manifest:AddFile('ui/main.ab', 'abc')
  )");
  launch->StartGame();
  EXPECT_EQ(ReadGlobal("audit"), "true");
  EXPECT_TRUE(launch->isAudit);
  EXPECT_EQ(ReadGlobal("path"), Loader::Instance()->LocalAssetPath);
  EXPECT_NE(ReadGlobal("source").find("GetLua"), std::string::npos);
  EXPECT_NE(ReadGlobal("misspelt").find("GameLaunch has no member 'isAudti'"), std::string::npos);
  EXPECT_EQ(ReadGlobal("count"), "0");
  // The manifest a script reads is the loader's own, not a copy.
  EXPECT_EQ(Loader::Instance()->versionConfig_P->resVersion, 9);
  EXPECT_TRUE(Loader::Instance()->versionConfig_P->fileList.contains("ui/main.ab"));
}

}  // namespace
}  // namespace vantaro

namespace vantaro {
namespace {

TEST_F(GameLaunchTest, DoScreenShotGivesATaskTheScriptStarts) {
  engine::Screen::SetResolution(16, 8);
  // Both StartCoroutine calls happen while Main runs, before a frame has passed. A task can be
  // started once, so the second call raises an error, which pcall keeps from ending StartGame.
  Script("Main", R"(
    local launch = GameLaunch.Instance
    local task = launch:DoScreenShot(function(texture) shotWidth = texture.width end)
    launch:StartCoroutine(task)
    local ok, err = pcall(function() launch:StartCoroutine(task) end)
    again = err
  )");
  launch->StartGame();
  // The task is started but waits for the frame, so the callback has not set the width yet.
  EXPECT_EQ(ReadGlobal("shotWidth"), "nil");
  Step();
  EXPECT_EQ(ReadGlobal("shotWidth"), "16");
  EXPECT_NE(ReadGlobal("again").find("started already"), std::string::npos);
  // Put back for the tests that follow, as the resolution belongs to no single test.
  engine::Screen::SetResolution(1920, 1080);
}

}  // namespace
}  // namespace vantaro
