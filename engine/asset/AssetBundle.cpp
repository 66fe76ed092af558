/*
 * Opens zip archives as asset bundles and makes their objects on demand. Every opening route ends
 * in Open, which checks the index against the archive before the bundle joins the shared list of
 * loaded ones and registers its scenes. Asset requests match a name against the index and go
 * through Load, which reads the entry, makes the object and records it, so that a repeated request
 * gives the same object. Close undoes all this once; after it, loads fail, and callbacks still
 * held elsewhere notice through their Ref and the open_ flag.
 */
#include "engine/asset/AssetBundle.h"

#include <algorithm>
#include <stdexcept>

#include "engine/asset/AssetKind.h"
#include "engine/asset/AssetLoading.h"
#include "engine/asset/BundleFormat.h"
#include "engine/asset/Resources.h"
#include "engine/asset/SceneSources.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/asset/Zip.h"
#include "engine/log/Log.h"

namespace engine {

// One object made from the bundle. The key is the position in index_->assets together with the
// kind asked for, so a picture can have two records, one as a texture and one as a sprite.
struct AssetBundle::Loaded {
  size_t entry;
  AssetKind kind;
  Ref<Object> main;
  std::vector<Ref<Object>> parts;
};

namespace {

// Refs to bundles that have been destroyed are dropped on each call, so callers can use the
// entries without a null check. The same step can shift the vector, so code that may come back
// here while looping works on a copy from GetAllLoadedAssetBundles.
std::vector<Ref<AssetBundle>>& LoadedBundles() {
  static std::vector<Ref<AssetBundle>> bundles;
  std::erase_if(bundles, [](const Ref<AssetBundle>& b) { return !b; });
  return bundles;
}

// Case is ignored. An asset at "UI/Icon.png" answers to its index name, "ui/icon.png",
// "assets/ui/icon.png" and "ui/icon".
bool NameMatches(const bundle::AssetEntry& entry, std::string_view query) {
  std::string q = AsciiLower(query);
  std::string path = AsciiLower(entry.path);
  if (q == AsciiLower(entry.name) || q == path || q == "assets/" + path) return true;
  // The path without the file type's extension ("ui/icon" for "ui/icon.png").
  auto type = ClassifyAssetFile(entry.path);
  // A file of unknown type has no stem to compare, so just the forms above can match it.
  if (!type) return false;
  size_t slash = entry.path.find_last_of('/');
  std::string stem = slash == std::string::npos ? type->name : entry.path.substr(0, slash + 1) + type->name;
  return q == AsciiLower(stem);
}

// Initialising this constant at program start is what installs the scene hooks; its value is not
// used.
[[maybe_unused]] const bool kSceneHooksAssetBundle = detail::InstallSceneHooks();

void LoadFailed(const std::string& shownPath, const std::string& reason) {
  Log::Error("AssetBundle: cannot load '" + shownPath + "': " + reason);
}

}  // namespace

AssetBundle* AssetBundleCreateRequest::assetBundle() const { return bundle_.get(); }

// Gives the first object still alive. Null means the request has not finished, the load failed, or
// the object has been destroyed since.
Object* AssetBundleRequest::asset() const {
  for (const Ref<Object>& r : assets_)
    if (Object* o = r.get()) return o;
  return nullptr;
}

// The base class is initialised before the members, so index->name is read before index is moved
// from.
AssetBundle::AssetBundle(Key, std::string path, std::unique_ptr<zip::Reader> reader,
                         std::unique_ptr<bundle::Index> index)
    : Object(index->name), path_(std::move(path)), reader_(std::move(reader)), index_(std::move(index)) {}

AssetBundle::~AssetBundle() { Close(false); }

AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
  std::string error;
  auto reader = zip::Reader::OpenFile(path, error);
  if (!reader) {
    LoadFailed(path, error);
    return nullptr;
  }
  return Open(path, std::move(reader), path);
}

// The bundle gets an empty path; "Memory" stands in for it in log messages only.
AssetBundle* AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes) {
  std::string error;
  auto reader = zip::Reader::OpenMemory(std::move(bytes), error);
  if (!reader) {
    LoadFailed("Memory", error);
    return nullptr;
  }
  return Open("", std::move(reader), "Memory");
}

