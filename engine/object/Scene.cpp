/*
 * Resolves integer scene handles to records held by the world and keeps each scene's ordered list
 * of roots. Scene getters look the handle up on every call, so one kept after an unload yields
 * defaults, not a dangling record. A record sits in the loaded list, in the separate persistent
 * slot or, while its roots are being destroyed, in the unloading list. An object's rootIndex_ and
 * sceneHandle_ must agree with that record's root list, which is why membership changes go through
 * AddRoot and RemoveRoot.
 */
#include "engine/object/Scene.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/Registry.h"

namespace engine {

namespace {
// Has static storage because name() and path() return references, even for an invalid scene.
const std::string kEmpty;
}

// ---- Scene ----

bool Scene::IsValid() const { return handle_ != 0 && Registry::FindScene(handle_) != nullptr; }

const std::string& Scene::name() const {
  const SceneRecord* s = Registry::FindScene(handle_);
  return s ? s->name : kEmpty;
}

const std::string& Scene::path() const {
  const SceneRecord* s = Registry::FindScene(handle_);
  return s ? s->path : kEmpty;
}

int Scene::buildIndex() const {
  const SceneRecord* s = Registry::FindScene(handle_);
  return s ? s->buildIndex : -1;
}

bool Scene::isLoaded() const {
  const SceneRecord* s = Registry::FindScene(handle_);
  return s && s->loaded;
}

int Scene::rootCount() const {
  const SceneRecord* s = Registry::FindScene(handle_);
  return s ? static_cast<int>(s->roots.size()) : 0;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  const SceneRecord* s = Registry::FindScene(handle_);
  return s ? s->roots.Snapshot() : std::vector<GameObject*>{};
}

// ---- SceneRegistry ----

Scene SceneRegistry::Create(std::string name, std::string path, int buildIndex, bool loaded) {
  World& w = Registry::world();
  auto record = std::make_unique<SceneRecord>();
  record->handle = w.nextSceneHandle++;
  record->name = std::move(name);
  record->path = std::move(path);
  record->buildIndex = buildIndex;
  record->loaded = loaded;
  detail::HierarchyChanged();
  Scene scene(record->handle);
  w.scenes.push_back(std::move(record));
  if (w.activeScene == 0) w.activeScene = scene.handle();
  return scene;
}

void SceneRegistry::SetLoaded(Scene scene, bool loaded) {
  if (SceneRecord* s = Registry::FindScene(scene.handle())) s->loaded = loaded;
  detail::HierarchyChanged();
}

// FindScene also searches `unloading`, so during the callbacks the handle still resolves and
// RemoveRoot can reach the list. The handle becomes invalid when the last line drops the record.
void SceneRegistry::Unload(Scene scene) {
  World& w = Registry::world();
  auto it = std::find_if(w.scenes.begin(), w.scenes.end(),
                         [&](const auto& s) { return s->handle == scene.handle(); });
  if (it == w.scenes.end()) return;
  // Leave the loaded list first, so objects made by OnDestroy calls go to a scene that stays.
  w.unloading.push_back(std::move(*it));
  w.scenes.erase(it);
  SceneRecord* record = w.unloading.back().get();
  record->loaded = false;
  detail::HierarchyChanged();
  // Must happen before DestroyRoots: SceneForNewRoot would still accept this handle while the
  // record is in `unloading`.
  if (w.activeScene == record->handle) w.activeScene = w.scenes.empty() ? 0 : w.scenes.front()->handle;
  Registry::DestroyRoots(*record);
  // Searched for again by address, because a callback may unload another scene and shift the
  // entries. The record itself stays put on the heap.
  auto gone = std::find_if(w.unloading.begin(), w.unloading.end(), [&](const auto& s) { return s.get() == record; });
  w.unloading.erase(gone);
}

Scene SceneRegistry::active() {
  World& w = Registry::world();
  return Scene(Registry::FindScene(w.activeScene) ? w.activeScene : 0);
}

bool SceneRegistry::SetActive(Scene scene) {
  World& w = Registry::world();
  for (const auto& s : w.scenes) {
    if (s->handle == scene.handle() && s->loaded) {
      w.activeScene = s->handle;
      return true;
    }
  }
  return false;
}

std::vector<Scene> SceneRegistry::loaded() {
  std::vector<Scene> out;
  for (const auto& s : Registry::world().scenes) out.push_back(Scene(s->handle));
  return out;
}

std::vector<Scene> SceneRegistry::all() {
  std::vector<Scene> out = loaded();
  if (const auto& d = Registry::world().dontDestroyOnLoad) out.push_back(Scene(d->handle));
  return out;
}

Scene SceneRegistry::dontDestroyOnLoad() {
  World& w = Registry::world();
  if (!w.dontDestroyOnLoad) {
    w.dontDestroyOnLoad = std::make_unique<SceneRecord>();
    w.dontDestroyOnLoad->handle = w.nextSceneHandle++;
    w.dontDestroyOnLoad->name = kDontDestroyOnLoadName;
  }
  return Scene(w.dontDestroyOnLoad->handle);
}

bool SceneRegistry::MoveGameObjectToScene(GameObject* gameObject, Scene scene) {
  if (gameObject == nullptr || gameObject->destroying()) return false;
  SceneRecord* target = Registry::FindScene(scene.handle());
  if (target == nullptr || gameObject->transform()->parent() != nullptr) return false;
  if (gameObject->sceneHandle_ == target->handle) return true;
  // RemoveRoot must come first: it finds the old list through sceneHandle_ and the place through
  // rootIndex_, and AddRoot overwrites both.
  Registry::RemoveRoot(gameObject);
  Registry::AddRoot(gameObject, *target);
  return true;
}

// ---- Registry: scenes ----

SceneRecord* Registry::FindScene(int handle) {
  if (handle == 0) return nullptr;
  World& w = world();
  for (const auto& s : w.scenes)
    if (s->handle == handle) return s.get();
  if (w.dontDestroyOnLoad && w.dontDestroyOnLoad->handle == handle) return w.dontDestroyOnLoad.get();
  for (const auto& s : w.unloading)
    if (s->handle == handle) return s.get();
  return nullptr;
}

SceneRecord& Registry::SceneForNewRoot() {
  World& w = world();
  if (SceneRecord* s = FindScene(w.activeScene); s && s != w.dontDestroyOnLoad.get()) return *s;
  if (w.scenes.empty()) SceneRegistry::Create("Untitled");
  w.activeScene = w.scenes.front()->handle;
  return *w.scenes.front();
}

// The limit of 16 rounds stops callbacks that keep adding roots from holding the loop for ever. If
// destroying A adds B to this scene, round one takes A and round two takes B.
void Registry::DestroyRoots(SceneRecord& scene) {
  // Callbacks may destroy other roots or add new ones; go round until nothing is left to destroy.
  for (int round = 0; round < 16 && !scene.roots.empty(); ++round) {
    std::vector<GameObject*> current = scene.roots.Snapshot();
    // Refs, not raw pointers, because destroying one root can delete another later in the
    // snapshot.
    std::vector<Ref<GameObject>> roots(current.begin(), current.end());
    bool any = false;
    for (const Ref<GameObject>& ref : roots) {
      GameObject* g = ref.get();
      if (g == nullptr || g->destroying()) continue;
      DestroyNow(g);
      any = true;
    }
    if (!any) break;
  }
}

// An object has a single rootIndex_, so it must be off its old list before it joins this one.
void Registry::AddRoot(GameObject* gameObject, SceneRecord& scene) {
  detail::HierarchyChanged();
  scene.roots.Add(gameObject);
  SetSceneOfTree(gameObject, scene.handle);
}

void Registry::RemoveRoot(GameObject* gameObject) {
  detail::HierarchyChanged();
  if (SceneRecord* s = FindScene(gameObject->sceneHandle_)) s->roots.Remove(gameObject);
}

// ---- RootList ----

void RootList::Add(GameObject* gameObject) {
  gameObject->rootIndex_ = static_cast<uint32_t>(items_.size());
  items_.push_back(gameObject);
  ++work_;
}

void RootList::Remove(GameObject* gameObject) {
  const size_t i = gameObject->rootIndex_;
  ++work_;
  if (i >= items_.size() || items_[i] != gameObject) return;  // not a root of this list
  // Removing B from [A, hole, B] takes the hole along and leaves [A] with holes_ at 0. Removing A
  // only blanks its entry, so B keeps place 2.
  if (i + 1 == items_.size()) {
    items_.pop_back();
    // Holes at the end go with it, so a list emptied from the back stays compact.
    while (!items_.empty() && items_.back() == nullptr) {
      items_.pop_back();
      --holes_;
      ++work_;
    }
  } else {
    items_[i] = nullptr;
    ++holes_;
  }
  MaybeCompact();
}

std::vector<GameObject*> RootList::Snapshot() const {
  std::vector<GameObject*> out;
  out.reserve(size());
  for (GameObject* g : items_)
    if (g) out.push_back(g);
  return out;
}

// Without holes the place is the index. During a walk holes must stay, so live entries before the
// place are counted: in [A, hole, B], B has place 2 but index 1. An object not in this list gives
// 0.
int RootList::IndexOf(const GameObject* gameObject) {
  if (holes_ != 0 && walking_ == 0) Compact();
  const size_t place = gameObject->rootIndex_;
  if (place >= items_.size() || items_[place] != gameObject) return 0;
  if (holes_ == 0) return static_cast<int>(place);
  int index = 0;
  for (size_t i = 0; i < place; ++i) index += items_[i] != nullptr;
  work_ += place;
  return index;
}

bool RootList::Move(GameObject* gameObject, int index) {
  if (holes_ != 0 && walking_ == 0) Compact();
  const size_t from = gameObject->rootIndex_;
  if (from >= items_.size() || items_[from] != gameObject || empty()) return false;
  // The place of the index-th live root (holes only exist while a walk runs).
  const int wanted = std::clamp(index, 0, static_cast<int>(size()) - 1);
  // Only live entries count: in [A, hole, B, C] with wanted 1, `live` reaches 1 at place 2, which
  // is B.
  size_t to = 0;
  for (int live = -1; to < items_.size(); ++to)
    if (items_[to] && ++live == wanted) break;
  if (to == from) return false;
  if (from < to) std::rotate(items_.begin() + from, items_.begin() + from + 1, items_.begin() + to + 1);
  else std::rotate(items_.begin() + to, items_.begin() + from, items_.begin() + from + 1);
  const size_t lo = std::min(from, to), hi = std::max(from, to);
  for (size_t i = lo; i <= hi; ++i)
    if (items_[i]) items_[i]->rootIndex_ = static_cast<uint32_t>(i);
  work_ += hi - lo + 1;
  return true;
}

// Needs both 16 holes and half the list: of 40 places, 16 holes stay and 20 are closed, which
// spreads the cost over many removals. Compacting during a walk would shift entries under its
// index and make it skip roots.
void RootList::MaybeCompact() {
  if (walking_ == 0 && holes_ >= 16 && holes_ * 2 >= items_.size()) Compact();
}

// Slides live roots forward in order; `out` never passes `i`, so no unread entry is overwritten.
// In [A, hole, B], B moves from place 2 to 1 and its rootIndex_ follows.
void RootList::Compact() {
  size_t out = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (GameObject* g = items_[i]) {
      g->rootIndex_ = static_cast<uint32_t>(out);
      items_[out++] = g;
    }
  }
  work_ += items_.size();
  items_.resize(out);
  holes_ = 0;
}

