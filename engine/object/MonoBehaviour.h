#pragma once
// MonoBehaviour: the scriptable component with the engine's lifecycle.
//
//   Awake         once, when the component is added to an object active in the hierarchy, or
//                 when its object first becomes active in the hierarchy (even if disabled)
//   OnEnable      after Awake, and each time it becomes enabled and active in the hierarchy
//   Start         once, before its first Update, in the frame's Update phase; a behaviour that
//                 becomes enabled during Update (added, activated) starts in the next frame.
//                 A disabled behaviour starts when it is first enabled.
//   Update        every frame, while enabled and active, after Start
//   LateUpdate    every frame, after the frame's tasks
//   OnDisable     when it stops being enabled and active (also before OnDestroy)
//   OnDestroy     when destroyed, if it was ever awake
//   OnApplicationPause(bool), OnApplicationQuit   to every awake behaviour on an active object
//
// Exceptions escaping a callback are logged as errors and do not stop the frame.
// Behaviours run Update in the order they started (and LateUpdate likewise); one that is disabled
// and enabled again moves to the end.
#include <cstdint>

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/task/Task.h"

namespace engine {

class MonoBehaviour : public Behaviour {
 public:
  // Starts `task` as a coroutine of this behaviour. It runs at once up to its first suspension and
  // then resumes in the frame's task phases. Stopped by StopCoroutine/StopAllCoroutines, by
  // deactivating the object and by destroying the behaviour (disabling the behaviour alone does
  // not). On an object inactive in the hierarchy it is refused: an error line, null result.
  // The result stays valid until the end of the frame in which the coroutine ends; hold a
  // Ref<Coroutine> to keep it longer.
  Coroutine* StartCoroutine(Task task);
  // Stops one coroutine of this behaviour (a coroutine that is running right now stops at its
  // next suspension). Null or a finished coroutine is ignored.
  void StopCoroutine(Coroutine* coroutine);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationQuit() {}

  bool awake() const { return awoken_; }
  bool started() const { return started_; }

 protected:
  MonoBehaviour() { isMonoBehaviour_ = true; }

 private:
  friend class Registry;
  friend class Behaviour;
  friend struct World;
  friend class BehaviourList;
  friend class Coroutine;
  friend class TaskScheduler;
  friend class AwakeBatch;

  static constexpr uint32_t kNotListed = UINT32_MAX;

  uint32_t updateIndex_ = kNotListed;  // place in the Update list
  uint32_t lateIndex_ = kNotListed;    // place in the LateUpdate list
  uint32_t coroutines_ = 0;            // running coroutines owned by this behaviour
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool started_ = false;
  bool startQueued_ = false;
  bool awakeHeld_ = false;  // waiting for an AwakeBatch to end
};

}  // namespace engine
