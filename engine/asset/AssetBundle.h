#pragma once
// AssetBundle: a ZIP file of assets and scenes with an index (BundleFormat.h), as the packer
// (Packer.h) writes it. Assets are made when first loaded and kept: loading one twice gives the
// same object while it lives. The bundle owns what it loaded until Unload.
//
// Only one bundle of a given name (the index's "name") is loaded at a time: loading another copy
// fails with "The AssetBundle '<path>' can't be loaded because another AssetBundle with the same
// files is already loaded." A file that is no ZIP archive, has no index, or whose index names a
// missing entry, lists one asset or scene name twice or has another format than 1 fails too;
// every failure returns null and logs the reason. Loading reads only the index: an entry is
// inflated (within engine::assetLimits()) when its asset or scene is first loaded.
//
// While loaded, a bundle's scenes are registered with SceneManager under their names and paths
// (GetAllScenePaths), so SceneManager::LoadScene finds them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/AssetKind.h"
#include "engine/object/Object.h"
#include "engine/object/Ref.h"
#include "engine/task/AsyncOperation.h"

namespace engine {

class AssetBundle;

namespace zip {
class Reader;
}
namespace bundle {
struct Index;
}

// The pending load of a bundle; assetBundle() is set (or stays null on failure) when done.
class AssetBundleCreateRequest final : public AsyncOperation {
 public:
  AssetBundle* assetBundle() const;

 private:
  friend class AssetBundle;
  Ref<AssetBundle> bundle_;
};

// The pending load of assets from a bundle.
class AssetBundleRequest final : public AsyncOperation {
 public:
  // The first asset loaded (null when none).
  Object* asset() const;

 private:
  friend class AssetBundle;
  std::vector<Ref<Object>> assets_;
};

class AssetBundle final : public Object {
  struct Key {
    explicit Key() = default;
  };

 public:
  static AssetBundle* LoadFromFile(const std::string& path);
  static AssetBundle* LoadFromMemory(std::vector<uint8_t> bytes);
  // Complete in a later frame (with no engine running: at once), then hold the bundle or null.
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);

  // In load order.
  static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
  static void UnloadAllAssetBundles(bool unloadAllObjects);

  AssetBundle(Key, std::string path, std::unique_ptr<zip::Reader> reader, std::unique_ptr<bundle::Index> index);
  ~AssetBundle() override;

  // The index's bundle name (also name()), and the file it came from ("" for memory).
  const std::string& bundleName() const { return name(); }
  const std::string& path() const { return path_; }
  const std::vector<std::string>& dependencies() const;
  bool isStreamedSceneAssetBundle() const;

  // Whether an asset of that name or path exists (see LoadAsset).
  bool Contains(std::string_view name) const;
  // The first asset, in index order, whose name matches (the asset name "icon", its path
  // "ui/icon.png", "ui/icon" or "assets/ui/icon.png"; letter case ignored) and that loads as
  // `kind`. Null when
  // there is none (silently) or when it cannot be made (with an error).
  Object* LoadAsset(std::string_view name, AssetKind kind = AssetKind::Any);
  template <class T>
  T* LoadAsset(std::string_view name) {
    return dynamic_cast<T*>(LoadAsset(name, AssetKindOf<T>()));
  }
  // Every asset that loads as `kind`, in index order (a texture asked for as Sprite gives its
  // whole-picture sprite). Assets that cannot be made are skipped with an error.
  std::vector<Object*> LoadAllAssets(AssetKind kind = AssetKind::Any);
  template <class T>
  std::vector<T*> LoadAllAssets() {
    std::vector<T*> out;
    for (Object* o : LoadAllAssets(AssetKindOf<T>()))
      if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
  }
  // Complete in a later frame (with no engine: at once).
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name, AssetKind kind = AssetKind::Any);

  // "assets/<path>" of every asset, lower case, in index order.
  std::vector<std::string> GetAllAssetNames() const;
  // The scenes' paths, in index order: "Assets/<bundle name without .ab>/<path in the bundle>",
  // e.g. "Assets/ui/main/Main.scene.json"; SceneManager loads them by path or by name ("Main").
  std::vector<std::string> GetAllScenePaths() const;

  // Closes the bundle and destroys this object. With `unloadAllLoadedObjects` the assets it made
  // are destroyed at once; otherwise they stay alive (owned by nobody: UnloadUnusedAssets may
  // release them later, and loading the bundle again makes new copies).
  void Unload(bool unloadAllLoadedObjects);

 private:
  struct Loaded;
  static AssetBundle* Open(std::string path, std::unique_ptr<zip::Reader> reader, const std::string& shownPath);
  Object* Load(size_t entry, AssetKind kind, std::string& error);
  Object* FindLoaded(size_t entry, AssetKind kind) const;
  // What a material, atlas, prefab or scene of this bundle names: this bundle first, then the
  // other loaded bundles, then Resources.
  Object* FindReferenced(AssetKind kind, std::string_view name);
  void RegisterScenes();
  void UnregisterScenes();
  void Close(bool destroyObjects);

  std::string path_;
  std::unique_ptr<zip::Reader> reader_;
  std::unique_ptr<bundle::Index> index_;
  std::vector<Loaded> loaded_;
  std::vector<std::string> sceneSources_;
  bool open_ = true;
};

}  // namespace engine
