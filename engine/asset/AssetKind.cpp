/*
 * Maps file names to asset kinds and kinds to printable names, using two constant tables scanned
 * from the top so that the first matching row wins. ClassifyAssetFile drops the folders, finds the
 * suffix row and cuts that suffix off to get the asset name. KindLoadsAs then decides whether a
 * kind stored this way satisfies a request. There is no mutable state, so calls may come in any
 * order.
 */
#include "engine/asset/AssetKind.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// `text` must be lower case, since EndsWithNoCase folds only the file name's letters.
struct Suffix {
  std::string_view text;
  AssetKind kind;
  bool scene;
};

// Longer suffixes first, so "x.prefab.json" is a prefab and not a text asset.
constexpr std::array<Suffix, 21> kSuffixes = {{
    {".scene.json", AssetKind::Any, true},
    {".prefab.json", AssetKind::Prefab, false},
    {".mat.json", AssetKind::Material, false},
    {".atlas.json", AssetKind::SpriteAtlas, false},
    {".manifest.json", AssetKind::Manifest, false},
    {".png", AssetKind::Texture2D, false},
    {".jpg", AssetKind::Texture2D, false},
    {".jpeg", AssetKind::Texture2D, false},
    {".wav", AssetKind::AudioClip, false},
    {".ogg", AssetKind::AudioClip, false},
    {".mp3", AssetKind::AudioClip, false},
    {".ttf", AssetKind::Font, false},
    {".otf", AssetKind::Font, false},
    {".ttc", AssetKind::Font, false},
    {".txt", AssetKind::TextAsset, false},
    {".json", AssetKind::TextAsset, false},
    {".bytes", AssetKind::TextAsset, false},
    {".lua", AssetKind::TextAsset, false},
    {".csv", AssetKind::TextAsset, false},
    {".xml", AssetKind::TextAsset, false},
    {".html", AssetKind::TextAsset, false},
}};

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text = text.substr(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

constexpr std::array<std::pair<AssetKind, const char*>, 10> kNames = {{
    {AssetKind::Any, "Object"},
    {AssetKind::Texture2D, "Texture2D"},
    {AssetKind::Sprite, "Sprite"},
    {AssetKind::TextAsset, "TextAsset"},
    {AssetKind::AudioClip, "AudioClip"},
    {AssetKind::Prefab, "Prefab"},
    {AssetKind::Material, "Material"},
    {AssetKind::SpriteAtlas, "SpriteAtlas"},
    {AssetKind::Manifest, "AssetBundleManifest"},
    {AssetKind::Font, "Font"},
}};

}  // namespace

const char* AssetKindName(AssetKind kind) {
  for (const auto& [k, name] : kNames)
    if (k == kind) return name;
  return "Object";
}

std::optional<AssetKind> ParseAssetKind(std::string_view name) {
  for (const auto& [k, text] : kNames)
    if (name == text) return k;
  // A second spelling for Prefab; AssetKindName gives back "Prefab", so this one does not
  // round-trip.
  if (name == "GameObject") return AssetKind::Prefab;
  return std::nullopt;
}

std::optional<AssetFileType> ClassifyAssetFile(std::string_view path) {
  std::string_view file = path;
  if (size_t slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  for (const Suffix& suffix : kSuffixes) {
    // The strict > keeps the asset name from being empty: ".png" alone is no asset.
    // "ui/Main.scene.json" becomes "Main.scene.json" (15 characters), loses 11 and gives "Main".
    if (file.size() > suffix.text.size() && EndsWithNoCase(file, suffix.text))
      return AssetFileType{suffix.kind, suffix.scene, std::string(file.substr(0, file.size() - suffix.text.size()))};
  }
  return std::nullopt;
}

bool KindLoadsAs(AssetKind stored, AssetKind wanted) {
  if (wanted == AssetKind::Any || wanted == stored) return true;
  // One way only: a stored Sprite does not load as Texture2D.
  return wanted == AssetKind::Sprite && stored == AssetKind::Texture2D;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

}  // namespace engine
