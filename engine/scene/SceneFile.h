#pragma once
// Scene files and prefabs: object trees as JSON (the format is docs/scene-format.md).
//
//   {"objects": [
//     {"name": "Canvas", "layer": 5, "transform": {"position": {"x": 0, "y": 1, "z": 0}},
//      "components": [{"type": "GameLaunch", "fields": {"uiRoot": "Canvas/UIRoot", "lb": "Canvas#LuaBehaviour"}}],
//      "children": [{"name": "UIRoot"}]}
//   ]}
//
// A prefab is one object in the same form ({"name": ..., "components": ...}). References between
// objects of the same file are paths from a root: "Canvas/Panel" names an object, "Canvas/Panel#Image"
// its first Image, "List/Item[1]" the second child named Item, "A#Text[1]" the second Text.
// {"asset": "path"} names an asset, found by the asset resolver.
//
// Loading is two-phased so that references may point forward: every object and component is
// created first (inactive, so no Awake runs), then the configured fields are read, then the roots
// are activated (Awake and OnEnable run, parents first, components in order).
//
// Errors: a file that is not JSON or has the wrong structure raises SceneError before anything is
// created. Inside a valid file, problems are logged as errors naming the file and object, and the
// rest loads: an unknown component type is skipped, a field that cannot be read (wrong kind, a path
// that names nothing) keeps its default, an unknown field name is warned about and ignored.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/json/Value.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Scene.h"

namespace engine {

class Transform;

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Finds the asset a scene file names with {"asset": path}; null when there is none. The asset
// facility installs the default one (SceneFile::SetAssetResolver); bundle scenes bring their own.
using AssetResolver = std::function<Object*(std::string_view path, const RefType& type)>;

class SceneFile {
 public:
  // Parses and checks a scene file or a prefab. `origin` names it in messages (a path or a name).
  static SceneFile Parse(std::string_view text, std::string origin);
  static SceneFile FromValue(json::Value document, std::string origin);
  // Parses a prefab: the same, and it must hold exactly one root object.
  static SceneFile ParsePrefab(std::string_view text, std::string origin);

  const std::string& origin() const { return origin_; }
  // The root object descriptions, in file order.
  const std::vector<json::Value>& roots() const { return roots_; }

  struct BuildOptions {
    Scene scene;                  // when valid, the roots go to this scene (else the active one)
    Transform* parent = nullptr;  // when set, the roots become its children (keeping local values)
    std::string rootNameSuffix;   // appended to the roots' names ("(Clone)" for prefab instances)
    AssetResolver assets;         // for {"asset": ...}; the default resolver when empty
  };

  // The created roots, still inactive; Activate sets each to its configured active flag.
  class Built {
   public:
    const std::vector<Ref<GameObject>>& roots() const { return roots_; }
    void Activate();

   private:
    friend class SceneFile;
    std::vector<Ref<GameObject>> roots_;
    std::vector<bool> active_;
  };

  // Creates the objects and components and reads their configured fields (phases one and two).
  Built Build(const BuildOptions& options) const;

  // The resolver used when a build brings none.
  static void SetAssetResolver(AssetResolver resolver);

  // A tree in the same format (for saving and inspection): references to objects inside the
  // written trees become paths; references to assets use the asset namer when given; any other
  // reference is written as null with a warning.
  using AssetNamer = std::function<std::string(const Object* asset)>;
  static json::Value Write(const std::vector<GameObject*>& roots, const AssetNamer& assets = {});

 private:
  std::string origin_;
  std::vector<json::Value> roots_;
};

// A prefab: an object tree in scene-file form, kept parsed, instantiated on demand. It is an asset
// (an engine Object): create it with Prefab::Create, end it with Destroy like any asset.
class Prefab final : public Object {
  struct Key {
    explicit Key() = default;
  };

 public:
  // Parses a prefab (one object; a scene file with exactly one root object is accepted too).
  // Throws SceneError. The prefab's name is the root object's name.
  static Prefab* Create(std::string_view jsonText, std::string origin = "prefab", AssetResolver assets = {});

  Prefab(Key, SceneFile file, AssetResolver assets);

  // A new copy of the tree, named "<name>(Clone)", at the root of the active scene or under
  // `parent` (keeping its local values); awake and enabled on return when active.
  GameObject* Instantiate(Transform* parent = nullptr) const;
  const SceneFile& file() const { return file_; }

 private:
  SceneFile file_;
  AssetResolver assets_;
};

// Parses `jsonText` as a prefab and instantiates it once (see Prefab::Instantiate). Throws
// SceneError for text that is not a valid prefab.
GameObject* InstantiateFromJson(std::string_view jsonText, Transform* parent = nullptr,
                                std::string origin = "prefab", AssetResolver assets = {});

}  // namespace engine
