#pragma once
// GameObject: a named node of a scene: active flag, layer, tag, scene membership and its
// components, the first of which is always its Transform (which holds parent and children).
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/object/Ref.h"
#include "engine/object/Scene.h"

namespace engine {

class GameObject final : public Object {
  struct CreateKey {
    explicit CreateKey() = default;
  };

 public:
  using ComponentMatch = bool (*)(const Component*);

  // A new active root object in the active scene, with a Transform.
  static GameObject* Create(std::string name = "New Game Object");

  // Use Create; the key keeps construction in one place.
  GameObject(CreateKey, std::string name);
  ~GameObject() override;

  Transform* transform() const { return transform_; }
  Scene scene() const { return Scene(sceneHandle_); }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activating an object that becomes active in the hierarchy wakes its behaviours (Awake the first
  // time, then OnEnable) and those of its children; deactivating runs OnDisable on them and stops
  // their coroutines. Objects are visited parent first, components in order.
  void SetActive(bool active);

  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  // Adds a component and, on an object active in the hierarchy, runs its Awake and (if enabled)
  // OnEnable before returning. Adding a Transform type (RectTransform) replaces the Transform,
  // keeping local values, parent, sibling place and children. Null (with an error line) on an
  // object that is being destroyed.
  template <class T>
  T* AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
    if (!CanAddComponent()) return nullptr;
    T* component = New<T>();
    Ref<T> ref(component);
    AttachComponent(component);
    return ref.get();  // null if its Awake destroyed it
  }
  // By registered type name (ComponentRegistry); null with an error line for an unknown name.
  Component* AddComponent(std::string_view typeName);

  template <class T>
  T* GetComponent() const {
    return static_cast<T*>(FindComponent(&Matches<T>));
  }
  // By registered type name; a base type name ("Behaviour", "Transform") does not match subtypes.
  Component* GetComponent(std::string_view typeName) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (T* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first; only objects active in the hierarchy
  // unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return static_cast<T*>(FindComponentInChildren(&Matches<T>, includeInactive));
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<Component*> found;
    FindComponentsInChildren(&Matches<T>, includeInactive, found);
    return Cast<T>(found);
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    return static_cast<T*>(FindComponentInParent(&Matches<T>, includeInactive));
  }
  const std::vector<Component*>& components() const { return components_; }

  // An active object of the loaded scenes by name, or by path when the text holds a "/": "a/b"
  // is an object b whose parent is named a; a leading "/" anchors the first name at a root.
  // Scenes in load order, "DontDestroyOnLoad" last; each hierarchy depth first.
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  // Internals of the typed look-ups above (type-erased so they need no complete Transform here).
  template <class T>
  static bool Matches(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
  }
  Component* FindComponent(ComponentMatch match) const;
  Component* FindComponentInChildren(ComponentMatch match, bool includeInactive) const;
  void FindComponentsInChildren(ComponentMatch match, bool includeInactive, std::vector<Component*>& out) const;
  Component* FindComponentInParent(ComponentMatch match, bool includeInactive) const;

 private:
  friend class Registry;
  friend class RootList;
  friend class Transform;
  friend class SceneRegistry;

  template <class T>
  static std::vector<T*> Cast(const std::vector<Component*>& found) {
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(static_cast<T*>(c));
    return out;
  }
  bool CanAddComponent() const;
  void AttachComponent(Component* component);

  Transform* transform_ = nullptr;
  std::vector<Component*> components_;
  std::string tag_ = "Untagged";
  int sceneHandle_ = 0;
  uint32_t rootIndex_ = 0;  // place in the scene's root list while a root
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
};

// ---- Component forwarding look-ups ----

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return gameObject_ ? gameObject_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>(includeInactive) : nullptr;
}

// ---- Object's typed statics ----

namespace detail {
// The place of `object` in a walk over the scenes: its scene's place in the walk, its root's place
// among the roots, then the sibling index of each object down to it. Paths compare like the walk
// visits the objects. Empty for an object in no scene that walks visit.
std::vector<uint32_t> WalkPath(const GameObject* object);
// Walks the scenes (see Object::FindObjectsOfType). `first` stops at the first match.
void FindSceneObjects(bool (*match)(const Object*), bool includeInactive, bool first, std::vector<Object*>& out);
// Walks every live object in creation order.
void FindAnyObjects(bool (*match)(const Object*), bool first, std::vector<Object*>& out);
template <class T>
bool MatchesObject(const Object* o) {
  return dynamic_cast<const T*>(o) != nullptr;
}
template <class T>
void FindObjects(bool includeInactive, bool first, std::vector<Object*>& out) {
  if constexpr (std::is_base_of_v<Component, T> || std::is_same_v<T, GameObject> ||
                std::is_same_v<T, Component>)
    FindSceneObjects(&MatchesObject<T>, includeInactive, first, out);
  else
    FindAnyObjects(&MatchesObject<T>, first, out);
}
}  // namespace detail

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
  std::vector<Object*> found;
  detail::FindObjects<T>(includeInactive, true, found);
  return found.empty() ? nullptr : dynamic_cast<T*>(found.front());
}

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
  std::vector<Object*> found;
  detail::FindObjects<T>(includeInactive, false, found);
  std::vector<T*> out;
  out.reserve(found.size());
  for (Object* o : found) out.push_back(dynamic_cast<T*>(o));
  return out;
}

template <class T>
T* Object::Instantiate(const T* original, Transform* parent) {
  return dynamic_cast<T*>(InstantiateObject(original, parent));
}

}  // namespace engine
