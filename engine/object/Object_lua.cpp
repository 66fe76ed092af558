// The engine's objects as scripts see them: Object, GameObject, Component, Behaviour,
// MonoBehaviour, Transform (Time, Debug and PlayerPrefs beside their classes, in loop/, log/ and
// storage/).
//
// Components looked up by type name ("Image", or the class table itself: go:GetComponent(Image))
// come back as the bound class of their type; a component of an unbound type comes back as the
// nearest bound base (Component at least).
//
// RectTransform binds itself with Base<engine::Transform>() in engine/ui/Ui_lua.cpp.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/Log.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Object.h"
#include "engine/object/Transform.h"
#include "engine/scene/ComponentRegistry.h"
#include "script/Lua.h"
#include "script/TaskHandle.h"

namespace script {

// A component type named by a script: a type name ("Image") or a bound class table (Image).
struct ComponentType {
  // The plain type name, whichever form the script used, so the lookups below only ever compare
  // names.
  std::string name;
};

template <>
struct Convert<ComponentType> {
  static void Push(lua_State* L, const ComponentType& type) { Convert<std::string>::Push(L, type.name); }
  static ComponentType From(lua_State* L, int index) {
    // lua_getmetatable pushes nothing when there is no metatable, so the two pops below belong
    // only to this branch: one for the value found and one for the metatable.
    if (lua_type(L, index) == LUA_TTABLE && lua_getmetatable(L, index)) {
      lua_pushliteral(L, "__class");
      // A raw read looks at the metatable's own field and runs no __index handler. If the field is
      // absent, lua_touserdata gives null and the table is turned down below.
      lua_rawget(L, -2);
      const auto* cls = static_cast<const detail::ClassInfo*>(lua_touserdata(L, -1));
      lua_pop(L, 2);
      if (cls != nullptr) return ComponentType{cls->name};
    }
    // Tests the actual Lua type, so a number is refused even though Lua could convert it to a
    // string. A table without class information ends here too.
    if (lua_type(L, index) != LUA_TSTRING) throw detail::ArgError{index, "type name"};
    return ComponentType{Convert<std::string>::From(L, index)};
  }
  // Looks only at the Lua type, to choose an overload. Every table passes, and From is what
  // rejects one that names no class.
  static int Is(lua_State* L, int index) {
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TTABLE ? kExact : kNoMatch;
  }
};

namespace detail {

using engine::Behaviour;
using engine::Component;
using engine::Coroutine;
using engine::GameObject;
using engine::MonoBehaviour;
using engine::Object;
using engine::Quaternion;
using engine::Space;
using engine::Transform;
using engine::Vector3;

namespace {

// An exact comparison with the component's own type name. Asking for a base type's name does not
// match a component that reports a derived name.
bool IsType(const Component* component, std::string_view name) { return component->typeName() == name; }

// Depth first from `root`; objects inactive in the hierarchy (below the root) are skipped unless
// `includeInactive`.
void CollectInChildren(const GameObject* root, std::string_view name, bool includeInactive, bool first,
                       std::vector<Component*>& out) {
  // The test applies to `root` as well: if it is inactive and `includeInactive` is false, the
  // result is empty. Skipping an inactive object also skips everything below it, which cannot be
  // active in the hierarchy either.
  const bool visit = includeInactive || root->activeInHierarchy();
  if (visit) {
    for (Component* c : root->components()) {
      if (IsType(c, name)) {
        // An object's own components are added before those of its children, so with `first` set a
        // match on the object itself wins over any deeper one.
        out.push_back(c);
        if (first) return;
      }
    }
  }
  if (!visit) return;
  for (Transform* child : root->transform()->children()) {
    CollectInChildren(child->gameObject(), name, includeInactive, first, out);
    // Passes an early stop up through the recursion. Without it, the siblings of the branch that
    // held the match would still be searched and could add more entries.
    if (first && !out.empty()) return;
  }
}

// The search includes `go` itself, and a null result means that nothing matched.
Component* InChildren(const GameObject* go, std::string_view name, bool includeInactive) {
  std::vector<Component*> found;
  CollectInChildren(go, name, includeInactive, true, found);
  return found.empty() ? nullptr : found.front();
}

std::vector<Component*> AllInChildren(const GameObject* go, std::string_view name, bool includeInactive) {
  std::vector<Component*> found;
  CollectInChildren(go, name, includeInactive, false, found);
  return found;
}

// Looks at this one object only, keeps the order of its component list and ignores whether the
// object is active.
std::vector<Component*> AllOf(const GameObject* go, std::string_view name) {
  std::vector<Component*> found;
  for (Component* c : go->components())
    if (IsType(c, name)) found.push_back(c);
  return found;
}

// Starts at `go` itself and climbs to the root, so the nearest match wins. Unlike the search
// through children, it does not test whether the objects are active.
Component* InParent(const GameObject* go, std::string_view name) {
  for (Transform* t = go->transform(); t != nullptr; t = t->parent()) {
    if (Component* c = t->gameObject()->GetComponent(name)) return c;
  }
  return nullptr;
}

// For calls that need the scene object: a component that is not attached raises a script error
// here instead of dereferencing null. A new binding that goes through the owning object should use
// it as well.
GameObject& ObjectOf(const Component& component) {
  GameObject* go = component.gameObject();
  if (go == nullptr) throw Error("the component has no game object");
  return *go;
}

// Shared by the three script overloads, so a null original gives the same error in each of them.
Object* Instantiate(const Object* original, Transform* parent) {
  if (original == nullptr) throw Error("the object to instantiate is null");
  return Object::InstantiateObject(original, parent);
}

// Finds the Transform to place after a copy. Assets have none, and a null copy also gives null
// because dynamic_cast passes null through; the caller then leaves out the placement.
Transform* RootOf(Object* copy) {
  if (auto* go = dynamic_cast<GameObject*>(copy)) return go->transform();
  if (auto* component = dynamic_cast<Component*>(copy)) return component->transform();
  return nullptr;
}

void BindObject(State& s) {
  // Destroy is wrapped in a lambda because a C++ default argument is not part of a function's
  // type. The optional supplies it instead: Destroy(o) passes a delay of 0 and Destroy(o, 2)
  // passes 2.
  Class<Object>(s, "Object")
      .Property("name", &Object::name, &Object::SetName)
      .Method("GetInstanceID", &Object::GetInstanceID)
      .StaticMethod("Destroy", [](Object* object, std::optional<float> delay) { Object::Destroy(object, delay.value_or(0.0f)); })
      .StaticMethod("DestroyImmediate", [](Object* object) { Object::DestroyImmediate(object); })
      .StaticMethod("DontDestroyOnLoad", [](Object* object) { Object::DontDestroyOnLoad(object); })
      // (original), (original, parent), (original, position, rotation[, parent]).
      .StaticMethod("Instantiate", [](const Object* original) { return Instantiate(original, nullptr); },
                    [](const Object* original, Transform* parent) { return Instantiate(original, parent); },
                    [](const Object* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
                      Object* copy = Instantiate(original, parent);
                      // The pose is set once the copy exists and has its parent, so it replaces
                      // the pose the copy was created with. For an asset the position and rotation
                      // are ignored and the copy is returned as it is.
                      if (Transform* t = RootOf(copy)) t->SetPositionAndRotation(position, rotation);
                      return copy;
                    });
}

void BindGameObject(State& s) {
  // Properties given only a getter have no setter for scripts: activeSelf, for one, is changed
  // through SetActive. The default name applies only when the argument is absent, so an empty
  // string is kept as the name. `gameObject` returns the object itself, so a script can read it
  // from a GameObject or a component alike.
  Class<GameObject>(s, "GameObject")
      .Base<Object>()
      .Constructor([](std::optional<std::string> name) { return GameObject::Create(name.value_or("New Game Object")); })
      .Property("transform", &GameObject::transform)
      .Property("activeSelf", &GameObject::activeSelf)
      .Property("activeInHierarchy", &GameObject::activeInHierarchy)
      .Property("layer", &GameObject::layer, &GameObject::SetLayer)
      .Property("tag", &GameObject::tag, &GameObject::SetTag)
      .Property("gameObject", [](GameObject& go) { return &go; })
      .Method("SetActive", &GameObject::SetActive)
      .Method("CompareTag", &GameObject::CompareTag)
      .Method("GetComponent", [](const GameObject& go, const ComponentType& type) { return go.GetComponent(type.name); })
      .Method("AddComponent",
              [](GameObject& go, const ComponentType& type) {
                // The name is checked against the registry first, so a misspelt type gives an
                // error that quotes it.
                if (engine::ComponentRegistry::Find(type.name) == nullptr)
                  throw Error("GameObject.AddComponent: there is no component type '" + type.name + "'");
                return go.AddComponent(type.name);
              })
      .Method("GetComponents", [](const GameObject& go, const ComponentType& type) { return AllOf(&go, type.name); })
      .Method("GetComponentInChildren", [](const GameObject& go, const ComponentType& type, std::optional<bool> includeInactive) {
        // Leaving out `includeInactive` means false, so by default only objects active in the
        // hierarchy are searched.
        return InChildren(&go, type.name, includeInactive.value_or(false));
      })
      .Method("GetComponentsInChildren", [](const GameObject& go, const ComponentType& type, std::optional<bool> includeInactive) {
        return AllInChildren(&go, type.name, includeInactive.value_or(false));
      })
      .Method("GetComponentInParent", [](const GameObject& go, const ComponentType& type) { return InParent(&go, type.name); })
      .StaticMethod("Find", &GameObject::Find)
      .StaticMethod("FindWithTag", &GameObject::FindWithTag)
      .StaticMethod("FindGameObjectsWithTag", &GameObject::FindGameObjectsWithTag);
}

void BindComponent(State& s) {
  // Calls that start from the owning object go through ObjectOf and raise an error on an
  // unattached component. GetComponent and CompareTag are passed to Component's own methods
  // instead.
  Class<Component>(s, "Component")
      .Base<Object>()
      .Property("gameObject", &Component::gameObject)
      .Property("transform", &Component::transform)
      .Property("tag", &Component::tag, [](Component& c, std::string tag) { ObjectOf(c).SetTag(std::move(tag)); })
      .Method("CompareTag", &Component::CompareTag)
      .Method("GetComponent", [](const Component& c, const ComponentType& type) { return c.GetComponent(type.name); })
      .Method("GetComponents", [](const Component& c, const ComponentType& type) { return AllOf(&ObjectOf(c), type.name); })
      .Method("GetComponentInChildren", [](const Component& c, const ComponentType& type, std::optional<bool> includeInactive) {
        return InChildren(&ObjectOf(c), type.name, includeInactive.value_or(false));
      })
      .Method("GetComponentsInChildren", [](const Component& c, const ComponentType& type, std::optional<bool> includeInactive) {
        return AllInChildren(&ObjectOf(c), type.name, includeInactive.value_or(false));
      })
      .Method("GetComponentInParent", [](const Component& c, const ComponentType& type) { return InParent(&ObjectOf(c), type.name); });

  // Only `enabled` can be written. isActiveAndEnabled also depends on the object being active, so
  // it has a getter alone.
  Class<Behaviour>(s, "Behaviour")
      .Base<Component>()
      .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
      .Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);

