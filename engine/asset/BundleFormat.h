#pragma once
// The index of an asset bundle: the ZIP entry "index.json" that names the bundle and lists its
// assets and scenes. Shared by the packer (which writes it) and AssetBundle (which reads it).
//
//   {"format":1,"name":"ui/main.ab","dependencies":["common.ab"],
//    "assets":[{"name":"icon","path":"ui/icon.png","kind":"Texture2D","entry":"assets/ui/icon.png"}],
//    "scenes":[{"name":"Main","path":"Assets/ui/main/Main.scene.json","entry":"assets/Main.scene.json"}]}
#include <cstdint>
#include <string>
#include <vector>

#include "engine/asset/AssetKind.h"

namespace engine::bundle {

inline constexpr const char* kIndexEntry = "index.json";
inline constexpr int kFormatVersion = 1;

struct AssetEntry {
  std::string name;   // asset name (file name without the type's extension)
  std::string path;   // path inside the bundle's source folder, with extension
  AssetKind kind = AssetKind::TextAsset;
  std::string entry;  // ZIP entry holding the bytes
};

struct SceneEntry {
  std::string name;   // scene name
  std::string path;   // "Assets/<bundle name without .ab>/<path inside the source folder>"
  std::string entry;
};

struct Index {
  std::string name;
  std::vector<std::string> dependencies;
  std::vector<AssetEntry> assets;
  std::vector<SceneEntry> scenes;
};

// False with `error` set for text that is not a valid index.
bool ParseIndex(const std::vector<uint8_t>& bytes, Index& out, std::string& error);
std::string WriteIndex(const Index& index);

// The manifest asset's JSON: {"bundles":[{"name":...,"dependencies":[...],"hash":...}]}.
struct ManifestBundle {
  std::string name;
  std::vector<std::string> dependencies;
  std::string hash;
};
bool ParseManifest(const std::vector<uint8_t>& bytes, std::vector<ManifestBundle>& out, std::string& error);
std::string WriteManifest(const std::vector<ManifestBundle>& bundles);

}  // namespace engine::bundle
