#pragma once
// The asset side's bridge to scene/ (internal): bundle scenes registered with SceneManager, and
// the asset references of live scene objects that UnloadUnusedAssets must keep.
#include <functional>
#include <string>

namespace engine {
class AssetBundle;
class Object;
}

namespace engine::detail {

// Registers a bundle scene under its name and path; returns an id for Unregister (0: failed).
int RegisterBundleScene(const std::string& name, const std::string& path, std::string json, AssetBundle* bundle);
void UnregisterBundleScene(int id);

// Calls `visit` for every object referenced by a configured field of a component of a live
// scene object, and for every object a prefab asset's fields reference when `prefab` is given.
void VisitSceneReferences(const std::function<void(Object*)>& visit);
void VisitPrefabReferences(const Object* prefab, const std::function<void(Object*)>& visit);

}  // namespace engine::detail
