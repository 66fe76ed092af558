/*
 * Drives the life of behaviours: Awake, OnEnable, Start, the per-frame updates, OnDisable and
 * OnDestroy. Attach, RefreshActive and the end of an AwakeBatch call Awaken and then Enable;
 * Enable queues a new behaviour for RunStartPhase, which puts it on the update lists, and Disable
 * takes it off again. Flags on each behaviour record the steps done, so repeated or nested calls
 * do nothing twice. Callbacks may destroy or deactivate objects, so callers hold Refs and check
 * again after each one, and exceptions are reported without stopping the rest.
 */
#include "engine/object/MonoBehaviour.h"

#include "engine/object/AwakeBatch.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/Registry.h"
#include "engine/task/TaskScheduler.h"

namespace engine {

// ---- BehaviourList ----

void BehaviourList::Add(MonoBehaviour* behaviour) {
  // field_ points to the member holding the behaviour's slot in this list, so removal needs no
  // search and a second Add is ignored.
  if (behaviour->*field_ != MonoBehaviour::kNotListed) return;
  behaviour->*field_ = static_cast<uint32_t>(items_.size());
  items_.push_back(behaviour);
}

void BehaviourList::Remove(MonoBehaviour* behaviour) {
  uint32_t& index = behaviour->*field_;
  if (index == MonoBehaviour::kNotListed) return;
  // The slot is emptied, not erased, so the other behaviours' stored indexes stay right and a
  // running pass does not shift.
  items_[index] = nullptr;
  index = MonoBehaviour::kNotListed;
  ++holes_;
  // Compacts only outside a pass, with over 64 holes making up more than half the list: 65 holes
  // in 129 slots qualify, 65 in 130 do not.
  if (running_ == 0 && holes_ > 64 && holes_ * 2 > items_.size()) Compact();
}

void BehaviourList::Compact() {
  size_t out = 0;
  for (MonoBehaviour* b : items_) {
    if (b == nullptr) continue;
    // Order is kept, and each stored index must follow its behaviour to the new slot or a later
    // Remove would empty the wrong one.
    b->*field_ = static_cast<uint32_t>(out);
    items_[out++] = b;
  }
  items_.resize(out);
  holes_ = 0;
}

void BehaviourList::Clear() {
  for (MonoBehaviour* b : items_)
    if (b) b->*field_ = MonoBehaviour::kNotListed;
  items_.clear();
  holes_ = 0;
}

// ---- Behaviour ----

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // For other behaviours the flag is all there is; no callback runs.
  if (isMonoBehaviour_) Registry::EnabledChanged(static_cast<MonoBehaviour*>(this));
}

bool Behaviour::isActiveAndEnabled() const {
  if (!enabled_ || gameObject() == nullptr || !gameObject()->activeInHierarchy()) return false;
  return !isMonoBehaviour_ || static_cast<const MonoBehaviour*>(this)->awoken_;
}

// ---- Lifecycle ----

void Registry::Awaken(MonoBehaviour* b) {
  if (b->awoken_) return;
  World& w = world();
  // During a batch the behaviour is queued once and awoken_ stays false, which also makes the
  // caller's following Enable return early.
  if (w.awakeBatchDepth > 0) {
    if (!b->awakeHeld_) {
      b->awakeHeld_ = true;
      w.heldAwake.emplace_back(b);
    }
    return;
  }
  b->awakeHeld_ = false;
  // Set before the call, so an Awake that reactivates its own object is not run again. An Awake
  // that throws still counts as done.
  b->awoken_ = true;
  try {
    b->Awake();
  } catch (...) {
    ReportException(b, "Awake");
  }
}

void Registry::Enable(MonoBehaviour* b) {
  if (b->enabledCalled_ || !b->awoken_ || !b->enabled_ || b->destroying()) return;
  GameObject* go = b->gameObject();
  if (go == nullptr || !go->activeInHierarchy_) return;
  b->enabledCalled_ = true;
  World& w = world();
  // Listing or queueing comes before OnEnable, so that a behaviour disabling itself there is taken
  // off the lists again. Before its first Start it only waits in the queue, where startQueued_
  // prevents duplicates.
  if (b->started_) {
    if (b->overrides_ & detail::kOverridesUpdate) w.update.Add(b);
    if (b->overrides_ & detail::kOverridesLateUpdate) w.late.Add(b);
  } else if (!b->startQueued_) {
    b->startQueued_ = true;
    w.startQueue.emplace_back(b);
  }
  try {
    b->OnEnable();
  } catch (...) {
    ReportException(b, "OnEnable");
  }
}