// Everything that can fail is checked before the bundle object exists, so a refused archive leaves
// no trace but a log line. On failure the reader is released with the parameter that owns it.
AssetBundle* AssetBundle::Open(std::string path, std::unique_ptr<zip::Reader> reader, const std::string& shownPath) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!reader->Contains(bundle::kIndexEntry)) {
    LoadFailed(shownPath, std::string("the archive has no index (") + bundle::kIndexEntry + ")");
    return nullptr;
  }
  if (!reader->Read(bundle::kIndexEntry, bytes, error)) {
    LoadFailed(shownPath, error);
    return nullptr;
  }
  auto index = std::make_unique<bundle::Index>();
  if (!bundle::ParseIndex(bytes, *index, error)) {
    LoadFailed(shownPath, error);
    return nullptr;
  }
  // Checking the entries here makes an incomplete archive fail at opening and not at some later
  // load.
  for (const bundle::AssetEntry& a : index->assets) {
    if (!reader->Contains(a.entry)) {
      LoadFailed(shownPath, "the index names entry '" + a.entry + "' (asset '" + a.name + "'), which is missing");
      return nullptr;
    }
  }
  for (const bundle::SceneEntry& s : index->scenes) {
    if (!reader->Contains(s.entry)) {
      LoadFailed(shownPath, "the index names entry '" + s.entry + "' (scene '" + s.name + "'), which is missing");
      return nullptr;
    }
  }
  // Identity is the name in the index, not the path: the same bundle opened from a file and then
  // from memory is refused the second time.
  for (const Ref<AssetBundle>& loaded : LoadedBundles()) {
    if (loaded->name() == index->name) {
      Log::Error("The AssetBundle '" + shownPath +
                 "' can't be loaded because another AssetBundle with the same files is already loaded.");
      return nullptr;
    }
  }
  auto* bundle = New<AssetBundle>(Key{}, std::move(path), std::move(reader), std::move(index));
  LoadedBundles().emplace_back(bundle);
  bundle->RegisterScenes();
  return bundle;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
  auto request = std::make_shared<AssetBundleCreateRequest>();
  AssetBundleCreateRequest* raw = request.get();
  // The whole of LoadFromFile runs inside the deferred work, so its errors are logged then, and
  // assetBundle() stays null if it fails.
  detail::CompleteLater(request, [raw, path] { raw->bundle_ = Ref<AssetBundle>(LoadFromFile(path)); });
  return request;
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<AssetBundle*> out;
  for (const Ref<AssetBundle>& b : LoadedBundles()) out.push_back(b.get());
  return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
  // Unload removes the bundle from the shared list, so the loop runs over a copy of it.
  for (AssetBundle* bundle : GetAllLoadedAssetBundles()) bundle->Unload(unloadAllObjects);
}

const std::vector<std::string>& AssetBundle::dependencies() const { return index_->dependencies; }

bool AssetBundle::isStreamedSceneAssetBundle() const { return !index_->scenes.empty(); }

bool AssetBundle::Contains(std::string_view name) const {
  return std::any_of(index_->assets.begin(), index_->assets.end(),
                     [&](const bundle::AssetEntry& a) { return NameMatches(a, name); });
}

// Returns null both when there is no record and when the recorded object has been destroyed.
Object* AssetBundle::FindLoaded(size_t entry, AssetKind kind) const {
  for (const Loaded& l : loaded_)
    if (l.entry == entry && l.kind == kind) return l.main.get();
  return nullptr;
}

