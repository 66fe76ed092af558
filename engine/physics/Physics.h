#pragma once
// Physics: the scene's ray casts and settings. Casts answer against the colliders' current
// transforms (there is no separate physics scene to sync), so the stepping and syncing switches,
// which the app turns off, change nothing for them.
#include <limits>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "engine/render/LayerMask.h"
#include "engine/render/Ray.h"

namespace engine {

class Physics {
 public:
  static constexpr int IgnoreRaycastLayer = 1 << LayerMask::kIgnoreRaycastLayer;
  static constexpr int DefaultRaycastLayers = LayerMask::kDefaultRaycastLayers;
  static constexpr int AllLayers = LayerMask::kAllLayers;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest collider the ray meets within maxDistance on the layers of `layerMask`: enabled
  // colliders on objects active in the hierarchy, triggers only while queriesHitTriggers.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers);
  static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers);
  // Every collider met, one hit each, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = DefaultRaycastLayers);

  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);
  static bool queriesHitBackfaces();
  static void SetQueriesHitBackfaces(bool on);

  static bool autoSimulation();
  static void SetAutoSimulation(bool on);
  static bool autoSyncTransforms();
  static void SetAutoSyncTransforms(bool on);
};

}  // namespace engine