void Registry::Disable(MonoBehaviour* b) {
  if (!b->enabledCalled_) return;
  // Cleared first, so a nested Disable from OnDisable returns at once.
  b->enabledCalled_ = false;
  world().update.Remove(b);
  world().late.Remove(b);
  try {
    b->OnDisable();
  } catch (...) {
    ReportException(b, "OnDisable");
  }
}

void Registry::Deactivate(MonoBehaviour* b) {
  // Coroutines are stopped before OnDisable runs; SetEnabled(false) reaches Disable directly and
  // leaves them running.
  if (b->coroutines_ != 0) {
    if (Engine* e = Engine::Current()) e->tasks().StopAll(b);
  }
  Disable(b);
}

void Registry::Destroyed(MonoBehaviour* b) {
  if (b->coroutines_ != 0) {
    if (Engine* e = Engine::Current()) e->tasks().StopAll(b);
  }
  // A behaviour that never woke gets no OnDestroy.
  if (!b->awoken_) return;
  try {
    b->OnDestroy();
  } catch (...) {
    ReportException(b, "OnDestroy");
  }
}

void Registry::EnabledChanged(MonoBehaviour* b) {
  if (b->destroying()) return;
  if (b->enabled_) {
    Enable(b);
  } else {
    Disable(b);
  }
}

void Registry::RunStartPhase() {
  World& w = world();
  // Behaviours enabled by a Start join this same pass.
  for (size_t i = 0; i < w.startQueue.size(); ++i) {
    MonoBehaviour* b = w.startQueue[i].get();
    if (b == nullptr) continue;
    b->startQueued_ = false;
    if (b->started_ || !b->enabledCalled_) continue;  // disabled meanwhile: queued again on enable
    // Marked and listed before Start, so a Start that disables its behaviour also removes it from
    // the update lists.
    b->started_ = true;
    if (b->overrides_ & detail::kOverridesUpdate) w.update.Add(b);
    if (b->overrides_ & detail::kOverridesLateUpdate) w.late.Add(b);
    try {
      b->Start();
    } catch (...) {
      ReportException(b, "Start");
    }
  }
  w.startQueue.clear();
}

void Registry::RunUpdate() {
  world().update.Run([](MonoBehaviour* b) {
    try {
      b->Update();
    } catch (...) {
      ReportException(b, "Update");
    }
  });
}

void Registry::RunLateUpdate() {
  world().late.Run([](MonoBehaviour* b) {
    try {
      b->LateUpdate();
    } catch (...) {
      ReportException(b, "LateUpdate");
    }
  });
}

std::vector<Ref<MonoBehaviour>> Registry::AwakeActiveBehaviours() {
  // A snapshot of Refs lets the caller run callbacks that destroy some of the behaviours.
  std::vector<Ref<MonoBehaviour>> out;
  Walk(false, [&](GameObject* g) {
    for (Component* c : g->components_) {
      if (!c->isMonoBehaviour_) continue;
      auto* b = static_cast<MonoBehaviour*>(c);
      if (b->awoken_ && !b->destroying()) out.emplace_back(b);
    }
    return true;
  });
  return out;
}

void Registry::RefreshActive(GameObject* root) {
  Transform* parent = root->transform()->parent();
  const bool active = root->activeSelf_ && (parent == nullptr || parent->gameObject()->activeInHierarchy_);
  if (active == root->activeInHierarchy_ || root->destroying()) return;

  // Flip the whole affected subtree first, so every callback sees the final state; then run the
  // callbacks parent first, re-checking each object (a callback may change things again).
  std::vector<Ref<GameObject>> changed;
  std::function<void(GameObject*)> flip = [&](GameObject* g) {
    g->activeInHierarchy_ = active;
    changed.emplace_back(g);
    for (Transform* child : g->transform()->children()) {
      GameObject* cg = child->gameObject();
      // A child switched off by its own flag is left out with its branch, as it is inactive
      // whatever its parent does.
      if (cg->activeSelf_ && cg->activeInHierarchy_ != active) flip(cg);
    }
  };
  flip(root);

  for (const Ref<GameObject>& ref : changed) {
    GameObject* g = ref.get();
    if (g == nullptr) continue;
    // Copied because callbacks may add or remove components while the loop runs.
    std::vector<Ref<MonoBehaviour>> behaviours;
    for (Component* c : g->components_)
      if (c->isMonoBehaviour_) behaviours.emplace_back(static_cast<MonoBehaviour*>(c));
    for (const Ref<MonoBehaviour>& bref : behaviours) {
      MonoBehaviour* b = bref.get();
      if (b == nullptr || b->destroying()) continue;
      if (active) {
        // If a callback has reversed the state, the nested RefreshActive has already handled this
        // object, so the remaining behaviours are left alone.
        if (!g->activeInHierarchy_) break;
        Awaken(b);
        if (bref.get() && g->activeInHierarchy_) Enable(b);
      } else {
        if (g->activeInHierarchy_) break;
        Deactivate(b);
      }
    }
  }
}