// Gives the object for one index entry, from the records or newly made. On failure it returns null
// with the reason in error and adds no record for that request, so a later request tries again.
Object* AssetBundle::Load(size_t entry, AssetKind kind, std::string& error) {
  if (!open_) {
    error = "the bundle is unloaded";
    return nullptr;
  }
  const bundle::AssetEntry& a = index_->assets[entry];
  // Any is resolved to the entry's own kind first, so that both ways of asking share one record.
  if (kind == AssetKind::Any) kind = a.kind;
  if (Object* existing = FindLoaded(entry, kind)) return existing;
  // A record still here belongs to a destroyed object; it goes before a new one is added.
  std::erase_if(loaded_, [&](const Loaded& l) { return l.entry == entry && l.kind == kind; });

  // A sprite wanted from a picture wraps the texture of the same entry. The inner Load records the
  // texture first and the sprite follows, an order Close relies on.
  if (kind == AssetKind::Sprite && a.kind == AssetKind::Texture2D) {
    auto* texture = dynamic_cast<Texture2D*>(Load(entry, AssetKind::Texture2D, error));
    if (texture == nullptr) return nullptr;
    Sprite* sprite = detail::WholeTextureSprite(texture);
    detail::TrackLoadedAsset(sprite);
    loaded_.push_back({entry, kind, Ref<Object>(sprite), {}});
    return sprite;
  }

  std::vector<uint8_t> bytes;
  if (!reader_->Read(a.entry, bytes, error)) return nullptr;
  // The bundle may be gone when a prefab made here is instantiated: the default search then.
  detail::AssetLookup lookup = [self = Ref<AssetBundle>(this)](AssetKind k, std::string_view n) -> Object* {
    if (AssetBundle* bundle = self.get(); bundle && bundle->open_) return bundle->FindReferenced(k, n);
    return detail::FindAnyAsset(k, n);
  };
  // Making an asset can call lookup for the things it refers to, which may load further entries of
  // this bundle before this one is recorded.
  detail::MadeAsset made;
  if (!detail::MakeAsset(a.kind, a.name, bytes, lookup, made, error)) return nullptr;
  Loaded record{entry, kind, Ref<Object>(made.main), {}};
  detail::TrackLoadedAsset(made.main);
  for (Object* part : made.parts) {
    record.parts.emplace_back(part);
    detail::TrackLoadedAsset(part);
  }
  loaded_.push_back(std::move(record));
  return made.main;
}

// Resolves a reference held by an asset or scene: this bundle first, then the other loaded
// bundles, then Resources. A matching entry here that fails to load ends the search with null, and
// is not replaced by a namesake elsewhere.
Object* AssetBundle::FindReferenced(AssetKind kind, std::string_view name) {
  for (size_t i = 0; i < index_->assets.size(); ++i) {
    if (KindLoadsAs(index_->assets[i].kind, kind) && NameMatches(index_->assets[i], name)) {
      std::string error;
      Object* asset = Load(i, kind, error);
      if (asset == nullptr)
        Log::Error("AssetBundle '" + this->name() + "': cannot load asset '" + index_->assets[i].path + "': " + error);
      return asset;
    }
  }
  for (AssetBundle* other : GetAllLoadedAssetBundles())
    if (other != this && other->Contains(name))
      if (Object* o = other->LoadAsset(name, kind)) return o;
  return Resources::Load(name, kind);
}

// The first index entry that fits both kind and name decides the result. A name that is not found
// gives null without a log line, while a failed load is logged.
Object* AssetBundle::LoadAsset(std::string_view name, AssetKind kind) {
  if (!open_) {
    Log::Error("AssetBundle '" + this->name() + "': LoadAsset(\"" + std::string(name) + "\") after Unload");
    return nullptr;
  }
  for (size_t i = 0; i < index_->assets.size(); ++i) {
    const bundle::AssetEntry& a = index_->assets[i];
    if (!KindLoadsAs(a.kind, kind) || !NameMatches(a, name)) continue;
    std::string error;
    Object* asset = Load(i, kind, error);
    if (asset == nullptr)
      Log::Error("AssetBundle '" + this->name() + "': cannot load asset '" + a.path + "': " + error);
    return asset;
  }
  return nullptr;
}

