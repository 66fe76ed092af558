/*
 * Connects asset lookup to scene loading and reports the objects that live scene objects refer to.
 * A resolver turns a field's type into an asset kind, looks the path up, and hands the result back
 * only if the field accepts it. The default lookup and a bundle's own lookup can both be wrapped
 * this way. For the reference walk, a remapper that returns each target unchanged passes through
 * the component fields, so the walk reads references without altering them.
 */
#include "engine/asset/SceneSources.h"

#include "engine/asset/AssetBundle.h"
#include "engine/asset/Resources.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"

namespace engine::detail {
namespace {

class Recorder final : public RefRemapper {
 public:
  // Keeps only a reference to the callback, so the callback must outlive the recorder.
  explicit Recorder(const std::function<void(Object*)>& visit) : visit_(visit) {}
  Object* Remap(Object* target) override {
    if (target) visit_(target);
    return target;
  }

 private:
  const std::function<void(Object*)>& visit_;
};

void VisitTree(GameObject* go, Recorder& recorder) {
  for (Component* c : go->components()) {
    // Components without a registered type, or with no reference fields, are skipped.
    const ComponentType* type = ComponentRegistry::TypeOf(c);
    if (type && type->fields().hasRefs()) type->fields().Remap(type->FieldObject(c), recorder);
  }
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) VisitTree(t->GetChild(i)->gameObject(), recorder);
}

}  // namespace

AssetKind KindOfRefType(const RefType& type) {
  std::string name = type.name();
  // A field of the base type has no kind of its own here, so it loads a Texture2D.
  if (name == "Texture") return AssetKind::Texture2D;
  if (auto kind = ParseAssetKind(name)) return *kind;
  return AssetKind::Any;
}

Object* FindAnyAsset(AssetKind kind, std::string_view name) {
  if (Object* o = Resources::Load(name, kind)) return o;
  for (AssetBundle* bundle : AssetBundle::GetAllLoadedAssetBundles())
    if (bundle->Contains(name))
      if (Object* o = bundle->LoadAsset(name, kind)) return o;
  return nullptr;
}

AssetResolver MakeResolver(std::function<Object*(AssetKind, std::string_view)> lookup) {
  return [lookup = std::move(lookup)](std::string_view path, const RefType& type) -> Object* {
    Object* found = lookup(KindOfRefType(type), path);
    // A found asset of the wrong type gives null; the search does not go on to another asset of
    // that name.
    return found && (!type.accepts || type.accepts(found)) ? found : nullptr;
  };
}

bool InstallSceneHooks() {
  // The static initialiser runs once, so later calls cannot overwrite a resolver set since.
  static const bool installed = [] {
    SceneFile::SetAssetResolver(MakeResolver(&FindAnyAsset));
    return true;
  }();
  return installed;
}

void RegisterBundleScene(const std::string& name, const std::string& path, std::function<std::string()> read,
                         AssetResolver assets) {
  SceneManager::AddLazySceneSource(name, path, std::move(read), std::move(assets));
}

void UnregisterBundleScene(const std::string& path) { SceneManager::RemoveSceneSource(path); }

void VisitSceneReferences(const std::function<void(Object*)>& visit) {
  Recorder recorder(visit);
  for (const Scene& scene : SceneRegistry::all())
    for (GameObject* root : scene.GetRootGameObjects()) VisitTree(root, recorder);
}

}  // namespace engine::detail
