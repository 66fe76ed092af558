// Object::Instantiate: deep copies of object trees, and prefab instances.
#include <unordered_map>

#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"

namespace engine {

namespace {

// Added to the name of the root only: "Door" with a child "Handle" becomes "Door(Clone)" with a
// child "Handle".
constexpr const char* kCloneSuffix = "(Clone)";

// Copies a tree in three steps, like a scene load: create every object and component (the copy's
// root inactive, so nothing wakes), copy the configured fields and point references at the copies,
// then give the root its original active flag.
class TreeCopier final : public RefRemapper {
 public:
  GameObject* Run(const GameObject* original, Transform* parent) {
    // The copy joins its parent only once the whole tree is copied: the parent may be the original
    // itself or one of its descendants, whose children must not include the copy being made.
    GameObject* root = CopyObject(original, nullptr, true);
    if (parent) root->transform()->SetParent(parent, false);
    // Copying brings references over as the source has them, so those into the tree still point at
    // the originals until the next loop. Either end may have been destroyed meanwhile, which its
    // Ref reports as null.
    for (const Pending& p : pending_) {
      Component* copy = p.copy.get();
      const Component* source = p.source.get();
      if (copy && source) p.type->fields().Copy(p.type->FieldObject(source), p.type->FieldObject(copy));
    }
    // By now copies_ covers the whole tree, so a reference to an object that comes later in the
    // tree finds its copy too.
    for (const Pending& p : pending_) {
      Component* copy = p.copy.get();
      if (copy && p.type->fields().hasRefs()) p.type->fields().Remap(p.type->FieldObject(copy), *this);
    }
    // Activation wakes components, whose code may destroy the copy. Reading the result back
    // through a Ref then gives null instead of a dangling pointer.
    Ref<GameObject> ref(root);
    root->SetActive(original->activeSelf());
    return ref.get();
  }

  // Called for each reference in a copied field. A target inside the tree becomes its copy; one
  // without an entry, such as a shared asset or an object elsewhere in the scene, stays as it is.
  Object* Remap(Object* target) override {
    auto it = copies_.find(target);
    return it == copies_.end() ? target : it->second.get();
  }

  // Unlike Remap, this gives null when there is no copy, so the original cannot be mistaken for
  // one.
  Object* CopyOf(const Object* original) const {
    auto it = copies_.find(original);
    return it == copies_.end() ? nullptr : it->second.get();
  }

 private:
  struct Pending {
    const ComponentType* type;
    Ref<Component> source;
    Ref<Component> copy;
  };

  // Creates the copy of one object and then of its children, top down. A child keeps its own
  // active flag but is attached below the inactive root before it gets components, so none of them
  // wakes during the copy.
  GameObject* CopyObject(const GameObject* original, Transform* parent, bool isRoot) {
    GameObject* go = GameObject::Create(isRoot ? original->name() + kCloneSuffix : original->name());
    go->SetActive(isRoot ? false : original->activeSelf());
    if (parent) go->transform()->SetParent(parent, false);
    go->SetLayer(original->layer());
    go->SetTag(original->tag());
    copies_[original] = Ref<Object>(go);

    const Transform* sourceTransform = original->transform();
    if (const ComponentType* type = ComponentRegistry::TypeOf(sourceTransform)) {
      if (type->name() != "Transform") type->AddTo(go);  // RectTransform and the like replace it
      // The Ref needs a non-const pointer, hence the cast; the source is only read. The copy's
      // transform is fetched after the possible replacement, so the fields go to the one that
      // stays.
      pending_.push_back({type, const_cast<Transform*>(sourceTransform), go->transform()});
    } else {
      Log::Error("Instantiate: the transform class " + sourceTransform->typeName() + " of '" + original->name() +
                 "' is not registered; the copy has a plain Transform.");
    }
    // Fetched only now, since adding a derived transform type replaces the one the object was
    // created with.
    Transform* tr = go->transform();
    tr->SetLocalPosition(sourceTransform->localPosition());
    tr->SetLocalRotation(sourceTransform->localRotation());
    tr->SetLocalScale(sourceTransform->localScale());
    copies_[sourceTransform] = Ref<Object>(tr);

    for (Component* c : original->components()) {
      if (c == sourceTransform) continue;
      const ComponentType* type = ComponentRegistry::TypeOf(c);
      if (type == nullptr) {
        Log::Error("Instantiate: the component class " + c->typeName() + " on '" + original->name() +
                   "' is not registered (ComponentRegistry); the copy lacks it.");
        continue;
      }
      Component* copy = type->AddTo(go);
      if (copy == nullptr) continue;
      // The static_cast holds because the copy was made from the registration of c's own class, so
      // it is a Behaviour whenever c is one.
      if (auto* b = dynamic_cast<Behaviour*>(c)) static_cast<Behaviour*>(copy)->SetEnabled(b->enabled());
      copies_[c] = Ref<Object>(copy);
      pending_.push_back({type, c, copy});
    }

    // The children list is copied first: nothing changes the original meanwhile, but stay safe.
    std::vector<Transform*> children = sourceTransform->children();
    for (Transform* child : children) CopyObject(child->gameObject(), tr, false);
    return go;
  }

