#pragma once
// Physics settings. Ray casts (later) answer against the colliders' current transforms; the app
// switches automatic stepping and transform syncing off and asks the scene directly.
namespace engine {

class Physics {
 public:
  static bool autoSimulation();
  static void SetAutoSimulation(bool on);
  static bool autoSyncTransforms();
  static void SetAutoSyncTransforms(bool on);
};

}  // namespace engine
