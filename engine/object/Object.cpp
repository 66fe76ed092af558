/*
 * Keeps the table of live engine objects and carries out their destruction. A new object gets a
 * slot and an instance id, and its destructor gives the slot back with a new generation. Destroy
 * requests wait in a queue for the destroy phase, while immediate ones skip it; both end in the
 * same dispatch by kind: object tree, single component or anything else. Within a tree, the
 * callbacks finish before any memory is freed, because they may still reach every object in it.
 * The queues and the list of free slots live in one shared World.
 */
#include "engine/object/Object.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"
#include "engine/object/Registry.h"
#include "engine/task/TaskScheduler.h"

namespace engine {

namespace detail {

std::vector<ObjectSlot> g_objectSlots;

// The most recently freed slot is reused first, with the generation its last destructor left, so
// old Refs to it stay null. With 5 slots and a free list of {1, 3}, the next object takes slot 3;
// with an empty list it takes slot 5 and the table grows. Slot order therefore says nothing about
// age, but instance ids do.
void AdoptObject(Object* object, uint8_t overrides) {
  World& w = Registry::world();
  uint32_t slot;
  if (!w.freeSlots.empty()) {
    slot = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(g_objectSlots.size());
    g_objectSlots.emplace_back();
  }
  g_objectSlots[slot].object = object;
  object->slot_ = slot;
  object->instanceId_ = w.nextInstanceId++;
  object->overrides_ = overrides;
}

// With `first` set, one pass keeps the match with the lowest id, which is the oldest, and no sort
// is needed. Otherwise the matches arrive in slot order and have to be sorted into creation order.
void FindAnyObjects(bool (*match)(const Object*), bool first, std::vector<Object*>& out) {
  Object* best = nullptr;
  for (const ObjectSlot& slot : g_objectSlots) {
    Object* o = slot.object;
    if (o == nullptr || !match(o)) continue;
    if (first) {
      if (best == nullptr || o->GetInstanceID() < best->GetInstanceID()) best = o;
    } else {
      out.push_back(o);
    }
  }
  if (first) {
    if (best) out.push_back(best);
    return;
  }
  std::sort(out.begin(), out.end(),
            [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

}  // namespace detail

Object::~Object() {
  // Release the slot; bumping the generation turns every Ref to this object null.
  if (slot_ < detail::g_objectSlots.size() && detail::g_objectSlots[slot_].object == this) {
    detail::ObjectSlot& s = detail::g_objectSlots[slot_];
    s.object = nullptr;
    // Counting up from 4294967295 gives 0, the generation of a null Ref, so the count goes on from
    // 1.
    if (++s.generation == 0) s.generation = 1;
    Registry::world().freeSlots.push_back(slot_);
  }
}

void Object::Destroy(Object* object, float delay) {
  if (object == nullptr || object->destroyState_ != DestroyState::Alive) return;
  if (Engine::Current() == nullptr) {
    DestroyImmediate(object);
    return;
  }
  Registry::QueueDestroy(object, delay);
}

// Accepts an object that is already pending. Its queue entry then holds a Ref that reads null, and
// the destroy phase skips it.
void Object::DestroyImmediate(Object* object) {
  if (object == nullptr || object->destroyState_ == DestroyState::Destroying) return;
  Registry::DestroyNow(object);
}

void Object::DontDestroyOnLoad(Object* object) {
  GameObject* go = dynamic_cast<GameObject*>(object);
  if (go == nullptr) {
    if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
  }
  if (go == nullptr) return;  // assets are not scene members
  if (go->transform()->parent() != nullptr) {
    Log::Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    return;
  }
  SceneRegistry::MoveGameObjectToScene(go, SceneRegistry::dontDestroyOnLoad());
}

size_t Object::liveCount() { return detail::g_objectSlots.size() - Registry::world().freeSlots.size(); }

// ---- Registry: object destruction ----

World& Registry::world() {
  static World w;
  return w;
}

void Registry::Free(Object* object) { delete object; }

void Registry::QueueDestroy(Object* object, float delay) {
  if (auto* co = dynamic_cast<Coroutine*>(object)) {
    if (Engine* e = Engine::Current()) e->tasks().Stop(co);
    if (!Ref<Object>(object)) return;  // the stop already ended it
  }
  object->destroyState_ = Object::DestroyState::Pending;
  // A negative delay counts as 0: at time 10, a delay of -2 is due at 10 and a delay of 3 at 13.
  world().destroyQueue.push_back({Ref<Object>(object), Time::time() + std::max(0.0f, delay)});
}

void Registry::RunDestroyPhase() {
  World& w = world();
  if (w.destroyQueue.empty()) return;
  const double now = Time::time();
  // Destroying may queue more (OnDestroy calling Destroy); those due now go in the same pass.
  std::vector<World::PendingDestroy> later;
  // The loop goes by index and copies the entry because DestroyNow can run callbacks that append
  // to this same queue, which may move its storage.
  for (size_t i = 0; i < w.destroyQueue.size(); ++i) {
    World::PendingDestroy entry = w.destroyQueue[i];
    Object* o = entry.object.get();
    if (o == nullptr || o->destroyState_ != Object::DestroyState::Pending) continue;
    if (entry.due > now) {
      later.push_back(entry);
      continue;
    }
    DestroyNow(o);
  }
  w.destroyQueue = std::move(later);
}

// A GameObject is not a Component, so each kind has its own path; coroutines and assets take the
// last one.
void Registry::DestroyNow(Object* object) {
  if (auto* go = dynamic_cast<GameObject*>(object)) return DestroyTree(go);
  if (auto* c = dynamic_cast<Component*>(object)) return DestroyComponent(c);
  DestroyOther(object);
}

void Registry::DestroyTree(GameObject* go) {
  if (go->destroying()) return;
  // Whole tree, parent first: mark, deactivate (coroutines stop, OnDisable), OnDestroy, detach,
  // then free children before parents. Every object of the tree stays in memory until all the
  // callbacks of the tree have run.
  std::vector<GameObject*> tree;
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    tree.push_back(g);
    for (Transform* child : g->transform()->children()) collect(child->gameObject());
  };
  collect(go);
  // The whole tree is marked before the first callback runs, so a callback that calls Destroy or
  // DestroyImmediate on a member of the tree has no effect.
  for (GameObject* g : tree) {
    g->destroyState_ = Object::DestroyState::Destroying;
    for (Component* c : g->components_) c->destroyState_ = Object::DestroyState::Destroying;
  }
  std::vector<GameObject*> wasActive;
  for (GameObject* g : tree) {
    if (g->activeInHierarchy_) wasActive.push_back(g);
    // Cleared on every object before the first Deactivate, so no OnDisable sees part of the tree
    // still active. `wasActive` remembers which objects need the call.
    g->activeInHierarchy_ = false;
  }
  for (GameObject* g : wasActive) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i];
      if (c->isMonoBehaviour_) Deactivate(static_cast<MonoBehaviour*>(c));
    }
  }
  for (GameObject* g : tree) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i];
      if (c->isMonoBehaviour_) Destroyed(static_cast<MonoBehaviour*>(c));
    }
  }
  Transform* t = go->transform();
  if (Transform* parent = t->parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), t));
    t->parent_ = nullptr;
    if (!parent->destroying()) {
      for (Component* c : parent->gameObject()->components_) c->OnTransformChildrenChanged();
    }
  } else {
    RemoveRoot(go);
  }
  // `tree` lists parents before children, so walking it backwards frees children first: A, B, C is
  // freed as C, B, A. An object's components go before the object itself.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    GameObject* g = *it;
    for (auto c = g->components_.rbegin(); c != g->components_.rend(); ++c) Free(*c);
    g->components_.clear();
    g->transform_ = nullptr;
    Free(g);
  }
}

