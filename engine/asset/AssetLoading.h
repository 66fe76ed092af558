#pragma once
// Making asset objects from file bytes, shared by AssetBundle and Resources (internal).
//
// Material files (*.mat.json):
//   {"shader":"UI/Default","renderQueue":3000,"textures":{"_MainTex":"icon"},
//    "floats":{"_Radius":2},"ints":{"_Mode":1},"vectors":{"_Tiling":[1,1,0,0]},
//    "colors":{"_Color":[1,0.5,0,1]},"keywords":["GLOW"]}
// Sprite atlas files (*.atlas.json):
//   {"texture":"icons","sprites":[{"name":"ok","rect":[0,0,32,32],"pivot":[0.5,0.5],
//    "border":[0,0,0,0],"pixelsPerUnit":100,"texture":"other"}]}
// Texture names are asset names looked up by the loader (the same bundle first, or Resources
// paths); a sprite's own "texture" overrides the atlas's.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/AssetKind.h"

namespace engine {
class AsyncOperation;
class Object;
class Sprite;
class Texture2D;
}

namespace engine::detail {

using AssetLookup = std::function<Object*(AssetKind kind, std::string_view name)>;

struct MadeAsset {
  Object* main = nullptr;
  std::vector<Object*> parts;  // made with it and owned with it (an atlas's sprites)
};

// Makes the asset stored as `kind` (never Sprite or Any) named `name`. False with `error` set
// (nothing made, nothing logged) when the bytes do not hold a valid asset of that kind.
// Font assets are made by the text layer above this one (a face registered under the asset's
// name); without a maker they cannot load.
using FontAssetMaker = Object* (*)(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error);
void SetFontAssetMaker(FontAssetMaker maker);

bool MakeAsset(AssetKind kind, const std::string& name, const std::vector<uint8_t>& bytes,
               const AssetLookup& lookup, MadeAsset& out, std::string& error);

// Reads a file of `kind` the way MakeAsset does, without making anything or looking anything up:
// a material, atlas or manifest description, a prefab or (with `scene`) a scene file. True for
// kinds whose bytes need no reading here. The packer's check of a source.
bool CheckAssetFile(AssetKind kind, bool scene, const std::vector<uint8_t>& bytes, const std::string& origin,
                    std::string& error);

// The sprite a texture asset gives when loaded as a Sprite: the whole picture, pivot centred.
Sprite* WholeTextureSprite(Texture2D* texture);

// Runs `work` in the Tasks phase of a frame after the current one (at once when no engine runs),
// then completes `request`.
void CompleteLater(std::shared_ptr<AsyncOperation> request, std::function<void()> work);

// Assets loaded by bundles or Resources, the candidates of Resources::UnloadUnusedAssets.
void TrackLoadedAsset(Object* asset);
std::vector<Object*> TrackedAssets();

}  // namespace engine::detail