void Registry::Attach(GameObject* go, Component* component) {
  detail::HierarchyChanged();
  component->gameObject_ = go;
  if (auto* t = dynamic_cast<Transform*>(component)) {
    Transform* old = go->transform_;
    go->transform_ = t;
    if (old == nullptr) {
      // The Transform goes to the front whatever was added before; the replacement below relies on
      // it being components_[0].
      go->components_.insert(go->components_.begin(), t);
      return;
    }
    // Replace the Transform in place: same local values, parent, sibling place and children.
    t->localPosition_ = old->localPosition_;
    t->localRotation_ = old->localRotation_;
    t->localScale_ = old->localScale_;
    t->parent_ = old->parent_;
    // The children move over and the old links are cleared before Free, so parent, children and
    // component list all point at the new Transform by then.
    t->children_ = std::move(old->children_);
    old->children_.clear();
    old->parent_ = nullptr;
    for (Transform* child : t->children_) child->parent_ = t;
    if (t->parent_) {
      for (Transform*& sibling : t->parent_->children_)
        if (sibling == old) sibling = t;
    }
    go->components_[0] = t;
    old->destroyState_ = Object::DestroyState::Destroying;
    Free(old);
    return;
  }
  go->components_.push_back(component);
  // On an inactive object the behaviour waits for RefreshActive to wake it.
  if (!component->isMonoBehaviour_ || !go->activeInHierarchy_) return;
  auto* b = static_cast<MonoBehaviour*>(component);
  Ref<MonoBehaviour> ref(b);
  Awaken(b);
  if (ref.get() && go->activeInHierarchy_) Enable(b);
}

// ---- AwakeBatch ----

AwakeBatch::AwakeBatch() { ++Registry::world().awakeBatchDepth; }

AwakeBatch::~AwakeBatch() {
  World& w = Registry::world();
  // Only the outermost batch releases: with two nested, the inner end takes the depth from 2 to 1
  // and returns.
  if (--w.awakeBatchDepth > 0) return;
  // Behaviours added by these Awake calls (on active objects) wake at once, outside the batch.
  std::vector<Ref<MonoBehaviour>> held = std::move(w.heldAwake);
  w.heldAwake.clear();
  for (const Ref<MonoBehaviour>& ref : held) {
    MonoBehaviour* b = ref.get();
    if (b == nullptr) continue;
    // Cleared for skipped behaviours too, so a later batch can hold them again.
    b->awakeHeld_ = false;
    GameObject* go = b->gameObject();
    if (b->destroying() || go == nullptr || !go->activeInHierarchy()) continue;
    Registry::Awaken(b);
    if (ref.get() && go->activeInHierarchy()) Registry::Enable(b);
  }
}

bool AwakeBatch::active() { return Registry::world().awakeBatchDepth > 0; }

// ---- MonoBehaviour ----

Coroutine* MonoBehaviour::StartCoroutine(Task task) {
  Engine* engine = Engine::Current();
  if (engine == nullptr) {
    Log::Error("Coroutine couldn't be started because no engine is running!");
    return nullptr;
  }
  // The owner must be active because deactivation is what stops its coroutines.
  if (gameObject() == nullptr || !gameObject()->activeInHierarchy() || destroying()) {
    Log::Error("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
    return nullptr;
  }
  return engine->tasks().Start(std::move(task), this);
}

void MonoBehaviour::StopCoroutine(Coroutine* coroutine) {
  // Null and coroutines owned by another behaviour are ignored.
  if (coroutine == nullptr || coroutine->owner() != this) return;
  if (Engine* engine = Engine::Current()) engine->tasks().Stop(coroutine);
}

void MonoBehaviour::StopAllCoroutines() {
  if (coroutines_ == 0) return;
  if (Engine* engine = Engine::Current()) engine->tasks().StopAll(this);
}

}  // namespace engine
