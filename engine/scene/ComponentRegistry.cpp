/*
 * Keeps the component registrations in a list that owns them, with two maps, by name and by class,
 * pointing into it. Registering works on the bare storage, while lookups first make sure that
 * Transform is registered. Creating the storage also installs the hooks through which the object
 * kernel creates components by name and asks for their registered names.
 */
#include "engine/scene/ComponentRegistry.h"

#include <unordered_map>

#include "engine/log/Log.h"

namespace engine {

namespace {

struct Types {
  std::vector<std::unique_ptr<ComponentType>> list;  // registration order
  // The keys view the name string inside each owned ComponentType. Those objects stay at one heap
  // address while the list grows, so the views remain valid.
  std::unordered_map<std::string_view, const ComponentType*> byName;
  std::unordered_map<std::type_index, const ComponentType*> byType;
};

Component* CreateByName(std::string_view name) {
  const ComponentType* type = ComponentRegistry::Find(name);
  return type ? type->CreateUnattached() : nullptr;
}

const std::string* NameOf(std::type_index type) {
  const ComponentType* t = ComponentRegistry::Find(type);
  return t ? &t->name() : nullptr;
}

// Built on first use (registrars run during static initialisation, in any order). Installing the
// kernel hooks here means they are in place as soon as anything is registered.
Types& storage() {
  static Types* t = [] {
    auto* made = new Types();  // never destroyed: registrations outlive every static user
    auto& hooks = detail::componentTypeHooks();
    hooks.create = &CreateByName;
    hooks.nameOf = &NameOf;
    return made;
  }();
  return *t;
}

// The storage with the engine's own types registered.
Types& types() {
  // Registering Transform ends in Add, which must use storage() and not types(): calling types()
  // from there would re-enter the initialiser of this very static.
  static const bool builtIns = [] {
    ComponentRegistry::Register<Transform>("Transform");
    return true;
  }();
  (void)builtIns;
  return storage();
}

}  // namespace

ComponentType::ComponentType(std::string name, std::type_index type, Ops ops)
    : name_(std::move(name)), type_(type), ops_(ops) {}

Component* ComponentType::AddTo(GameObject* gameObject) const {
  if (gameObject == nullptr) return nullptr;
  if (type_ == std::type_index(typeid(Transform))) return gameObject->transform();
  return gameObject->AddComponent(name_);
}

const ComponentType& ComponentRegistry::Add(std::unique_ptr<ComponentType> type) {
  Types& t = storage();
  auto byType = t.byType.find(type->type());
  if (byType != t.byType.end()) {
    if (byType->second->name() != type->name())
      Log::Error("Component type '" + byType->second->name() + "' cannot be registered again as '" + type->name() +
                 "'; it keeps its first name.");
    return *byType->second;
  }
  if (auto byName = t.byName.find(type->name()); byName != t.byName.end()) {
    Log::Error("Component type name '" + type->name() + "' is already registered for another class; the second "
               "registration is ignored.");
    return *byName->second;
  }
  // The raw pointer is taken before the move, and the name key is made from the stored object,
  // because the list owns it from here on.
  const ComponentType* added = type.get();
  t.list.push_back(std::move(type));
  t.byName.emplace(added->name(), added);
  t.byType.emplace(added->type(), added);
  return *added;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  Types& t = types();
  auto it = t.byName.find(name);
  return it == t.byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
  Types& t = types();
  auto it = t.byType.find(type);
  return it == t.byType.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::TypeOf(const Component* component) {
  // typeid on the object gives its most derived class, so an instance of an unregistered subclass
  // yields null even when its base class is registered.
  return component ? Find(std::type_index(typeid(*component))) : nullptr;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
  std::vector<const ComponentType*> out;
  for (const auto& t : types().list) out.push_back(t.get());
  return out;
}

Component* ComponentRegistry::Add(GameObject* gameObject, std::string_view name) {
  return gameObject ? gameObject->AddComponent(name) : nullptr;
}

namespace component_registry_detail {

std::string ClassName(const std::type_info& type) { return field_detail::Demangle(type); }

}  // namespace component_registry_detail

}  // namespace engine
