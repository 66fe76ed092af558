#pragma once
// The in-process restart: GameLaunch.ReStartGame drops the script environment and every bundle,
// destroys the objects that survive scene loads (with them "Boot" and every singleton) and loads
// the launch scene "login" again by way of "empty", one step per frame, on an object of its own
// ("ReStart") that survives those loads.
#include <functional>

#include "engine/task/Task.h"

namespace vantaro {

class GameLaunch;
class KeepAcrossScenes;

class ReStart {
 public:
  static constexpr const char* kObjectName = "ReStart";
  static constexpr const char* kEmptyScene = "empty";
  static constexpr const char* kLaunchScene = "login";

  // Starts the restart; returns at once. `beforeRestart` runs first (the program closes the long
  // connection there).
  static void Begin(GameLaunch& launch);
  // Makes ReStartGame run Begin, after `beforeRestart` when given.
  static void Install(std::function<void()> beforeRestart = {});

 private:
  static engine::Task Run(KeepAcrossScenes* host);
};

}  // namespace vantaro
