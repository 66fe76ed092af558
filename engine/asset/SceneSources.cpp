#include "engine/asset/SceneSources.h"

namespace engine::detail {

// Connected to SceneManager once its scene-source interface is in place.
int RegisterBundleScene(const std::string&, const std::string&, std::string, AssetBundle*) { return 0; }
void UnregisterBundleScene(int) {}
void VisitSceneReferences(const std::function<void(Object*)>&) {}
void VisitPrefabReferences(const Object*, const std::function<void(Object*)>&) {}

}  // namespace engine::detail
