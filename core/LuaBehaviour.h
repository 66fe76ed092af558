#pragma once
// LuaBehaviour: gives scripts named references to the objects configured on it.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"

namespace vantaro {

class LuaBehaviour : public engine::MonoBehaviour {
 public:
  std::vector<engine::Ref<engine::Object>> items;  // configured

  static void DeclareFields(engine::FieldList<LuaBehaviour>& f) { f("items", &LuaBehaviour::items); }

  // The first item named `name`, or null.
  engine::Object* Get(std::string_view name);
  // A new copy of the item named `name`, or null when there is none. Throws std::runtime_error
  // when that item is not a scene object.
  engine::GameObject* GetSceneObject(std::string_view name);
  // Sets every item active or inactive, in list order. Throws std::runtime_error at the first
  // item that is not a scene object.
  void SetObjectsActive(bool isActive);
  // Destroys this component's scene object.
  void Destroy();

  void Awake() override;

 private:
  void BuildTable();
  // Name → first item of that name; built on creation or on first use.
  std::optional<std::unordered_map<std::string, engine::Ref<engine::Object>>> _items_dict;
};

}  // namespace vantaro
