#pragma once
// ABInfo: a loaded asset bundle with its reference count and typed asset getters.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/object/Ref.h"

namespace engine {
class AssetBundle;
class AudioClip;
class GameObject;
class Material;
class SpriteAtlas;
class Texture2D;
}  // namespace engine

namespace vantaro {

class ABInfo {
 public:
  ABInfo() = default;
  // Loads the bundle from `path` synchronously (a bundle that cannot be loaded leaves `ab` null);
  // the count starts at 1.
  explicit ABInfo(const std::string& path);

  engine::Ref<engine::AssetBundle> ab;
  int32_t referenceCount = 0;

  // Unloads `ab` if it exists (destroying what was loaded from it when the flag is set); errors
  // are swallowed. `ab` itself is not cleared.
  void UnLoad(bool unloadAllLoadedObjects);
  engine::GameObject* GetAssetGO(const std::string& assetName);
  engine::SpriteAtlas* GetAssetAtlas(const std::string& assetName);
  engine::Texture2D* GetAssetTexture(const std::string& assetName);
  std::optional<std::string> GetAssetTxt(const std::string& assetName);
  engine::Material* GetAssetMaterial(const std::string& assetName);
  std::vector<engine::Texture2D*> GetAllTextures();
  std::vector<engine::AudioClip*> GetAllAudioClips();
  engine::AudioClip* GetAudioClip(const std::string& name);
};

}  // namespace vantaro