  std::unordered_map<const Object*, Ref<Object>> copies_;
  std::vector<Pending> pending_;
};

}  // namespace

Object* Object::InstantiateObject(const Object* original, Transform* parent) {
  if (original == nullptr) {
    Log::Error("Instantiate: the object to instantiate is null.");
    return nullptr;
  }
  if (const auto* prefab = dynamic_cast<const Prefab*>(original)) return prefab->Instantiate(parent);
  if (const auto* go = dynamic_cast<const GameObject*>(original)) return TreeCopier().Run(go, parent);
  if (const auto* component = dynamic_cast<const Component*>(original)) {
    if (component->gameObject() == nullptr) {
      Log::Error("Instantiate: the component is not attached to an object.");
      return nullptr;
    }
    // A component is cloned with its whole object and subtree. The copier is a named local because
    // its map is needed after Run to find the counterpart; that is null when the component's class
    // is not registered.
    TreeCopier copier;
    copier.Run(component->gameObject(), parent);
    return copier.CopyOf(component);
  }
  Object* copy = original->CloneObject();
  if (copy) copy->SetName(original->name() + kCloneSuffix);
  return copy;
}

// ---- prefabs ----

SceneFile SceneFile::ParsePrefab(std::string_view text, std::string origin) {
  SceneFile file = Parse(text, std::move(origin));
  // Parse takes either a single object or an "objects" list, so an empty list gets this far and is
  // refused here.
  if (file.roots().size() != 1)
    throw SceneError(file.origin() + ": a prefab holds exactly one root object, not " +
                     std::to_string(file.roots().size()));
  return file;
}

Prefab* Prefab::Create(std::string_view jsonText, std::string origin, AssetResolver assets) {
  SceneFile file = SceneFile::ParsePrefab(jsonText, std::move(origin));
  return New<Prefab>(Key{}, std::move(file), std::move(assets));
}

// The base is initialised first, so the name is read while `file` still holds its roots; the move
// into file_ follows.
Prefab::Prefab(Key, SceneFile file, AssetResolver assets)
    : Object(file.roots().front()["name"].isString() ? file.roots().front()["name"].AsString() : "GameObject"),
      file_(std::move(file)),
      assets_(std::move(assets)) {}

// The stored file is only read, so each call builds a fresh tree from it. The result is null when
// waking the tree destroys its root.
GameObject* Prefab::Instantiate(Transform* parent) const {
  SceneFile::BuildOptions options;
  options.parent = parent;
  options.rootNameSuffix = kCloneSuffix;
  options.assets = assets_;
  SceneFile::Built built = file_.Build(options);
  built.Activate();
  return built.roots().empty() ? nullptr : built.roots().front().get();
}

GameObject* InstantiateFromJson(std::string_view jsonText, Transform* parent, std::string origin,
                                AssetResolver assets) {
  // The parsed file is a local that outlives the Build call, which keeps pointers into its JSON
  // while it works.
  SceneFile file = SceneFile::ParsePrefab(jsonText, std::move(origin));
  SceneFile::BuildOptions options;
  options.parent = parent;
  options.rootNameSuffix = kCloneSuffix;
  options.assets = std::move(assets);
  SceneFile::Built built = file.Build(options);
  built.Activate();
  return built.roots().front().get();
}

}  // namespace engine