void Registry::SetSceneOfTree(GameObject* gameObject, int handle) {
  gameObject->sceneHandle_ = handle;
  for (Transform* child : gameObject->transform()->children()) SetSceneOfTree(child->gameObject(), handle);
}

namespace detail {

std::vector<uint32_t> WalkPath(const GameObject* object) { return Registry::WalkPath(object); }

}  // namespace detail

// Collects numbers from the object upwards, then reverses them. The second child of a root at
// place 3 in the first scene pushes 1, 3, 0 and returns {0, 3, 1}. Comparing paths number by
// number gives the order of Walk, parents before children. The result is empty when the scene is
// not loaded or is being unloaded.
std::vector<uint32_t> Registry::WalkPath(const GameObject* object) {
  std::vector<uint32_t> path;
  const Transform* t = object->transform();
  for (; t->parent() != nullptr; t = t->parent()) path.push_back(uint32_t(t->GetSiblingIndex()));
  const GameObject* root = t->gameObject();
  const std::vector<SceneRecord*> scenes = Registry::WalkOrder();
  for (size_t i = 0; i < scenes.size(); ++i) {
    const SceneRecord* s = scenes[i];
    if (s->handle != root->sceneHandle_) continue;
    if (!s->loaded && s != world().dontDestroyOnLoad.get()) break;
    path.push_back(root->rootIndex_);  // holes keep the order of the places
    path.push_back(uint32_t(i));
    return {path.rbegin(), path.rend()};
  }
  return {};
}

