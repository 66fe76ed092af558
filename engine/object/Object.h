#pragma once
// Object: the base of everything the engine manages (scene objects, components, assets).
//
// Every Object is owned by the object registry: a table of slots, each holding one object and a
// generation that grows whenever the slot is freed. Create objects with engine::New<T>(...) (for
// scene objects GameObject::Create) and end them with Destroy (end of frame) or DestroyImmediate;
// never delete them yourself. Holders that may outlive an object keep a Ref<T> (Ref.h), which
// reads as null once the object is gone and never reaches an object that later reuses the slot.
//
// The kernel is single-threaded: objects are created, used and destroyed on the main thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Object;
class GameObject;
class Component;
class Transform;
class MonoBehaviour;

namespace detail {

struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 1;  // never 0, so a null Ref (generation 0) matches no slot
};

// The slot table. Read inline by Ref<T>::get(); written only by the registry (Object.cpp).
extern std::vector<ObjectSlot> g_objectSlots;

inline Object* LookupObject(uint32_t slot, uint32_t generation) {
  return slot < g_objectSlots.size() && g_objectSlots[slot].generation == generation
             ? g_objectSlots[slot].object
             : nullptr;
}

// Which MonoBehaviour callbacks a type overrides, found at compile time in New<T>. Behaviours that
// do not override Update or LateUpdate never enter the per-frame lists.
enum OverrideBits : uint8_t { kOverridesUpdate = 1, kOverridesLateUpdate = 2, kOverridesAll = 0xff };

template <class T>
constexpr uint8_t OverridesOf() {
  uint8_t bits = 0;
  // A member named in T but declared by MonoBehaviour has MonoBehaviour's member-pointer type; any
  // redeclaration (in T or a base between) gives another type. Where the expression is not usable
  // (private, overloaded) assume an override.
  if constexpr (requires { &T::Update; }) {
    if constexpr (!std::is_same_v<decltype(&T::Update), void (MonoBehaviour::*)()>) bits |= kOverridesUpdate;
  } else {
    bits |= kOverridesUpdate;
  }
  if constexpr (requires { &T::LateUpdate; }) {
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (MonoBehaviour::*)()>)
      bits |= kOverridesLateUpdate;
  } else {
    bits |= kOverridesLateUpdate;
  }
  return bits;
}

// Gives a freshly constructed object its instance id and slot (Object.cpp).
void AdoptObject(Object* object, uint8_t overrides);

}  // namespace detail

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the life of the process, never reused; 0 for an object that was never registered.
  int GetInstanceID() const { return instanceId_; }

  // A component's name is its scene object's name.
  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }

  // Destroys the object at the end of the current frame (the Destroy phase), or once `delay`
  // seconds of scaled time have passed. A GameObject takes its components and children with it;
  // a component only itself (a Transform cannot be destroyed on its own). Null is ignored; a second
  // call for an object already pending is ignored. With no Engine running it acts at once.
  // A tree goes in this order: the whole tree is deactivated (coroutines stop, OnDisable, parent
  // first), then OnDestroy runs parent first, components in order; every object of the tree stays
  // reachable until all of these ran; then it leaves its parent (or scene) and is freed.
  static void Destroy(Object* object, float delay = 0.0f);
  // Destroys the object now. Calls for an object already being destroyed are ignored.
  static void DestroyImmediate(Object* object);

  // Moves a root scene object (or the object of a component) into the "DontDestroyOnLoad" scene,
  // which scene loads never unload. Objects that are not at the root log a warning and stay.
  static void DontDestroyOnLoad(Object* object);
  // Engine objects alive now (components, game objects and assets alike).
  static size_t liveCount();

  // Active components of type T (or GameObjects) in loaded scenes, scene by scene in load order,
  // each scene's hierarchy depth first; the "DontDestroyOnLoad" scene comes last. Types that are
  // neither components nor GameObjects (assets) are found among all live objects in creation order.
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

  // A copy of `original`: for a GameObject or component the whole object tree with configured
  // fields, references inside the copy remapped (scene/); for other objects CloneObject().
  // With `parent` the copy is placed under it keeping its local values.
  template <class T>
  static T* Instantiate(const T* original, Transform* parent = nullptr);
  // Untyped form behind Instantiate; defined by the scene module (scene/Instantiate.cpp).
  static Object* InstantiateObject(const Object* original, Transform* parent);

  // Whether Destroy has been called and the object is still waiting for its end.
  bool pendingDestroy() const { return destroyState_ == DestroyState::Pending; }
  // Whether DestroyImmediate (or the end-of-frame destruction) is running on it.
  bool destroying() const { return destroyState_ == DestroyState::Destroying; }

  // A copy of a non-scene object (assets override this; the copy is created with New). Null when
  // the type cannot be copied.
  virtual Object* CloneObject() const { return nullptr; }

 protected:
  Object() = default;
  explicit Object(std::string name) : name_(std::move(name)) {}

 private:
  friend void detail::AdoptObject(Object*, uint8_t);
  friend class Registry;
  template <class T>
  friend class Ref;

  enum class DestroyState : uint8_t { Alive, Pending, Destroying };

  std::string name_;
  int instanceId_ = 0;
  uint32_t slot_ = UINT32_MAX;
  uint8_t overrides_ = detail::kOverridesAll;
  DestroyState destroyState_ = DestroyState::Alive;
};

// Creates an object owned by the registry. Components are not created this way by users: call
// GameObject::AddComponent (the registry's by-name factory uses New and then attaches).
template <class T, class... Args>
T* New(Args&&... args) {
  static_assert(std::is_base_of_v<Object, T>, "engine::New creates engine objects only");
  T* object = new T(std::forward<Args>(args)...);
  detail::AdoptObject(object, detail::OverridesOf<T>());
  return object;
}

}  // namespace engine
