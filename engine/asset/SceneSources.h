#pragma once
// The asset side's bridge to scene/ (internal): the resolver that finds the assets scene files
// and prefabs name with {"asset": path}, bundle scenes registered with SceneManager, and the asset
// references of live scene objects that UnloadUnusedAssets must keep.
#include <functional>
#include <string>
#include <string_view>

#include "engine/asset/AssetKind.h"
#include "engine/scene/SceneFile.h"

namespace engine {
class Object;
}

namespace engine::detail {

// Installs the default scene asset resolver (Resources first, then the loaded bundles in load
// order). Idempotent; every asset entry point calls it, so a program that uses assets has it.
bool InstallSceneHooks();

// The asset kind a reference field of that type loads.
AssetKind KindOfRefType(const RefType& type);
// The default search: Resources, then the loaded bundles.
Object* FindAnyAsset(AssetKind kind, std::string_view name);
// A scene resolver over a lookup by kind and name (checked against the field's type).
AssetResolver MakeResolver(std::function<Object*(AssetKind, std::string_view)> lookup);

// `read` gives the scene's text when it is loaded (throwing with the reason when it cannot).
void RegisterBundleScene(const std::string& name, const std::string& path, std::function<std::string()> read,
                         AssetResolver assets);
void UnregisterBundleScene(const std::string& path);

// Calls `visit` for every object referenced by a configured field of a component of a scene
// object (every loaded scene and DontDestroyOnLoad).
void VisitSceneReferences(const std::function<void(Object*)>& visit);

}  // namespace engine::detail
