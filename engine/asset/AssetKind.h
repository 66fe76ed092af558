#pragma once
// Kinds of assets that bundles and the built-in store (Resources) hold, and the file types that
// make them:
//
//   .png .jpg .jpeg                       Texture2D (also loadable as a Sprite over the whole picture)
//   .txt .json .bytes .lua .csv .xml      TextAsset
//   .wav .ogg .mp3                        AudioClip (WAV, Ogg Vorbis, MP3)
//   .prefab.json                          Prefab (a scene-object tree; Instantiate makes copies)
//   .mat.json                             Material
//   .atlas.json                           SpriteAtlas
//   .scene.json                           a scene (not an asset: bundles register it with SceneManager)
//   .manifest.json                        AssetBundleManifest (the manifest bundle's one asset)
//
// An asset's name is its file name without that extension: "ui/icon.png" is the asset "icon".
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class Object;
class Texture;
class Texture2D;
class Sprite;
class TextAsset;
class AudioClip;
class Prefab;
class Material;
class SpriteAtlas;
class AssetBundleManifest;
class Font;

enum class AssetKind { Any, Texture2D, Sprite, TextAsset, AudioClip, Prefab, Material, SpriteAtlas, Manifest, Font };

// "Object", "Texture2D", "Sprite", "TextAsset", "AudioClip", "Prefab", "Material", "SpriteAtlas",
// "AssetBundleManifest", "Font".
const char* AssetKindName(AssetKind kind);
std::optional<AssetKind> ParseAssetKind(std::string_view name);

// The kind that loads as T. Texture loads Texture2D assets; Object loads any kind.
template <class T>
constexpr AssetKind AssetKindOf() {
  if constexpr (std::is_same_v<T, Object>) return AssetKind::Any;
  else if constexpr (std::is_same_v<T, Texture> || std::is_same_v<T, Texture2D>) return AssetKind::Texture2D;
  else if constexpr (std::is_same_v<T, Sprite>) return AssetKind::Sprite;
  else if constexpr (std::is_same_v<T, TextAsset>) return AssetKind::TextAsset;
  else if constexpr (std::is_same_v<T, AudioClip>) return AssetKind::AudioClip;
  else if constexpr (std::is_same_v<T, Prefab>) return AssetKind::Prefab;
  else if constexpr (std::is_same_v<T, Material>) return AssetKind::Material;
  else if constexpr (std::is_same_v<T, SpriteAtlas>) return AssetKind::SpriteAtlas;
  else if constexpr (std::is_same_v<T, AssetBundleManifest>) return AssetKind::Manifest;
  else if constexpr (std::is_same_v<T, Font>) return AssetKind::Font;
  else static_assert(!sizeof(T*), "not an asset type (prefabs load as engine::Prefab)");
}

// What a file name is, by its extension.
struct AssetFileType {
  AssetKind kind = AssetKind::Any;  // Any for a scene
  bool scene = false;
  std::string name;                 // file name without folders and the type's extension
};
// None for a file type that holds no asset.
std::optional<AssetFileType> ClassifyAssetFile(std::string_view path);

// Whether an asset stored as `stored` can be loaded as `wanted` (textures also load as sprites).
bool KindLoadsAs(AssetKind stored, AssetKind wanted);

// Asset names, paths and extensions compare without regard to ASCII case: this is the form they
// are compared in (other bytes, UTF-8 included, stay as they are).
std::string AsciiLower(std::string_view text);

}  // namespace engine