  // No members of its own are added here, but the Object base makes a coroutine valid for
  // Object.Destroy, which stops it through the scheduler when an engine is running.
  Class<Coroutine>(s, "Coroutine").Base<Object>();
  Class<TaskHandle>(s, "TaskHandle");

  // StartCoroutine and the waits: engine/task/Coroutine_lua.cpp.
  Class<MonoBehaviour>(s, "MonoBehaviour").Base<Behaviour>();
}

void BindTransform(State& s) {
  // Must be bound for scripts to name the spaces that Translate and Rotate take as their last
  // argument.
  Enum<Space>(s, "Space", {{"World", Space::World}, {"Self", Space::Self}});
  // Assigning `parent` passes true for worldPositionStays, the same as SetParent with its second
  // argument left out. A script that wants the local values kept has to call SetParent(parent,
  // false).
  Class<Transform>(s, "Transform")
      .Base<Component>()
      .Property("position", &Transform::position, &Transform::SetPosition)
      .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
      .Property("rotation", &Transform::rotation, &Transform::SetRotation)
      .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
      .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
      .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("lossyScale", &Transform::lossyScale)
      .Property("forward", &Transform::forward, &Transform::SetForward)
      .Property("right", &Transform::right)
      .Property("up", &Transform::up)
      .Property("parent", &Transform::parent, [](Transform& t, Transform* parent) { t.SetParent(parent, true); })
      .Property("root", &Transform::root)
      .Property("childCount", &Transform::childCount)
      .Method("SetParent", [](Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
        t.SetParent(parent, worldPositionStays.value_or(true));
      })
      .Method("GetChild", [](const Transform& t, int index) {
        Transform* child = t.GetChild(index);
        // A null child becomes a script error at the call itself, so a bad index is not carried on
        // as a nil value that fails somewhere later.
        if (child == nullptr) throw Error("Transform child out of bounds");
        return child;
      })
      .Method("Find", &Transform::Find)
      .Method("IsChildOf", &Transform::IsChildOf)
      .Method("DetachChildren", &Transform::DetachChildren)
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("SetPositionAndRotation", &Transform::SetPositionAndRotation)
      .Method("TransformPoint", [](const Transform& t, const Vector3& p) { return t.TransformPoint(p); },
              [](const Transform& t, float x, float y, float z) { return t.TransformPoint(Vector3(x, y, z)); })
      .Method("InverseTransformPoint", [](const Transform& t, const Vector3& p) { return t.InverseTransformPoint(p); },
              [](const Transform& t, float x, float y, float z) { return t.InverseTransformPoint(Vector3(x, y, z)); })
      .Method("TransformDirection", &Transform::TransformDirection)
      .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
      .Method("TransformVector", &Transform::TransformVector)
      .Method("InverseTransformVector", &Transform::InverseTransformVector)
      .Method("Translate",
              [](Transform& t, const Vector3& v, std::optional<Space> space) { t.Translate(v, space.value_or(Space::Self)); },
              [](Transform& t, float x, float y, float z, std::optional<Space> space) {
                // Both forms of Translate fall back to Space::Self, so Translate(0, 0, 1) moves
                // along the transform's own axes, not those of the world.
                t.Translate(Vector3(x, y, z), space.value_or(Space::Self));
              })
      // (eulers[, space]), (x, y, z[, space]) and (axis, angle, space): with Space an integer,
      // (axis, angle) and (eulers, space) could not be told apart, so the axis form takes all three.
      .Method("Rotate",
              [](Transform& t, const Vector3& eulers, std::optional<Space> space) { t.Rotate(eulers, space.value_or(Space::Self)); },
              [](Transform& t, float x, float y, float z, std::optional<Space> space) {
                // Three numbers are packed into one Vector3 of Euler angles, so Rotate(0, 90, 0)
                // does the same as Rotate(Vector3(0, 90, 0)).
                t.Rotate(Vector3(x, y, z), space.value_or(Space::Self));
              },
              [](Transform& t, const Vector3& axis, float angle, Space space) { t.Rotate(axis, angle, space); })
      .Method("RotateAround", &Transform::RotateAround)
      .Method("LookAt",
              [](Transform& t, const Transform* target, std::optional<Vector3> up) {
                // Checked before the call because this overload takes a pointer; the one below
                // takes a position by reference and needs no such test.
                if (target == nullptr) throw Error("LookAt target is null");
                t.LookAt(target, up.value_or(Vector3::up()));
              },
              [](Transform& t, const Vector3& position, std::optional<Vector3> up) {
                t.LookAt(position, up.value_or(Vector3::up()));
              });
}

}  // namespace

// Each class is bound after the one it names as its base: Object first, then GameObject and
// Component, then Behaviour, MonoBehaviour and Transform. Keep to this order when adding a class.
void RegisterEngineObjects(State& state) {
  BindObject(state);
  BindGameObject(state);
  BindComponent(state);
  BindTransform(state);
}

}  // namespace detail
}  // namespace script
