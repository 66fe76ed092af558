#pragma once
// GameLaunch: the launch component of the scene "login". It carries the start-up settings
// configured on its scene object, applies the device settings at start, creates the script
// environment and runs the entry module, relays the frame tick and the pause and destroy events to
// the callbacks scripts registered, runs lines of script text for native code, and takes
// screenshots.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/MonoSingleton.h"
#include "core/Server.h"
#include "engine/json/Fields.h"
#include "engine/object/Ref.h"
#include "engine/task/Task.h"

namespace script {
class State;
}
namespace engine {
class Camera;
class Canvas;
class RectTransform;
class Texture2D;
}

namespace vantaro {

class LuaBehaviour;

class GameLaunch : public MonoSingleton<GameLaunch> {
 public:
  static constexpr std::string_view kClassName = "GameLaunch";
  static constexpr std::string_view kEntryChunk = "require 'Main'";
  static constexpr std::string_view kChunkName = "chunk";

  using TickCallback = std::function<void()>;
  using PauseCallback = std::function<void(bool)>;
  using ScreenShotCallback = std::function<void(engine::Texture2D*)>;

  GameLaunch();
  ~GameLaunch() override;

  // The registered launch component, else the launch scene's (registered now), else, while a
  // restart is between launch scenes, its stand-in; only when none of these is there is a new one
  // made under "Boot", as for every singleton.
  static GameLaunch* Instance();

  // The values configured on the launch scene's object.
  static void DeclareFields(engine::FieldList<GameLaunch>& f);

  // ---- configured on the launch scene ----
  engine::Ref<engine::Camera> tempBaseCamera;  // a camera for the scripts
  engine::Ref<engine::Camera> uiCam;           // the camera that renders the UI canvas
  engine::Ref<LuaBehaviour> lb;
  engine::Ref<engine::RectTransform> uiRoot;
  engine::Ref<engine::RectTransform> uiNormal;
  engine::Ref<engine::RectTransform> uiTips;
  engine::Ref<engine::RectTransform> uiGuide;
  engine::Ref<engine::RectTransform> uiSuperTips;
  engine::Ref<engine::RectTransform> uiLoading;
  engine::Ref<engine::Canvas> uiCanvas;
  bool assetsFromResource = false;
  bool assetsFromStreaming = false;
  // Screen size as first seen at start-up; kept across restarts.
  static inline int32_t startScreenWidth = 0;
  static inline int32_t startScreenHeight = 0;
  // No environment has the value 0: an unconfigured launch component leaves the client unset.
  Server server = static_cast<Server>(0);
  bool isAudit = false;
  bool isNeedMaskWord = false;
  bool isIpv6 = false;

  // ---- script interface ----
  // Makes a new environment and runs the entry module in it. Called while a StartGame is still
  // running (the entry module calling it) it throws std::logic_error and changes nothing.
  void StartGame();
  static void RegTimer(TickCallback timer_update);
  static void RegApplicationPause(PauseCallback applicationPause);
  static void RegApplicationDestroy(TickCallback applicationDestroy);
  void ReStartGame();
  void EnvDoString(std::string_view str);
  void OnPresseReturn();
  void ScreenShot(ScreenShotCallback callback);
  engine::Task DoScreenShot(ScreenShotCallback callback);

  // The script environment, or null before StartGame and after a restart.
  script::State* environment() const { return env.get(); }
  // Drops the script environment (the restart does this); callbacks made from it turn inert.
  void DropEnvironment();

  // ---- native extension points ----
  // Actions appended to the start step, in the order added (the HTTP client points itself at the
  // configured server this way).
  static void AddStartAction(std::function<void(GameLaunch&)> action);
  // Fills a new script environment with the bound classes; the program installs the full binding.
  static void SetEnvironmentSetup(std::function<void(script::State&)> setup);
  // The restart (installed by the restart facility); without it ReStartGame logs an error.
  static void SetRestartHandler(std::function<void(GameLaunch&)> handler);
  // Forgets every registered script callback (a new process starts with none; tests use this).
  static void ClearCallbacks();
  // Forgets the tick and pause callbacks and keeps the destroy callbacks (what a restart does).
  static void ClearTickAndPauseCallbacks();
  // Adds to `holder` (the restart's own object) the component that Instance hands out while no
  // launch scene's component is there: it carries `configured`'s configured values, has no
  // environment (EnvDoString logs "env未初始化"), runs no start step, relays nothing and refuses
  // StartGame. It is never registered, so the next launch scene's component is the one found.
  static GameLaunch* AddStandIn(engine::GameObject& holder, const GameLaunch& configured);
  // Whether this is such a stand-in.
  bool standIn() const { return standIn_; }

 protected:
  void Awake() override;  // replaces the singleton base's creation step
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  std::unique_ptr<script::State> env;
  bool starting_ = false;
  bool standIn_ = false;
  static inline engine::Ref<GameLaunch> standInInstance_;

  // Class-level lists: they outlive any one launch component. A deque keeps entries in place
  // while a callback registers another one during the relay.
  static inline std::deque<TickCallback> _timer_update;
  static inline std::deque<PauseCallback> _applicationPause;
  static inline std::deque<TickCallback> _applicationDestroy;
};

}  // namespace vantaro
