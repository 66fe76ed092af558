#pragma once
// Resources: the built-in asset store, the folder "<packaged>/Resources/" (engine::Paths).
//
// An asset is named by its path below that folder without the file type's extension (see
// AssetKind.h): Resources::Load<Texture2D>("ui/icon") finds "Resources/ui/icon.png". Letter
// case is ignored when no file matches exactly; several matches give the first in sorted order.
// Paths with "." or ".." segments, backslashes or a leading "/" name nothing. Loaded assets are
// cached: loading the same path and kind again gives the same object while it lives.
//
// UnloadUnusedAssets destroys every asset that Resources or an asset bundle loaded (including
// assets left behind by AssetBundle::Unload(false)) that is not in use. An asset is in use when
// it is held (Hold/Release counts, e.g. by the script binding or a long-lived owner), or is
// referenced by a configured field of a component of a live scene object (loaded scenes and
// DontDestroyOnLoad), or is referenced from another asset in use (a material's textures, a
// sprite's texture, an atlas's sprites; a prefab names its assets and loads them again when
// instantiated). Plain pointers and Refs held
// elsewhere do not count: code that keeps a loaded asset across UnloadUnusedAssets holds it.
// Assets made by code (New<Texture2D>(...)) are never touched. A destroyed asset is loaded again
// by the next Load.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/AssetKind.h"
#include "engine/object/Ref.h"
#include "engine/task/AsyncOperation.h"

namespace engine {

class Object;

// A pending Resources::LoadAsync; asset() is set (or stays null) when done.
class ResourceRequest final : public AsyncOperation {
 public:
  Object* asset() const { return asset_.get(); }

 private:
  friend class Resources;
  Ref<Object> asset_;
};

class Resources {
 public:
  // "<packaged>/Resources".
  static std::string root();

  // Null when no file matches (silently) or it cannot be loaded (with an error line).
  static Object* Load(std::string_view path, AssetKind kind = AssetKind::Any);
  template <class T>
  static T* Load(std::string_view path) {
    return dynamic_cast<T*>(Load(path, AssetKindOf<T>()));
  }
  // Every asset of that kind in the folder and its subfolders, by path in sorted order ("" is the
  // whole store).
  static std::vector<Object*> LoadAll(std::string_view folder, AssetKind kind = AssetKind::Any);
  template <class T>
  static std::vector<T*> LoadAll(std::string_view folder) {
    std::vector<T*> out;
    for (Object* o : LoadAll(folder, AssetKindOf<T>()))
      if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
  }
  // Completes in a later frame (with no engine running: at once).
  static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path, AssetKind kind = AssetKind::Any);

  // Destroys the loaded assets not in use (see above); the returned operation is already done.
  static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

  // Use counts that keep a loaded asset alive through UnloadUnusedAssets.
  static void Hold(Object* asset);
  static void Release(Object* asset);
  static int holdCount(const Object* asset);
};

}  // namespace engine
