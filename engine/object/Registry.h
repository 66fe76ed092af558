#pragma once
// Kernel-internal: the object world behind Object, GameObject, MonoBehaviour, Scene and Engine.
// Not for use outside engine/object, engine/loop and engine/task.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/HierarchyVersion.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"

namespace engine {

// The root objects of a scene in sibling order. Removing one is constant time: it leaves a hole
// (each object knows its place), and holes are closed once they make up half the list, never
// while a walk is running.
class RootList {
 public:
  void Add(GameObject* gameObject);
  void Remove(GameObject* gameObject);
  size_t size() const { return items_.size() - holes_; }
  bool empty() const { return size() == 0; }
  // The roots in order.
  std::vector<GameObject*> Snapshot() const;
  // The sibling index of a root of this list.
  int IndexOf(const GameObject* gameObject);
  // Moves a root to sibling index `index` (clamped); false when it is there already.
  bool Move(GameObject* gameObject, int index);
  // Calls `visit` for every root in order, including roots added meanwhile; stops when `visit`
  // returns false (and then returns false).
  template <class F>
  bool Walk(F&& visit) {
    ++walking_;
    bool all = true;
    for (size_t i = 0; all && i < items_.size(); ++i)
      if (GameObject* g = items_[i]) all = visit(g);
    --walking_;
    MaybeCompact();
    return all;
  }
  // Entries looked at or moved so far: what the list's operations cost, for tests.
  uint64_t work() const { return work_; }

 private:
  void MaybeCompact();
  void Compact();
  std::vector<GameObject*> items_;
  size_t holes_ = 0;
  int walking_ = 0;
  uint64_t work_ = 0;
};

struct SceneRecord {
  int handle = 0;
  std::string name;
  std::string path;
  int buildIndex = -1;
  bool loaded = true;
  RootList roots;
};

// A list of behaviours run once per frame, in the order they joined. Leaving only clears the entry
// (so a run in progress is never disturbed); holes are closed after the run.
class BehaviourList {
 public:
  using IndexField = uint32_t MonoBehaviour::*;
  explicit BehaviourList(IndexField field) : field_(field) {}

  void Add(MonoBehaviour* behaviour);
  void Remove(MonoBehaviour* behaviour);
  // Calls `call` for every entry present when the run began (entries added meanwhile wait).
  template <class F>
  void Run(F&& call) {
    const size_t n = items_.size();
    ++running_;
    for (size_t i = 0; i < n; ++i)
      if (MonoBehaviour* b = items_[i]) call(b);
    --running_;
    if (running_ == 0 && holes_ != 0) Compact();
  }
  size_t size() const { return items_.size() - holes_; }
  void Clear();

 private:
  void Compact();
  IndexField field_;
  std::vector<MonoBehaviour*> items_;
  size_t holes_ = 0;
  int running_ = 0;
};

struct World {
  std::vector<uint32_t> freeSlots;
  int nextInstanceId = 1;

  BehaviourList update{&MonoBehaviour::updateIndex_};
  BehaviourList late{&MonoBehaviour::lateIndex_};
  std::vector<Ref<MonoBehaviour>> startQueue;
  int awakeBatchDepth = 0;
  std::vector<Ref<MonoBehaviour>> heldAwake;  // behaviours waiting for the batch to end

  struct PendingDestroy {
    Ref<Object> object;
    double due;
  };
  std::vector<PendingDestroy> destroyQueue;

  std::vector<std::unique_ptr<SceneRecord>> scenes;     // load order
  std::unique_ptr<SceneRecord> dontDestroyOnLoad;
  std::vector<std::unique_ptr<SceneRecord>> unloading;  // dropped, roots being destroyed
  int nextSceneHandle = 1;
  int activeScene = 0;
};

class Registry {
 public:
  static World& world();

  // ---- objects ----
  static void Free(Object* object);  // deletes; the slot is released by ~Object
  static void DestroyNow(Object* object);
  // DestroyNow's three cases: a game object with its whole tree, a component, any other object
  // (assets, coroutines).
  static void DestroyTree(GameObject* root);
  static void DestroyComponent(Component* component);
  static void DestroyOther(Object* object);
  static void QueueDestroy(Object* object, float delay);
  static void RunDestroyPhase();
  // Shutdown: every object of every scene, then every other live object; scenes dropped.
  static void DestroyEverything();

  // ---- lifecycle ----
  static void Attach(GameObject* gameObject, Component* component);
  // Recomputes activeInHierarchy of the object and below, running the callbacks of every change.
  static void RefreshActive(GameObject* gameObject);
  static void EnabledChanged(MonoBehaviour* behaviour);
  static void Awaken(MonoBehaviour* behaviour);
  // OnEnable when enabled, awake and on an object active in the hierarchy (and not yet enabled).
  static void Enable(MonoBehaviour* behaviour);
  // OnDisable when it was enabled.
  static void Disable(MonoBehaviour* behaviour);
  // The object stopped being active (or is being destroyed): coroutines stop, then Disable.
  static void Deactivate(MonoBehaviour* behaviour);
  // Coroutines stop; OnDestroy if it was ever awake.
  static void Destroyed(MonoBehaviour* behaviour);
  static void RunStartPhase();
  static void RunUpdate();
  static void RunLateUpdate();
  // Every awake behaviour on an object active in the hierarchy, in scene walk order.
  static std::vector<Ref<MonoBehaviour>> AwakeActiveBehaviours();
  // Logs an exception escaping a callback and carries on.
  static void ReportException(const Component* where, const char* callback);

  // ---- scenes ----
  static SceneRecord* FindScene(int handle);
  // The active scene; one named "Untitled" is created when there is none.
  static SceneRecord& SceneForNewRoot();
  // Destroys every root of the scene now.
  static void DestroyRoots(SceneRecord& scene);
  static void AddRoot(GameObject* gameObject, SceneRecord& scene);
  static void RemoveRoot(GameObject* gameObject);
  static void SetSceneOfTree(GameObject* gameObject, int handle);
  // Scenes in walk order (loaded ones in load order, "DontDestroyOnLoad" last).
  static std::vector<SceneRecord*> WalkOrder();
  static std::vector<uint32_t> WalkPath(const GameObject* object);  // see detail::WalkPath
  // Depth-first walk over the scenes; `visit` returns false to stop. Inactive subtrees are skipped
  // unless includeInactive.
  static void Walk(bool includeInactive, const std::function<bool(GameObject*)>& visit);
};

}  // namespace engine
