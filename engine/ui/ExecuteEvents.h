#pragma once
// Delivering an event to an object: every enabled behaviour on it that implements the handler
// interface receives it, in component order.
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/ui/EventInterfaces.h"

namespace engine {

class ExecuteEvents {
 public:
  // The handlers of type H on `object` that take events now.
  template <class H>
  static std::vector<H*> HandlersOn(const GameObject* object) {
    std::vector<H*> out;
    if (object == nullptr || !object->activeInHierarchy()) return out;
    for (Component* c : object->components()) {
      auto* handler = dynamic_cast<H*>(c);
      if (handler == nullptr) continue;
      if (auto* b = dynamic_cast<Behaviour*>(c); b != nullptr && !b->isActiveAndEnabled()) continue;
      out.push_back(handler);
    }
    return out;
  }
  template <class H>
  static bool CanHandle(const GameObject* object) {
    return !HandlersOn<H>(object).empty();
  }
  // Calls (handler->*method)(data) on each handler of `object`; true when there was one.
  // Handlers are held by reference while they run, so one may destroy its object.
  template <class H, class D>
  static bool Execute(GameObject* object, D& data, void (H::*method)(D&)) {
    std::vector<Ref<Component>> refs;
    for (H* h : HandlersOn<H>(object)) refs.emplace_back(dynamic_cast<Component*>(h));
    for (const Ref<Component>& ref : refs)
      if (auto* h = dynamic_cast<H*>(ref.get())) (h->*method)(data);
    return !refs.empty();
  }
  // The object itself or its nearest ancestor with a handler of type H; null when none.
  template <class H>
  static GameObject* GetEventHandler(GameObject* object) {
    for (Transform* t = object ? object->transform() : nullptr; t != nullptr; t = t->parent())
      if (CanHandle<H>(t->gameObject())) return t->gameObject();
    return nullptr;
  }
};

}  // namespace engine