void Registry::DestroyComponent(Component* c) {
  if (dynamic_cast<Transform*>(c) != nullptr && c->gameObject() != nullptr) {
    Log::Error("Can't destroy Transform component of '" + c->name() +
               "'. If you want to destroy the game object, please call 'Destroy' on the game object instead.");
    // A queued Transform arrives here as Pending. Setting it back to Alive lets it be destroyed
    // normally with its object later.
    c->destroyState_ = Object::DestroyState::Alive;
    return;
  }
  c->destroyState_ = Object::DestroyState::Destroying;
  if (c->isMonoBehaviour_) {
    auto* b = static_cast<MonoBehaviour*>(c);
    Deactivate(b);
    Destroyed(b);
  }
  // The component leaves the list only after its callbacks, so it is still attached to its object
  // during OnDisable and OnDestroy.
  if (GameObject* g = c->gameObject_) {
    auto& list = g->components_;
    auto it = std::find(list.begin(), list.end(), c);
    if (it != list.end()) list.erase(it);
  }
  Free(c);
}

void Registry::DestroyOther(Object* object) {
  if (auto* co = dynamic_cast<Coroutine*>(object)) {
    // A coroutine ends through its scheduler; one on the call stack ends at its next suspension.
    if (co->running() || co->executing()) {
      if (Engine* e = Engine::Current()) e->tasks().Stop(co);
      if (!Ref<Object>(object)) return;
      if (co->running() || co->executing()) return;  // the scheduler destroys it once it has ended
    }
  }
  object->destroyState_ = Object::DestroyState::Destroying;
  Free(object);
}

void Registry::DestroyEverything() {
  World& w = world();
  w.destroyQueue.clear();
  // Scenes first, so behaviours get their OnDisable/OnDestroy; then whatever is left (assets,
  // components never attached, finished coroutines). New objects made by callbacks on the way are
  // caught by the next round.
  for (int round = 0; round < 8; ++round) {
    for (SceneRecord* scene : WalkOrder()) DestroyRoots(*scene);
    bool any = false;
    for (size_t i = 0; i < detail::g_objectSlots.size(); ++i) {
      Object* o = detail::g_objectSlots[i].object;
      if (o == nullptr) continue;
      any = true;
      if (auto* c = dynamic_cast<Component*>(o); c && c->gameObject() != nullptr) continue;  // with its object
      if (o->destroyState_ == Object::DestroyState::Destroying) {
        // An object already marked Destroying is freed directly, since DestroyTree would return at
        // once for it.
        Free(o);
      } else {
        DestroyNow(o);
      }
    }
    if (!any) break;
  }
  w.destroyQueue.clear();
  w.startQueue.clear();
  w.heldAwake.clear();
  w.update.Clear();
  w.late.Clear();
  w.scenes.clear();
  w.unloading.clear();
  w.dontDestroyOnLoad.reset();
  w.activeScene = 0;
}

// Call this only from inside a catch block: the bare `throw` raises the current exception again to
// read its message, and with none active the program terminates.
void Registry::ReportException(const Component* where, const char* callback) {
  std::string what;
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  std::string type = where ? where->typeName() : std::string("?");
  std::string name = where && where->gameObject() ? where->gameObject()->name() : std::string();
  Log::Error("Exception in " + type + "." + callback + " on '" + name + "': " + what);
}

}  // namespace engine
