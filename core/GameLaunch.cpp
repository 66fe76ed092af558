#include "core/GameLaunch.h"

#include <stdexcept>
#include <vector>

#include "core/BuildSettings.h"
#include "core/LuaBehaviour.h"
#include "core/LuaLoader.h"
#include "engine/asset/Texture2D.h"
#include "engine/log/Log.h"
#include "engine/math/Rect.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/settings/Analytics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "script/State.h"

namespace vantaro {
namespace {

// A function-local static is built on first use, so a static initialiser in another source file
// can already add an action.
std::vector<std::function<void(GameLaunch&)>>& startActions() {
  static std::vector<std::function<void(GameLaunch&)>> actions;
  return actions;
}

std::function<void(script::State&)>& environmentSetup() {
  static std::function<void(script::State&)> setup;
  return setup;
}

std::function<void(GameLaunch&)>& restartHandler() {
  static std::function<void(GameLaunch&)> handler;
  return handler;
}

// Calls every entry that was registered when the relay began; entries added meanwhile run next
// time.
template <class List, class... Args>
void Relay(const List& list, Args... args) {
  // The size is read once: with three entries and a callback that registers a fourth, this pass
  // still ends after index 2. Empty functions are skipped because calling one throws
  // std::bad_function_call.
  for (size_t i = 0, n = list.size(); i < n; ++i)
    if (list[i]) list[i](args...);
}

}  // namespace

GameLaunch::GameLaunch() = default;
GameLaunch::~GameLaunch() = default;

GameLaunch* GameLaunch::Instance() {
  if (GameLaunch* live = mInstance.get()) return live;
  for (GameLaunch* found : engine::Object::FindObjectsOfType<GameLaunch>()) {
    if (found->standIn_) continue;
    mInstance = engine::Ref<GameLaunch>(found);
    found->Init();
    return found;
  }
  if (GameLaunch* standIn = standInInstance_.get()) return standIn;
  return MonoSingleton<GameLaunch>::Instance();
}

GameLaunch* GameLaunch::AddStandIn(engine::GameObject& holder, const GameLaunch& configured) {
  auto* standIn = holder.AddComponent<GameLaunch>();
  standIn->standIn_ = true;
  standIn->assetsFromResource = configured.assetsFromResource;
  standIn->assetsFromStreaming = configured.assetsFromStreaming;
  standIn->server = configured.server;
  standIn->isNeedMaskWord = configured.isNeedMaskWord;
  standInInstance_ = engine::Ref<GameLaunch>(standIn);
  return standIn;
}

void GameLaunch::DeclareFields(engine::FieldList<GameLaunch>& f) {
  // isAudit and isIpv6 are not listed, so the scene object does not configure them and they start
  // as false.
  f("tempBaseCamera", &GameLaunch::tempBaseCamera)("uiCam", &GameLaunch::uiCam)("lb", &GameLaunch::lb)(
      "uiRoot", &GameLaunch::uiRoot)("uiNormal", &GameLaunch::uiNormal)("uiTips", &GameLaunch::uiTips)(
      "uiGuide", &GameLaunch::uiGuide)("uiSuperTips", &GameLaunch::uiSuperTips)(
      "uiLoading", &GameLaunch::uiLoading)("uiCanvas", &GameLaunch::uiCanvas)(
      "assetsFromResource", &GameLaunch::assetsFromResource)("assetsFromStreaming", &GameLaunch::assetsFromStreaming)(
      "server", &GameLaunch::server)("isNeedMaskWord", &GameLaunch::isNeedMaskWord);
}

void GameLaunch::Awake() {
  engine::EngineAnalytics& analytics = engine::engineAnalytics();
  analytics.enabled = false;
  analytics.deviceStatsEnabled = false;
  analytics.initializeOnStartup = false;
  analytics.limitUserTracking = false;
  analytics.performanceReportingEnabled = false;
  if (assetsFromResource) assetsFromStreaming = true;
  // The size limits of the files the app keeps growing (log, analytics events) are the build's.
  BuildSettings::ApplyFileLimits();
}

void GameLaunch::Start() {
  if (standIn_) return;
  if (startScreenWidth == 0 || startScreenHeight == 0) {
    startScreenWidth = engine::Screen::width();
    startScreenHeight = engine::Screen::height();
  }
  engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
  engine::Physics::SetAutoSimulation(false);
  engine::Physics::SetAutoSyncTransforms(false);
  for (auto& action : startActions()) action(*this);
}

void GameLaunch::Update() {
  // The list can outlive the environment its callbacks came from, so nothing is relayed while
  // there is none.
  if (env && !_timer_update.empty()) Relay(_timer_update);
}

void GameLaunch::OnApplicationPause(bool paused) {
  if (env && !_applicationPause.empty()) Relay(_applicationPause, paused);
}

void GameLaunch::OnDestroy() {
  if (!standIn_ && !_applicationDestroy.empty()) Relay(_applicationDestroy);
}

void GameLaunch::StartGame() {
  // Restarting from inside the entry module would replace it while it runs, and start again
  // without end.
  if (starting_) throw std::logic_error("StartGame: a game is already starting");
  if (standIn_) throw std::logic_error("StartGame: a restart is under way; the launch scene starts the game");
  starting_ = true;
  struct Started {
    bool& flag;
    ~Started() { flag = false; }
  } started{starting_};
  // A second StartGame replaces the environment; callbacks of the old one turn inert.
  DropEnvironment();
  env = std::make_unique<script::State>();
  if (auto& setup = environmentSetup()) setup(*env);
  // Modules come from the script table only: no fall-back to files on disk.
  env->DisableFileSearchers();
  env->AddSearcher([](const std::string& name) {
    std::string fileName = name;
    return LuaLoader::luaLoader(fileName);
  });
  env->DoString(kEntryChunk, kChunkName);
}

// Nothing checks for duplicates: a callback registered twice runs twice a frame. Entries leave the
// list only through the two Clear functions.
void GameLaunch::RegTimer(TickCallback timer_update) { _timer_update.push_back(std::move(timer_update)); }

void GameLaunch::RegApplicationPause(PauseCallback applicationPause) {
  _applicationPause.push_back(std::move(applicationPause));
}

void GameLaunch::RegApplicationDestroy(TickCallback applicationDestroy) {
  _applicationDestroy.push_back(std::move(applicationDestroy));
}

void GameLaunch::ReStartGame() {
  if (auto& handler = restartHandler()) {
    handler(*this);
    return;
  }
  engine::Log::Error("ReStartGame: no restart facility is installed");
}

void GameLaunch::EnvDoString(std::string_view str) {
  if (!env) {
    engine::Log::Warning("env未初始化");
    return;
  }
  // TryDoString hands back the error text, so a faulty line is logged and the native caller
  // carries on.
  if (auto error = env->TryDoString(str, kChunkName))
    engine::Log::Error("DoStringFail------------------->>>" + *error);
}

// Calls a global script function of this name; if the scripts have not defined it, the resulting
// error is only logged.
void GameLaunch::OnPresseReturn() { EnvDoString("OnPresseReturn()"); }

void GameLaunch::ScreenShot(ScreenShotCallback callback) { StartCoroutine(DoScreenShot(std::move(callback))); }

engine::Task GameLaunch::DoScreenShot(ScreenShotCallback callback) {
  // The pixels are read from the rendered frame, so the read has to wait until drawing has
  // finished.
  co_await engine::WaitForEndOfFrame{};
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  // The texture is handed to the callback and not destroyed here, so the receiver has to destroy
  // it when done.
  auto* texture = engine::New<engine::Texture2D>(width, height);
  texture->ReadPixels(engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
  // ReadPixels fills the CPU copy only; Apply uploads it so that the texture can be drawn.
  texture->Apply();
  if (callback) callback(texture);
}

void GameLaunch::DropEnvironment() {
  if (!env) return;
  // env still holds the state while it closes and is freed afterwards. A call without an
  // environment does nothing.
  env->Close();
  env.reset();
}

void GameLaunch::AddStartAction(std::function<void(GameLaunch&)> action) {
  startActions().push_back(std::move(action));
}

void GameLaunch::SetEnvironmentSetup(std::function<void(script::State&)> setup) {
  environmentSetup() = std::move(setup);
}

// The last handler installed wins, and an empty function brings back the logged error.
void GameLaunch::SetRestartHandler(std::function<void(GameLaunch&)> handler) {
  restartHandler() = std::move(handler);
}

void GameLaunch::ClearTickAndPauseCallbacks() {
  _timer_update.clear();
  _applicationPause.clear();
}

void GameLaunch::ClearCallbacks() {
  _timer_update.clear();
  _applicationPause.clear();
  _applicationDestroy.clear();
}

}  // namespace vantaro
