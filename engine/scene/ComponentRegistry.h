#pragma once
// The component type registry: component classes by name, with their configured fields.
//
// Scene files name component types ("GameLaunch"), GameObject::AddComponent(name) creates them by
// name, Component::typeName() reports the registered name, and Instantiate copies a component's
// configured fields; all of these go through the registered ComponentType. Register a type once,
// at start-up:
//
//   engine::ComponentRegistry::Register<GameLaunch>("GameLaunch");  // in a module's install function
//   ENGINE_COMPONENT(Blinker);   // at namespace scope in a .cpp: a component of a test or an example
//
// A module's types are registered by the module's install function (register_lua.cpp), which the
// program calls before it loads anything, so a scene loaded before the scripts start knows them.
// The macro registers when its file is linked: a static library drops object files that nothing
// references, and their static registrars with them.
//
// The fields are those of T::DeclareFields (Fields.h), or of the nearest base class declaring
// them; a type without declarations has none.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

namespace engine {

class ComponentType {
 public:
  struct Ops {
    Component* (*create)();  // a new, unattached component (engine::New)
    bool (*isInstance)(const Component*);
    void* (*cast)(Component*);  // to the registered class, as the field table expects it
    const FieldTable& (*fields)();
    bool isTransform;
  };

  ComponentType(std::string name, std::type_index type, Ops ops);

  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }
  const FieldTable& fields() const { return ops_.fields(); }
  // Transform and the classes derived from it (which replace an object's Transform when added).
  bool isTransform() const { return ops_.isTransform; }

  // Adds a component of this type to `gameObject` (AddComponent semantics: Awake at once on an
  // active object; a Transform type replaces the Transform). For the plain Transform, which every
  // object has, the existing one.
  Component* AddTo(GameObject* gameObject) const;
  // A new component not attached to any object (the kernel's create-by-name hook).
  Component* CreateUnattached() const { return ops_.create(); }
  // Whether `component` is of this type or derived from it.
  bool IsInstance(const Component* component) const { return component && ops_.isInstance(component); }
  // `component` (which must be an instance) as the pointer the field table works on.
  void* FieldObject(Component* component) const { return ops_.cast(component); }
  const void* FieldObject(const Component* component) const { return ops_.cast(const_cast<Component*>(component)); }

 private:
  std::string name_;
  std::type_index type_;
  Ops ops_;
};

class ComponentRegistry {
 public:
  // Registers T under `name` (its class name without namespaces when empty). Registering the same
  // type under the same name again does nothing; a name or type already taken by another
  // registration logs an error and keeps the first. Returns the registration in force for T.
  template <class T>
  static const ComponentType& Register(std::string_view name = {});

  static const ComponentType* Find(std::string_view name);
  static const ComponentType* Find(std::type_index type);
  template <class T>
  static const ComponentType* Find() {
    return Find(std::type_index(typeid(T)));
  }
  // The registration of the component's own class; null when that class is not registered.
  static const ComponentType* TypeOf(const Component* component);
  // Every registration, in registration order.
  static std::vector<const ComponentType*> All();

  // Creates a component by registered name on `gameObject` (as GameObject::AddComponent(name)).
  static Component* Add(GameObject* gameObject, std::string_view name);

 private:
  static const ComponentType& Add(std::unique_ptr<ComponentType> type);
};

namespace component_registry_detail {

template <class T>
const FieldTable& FieldsFor() {
  if constexpr (DeclaresFields<T>) {
    return FieldsOf<T>();
  } else {
    static const FieldTable none;
    return none;
  }
}

std::string ClassName(const std::type_info& type);

}  // namespace component_registry_detail

template <class T>
const ComponentType& ComponentRegistry::Register(std::string_view name) {
  static_assert(std::is_base_of_v<Component, T>, "ComponentRegistry registers component types");
  static_assert(!std::is_abstract_v<T> && std::is_default_constructible_v<T>,
                "a registered component type must be constructible without arguments");
  ComponentType::Ops ops{
      +[]() -> Component* { return New<T>(); },
      +[](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; },
      +[](Component* c) -> void* { return static_cast<T*>(c); },
      &component_registry_detail::FieldsFor<T>,
      std::is_base_of_v<Transform, T>,
  };
  std::string registered = name.empty() ? component_registry_detail::ClassName(typeid(T)) : std::string(name);
  return Add(std::make_unique<ComponentType>(std::move(registered), std::type_index(typeid(T)), ops));
}

}  // namespace engine

#define ENGINE_COMPONENT_CONCAT2(a, b) a##b
#define ENGINE_COMPONENT_CONCAT(a, b) ENGINE_COMPONENT_CONCAT2(a, b)
// Registers a component class under its class name (without namespaces).
#define ENGINE_COMPONENT(T)                                                                       \
  [[maybe_unused]] static const ::engine::ComponentType& ENGINE_COMPONENT_CONCAT(engine_component_, \
                                                                                 __COUNTER__) =     \
      ::engine::ComponentRegistry::Register<T>()
// Registers a component class under another name.
#define ENGINE_COMPONENT_NAMED(T, name)                                                           \
  [[maybe_unused]] static const ::engine::ComponentType& ENGINE_COMPONENT_CONCAT(engine_component_, \
                                                                                 __COUNTER__) =     \
      ::engine::ComponentRegistry::Register<T>(name)
