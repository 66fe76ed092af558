#pragma once
// The in-process restart: GameLaunch.ReStartGame drops the script environment and every bundle,
// destroys the objects that survive scene loads (with them "Boot" and every singleton) and loads
// the launch scene "login" again by way of "empty", one step per frame, on an object of its own
// ("ReStart") that survives those loads. A restart asked for while one runs joins it.
#include <functional>

#include "engine/object/Ref.h"
#include "engine/task/Task.h"

namespace engine {
class GameObject;
}

namespace vantaro {

class GameLaunch;
class KeepAcrossScenes;

class ReStart {
 public:
  static constexpr const char* kObjectName = "ReStart";
  static constexpr const char* kEmptyScene = "empty";
  static constexpr const char* kLaunchScene = "login";

  // Starts the restart and returns at once; while one runs, does nothing (the running one already
  // brings the app back to a fresh launch scene).
  static void Begin(GameLaunch& launch);
  // Makes ReStartGame run Begin, after `beforeRestart` when given (the program closes the long
  // connection there); a call that joins a running restart runs neither.
  static void Install(std::function<void()> beforeRestart = {});
  // Whether a restart runs: from ReStartGame until the launch scene is loaded again.
  static bool Running();

 private:
  static engine::Task Run(KeepAcrossScenes* host);
  static inline engine::Ref<engine::GameObject> running_;
};

}  // namespace vantaro