// Assets come in index order. One that fails is logged and left out, so the result can be shorter
// than the number of fitting entries.
std::vector<Object*> AssetBundle::LoadAllAssets(AssetKind kind) {
  std::vector<Object*> out;
  if (!open_) {
    Log::Error("AssetBundle '" + name() + "': LoadAllAssets after Unload");
    return out;
  }
  for (size_t i = 0; i < index_->assets.size(); ++i) {
    const bundle::AssetEntry& a = index_->assets[i];
    if (!KindLoadsAs(a.kind, kind)) continue;
    std::string error;
    if (Object* asset = Load(i, kind, error)) {
      out.push_back(asset);
    } else {
      Log::Error("AssetBundle '" + name() + "': cannot load asset '" + a.path + "': " + error);
    }
  }
  return out;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name, AssetKind kind) {
  auto request = std::make_shared<AssetBundleRequest>();
  AssetBundleRequest* raw = request.get();
  Ref<AssetBundle> self(this);
  // The name is copied because the caller's view may be gone when this runs. If the bundle has
  // been destroyed by then, the request ends with no asset.
  detail::CompleteLater(request, [raw, self, name = std::string(name), kind] {
    if (AssetBundle* bundle = self.get()) raw->assets_.emplace_back(bundle->LoadAsset(name, kind));
  });
  return request;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  // This form is one that NameMatches accepts, so each name can be passed back to LoadAsset.
  for (const bundle::AssetEntry& a : index_->assets) out.push_back("assets/" + AsciiLower(a.path));
  return out;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
  std::vector<std::string> out;
  for (const bundle::SceneEntry& s : index_->scenes) out.push_back(s.path);
  return out;
}

void AssetBundle::RegisterScenes() {
  // A scene's entry is inflated when the scene is loaded, not when the bundle is.
  for (const bundle::SceneEntry& s : index_->scenes) {
    Ref<AssetBundle> self(this);
    // The scene registry keeps this function, so it holds a Ref and copies of the strings instead
    // of this. Failure is reported by throwing, since the return value is the scene's text.
    auto read = [self, entry = s.entry, path = s.path]() -> std::string {
      AssetBundle* bundle = self.get();
      if (bundle == nullptr || !bundle->open_) throw std::runtime_error("its bundle is unloaded");
      std::vector<uint8_t> bytes;
      std::string error;
      if (!bundle->reader_->Read(entry, bytes, error))
        throw std::runtime_error("AssetBundle '" + bundle->name() + "': cannot read scene '" + path + "': " + error);
      return std::string(bytes.begin(), bytes.end());
    };
    detail::RegisterBundleScene(s.name, s.path, std::move(read),
                                detail::MakeResolver([self](AssetKind k, std::string_view n) {
                                  if (AssetBundle* bundle = self.get(); bundle && bundle->open_)
                                    return bundle->FindReferenced(k, n);
                                  return detail::FindAnyAsset(k, n);
                                }));
    // The path is remembered as the key for UnregisterScenes.
    sceneSources_.push_back(s.path);
  }
}

void AssetBundle::UnregisterScenes() {
  for (const std::string& path : sceneSources_) detail::UnregisterBundleScene(path);
  sceneSources_.clear();
}

// Runs its steps once: Unload calls it with the caller's choice, and the destructor's later
// Close(false) returns at the first line.
void AssetBundle::Close(bool destroyObjects) {
  if (!open_) return;
  // Cleared first, so that a load attempted during the steps below is refused and does not reach
  // the reader being released.
  open_ = false;
  UnregisterScenes();
  auto& bundles = LoadedBundles();
  std::erase_if(bundles, [this](const Ref<AssetBundle>& b) { return b.get() == this; });
  // The records move to a local, so the loop below does not depend on a member that could change
  // while objects are destroyed.
  std::vector<Loaded> loaded = std::move(loaded_);
  loaded_.clear();
  reader_.reset();
  // Without destruction the loaded objects live on and only the bundle's records of them are
  // dropped.
  if (!destroyObjects) return;
  // Sprites made from a texture are destroyed before it, parts before what holds them.
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
    for (Ref<Object>& part : it->parts) Object::DestroyImmediate(part.get());
    Object::DestroyImmediate(it->main.get());
  }
}

// The bundle itself is destroyed in either case, so pointers to it must not be used afterwards;
// the flag decides only about the objects loaded from it.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  Close(unloadAllLoadedObjects);
  Object::DestroyImmediate(this);
}

}  // namespace engine