std::vector<SceneRecord*> Registry::WalkOrder() {
  World& w = world();
  std::vector<SceneRecord*> out;
  out.reserve(w.scenes.size() + 1);
  for (const auto& s : w.scenes) out.push_back(s.get());
  if (w.dontDestroyOnLoad) out.push_back(w.dontDestroyOnLoad.get());
  return out;
}

namespace {

// True means carry on, also after an inactive branch is skipped. False comes only from `visit` and
// ends the whole walk, not just this branch.
bool WalkTree(GameObject* g, bool includeInactive, const std::function<bool(GameObject*)>& visit) {
  if (!includeInactive && !g->activeInHierarchy()) return true;
  if (!visit(g)) return false;
  const auto& children = g->transform()->children();
  for (size_t i = 0; i < children.size(); ++i)
    if (!WalkTree(children[i]->gameObject(), includeInactive, visit)) return false;
  return true;
}

}  // namespace

void Registry::Walk(bool includeInactive, const std::function<bool(GameObject*)>& visit) {
  for (SceneRecord* s : WalkOrder()) {
    if (!s->loaded && s != world().dontDestroyOnLoad.get()) continue;
    if (!s->roots.Walk([&](GameObject* root) { return WalkTree(root, includeInactive, visit); })) return;
  }
}

}  // namespace engine
