/*
 * Creates game objects, adds components to them and searches the object tree. Creation, attachment
 * and activation are handed to Registry, which keeps the lists and runs the lifecycle callbacks.
 * Look-ups from one object follow Transform links down or up, while the static finds go through
 * Registry::Walk, whose visitor returns false to stop. Typed look-ups arrive as a match function
 * pointer, so the searches here need no templates.
 */
#include "engine/object/GameObject.h"

#include "engine/log/Log.h"
#include "engine/object/HierarchyVersion.h"
#include "engine/object/Registry.h"
#include "engine/object/Transform.h"

namespace engine {

GameObject* GameObject::Create(std::string name) {
  GameObject* go = New<GameObject>(CreateKey{}, std::move(name));
  // The Transform goes on before the object joins the roots, because the tree code dereferences
  // transform() unchecked.
  Registry::Attach(go, New<Transform>());
  Registry::AddRoot(go, Registry::SceneForNewRoot());
  return go;
}

GameObject::GameObject(CreateKey, std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() { detail::HierarchyChanged(); }

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroying()) return;
  // Only the object's own flag changes here; RefreshActive combines it with the parent's state.
  // Under an inactive parent, setting it to true runs no callback yet.
  activeSelf_ = active;
  Registry::RefreshActive(this);
}

bool GameObject::CanAddComponent() const {
  if (!destroying()) return true;
  Log::Error("Cannot add a component to '" + name() + "' while it is being destroyed.");
  return false;
}

void GameObject::AttachComponent(Component* component) { Registry::Attach(this, component); }

Component* GameObject::AddComponent(std::string_view typeName) {
  if (!CanAddComponent()) return nullptr;
  auto create = detail::componentTypeHooks().create;
  Component* component = create ? create(typeName) : nullptr;
  if (component == nullptr) {
    Log::Error("Cannot add component '" + std::string(typeName) + "' to '" + name() +
               "': no component type of that name is registered.");
    return nullptr;
  }
  // Attaching may run Awake, which can destroy the component, so the result is read back through
  // the Ref instead of the raw pointer.
  Ref<Component> ref(component);
  AttachComponent(component);
  return ref.get();
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  for (Component* c : components_)
    if (c->typeName() == typeName) return c;
  return nullptr;
}

Component* GameObject::FindComponent(ComponentMatch match) const {
  for (Component* c : components_)
    if (match(c)) return c;
  return nullptr;
}

namespace {

// Depth first from `g`: stops (returning true) when `visit` returns true.
template <class F>
bool VisitTree(GameObject* g, bool includeInactive, F&& visit) {
  // An inactive object ends its whole branch, since nothing below it can be active in the
  // hierarchy.
  if (!includeInactive && !g->activeInHierarchy()) return false;
  if (visit(g)) return true;
  for (Transform* child : g->transform()->children())
    if (VisitTree(child->gameObject(), includeInactive, visit)) return true;
  return false;
}

}  // namespace

Component* GameObject::FindComponentInChildren(ComponentMatch match, bool includeInactive) const {
  Component* found = nullptr;
  VisitTree(const_cast<GameObject*>(this), includeInactive, [&](GameObject* g) {
    found = g->FindComponent(match);
    return found != nullptr;
  });
  return found;
}

void GameObject::FindComponentsInChildren(ComponentMatch match, bool includeInactive,
                                          std::vector<Component*>& out) const {
  VisitTree(const_cast<GameObject*>(this), includeInactive, [&](GameObject* g) {
    for (Component* c : g->components_)
      if (match(c)) out.push_back(c);
    return false;
  });
}

Component* GameObject::FindComponentInParent(ComponentMatch match, bool includeInactive) const {
  for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
    GameObject* g = t->gameObject();
    // Going up, an inactive object is skipped rather than ending the search, because an ancestor
    // may still be active.
    if (!includeInactive && !g->activeInHierarchy()) continue;
    if (Component* c = g->FindComponent(match)) return c;
  }
  return nullptr;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  GameObject* found = nullptr;
  if (nameOrPath.find('/') == std::string_view::npos) {
    Registry::Walk(false, [&](GameObject* g) {
      if (g->name() == nameOrPath) found = g;
      return found == nullptr;
    });
    return found;
  }
  const bool anchored = nameOrPath.front() == '/';
  std::vector<std::string_view> names;
  size_t start = 0;
  // Empty pieces are dropped, so "/a//b/" gives a and b. The last piece sets start to size + 1,
  // which ends the loop.
  while (start <= nameOrPath.size()) {
    size_t end = nameOrPath.find('/', start);
    if (end == std::string_view::npos) end = nameOrPath.size();
    if (end > start) names.push_back(nameOrPath.substr(start, end - start));
    start = end + 1;
  }
  // A text of slashes alone leaves no names, and back() below needs at least one.
  if (names.empty()) return nullptr;
  Registry::Walk(false, [&](GameObject* g) {
    if (g->name() != names.back()) return true;
    const Transform* t = g->transform()->parent();
    // Matches upwards from the last name. For "a/b/c" an object named c is tested with i = 1
    // (parent b), then i = 0 (grandparent a). t then stands one level above a, so an anchored path
    // needs it to be null.
    for (size_t i = names.size() - 1; i-- > 0; t = t->parent()) {
      if (t == nullptr || t->gameObject()->name() != names[i]) return true;
    }
    if (anchored && t != nullptr) return true;
    found = g;
    return false;
  });
  return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  Registry::Walk(false, [&](GameObject* g) {
    if (g->tag_ == tag) found = g;
    return found == nullptr;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  Registry::Walk(false, [&](GameObject* g) {
    if (g->tag_ == tag) out.push_back(g);
    return true;
  });
  return out;
}

namespace detail {

// An object is tested before its own components, and with first set, out gains at most one entry.
void FindSceneObjects(bool (*match)(const Object*), bool includeInactive, bool first, std::vector<Object*>& out) {
  Registry::Walk(includeInactive, [&](GameObject* g) {
    if (match(g)) {
      out.push_back(g);
      if (first) return false;
    }
    for (Component* c : g->components()) {
      if (!match(c)) continue;
      out.push_back(c);
      if (first) return false;
    }
    return true;
  });
}

}  // namespace detail

}  // namespace engine
