#pragma once
// Component: a part of a GameObject. Behaviour: a component that can be enabled and disabled.
// Components are created by GameObject::AddComponent and live as long as their object (or until
// destroyed on their own). The forwarding look-ups (GetComponent<T> and friends) are defined at the
// end of GameObject.h, which this header includes at its end.
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/object/Object.h"
#include "engine/object/Ref.h"

namespace engine {

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  // The component's name is its object's name.
  const std::string& name() const override;
  void SetName(std::string name) override;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // The type's registered name ("Transform", "Image", "GameLaunch"); for a type the registry does
  // not know, its C++ class name without namespaces.
  virtual std::string typeName() const;

  template <class T>
  T* GetComponent() const;
  Component* GetComponent(std::string_view typeName) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Hierarchy notifications, sent to every component of the objects concerned: the object (and
  // each object below it) got a new parent; the object's list of children changed.
  virtual void OnTransformParentChanged() {}
  virtual void OnTransformChildrenChanged() {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Registry;
  GameObject* gameObject_ = nullptr;
  bool isMonoBehaviour_ = false;
  friend class Behaviour;
  friend class MonoBehaviour;
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  // Enabling runs OnEnable and disabling OnDisable when the object is active in the hierarchy.
  // Disabling does not stop the behaviour's coroutines (deactivating the object does).
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy (and, for MonoBehaviours, awake).
  bool isActiveAndEnabled() const;

 protected:
  Behaviour() = default;

 private:
  friend class Registry;
  bool enabled_ = true;
};

namespace detail {

// The component type registry (scene/ComponentRegistry) plugs in here, so object/ does not depend
// on it: `create` makes an unattached component of a registered type with New (null for an unknown
// name), `nameOf` gives the registered name of a type (null when unregistered).
struct ComponentTypeHooks {
  Component* (*create)(std::string_view typeName) = nullptr;
  const std::string* (*nameOf)(std::type_index type) = nullptr;
};
ComponentTypeHooks& componentTypeHooks();

}  // namespace detail

}  // namespace engine

#include "engine/object/GameObject.h"
