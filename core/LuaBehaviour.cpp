/*
 * Turns a configured list of objects into a lookup by name. Awake fills the table, or Get does if
 * it is called earlier; GetSceneObject clones what Get finds, while SetObjectsActive walks the
 * list itself.
 */
#include "core/LuaBehaviour.h"

#include <stdexcept>

#include "engine/object/GameObject.h"

namespace vantaro {

void LuaBehaviour::Awake() { BuildTable(); }

// Keys are the names at build time, so a later rename or change to items goes unseen until this
// runs again.
void LuaBehaviour::BuildTable() {
  _items_dict.emplace();
  for (const auto& item : items) {
    engine::Object* object = item.get();
    if (!object) continue;  // a missing or destroyed reference has no name to be found by
    _items_dict->try_emplace(object->name(), item);
  }
}

engine::Object* LuaBehaviour::Get(std::string_view name) {
  if (!_items_dict) BuildTable();
  auto it = _items_dict->find(std::string(name));
  return it == _items_dict->end() ? nullptr : it->second.get();
}

engine::GameObject* LuaBehaviour::GetSceneObject(std::string_view name) {
  engine::Object* item = Get(name);
  if (!item) return nullptr;
  auto* original = dynamic_cast<engine::GameObject*>(item);
  if (!original)
    throw std::runtime_error("LuaBehaviour.GetSceneObject: item '" + std::string(name) + "' is not a scene object");
  return engine::Object::Instantiate(original);
}

void LuaBehaviour::SetObjectsActive(bool isActive) {
  for (const auto& item : items) {
    // An empty reference also casts to null and throws; items before it have already been
    // switched.
    auto* go = dynamic_cast<engine::GameObject*>(item.get());
    if (!go) throw std::runtime_error("LuaBehaviour.SetObjectsActive: an item is not a scene object");
    go->SetActive(isActive);
  }
}

void LuaBehaviour::Destroy() { engine::Object::Destroy(gameObject()); }

}  // namespace vantaro
