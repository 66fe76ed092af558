/*
 * Loads an asset bundle synchronously and hands out its assets by name and type. Each getter
 * answers a null bundle with null, no value or an empty list, so callers may ask a bundle that
 * failed to load. Nothing here changes the count after construction, and UnLoad does not consult
 * it: whoever shares the object decides when unloading is due.
 */
#include "core/ABInfo.h"

#include "engine/asset/AssetBundle.h"
#include "engine/asset/AudioClip.h"
#include "engine/asset/Material.h"
#include "engine/asset/SpriteAtlas.h"
#include "engine/asset/TextAsset.h"
#include "engine/asset/Texture2D.h"
#include "engine/scene/SceneFile.h"

namespace vantaro {

ABInfo::ABInfo(const std::string& path)
    : ab(engine::AssetBundle::LoadFromFile(path)), referenceCount(1) {}

void ABInfo::UnLoad(bool unloadAllLoadedObjects) {
  // Unloading is part of tearing things down; a failure must not stop the rest of it.
  try {
    // A null `ab` makes this a no-op, so an object whose load failed can be torn down like the
    // others.
    if (engine::AssetBundle* bundle = ab.get()) bundle->Unload(unloadAllLoadedObjects);
  } catch (...) {
  }
}

engine::GameObject* ABInfo::GetAssetGO(const std::string& assetName) {
  engine::AssetBundle* bundle = ab.get();
  if (bundle == nullptr) return nullptr;
  // The bundle holds a prefab, not a scene object: each successful call instantiates it, so two
  // calls with one name give two separate objects.
  const engine::Prefab* prefab = bundle->LoadAsset<engine::Prefab>(assetName);
  return prefab != nullptr ? prefab->Instantiate() : nullptr;
}

engine::SpriteAtlas* ABInfo::GetAssetAtlas(const std::string& assetName) {
  engine::AssetBundle* bundle = ab.get();
  return bundle != nullptr ? bundle->LoadAsset<engine::SpriteAtlas>(assetName) : nullptr;
}

engine::Texture2D* ABInfo::GetAssetTexture(const std::string& assetName) {
  engine::AssetBundle* bundle = ab.get();
  return bundle != nullptr ? bundle->LoadAsset<engine::Texture2D>(assetName) : nullptr;
}

// No value means the asset is missing, which differs from an empty text; the string is a copy that
// outlives the bundle.
std::optional<std::string> ABInfo::GetAssetTxt(const std::string& assetName) {
  engine::AssetBundle* bundle = ab.get();
  if (bundle == nullptr) return std::nullopt;
  const engine::TextAsset* text = bundle->LoadAsset<engine::TextAsset>(assetName);
  if (text == nullptr) return std::nullopt;
  return std::string(text->text());
}

engine::Material* ABInfo::GetAssetMaterial(const std::string& assetName) {
  engine::AssetBundle* bundle = ab.get();
  return bundle != nullptr ? bundle->LoadAsset<engine::Material>(assetName) : nullptr;
}

std::vector<engine::Texture2D*> ABInfo::GetAllTextures() {
  engine::AssetBundle* bundle = ab.get();
  return bundle != nullptr ? bundle->LoadAllAssets<engine::Texture2D>() : std::vector<engine::Texture2D*>{};
}

std::vector<engine::AudioClip*> ABInfo::GetAllAudioClips() {
  engine::AssetBundle* bundle = ab.get();
  return bundle != nullptr ? bundle->LoadAllAssets<engine::AudioClip>() : std::vector<engine::AudioClip*>{};
}

engine::AudioClip* ABInfo::GetAudioClip(const std::string& name) {
  engine::AssetBundle* bundle = ab.get();
  return bundle != nullptr ? bundle->LoadAsset<engine::AudioClip>(name) : nullptr;
}

}  // namespace vantaro
